#pragma once

namespace vorn::poly::lanes
{
/** What every voice of a control block shares in its control update: the snapshot, the
    macros and the controllers, worked out once so that the lanes only do what differs per
    voice. Each value is computed exactly as the voice-by-voice update computes it. */
struct ControlSettings
{
    struct Slot
    {
        int source = 0, destination = 0;
        float amount = 0.0f;
    };

    struct FilterLayer
    {
        int type = 0;
        float logCutoff = 0.0f, key = 0.0f, velocity = 0.0f, envDepth = 0.0f;
        float resonance = 0.0f, drive = 0.0f;
    };

    struct EnvelopeSet
    {
        float attack = 0.0f, decay = 0.0f, sustain = 0.0f, release = 0.0f;
        float sustainParam = 0.0f; // what the curve remembers of the sustain
        int curve = 0;
    };

    int numSamples = 0;
    float dt = 0.0f;
    float rate = 0.0f;

    // Glide, drift and EVOLVE.
    bool glides = false;
    float glideCoefficient = 0.0f;
    float wanderChance = 0.0f, wanderCoefficient = 0.0f;
    float walkStep[3] {}, walkCoefficient[3] {};
    float evolve = 0.0f;

    // LFO 1 and the matrix's shared sources.
    double lfo1Rate = 0.0;
    float lfo1Fade = 0.0f;
    int lfo1Wave = 0;
    float lfo2 = 0.0f, modWheel = 0.0f, pressure = 0.0f, bend = 0.0f;
    Slot slots[8] {};
    int numSlots = 0;

    // Pitches: octaves and semitones already in semitones, fine tuning in semitones.
    float drift = 0.0f, bendSemitones = 0.0f;
    float octaveA = 0.0f, semitonesA = 0.0f, fineA = 0.0f;
    bool ratioB = false;
    float ratioSemitonesB = 0.0f, octaveB = 0.0f, semitonesB = 0.0f, fineB = 0.0f;
    bool bOn = false, subOn = false;
    float fmBToA = 0.0f, subDrop = 0.0f;

    // Oscillators.
    float shapeA = 0.0f, shapeB = 0.0f, widthA = 0.0f, widthB = 0.0f;
    bool superA = false, superB = false;
    float detuneA = 0.0f, detuneB = 0.0f, superMixA = 0.0f, superMixB = 0.0f;
    float fmAToB = 0.0f, feedbackA = 0.0f, feedbackB = 0.0f;
    float levelA = 0.0f, levelB = 0.0f, levelSub = 0.0f, levelNoise = 0.0f, noiseColour = 0.0f;
    bool subSquare = false, subToB = false, noiseToB = false, textureToB = false;

    // Filters: B's layer is filled with A's settings when B is linked.
    float smoothing = 0.0f, walkCutoff = 0.0f, toneOctaves = 0.0f;
    bool filterB = false, link = true;
    FilterLayer layerA, layerB;

    EnvelopeSet ampA, filterEnvA, ampB, filterEnvB;

    // Pan and level.
    float voiceSpread = 0.0f, unisonSpread = 0.0f, walkPan = 0.0f;
    float ampVelocity = 0.0f, ampLevel = 0.0f;
};
} // namespace vorn::poly::lanes
