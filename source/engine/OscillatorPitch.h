#pragma once

#include "engine/ApproxMath.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace vorn::poly
{
/* Oscillator pitch arithmetic. Pitches are MIDI note numbers (fractional), pitch modulation
   is in octaves (12 semitones per unit), fine tuning in cents, increments in cycles per
   sample at the engine rate. */

constexpr float maxOscIncrement = 0.45f;

inline float pitchToIncrement (float pitch, double sampleRate) noexcept
{
    if (sampleRate <= 0.0)
        return 0.0f;

    // Single precision is exact to a small fraction of a cent, and three of these run for
    // every voice at every control step.
    const float hz = 440.0f * approx::exp2 ((pitch - 69.0f) / 12.0f);
    return std::clamp (hz / (float) sampleRate, 0.0f, maxOscIncrement);
}

/** The pitch every oscillator starts from: glided note, bend and drift (both in semitones)
    and the PITCH modulation. */
inline float basePitch (float glidedPitch, float bendSemitones, float driftSemitones, float pitchMod) noexcept
{
    return glidedPitch + bendSemitones + driftSemitones + 12.0f * pitchMod;
}

inline float oscAPitch (float base, float octave, float semitones, float fineCents, float aPitchMod) noexcept
{
    return base + 12.0f * octave + semitones + fineCents / 100.0f + 12.0f * aPitchMod;
}

/** The frequency ratio of an `osc_b_ratio` choice: 1..10 are x0.5 .. x8, 0 (FREE) gives 0. */
inline float oscBRatio (int choice) noexcept
{
    static constexpr std::array<float, 11> ratios { 0.0f, 0.5f, 1.0f, 1.5f, 2.0f, 3.0f, 4.0f, 5.0f, 6.0f, 7.0f, 8.0f };
    return ratios[(size_t) std::clamp (choice, 0, 10)];
}

/** B with `osc_b_ratio` FREE: its own octave, semitones and fine tuning over the base. */
inline float oscBFreePitch (float base, float octave, float semitones, float fineCents, float bPitchMod) noexcept
{
    return base + 12.0f * octave + semitones + fineCents / 100.0f + 12.0f * bPitchMod;
}

/** B at a fixed ratio above A's tuning (without A's own pitch modulation). */
inline float oscBRatioPitch (float pitchA, float aPitchMod, float ratio, float fineCents, float bPitchMod) noexcept
{
    return (pitchA - 12.0f * aPitchMod) + 12.0f * std::log2 (ratio) + fineCents / 100.0f + 12.0f * bPitchMod;
}

/** The sub follows the base pitch only: choice 0 ("-1") one octave, 1 ("-2") two below. */
inline float subPitch (float base, int subOctave) noexcept
{
    return base - (subOctave >= 1 ? 24.0f : 12.0f);
}
} // namespace vorn::poly
