/*
 * Delays the stereo input by the look-ahead and scales it by a gain that follows the smallest
 * ceiling-to-peak ratio in a sliding window, so peaks are pulled down before they come out.
 * Without prepare the delay lines are empty and process leaves the buffers unchanged.
 */
#include "fx/SafetyLimiter.h"

#include <algorithm>
#include <cmath>

namespace vorn::poly
{
void SafetyLimiter::prepare (double sampleRate)
{
    const double fs = sampleRate > 0.0 ? sampleRate : 48000.0;
    // At 48 kHz this is lround (72) = 72 samples, never below 1.
    lookahead = std::max (1, (int) std::lround (fs * 0.0015));

    const auto h = (size_t) lookahead;
    delayL.assign (h + 1, 0.0f);
    delayR.assign (h + 1, 0.0f);
    targets.assign (h + 1, 1.0f);
    smoothing.assign (h, 1.0f);
    releaseCoeff = 1.0 - std::exp (-1.0 / (0.12 * fs));
    reset();
}

void SafetyLimiter::reset() noexcept
{
    std::fill (delayL.begin(), delayL.end(), 0.0f);
    std::fill (delayR.begin(), delayR.end(), 0.0f);
    std::fill (targets.begin(), targets.end(), 1.0f);
    std::fill (smoothing.begin(), smoothing.end(), 1.0f);
    writePos = 0;
    ringPos = 0;
    gain = 1.0;
    windowMin = 1.0f;
    windowAge = 0;
    // Starting at lookahead matches h smoothing slots of 1.0, so the box average begins at unity.
    sum = lookahead;
}

void SafetyLimiter::process (float* left, float* right, int numSamples) noexcept
{
    if (delayL.empty())
        return;

    const int h = lookahead;
    const int ringSize = h + 1;

    for (int i = 0; i < numSamples; ++i)
    {
        const float peak = std::max (std::abs (left[i]), std::abs (right[i]));
        const float target = peak > ceiling ? ceiling / peak : 1.0f;
        targets[(size_t) writePos] = target;

        if (target <= windowMin)
        {
            windowMin = target;
            windowAge = 0;
        }
        else if (++windowAge > h)
        {
            // The minimum has left the window: find the smallest target still in it.
            int minIndex = 0;
            for (int j = 1; j < ringSize; ++j)
                if (targets[(size_t) j] < targets[(size_t) minIndex])
                    minIndex = j;

            windowMin = targets[(size_t) minIndex];
            // The age is how many writes ago that minimum was written, modulo the ring size.
            windowAge = (writePos - minIndex + ringSize) % ringSize;
        }

        if (gain > windowMin)
            gain = windowMin;
        else
            gain += (windowMin - gain) * releaseCoeff;

        const float boxed = (float) gain;
        sum += (double) boxed - smoothing[(size_t) ringPos];
        smoothing[(size_t) ringPos] = boxed;
        if (++ringPos == h)
            ringPos = 0;
        // The box average of the last h gains, capped at 1 against rounding in the running sum.
        const float applied = std::min ((float) (sum / h), 1.0f);

        delayL[(size_t) writePos] = left[i];
        delayR[(size_t) writePos] = right[i];
        if (++writePos == ringSize)
            writePos = 0;

        // With a ring of h + 1, the slot after the one just written holds the input from h samples
        // ago.
        left[i] = delayL[(size_t) writePos] * applied;
        right[i] = delayR[(size_t) writePos] * applied;
    }
}
} // namespace vorn::poly
