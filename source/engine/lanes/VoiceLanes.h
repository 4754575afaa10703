#pragma once

#include <cstdint>

namespace vorn::poly::lanes
{
/* A group of up to eight voices side by side (structure of arrays): every field that the
   vector code reads or writes, one slot per lane. The voices themselves stay the owners of
   everything else (note identity, random generators, texture grains); a group is filled from
   its voices when it starts rendering and written back whenever scalar code is about to run
   on them, so the scalar code always sees a voice exactly as it would have left it. */

constexpr int maxWidth = 8;

/** The longest stretch a group renders in one go: one control block. */
constexpr int maxBlock = 16;

template <typename T>
struct alignas (32) Lanes
{
    T v[maxWidth] {};

    T& operator[] (int lane) noexcept { return v[lane]; }
    const T& operator[] (int lane) const noexcept { return v[lane]; }
    T* data() noexcept { return v; }
    const T* data() const noexcept { return v; }
};

using Floats = Lanes<float>;
using Doubles = Lanes<double>;
using Ints = Lanes<std::int32_t>;

/** A morphing oscillator. Its correction ring is kept in the group's order: slot k of a lane
    is the lane's own slot (k + ringOffset) mod 8, and `counter` stands for every lane's
    sample counter, so all lanes index their rings alike. */
struct MorphLanes
{
    static constexpr int ringSize = 8;

    Floats phase, outputPhase, naive;
    Floats sine, triangle, saw, square, pulseWidth;
    Floats wrapFraction;
    Ints wrapped, ringOffset;
    Floats ring[ringSize];
    std::int32_t counter = 0;
};

/** A SUPER stack: eight saws per lane (the eighth is silent and is not run here). */
struct SuperLanes
{
    static constexpr int numSaws = 8;

    Floats phases[numSaws], increments[numSaws], reciprocals[numSaws], gains[numSaws];
    Floats ratios[numSaws];
    Floats lastDetune, lastMix, lastBaseIncrement;
};

/** The curve in force of an envelope (the other curve's state stays with the voice). Stages
    are held as doubles, 0 idle .. 4 release. */
struct EnvelopeLanes
{
    Doubles stage, value, sustain, attackCoeff, decayCoeff, releaseCoeff;
    Ints punch;
    Floats attackSeconds, decaySeconds, sustainParam, releaseSeconds;
    Ints dirty;
};

struct LadderLanes
{
    Floats G, H, g2, g3, g4, s1Weight, s2Weight, s3Weight;
    Floats inScale, feedbackScale, outGain, stateSlope;
    Floats s1, s2, s3, s4, feedbackSum, previousDrive;
};

struct AllPassLanes
{
    Floats in1, in2, out1, out2;
};

struct FilterLanes
{
    Ints type, dirty, driven, fresh, priming, fadeLeft;
    Floats resonance, drive, g;
    Floats driveGain, bias, biasOffset, smoothBiasOffset, makeup, stateDrive;
    Floats ladderK, ladderK1, svfDamping, firstStageDamping, secondStageDamping;
    Floats a1, a2, a3, b1, b2, b3;
    Floats svf1s1, svf1s2, svf2s1, svf2s2;
    LadderLanes ladder, fastLadder;
    Floats lastCutoffHz, lastRate;

    // The driven path: band limit, up and down by two, the shaper's memory, the bias blocker.
    AllPassLanes bandEven[2], bandOdd[1];
    Floats bandPrevious;
    AllPassLanes upEven[1], upOdd[1], downEven[1], downOdd[1];
    Floats previousShape;
    Floats biasPole, biasIn, biasOut;
};

/** A voice's modulation state and the note values its control update reads, and what the
    vector update hands to the per-lane scalar work after it. */
struct ControlLanes
{
    static constexpr int numWalks = 3;

    Floats currentPitch, targetPitch, velocity, noteRandom, noteOffset, driftOffset;
    Floats unisonDetune, unisonPosition, spreadPosition;
    Floats wander, wanderTarget;
    Floats walkValue[numWalks], walkTarget[numWalks], walkPhase[numWalks];
    Floats lfo1Phase, lfo1Hold, lfo1DriftStart, lfo1DriftTarget, lfo1FadeTimer, lfo1RateMod, lfo1Value;
    Floats panPosition, panLeft, panRight;
    Ints firstUpdate;

    Floats resonanceA, driveA, resonanceB, driveB, detuneA, detuneB;
    Ints rare; // the RareWork a lane needs after the vector update
};

/** Per-lane work after the vector control update that scalar code does on the voice. */
enum RareWork : std::uint32_t
{
    rareFilterA = 1u << 0,
    rareFilterB = 1u << 1,
    rareSuperA = 1u << 2,
    rareSuperB = 1u << 3,
    rareEnvelopes = 1u << 4
};

/** Per-lane switches that the vector code needs alike in every lane of a group. */
enum Flag : std::uint32_t
{
    flagSuperA = 1u << 0,
    flagSuperB = 1u << 1,
    flagSync = 1u << 2,
    flagSubSquare = 1u << 3,
    flagSubToB = 1u << 4,
    flagNoiseToB = 1u << 5,
    flagTickA = 1u << 6,
    flagTickB = 1u << 7,
    flagLevelA = 1u << 8,
    flagLevelB = 1u << 9,
    flagLevelSub = 1u << 10,
    flagLevelNoise = 1u << 11,
    flagSoundB = 1u << 12,
    flagTexture = 1u << 13
};

struct VoiceLanes
{
    int width = 0;            // lanes in use: 4 or 8
    int voice[maxWidth] {};   // the voice index of each lane, -1 for none
    bool live[maxWidth] {};   // the lane's voice is still rendering in this group

    // Oscillators.
    MorphLanes oscA, oscB;
    SuperLanes superA, superB;
    Floats subPhase, noiseCoefficient, noiseColour, noiseLow;
    Floats historyA0, historyA1, historyB0, historyB1;
    Floats incrementA, incrementB, incrementSub;
    Floats fmAToB, fmBToA, feedbackA, feedbackB;
    Floats levelA, levelB, levelSub, levelNoise, offsetA, offsetB;
    Ints flags;

    // Each layer's DC blocker, filter and envelopes.
    Floats dcPoleA, dcInA, dcOutA, dcPoleB, dcInB, dcOutB;
    FilterLanes filterA, filterB;
    EnvelopeLanes ampA, filterEnvA, ampB, filterEnvB;

    // Control values and the output stage.
    Floats cutoffOctavesA, cutoffOctavesB, envDepthA, envDepthB;
    Floats preGainA, postGainA, preGainB, postGainB;
    Floats gainL, gainR, gainStepL, gainStepR;
    Ints fadeCounter;
    ControlLanes control;

    // What each lane adds to the layer buses over the block, sample by sample.
    Floats outAL[maxBlock], outAR[maxBlock], outBL[maxBlock], outBR[maxBlock];
};
} // namespace vorn::poly::lanes
