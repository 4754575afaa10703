/*
 * Keeps the one-pole low-pass state that process blends with white noise; setSampleRate must be
 * rerun whenever the rate changes.
 */
#include "engine/NoiseSource.h"

#include <cmath>
#include <numbers>

namespace vorn::poly
{
namespace
{
constexpr double defaultSampleRate = 44100.0;
constexpr float lowGain = 2.5f;
} // namespace

NoiseSource::NoiseSource() noexcept
{
    setSampleRate (defaultSampleRate);
}

void NoiseSource::setSampleRate (double sampleRate) noexcept
{
    // At 44100 Hz: exp(-2π·900/44100) ≈ 0.880, so the coefficient is about 0.120.
    coefficient = (float) (1.0 - std::exp (-2.0 * std::numbers::pi * cornerHz / sampleRate));
}

float NoiseSource::process (float white) noexcept
{
    low += (white - low) * coefficient;

    if (colour < 0.5f)
        return (white - lowGain * low) * 2.0f * colour + lowGain * low;

    return white - low * (2.0f * colour - 1.0f);
}
} // namespace vorn::poly
