#pragma once

#include "engine/ApproxMath.h"
#include "engine/DcBlocker.h"
#include "engine/lanes/LaneAccess.h"
#include "engine/PolyphaseHalfband.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace vorn
{
/** The voice filter, five types at the engine rate:
    - LP 24: a zero-delay-feedback four-pole ladder (trapezoidal one-poles, feedback solved
      per sample, saturated at the ladder input, input scaled by k + 1 so the pass band
      keeps its level as resonance rises);
    - LP 12, BP 12, HP 12: one trapezoidal state-variable stage;
    - HP 24: two state-variable stages in series, resonance on the second only.
    Types 1-4 shape their input with a biased soft clipper when driven and saturate the band
    state. Cutoff in Hz (clamped to 8 Hz .. 0.45 x rate), resonance and drive 0..1.

    A driven note keeps its overtones from folding back: its input is band-limited to the
    audible range, and the clipper that drive pushes hard (the ladder with its feedback loop,
    or the input shaper of types 1-4) runs at twice the rate with antiderivative
    anti-aliasing, then comes back through a half-band filter. A note that was never driven
    runs the plain path at the engine rate. Drive rising above 0 during a note cross-fades to
    the driven path within 64 samples; the note then stays on it until the next reset. */
class Filter
{
public:
    enum Type : int32_t
    {
        lowPass24 = 0,
        lowPass12 = 1,
        bandPass12 = 2,
        highPass12 = 3,
        highPass24 = 4
    };

    static constexpr double minCutoffHz = 8.0;
    static constexpr double maxCutoffPerRate = 0.45;
    static constexpr int fadeLength = 64;

    /** Selects a type (clamped to 0..4); a change forces the next setCutoff to rebuild. */
    void setType (int newType) noexcept;
    int getType() const noexcept { return type; }

    /** Resonance and drive terms, rebuilt only when either value changed. */
    void setResonanceAndDrive (float newResonance, float newDrive) noexcept;

    /** Integrator coefficients for a cutoff in Hz, rebuilt only when g = tan (pi fc / rate)
        changed or a type, resonance or drive change is pending. */
    void setCutoff (double cutoffHz, double sampleRate) noexcept;

    float process (float x) noexcept;

    /** Clears the filter states; coefficients persist. The note that follows takes the driven
        path when drive is above 0 at its start. */
    void reset() noexcept;

    /** True while the anti-aliased driven path runs. */
    bool isDriven() const noexcept { return driven; }

private:
    friend class vorn::poly::lanes::LaneGather;

    /** The four-pole ladder at one rate: the feedback solution's constant parts and the four
        trapezoidal states. */
    struct Ladder
    {
        float G = 0.0f, H = 0.0f;
        float g2 = 0.0f, g3 = 0.0f, g4 = 0.0f;
        float s1Weight = 0.0f, s2Weight = 0.0f, s3Weight = 0.0f;
        float inScale = 1.0f, feedbackScale = 0.0f, outGain = 1.0f;
        float stateSlope = 0.0f; // how the next feedback sum moves with the clipper's output
        float s1 = 0.0f, s2 = 0.0f, s3 = 0.0f, s4 = 0.0f;
        float feedbackSum = 0.0f;   // the fourth pole's part fixed by the states
        float previousDrive = 0.0f; // the clipper's last input, for its anti-aliased form

        void update (float feedback, float inputGain, float outputGain) noexcept;
        template <bool smooth>
        float step (float x) noexcept;
        float clipperInput (float x) const noexcept { return inScale * x - feedbackScale * feedbackSum; }
        void syncFeedbackSum() noexcept;
        void reset() noexcept;
    };

    int32_t type = lowPass24;
    float resonance = -1.0f, drive = -1.0f;
    float g = -1.0f;
    bool dirty = true;
    float driveGain = 1.0f;
    float bias = 0.0f;
    float biasOffset = 0.0f;
    float smoothBiasOffset = 0.0f;
    float makeup = 1.0f;
    float stateDrive = 0.0f;
    float ladderK = 0.0f, ladderK1 = 1.0f;
    float svfDamping = 1.4144272f;
    float firstStageDamping = 1.8477458f;
    float secondStageDamping = 0.76534516f;
    float a1 = 0.0f, a2 = 0.0f, a3 = 0.0f;
    float b1 = 0.0f, b2 = 0.0f, b3 = 0.0f;
    float svf1s1 = 0.0f, svf1s2 = 0.0f, svf2s1 = 0.0f, svf2s2 = 0.0f;
    Ladder ladder;
    float lastCutoffHz = -1.0f, lastRate = -1.0f;

    // The driven path.
    bool driven = false;
    bool fresh = true;   // nothing processed since the last reset
    bool priming = false; // the driven path starts from the plain path's state on its next sample
    int fadeLeft = 0;
    Ladder fastLadder; // the ladder at twice the rate
    QuarterBandLowPass bandLimit;
    HalfbandUpsampler<halfband::wide> up;
    HalfbandDownsampler<halfband::wide> down;
    float previousShape = 0.0f; // the input shaper's last input, for its anti-aliased form
    DcBlocker biasBlocker;       // the biased shaper's offset

    float processDriven (float x) noexcept;
    float processStateVariable (float x) noexcept;
    float shapePlain (float x) const noexcept;
    float shapeSmooth (float x) noexcept;
    float shapeDriven (float x) noexcept;
    float ladderDriven (float x) noexcept;
    void beginDriven() noexcept;
    void prime (float x) noexcept;
    void updateLadders() noexcept;
};

/** Octaves of cutoff that the filter envelope adds at `filter_env` = 1. */
constexpr double filterEnvelopeOctaves = 7.0;

/** Cutoff in Hz from a cutoff in octaves (log2 of Hz) plus the envelope's sweep in octaves;
    the filter clamps the result into its range. Single precision is ample for a frequency. */
inline double filterCutoffHz (double cutoffOctaves, double envelopeValue, double envelopeDepthOctaves) noexcept
{
    return approx::exp2 ((float) cutoffOctaves + (float) envelopeValue * (float) envelopeDepthOctaves);
}

/** Gain before the filter: more drive pushes the layer harder into the clipper. */
inline float filterPreGain (float drive) noexcept
{
    return (3.0f * std::clamp (drive, 0.0f, 1.0f) + 1.0f) / 8.0f;
}

/** Gain after the filter, undoing the pre-gain and adding 6 dB (4 at drive 0). */
inline float filterPostGain (float drive) noexcept
{
    return 0.5f / filterPreGain (drive);
}
} // namespace vorn
