/*
 * Tests the look-ahead safety limiter: its delay, its ceiling, its transparency for signals it
 * does not limit, and its release. Each check feeds the limiter through run(), which processes
 * both channels in place in blocks, then compares the output with the input shifted by the
 * look-ahead. The expected look-ahead of 72 samples at 48 kHz and the 120 ms release constant are
 * written out as numbers in the tests.
 */
#include "fx/SafetyLimiter.h"
#include "support/OutputStageMeasure.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace
{
using vorn::poly::SafetyLimiter;
using namespace vorn::test::out;

// A little float rounding in gain x sample is all the ceiling may be exceeded by.
constexpr float ceilingTolerance = 1.0e-6f;

// Blocks of blockSize, 480 by default (10 ms at 48 kHz); the last block is whatever remains.
void run (SafetyLimiter& limiter, std::vector<float>& left, std::vector<float>& right, int blockSize = 480)
{
    for (size_t i = 0; i < left.size(); i += (size_t) blockSize)
    {
        const int n = (int) std::min<size_t> ((size_t) blockSize, left.size() - i);
        limiter.process (left.data() + i, right.data() + i, n);
    }
}
} // namespace

TEST (SafetyLimiter, DelayIsExactlyTheLookahead)
{
    struct Case
    {
        double rate;
        int lookahead;
    };

    // The expected look-ahead is 1.5 ms in samples: 44100 × 0.0015 = 66.15 gives 66, and 22050
    // gives 33. At 200 Hz the product is 0.3, yet the limiter must still delay by one sample.
    for (const auto& c : { Case { 44100.0, 66 }, Case { 48000.0, 72 }, Case { 96000.0, 144 },
                           Case { 22050.0, 33 }, Case { 192000.0, 288 }, Case { 200.0, 1 } })
    {
        SCOPED_TRACE ("rate " + std::to_string (c.rate));
        SafetyLimiter limiter;
        limiter.prepare (c.rate);
        EXPECT_EQ (limiter.getLookahead(), c.lookahead);

        std::vector<float> left (1000, 0.0f), right (1000, 0.0f);
        left[0] = 0.5f;
        right[0] = -0.25f;
        // Blocks of 37 divide none of the expected delays, so delayed samples must cross block
        // boundaries.
        run (limiter, left, right, 37);

        // The impulses must come out unscaled and exactly lookahead samples late, with nothing
        // before them.
        EXPECT_EQ (firstNonZero (left), c.lookahead) << "first sample out of the left channel";
        EXPECT_EQ (left[(size_t) c.lookahead], 0.5f);
        EXPECT_EQ (right[(size_t) c.lookahead], -0.25f);
    }
}

TEST (SafetyLimiter, PeaksNeverPassTheCeiling)
{
    const double rate = 48000.0;
    const int length = 9600;

    struct Case
    {
        const char* what;
        std::vector<float> left, right;
    };

    auto spike = std::vector<float> ((size_t) length, 0.0f);
    spike[1000] = 2.0f;
    auto spikeOnSine = sine (300.0, rate, length, 0.8f);
    spikeOnSine[4000] = -2.0f;
    auto burst = std::vector<float> ((size_t) length, 0.0f);
    const auto hotNoise = noise (2000, 2.0f);
    std::copy (hotNoise.begin(), hotNoise.end(), burst.begin() + 3000);
    const auto silence = std::vector<float> ((size_t) length, 0.0f);

    const Case cases[] = {
        { "one sample of 2.0 in silence", spike, silence },
        { "one sample of -2.0 on a 0.8 sine", spikeOnSine, spikeOnSine },
        { "a burst of noise peaking near 2.0, left only", burst, silence },
        { "the same burst on the right only", silence, burst },
        { "a 2.0 square", square (100.0, rate, length, 2.0f), square (100.0, rate, length, 2.0f) },
        { "a 2.0 sine against a 1.5 sine", sine (50.0, rate, length, 2.0f), sine (3000.0, rate, length, 1.5f) },
        { "noise at 8x full scale", noise (length, 8.0f, 7u), noise (length, 8.0f, 11u) },
    };

    for (const double r : { 44100.0, 48000.0 })
    {
        for (const auto& c : cases)
        {
            SCOPED_TRACE (std::string (c.what) + " at " + std::to_string (r));
            SafetyLimiter limiter;
            limiter.prepare (r);
            auto left = c.left, right = c.right;
            run (limiter, left, right);
            // Either channel peaking above the ceiling fails, allowing 1e-6 for rounding; each
            // case gets a new limiter at each of the two rates.
            EXPECT_LE (std::max (peakOf (left), peakOf (right)), SafetyLimiter::ceiling + ceilingTolerance)
                << "largest output sample";
        }
    }

    // The lone spike comes out exactly at the ceiling, H samples late.
    SafetyLimiter limiter;
    limiter.prepare (rate);
    auto left = spike, right = silence;
    run (limiter, left, right);
    // At 48 kHz the look-ahead is 72 samples, so the spike at 1000 appears at 1072, scaled down to
    // exactly the ceiling.
    EXPECT_NEAR (left[1000 + 72], SafetyLimiter::ceiling, ceilingTolerance);
}

