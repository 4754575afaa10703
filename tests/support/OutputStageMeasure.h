#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

#include "support/Noise.h"

// Small render-and-measure helpers for the output stage tests, free of JUCE so the tests can
// also be built on their own.
namespace vorn::test::out
{
using vorn::test::Noise;

inline std::vector<float> sine (double hz, double sampleRate, int length, float amplitude)
{
    std::vector<float> x ((size_t) length);
    for (size_t i = 0; i < x.size(); ++i)
        x[i] = amplitude * (float) std::sin (2.0 * std::numbers::pi * hz * (double) i / sampleRate);
    return x;
}

inline std::vector<float> noise (int length, float amplitude, std::uint32_t seed = 0x9e3779b9u)
{
    Noise n { seed };
    std::vector<float> x ((size_t) length);
    for (auto& v : x)
        v = amplitude * n.next();
    return x;
}

/** A square wave of the given amplitude (its magnitude is constant). */
inline std::vector<float> square (double hz, double sampleRate, int length, float amplitude)
{
    std::vector<float> x ((size_t) length);
    for (size_t i = 0; i < x.size(); ++i)
        x[i] = std::fmod ((double) i * hz / sampleRate, 1.0) < 0.5 ? amplitude : -amplitude;
    return x;
}

/** Amplitude of the sinusoid at `hz` in x[start .. start + length), Hann-windowed DFT bin. */
inline double amplitudeAt (const std::vector<float>& x, int start, int length, double hz, double sampleRate)
{
    double re = 0.0, im = 0.0, windowSum = 0.0;
    for (int n = 0; n < length; ++n)
    {
        const double w = 0.5 - 0.5 * std::cos (2.0 * std::numbers::pi * n / (length - 1));
        const double phase = 2.0 * std::numbers::pi * hz * (start + n) / sampleRate;
        const double v = w * x[(size_t) (start + n)];
        re += v * std::cos (phase);
        im -= v * std::sin (phase);
        windowSum += w;
    }
    return 2.0 * std::hypot (re, im) / windowSum;
}

inline double toDb (double gain)
{
    return 20.0 * std::log10 (std::max (gain, 1.0e-12));
}

inline float peakOf (const std::vector<float>& x, int start = 0)
{
    float p = 0.0f;
    for (size_t i = (size_t) start; i < x.size(); ++i)
        p = std::max (p, std::abs (x[i]));
    return p;
}

inline bool allFinite (const std::vector<float>& x)
{
    return std::all_of (x.begin(), x.end(), [] (float v) { return std::isfinite (v); });
}

inline int countSubnormals (const std::vector<float>& x)
{
    return (int) std::count_if (x.begin(), x.end(), [] (float v) { return std::fpclassify (v) == FP_SUBNORMAL; });
}

/** Index of the first non-zero sample, or -1. */
inline int firstNonZero (const std::vector<float>& x)
{
    const auto it = std::find_if (x.begin(), x.end(), [] (float v) { return v > 0.0f || v < 0.0f; });
    return it == x.end() ? -1 : (int) (it - x.begin());
}

/** Largest difference between neighbouring samples in x[start .. end). */
inline float largestStep (const std::vector<float>& x, int start, int end)
{
    float step = 0.0f;
    for (int i = std::max (1, start); i < end; ++i)
        step = std::max (step, std::abs (x[(size_t) i] - x[(size_t) i - 1]));
    return step;
}
} // namespace vorn::test::out
