/*
 * Splits each sample into mid and side, high-passes only the side with one biquad, and rebuilds
 * left and right; prepare sets the filter up before process.
 */
#include "fx/MonoBass.h"

#include <cmath>

namespace vorn::poly
{
namespace
{
constexpr double cornerHz = 120.0;
} // namespace

void MonoBass::prepare (double sampleRate)
{
    const double rate = sampleRate > 0.0 ? sampleRate : 48000.0;
    // A Q of 1/sqrt(2) gives the Butterworth response.
    sideHighPass.setHighPass (cornerHz, 1.0 / std::sqrt (2.0), rate);
    reset();
}

void MonoBass::reset() noexcept
{
    sideHighPass.clear();
}

void MonoBass::process (float* left, float* right, int numSamples) noexcept
{
    for (int i = 0; i < numSamples; ++i)
    {
        const float mid = (left[i] + right[i]) * 0.5f;
        const float side = (float) sideHighPass.processSample ((left[i] - right[i]) * 0.5f, 0);
        left[i] = mid + side;
        right[i] = mid - side;
    }
}
} // namespace vorn::poly
