#pragma once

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
    state. Cutoff in Hz (clamped to 8 Hz .. 0.45 x rate), resonance and drive 0..1. */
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

    /** Selects a type (clamped to 0..4); a change forces the next setCutoff to rebuild. */
    void setType (int newType) noexcept;
    int getType() const noexcept { return type; }

    /** Resonance and drive terms, rebuilt only when either value changed. */
    void setResonanceAndDrive (float newResonance, float newDrive) noexcept;

    /** Integrator coefficients for a cutoff in Hz, rebuilt only when g = tan (pi fc / rate)
        changed or a type, resonance or drive change is pending. */
    void setCutoff (double cutoffHz, double sampleRate) noexcept;

    float process (float x) noexcept;

    /** Clears the filter states; coefficients persist. */
    void reset() noexcept;

private:
    int32_t type = lowPass24;
    float resonance = -1.0f, drive = -1.0f;
    float g = -1.0f;
    bool dirty = true;
    float driveGain = 1.0f;
    float bias = 0.0f;
    float biasOffset = 0.0f;
    float makeup = 1.0f;
    float stateDrive = 0.0f;
    float ladderK = 0.0f, ladderK1 = 1.0f;
    float svfDamping = 1.4144272f;
    float firstStageDamping = 1.8477458f;
    float secondStageDamping = 0.76534516f;
    float G = 0.0f, H = 0.0f;
    float a1 = 0.0f, a2 = 0.0f, a3 = 0.0f;
    float b1 = 0.0f, b2 = 0.0f, b3 = 0.0f;
    float svf1s1 = 0.0f, svf1s2 = 0.0f, svf2s1 = 0.0f, svf2s2 = 0.0f;
    float ladder1 = 0.0f, ladder2 = 0.0f, ladder3 = 0.0f, ladder4 = 0.0f;
    float ladderS1 = 0.0f, ladderS2 = 0.0f, ladderS3 = 0.0f;
    float ladderG2 = 0.0f, ladderG3 = 0.0f, ladderG4 = 0.0f;
    float ladderNorm = 1.0f, ladderInGain = 1.0f, ladderOutGain = 1.0f;
    float lastCutoffHz = -1.0f, lastRate = -1.0f;

    float processLadder (float x) noexcept;
    void updateLadder() noexcept;
};

/** Octaves of cutoff that the filter envelope adds at `filter_env` = 1. */
constexpr double filterEnvelopeOctaves = 7.0;

/** Cutoff in Hz from a cutoff in octaves (log2 of Hz) plus the envelope's sweep in octaves;
    the filter clamps the result into its range. */
inline double filterCutoffHz (double cutoffOctaves, double envelopeValue, double envelopeDepthOctaves) noexcept
{
    // Single precision is ample for the frequency; the tangent after it runs in double.
    return (double) std::exp2 ((float) (cutoffOctaves + envelopeValue * envelopeDepthOctaves));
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
