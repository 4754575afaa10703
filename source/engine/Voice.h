#pragma once

#include "engine/DcBlocker.h"
#include "engine/Envelope.h"
#include "engine/Filter.h"
#include "engine/OscillatorSection.h"
#include "engine/TextureGrains.h"

#include <juce_core/juce_core.h>

#include <array>
#include <cstdint>

namespace vorn::poly
{
/** One voice of the pool: its note identity and lifecycle, its oscillators, filters and
    envelopes, its modulation state and the control values the audio loop reads. */
struct Voice
{
    /** A note waiting for the end of a steal fade. */
    struct PendingNote
    {
        int note = 0;
        int key = 0;
        int unisonIndex = 0;
        float velocity = 0.0f;
        float unisonDetune = 0.0f;
        float unisonPosition = 0.0f;
    };

    /** A slow random walk: EVOLVE's three motions. */
    struct Walk
    {
        float value = 0.0f;
        float target = 0.0f;
        float phase = 0.0f;
    };

    Voice();

    /** Sounding: the running stage of amp A or amp B is not idle. */
    bool isActive() const noexcept { return ampA.isRunning() || ampB.isRunning(); }

    /** Active, or waiting to start a stolen note. */
    bool isBusy() const noexcept { return isActive() || pending; }

    /** The larger of the two amp envelopes' current outputs. */
    float level() const noexcept { return std::max (ampA.getValue(), ampB.getValue()); }

    /** Puts every running envelope stage into release and stamps the release. */
    void release (std::uint64_t stamp) noexcept;

    /** All four envelopes idle at zero. */
    void silence() noexcept;

    // Identity and lifecycle.
    int note = -1;
    int key = -1;
    int unisonIndex = 0;
    bool gate = false;
    bool sustained = false;
    bool held = false;
    std::uint64_t startStamp = 0;
    std::uint64_t releaseStamp = 0;
    float velocity = 1.0f;
    float noteRandom = 0.0f;
    float currentPitch = 60.0f;
    float targetPitch = 60.0f;
    float unisonDetune = 0.0f;   // cents
    float unisonPosition = 0.0f; // -1 .. 1
    float spreadPosition = 0.0f;
    float driftOffset = 0.0f;
    int fadeCounter = 0;
    bool pending = false;
    PendingNote pendingNote;

    // Sound.
    OscillatorSection osc;
    vorn::DcBlocker dcBlockA; // each layer's path before its filter
    vorn::DcBlocker dcBlockB;
    vorn::Filter filterA;
    vorn::Filter filterB;
    Envelope ampA, filterEnvA, ampB, filterEnvB;
    TextureGrains texture;

    // Modulation.
    float lfo1Phase = 0.0f;
    float lfo1Hold = 0.0f;
    float lfo1DriftStart = 0.0f;
    float lfo1DriftTarget = 0.0f;
    float lfo1FadeTimer = 0.0f;
    float lfo1RateMod = 0.0f;
    float lfo1Value = 0.0f;
    float wander = 0.0f;
    float wanderTarget = 0.0f;
    std::array<Walk, 3> walks {};
    juce::Random random;

    // Control values for the audio loop.
    float cutoffOctavesA = 10.0f;
    float cutoffOctavesB = 10.0f;
    float envDepthA = 0.0f; // octaves
    float envDepthB = 0.0f;
    float preGainA = 0.125f, postGainA = 4.0f;
    float preGainB = 0.125f, postGainB = 4.0f;
    bool bHasSound = false;
    float panPosition = -10.0f; // the position the pan law was last evaluated for
    float panLeft = 1.0f, panRight = 1.0f;
    float gainL = 0.0f, gainR = 0.0f;
    float gainStepL = 0.0f, gainStepR = 0.0f;
    bool firstUpdate = true;
};
} // namespace vorn::poly
