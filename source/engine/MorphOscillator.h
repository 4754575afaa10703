#pragma once

#include "engine/BlepTable.h"
#include "engine/lanes/LaneAccess.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

namespace vorn::poly
{
/** Morphing oscillator: sine, triangle, saw and pulse crossfaded by one shape control, with
    band-limited step correction (BLEP residuals from BlepTable) at the saw and pulse edges
    and at hard-sync resets.

    Phases are in cycles (0..1), increments in cycles per sample. A correction reaches up to
    four samples into the past, so the corrected output lags the naive waveform by
    `latencySamples`. The naive value (uncorrected, undelayed) is what FM and feedback read. */
class MorphOscillator
{
public:
    static constexpr int latencySamples = 4;
    static constexpr int ringSize = 8;
    static constexpr int ringMask = ringSize - 1;
    static constexpr float minPulseWidth = 0.03f;
    static constexpr float maxPulseWidth = 0.97f;

    /** Builds the shared step table now, on the constructing thread, so that the audio
        thread never waits for it. */
    MorphOscillator() noexcept;

    /** Shape 0..1: 0 sine, 1/3 triangle, 2/3 saw, 1 square, linear crossfades between. */
    void setShape (float shape) noexcept;

    /** Pulse width of the square, clamped to 0.03..0.97. */
    void setPulseWidth (float width) noexcept;

    /** Starts a fresh note at `startPhase` (raw and output phase); clears the correction
        ring and the wrap state. */
    void start (float startPhase) noexcept;

    /** Advances one sample and returns the corrected output. `phaseOffset` is in cycles;
        a `syncFraction` > 0 resets the phase that fraction of a sample before its end. */
    float tick (float increment, float phaseOffset, float syncFraction) noexcept;

    /** Registers a naive step of height `amount` that happened `fraction` (1e-6..1) of a
        sample before the current sample. */
    void addJump (float amount, float fraction) noexcept;

    /** The steps a motion of the output phase from `startPhase` by `advance` crosses: the
        wrap (saw down, square up) and the pulse edge. The motion covers `duration` samples
        and ends `endFraction` of a sample before the current one; each step goes to
        jump (height, fraction). */
    template <typename Jump>
    static void forEachEdge (float startPhase, float advance, float endFraction, float duration, float sawWeight,
                             float squareWeight, float pulseWidth, Jump&& jump) noexcept
    {
        // An edge reached after part p of the motion lies endFraction - p * duration before
        // the current sample.
        const float end = startPhase + advance;
        const auto fractionAt = [&] (float edge) { return clampFraction (endFraction - (edge - startPhase) / advance * duration); };

        if (end >= 1.0f)
            jump (2.0f * squareWeight - 2.0f * sawWeight, fractionAt (1.0f));

        if (squareWeight > 0.0f)
        {
            if (startPhase < pulseWidth && end >= pulseWidth)
                jump (-2.0f * squareWeight, fractionAt (pulseWidth));
            else if (end >= pulseWidth + 1.0f)
                jump (-2.0f * squareWeight, fractionAt (pulseWidth + 1.0f));
        }
    }

    /** Spreads a step's residuals over the eight samples around it: slot (k) is the sample
        k - 4 samples from the current one. */
    template <typename Slot>
    static void spreadJump (float amount, float fraction, Slot&& slot) noexcept
    {
        if (std::fpclassify (amount) == FP_ZERO)
            return;

        const auto& table = BlepTable::get();
        for (int k = 0; k < ringSize; ++k)
            slot (k) += amount * table.residual (fraction - (float) latencySamples + (float) k);
    }

    float getNaiveValue() const noexcept { return naiveValue; }

    /** The waveform's average over a free-running cycle: only the pulse has one,
        (2 x width - 1) of its weight, which is why narrow pulses sit off-centre. */
    float getMean() const noexcept { return squareWeight * (2.0f * pulseWidth - 1.0f); }

    /** The average when hard sync restarts the phase from 0 every `cycles` (> 0) cycles, as a
        steady pitch ratio does: the part cycle at the end leaves an offset of its own. */
    float getSyncedMean (float cycles) const noexcept;
    bool hasWrapped() const noexcept { return wrapped; }

    /** Part of the last sample that lay after the raw phase's wrap (1e-6..1). */
    float getWrapFraction() const noexcept { return wrapFraction; }

private:
    friend class vorn::poly::lanes::LaneGather;
    friend class vorn::poly::lanes::LaneEvents;

    static float clampFraction (float fraction) noexcept { return std::clamp (fraction, 1.0e-6f, 1.0f); }

    float waveformAt (float x) const noexcept;
    void tickFree (float increment, float phaseOffset) noexcept;
    void tickSynced (float increment, float phaseOffset, float syncFraction) noexcept;
    void addEdges (float startPhase, float advance, float endFraction, float duration) noexcept;

    float phase = 0.0f;
    float outputPhase = 0.0f;
    float naiveValue = 0.0f;
    float sineWeight = 0.0f;
    float triangleWeight = 0.0f;
    float sawWeight = 1.0f;
    float squareWeight = 0.0f;
    float pulseWidth = 0.5f;
    std::array<float, ringSize> ring {};
    int32_t ringIndex = 0;
    bool wrapped = false;
    float wrapFraction = 1.0f;
};
} // namespace vorn::poly
