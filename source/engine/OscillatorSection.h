#pragma once

#include "engine/MorphOscillator.h"
#include "engine/NoiseSource.h"
#include "engine/SubOscillator.h"
#include "engine/SuperStack.h"

#include <array>

namespace vorn::poly
{
/** A voice's oscillators: morph oscillators A and B (each replaceable by a SUPER stack), hard
    sync of B to A, phase modulation A>B and B>A, self-feedback, the sub oscillator and the
    noise source, summed into the two layer signals that feed the filters.

    The control update writes `controls`, the shapes and pulse widths of `oscA` / `oscB`, the
    SUPER parameters and the noise colour, then calls updateTickFlags(). Phase offsets are in
    cycles; FM and feedback read naive (uncorrected, undelayed) values. */
struct OscillatorSection
{
    struct Controls
    {
        float incrementA = 0.0f; // cycles per sample, 0..0.45
        float incrementB = 0.0f;
        float incrementSub = 0.0f;
        bool superA = false;
        bool superB = false;
        bool syncOn = false;
        float fmAToB = 0.0f; // cycles of phase per unit of A's naive value
        float fmBToA = 0.0f;
        float feedbackA = 0.0f;
        float feedbackB = 0.0f;
        float levelA = 0.0f;
        float levelB = 0.0f;
        float levelSub = 0.0f;
        float levelNoise = 0.0f;
        bool subSquare = false;
        bool subToB = false;
        bool noiseToB = false;
        bool tickA = false;
        bool tickB = false;
        float offsetA = 0.0f; // the waveforms' known averages, taken out of the layers
        float offsetB = 0.0f;
    };

    struct Layers
    {
        float a = 0.0f;
        float b = 0.0f;
    };

    /** A runs when it is heard, when B needs it for sync or FM, or when it feeds itself back;
        B runs when it is heard or modulates A. */
    void updateTickFlags() noexcept;

    /** The offsets A and B leave on their own: a pulse's, or under hard sync at a steady ratio
        (no FM or feedback moving the phases), that of the truncated cycle. Called with the
        controls, shapes and pulse widths in place. */
    void updateOffsets() noexcept;

    /** A fresh voice: A and B at the given phases with cleared correction state, the SUPER
        lanes at the given phases, the sub at phase 0. */
    void startFresh (float phaseA, float phaseB,
                     const std::array<float, SuperStack::numLanes>& superPhasesA,
                     const std::array<float, SuperStack::numLanes>& superPhasesB) noexcept;

    /** startFresh with uniform random phases in [0, 1) from `random.nextFloat()`:
        A, B, then the SUPER A lanes and the SUPER B lanes. */
    template <typename Random>
    void startFresh (Random& random) noexcept
    {
        const float phaseA = random.nextFloat();
        const float phaseB = random.nextFloat();
        std::array<float, SuperStack::numLanes> lanesA {}, lanesB {};

        for (auto& p : lanesA)
            p = random.nextFloat();

        for (auto& p : lanesB)
            p = random.nextFloat();

        startFresh (phaseA, phaseB, lanesA, lanesB);
    }

    /** One sample of both layers. `white` (-1..1) is used only while the noise level is > 0. */
    Layers process (float white) noexcept;

    /** One sample, drawing the white noise sample from `random.nextFloat()` only when needed. */
    template <typename Random>
    Layers process (Random& random) noexcept
    {
        return process (controls.levelNoise > 0.0f ? 2.0f * random.nextFloat() - 1.0f : 0.0f);
    }

    MorphOscillator oscA;
    MorphOscillator oscB;
    SuperStack superA;
    SuperStack superB;
    SubOscillator sub;
    NoiseSource noise;
    Controls controls;
    std::array<float, 2> historyA {}; // naive values, newest first
    std::array<float, 2> historyB {};
};
} // namespace vorn::poly