TEST (SafetyLimiter, QuietSignalsPassUntouchedAfterTheDelay)
{
    const double rate = 48000.0;
    const int delay = 72;

    // Below the ceiling from the start, and again 2.5 s after a spike, once the release is home.
    struct Case
    {
        const char* what;
        int spikeAt;
        int checkFrom;
    };

    // 120000 samples is 2.5 s at 48 kHz; the second case spikes at sample 100 and compares only
    // from there on.
    for (const auto& c : { Case { "never limited", -1, 0 }, Case { "2.5 s after a spike of 2.0", 100, 120000 } })
    {
        SCOPED_TRACE (c.what);
        // Each case compares 9600 samples (0.2 s) past its starting point.
        const int length = c.checkFrom + 9600;
        auto inL = noise (length, 0.83f, 3u), inR = noise (length, 0.83f, 5u);
        if (c.spikeAt >= 0)
            inL[(size_t) c.spikeAt] = 2.0f;

        SafetyLimiter limiter;
        limiter.prepare (rate);
        auto left = inL, right = inR;
        run (limiter, left, right);

        // Output sample i + 72 must equal input sample i for every i in [from, length - 72), the
        // inputs whose delayed copy still lies inside the buffer.
        const auto from = (size_t) c.checkFrom, to = (size_t) (length - delay), h = (size_t) delay;
        EXPECT_TRUE (std::equal (inL.data() + from, inL.data() + to, left.data() + from + h))
            << "left output is the input delayed by H, bit for bit";
        EXPECT_TRUE (std::equal (inR.data() + from, inR.data() + to, right.data() + from + h))
            << "right output is the input delayed by H, bit for bit";
    }
}

TEST (SafetyLimiter, GainRecoversWithA120msRelease)
{
    const double rate = 48000.0;
    // tau = 5760 is 120 ms at 48 kHz; the length ends one sample past three time constants of
    // release, so the last check reads the final sample.
    const int h = 72, spikeAt = 1000, tau = 5760;
    const int length = spikeAt + 2 * h + 3 * tau + 1;

    // Both channels hold a steady 0.5 and the spike goes on the left only, so the right shows the
    // gain applied to both channels.
    std::vector<float> left ((size_t) length, 0.5f), right ((size_t) length, 0.5f);
    left[(size_t) spikeAt] = 2.0f;
    SafetyLimiter limiter;
    limiter.prepare (rate);
    run (limiter, left, right);

    // The spike's gain of 0.42 is held for the look-ahead window, then released exponentially.
    const int releaseStart = spikeAt + 2 * h;
    // Under the delayed spike the right reads 0.5 × 0.42 = 0.21, though its own input never
    // changed.
    EXPECT_NEAR (right[(size_t) (spikeAt + h)], 0.5f * 0.42f, 1.0e-6f) << "level under the spike";
    for (int k = 1; k <= 3; ++k)
    {
        // Gain climbs from 0.42 toward 1 as 1 - 0.58 e^(-k): at k = 1 that is 0.5 × (1 - 0.58 ×
        // 0.368) ≈ 0.393, and at k = 3 about 0.486.
        const double expected = 0.5 * (1.0 - 0.58 * std::exp (-k));
        EXPECT_NEAR (right[(size_t) (releaseStart + k * tau)], expected, 0.002) << k << " x 120 ms into the release";
    }
}
