/*
 * Tests a four-band equaliser: how many biquad stages its chain holds for given settings, its gain
 * at chosen frequencies, and how its filter states carry across parameter changes. The helpers
 * feed one mono signal to both of the EQ's channels in 512-sample blocks. They read the level of a
 * one-second sine over its steady second half. Every EQ is prepared with the 48 kHz rate before it
 * processes anything, and the tests compare the stage count from the static buildChain with the
 * count a processing EQ reports.
 */
#include "fx/FourBandEq.h"
#include "support/OutputStageMeasure.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
using vorn::FourBandEq;
using namespace vorn::test::out;

constexpr double rate = 48000.0;

// Runs a mono signal through both channels of `eq` in blocks of 512; returns the left channel.
std::vector<float> run (FourBandEq& eq, std::vector<float> x, const FourBandEq::Params& p)
{
    // The right channel starts as a copy of the left, so the filtered channels must still match
    // after the loop.
    std::vector<float> r = x;
    for (size_t i = 0; i < x.size(); i += 512)
    {
        // The last block may be shorter. One second at 48 kHz is 93 full blocks and a final block
        // of 384 samples.
        const int n = (int) std::min<size_t> (512, x.size() - i);
        // process filters both buffers in place, so x itself becomes the left output that is
        // returned.
        eq.process (x.data() + i, r.data() + i, n, p);
    }
    EXPECT_EQ (x, r) << "both channels see the same filters";
    return x;
}

double measuredGainDb (const FourBandEq::Params& p, double hz)
{
    FourBandEq eq;
    eq.prepare (rate);
    const int length = 48000;
    const auto y = run (eq, sine (hz, rate, length, 0.25f), p);
    // Only the second half, samples 24000 to 47999, is measured, which leaves out the filter's
    // start-up transient. Dividing by the input amplitude 0.25 turns the level into a gain.
    return toDb (amplitudeAt (y, length / 2, length / 2, hz, rate) / 0.25);
}
} // namespace

TEST (FourBandEq, StagesAppearOnlyForBandsInUse)
{
    struct Case
    {
        const char* what;
        FourBandEq::Params params;
        int stages;
    };

    FourBandEq::Params all;
    all.lowDb = 3.0f;
    all.lowMidDb = -2.0f;
    all.highMidDb = 1.0f;
    all.highDb = -15.0f;
    all.lowCutHz = 120.0f;

    // Each band in use adds one stage, and the low cut adds two. So "everything" has four gain
    // bands plus the low cut: 4 + 2 = 6. The low cut switches on between 21 and 22 Hz, and a gain
    // counts from 0.01 dB in either direction.
    const Case cases[] = {
        { "all gains 0, low cut at its 20 Hz default", {}, 0 },
        { "low cut at 21 Hz is still off", { .lowCutHz = 21.0f }, 0 },
        { "low cut at 22 Hz: two high-pass stages", { .lowCutHz = 22.0f }, 2 },
        { "low cut at 500 Hz", { .lowCutHz = 500.0f }, 2 },
        { "low shelf at 0.01 dB counts", { .lowDb = 0.01f }, 1 },
        { "low shelf at 0.009 dB does not", { .lowDb = 0.009f }, 0 },
        { "a cut counts like a boost", { .highMidDb = -0.01f }, 1 },
        { "two bands", { .lowMidDb = 4.0f, .highDb = 2.0f }, 2 },
        { "everything", all, 6 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // buildChain fills a caller-supplied array of maxStages biquads and returns how many it
        // used. This checks the count without processing any audio.
        std::array<FourBandEq::Biquad, FourBandEq::maxStages> chain;
        EXPECT_EQ (FourBandEq::buildChain (c.params, rate, chain), c.stages);

        FourBandEq eq;
        eq.prepare (rate);
        auto x = noise (64, 0.5f);
        const auto before = x;
        auto r = x;
        // A separate processing EQ must report the same count as buildChain after one 64-sample
        // block.
        eq.process (x.data(), r.data(), 64, c.params);
        EXPECT_EQ (eq.getNumStages(), c.stages);
        // The bit-identical check applies only to empty chains; any active stage is expected to
        // change the noise.
        if (c.stages == 0)
        {
            EXPECT_EQ (x, before) << "an empty chain leaves the signal untouched";
        }
    }
}

TEST (FourBandEq, MeasuredGainsAtTheBandCentres)
{
    struct Case
    {
        const char* what;
        FourBandEq::Params params;
        double hz;
        double expectedDb;
        double toleranceDb;
    };

    // The shelves reach half their gain (in dB) at their corner and the full gain well past it;
    // the low cut is a 4th-order Butterworth: -3 dB at the corner, 24 dB per octave below.
    const Case cases[] = {
        { "low-mid bell +15 dB at 400 Hz", { .lowMidDb = 15.0f }, 400.0, 15.0, 0.05 },
        { "low-mid bell -15 dB at 400 Hz", { .lowMidDb = -15.0f }, 400.0, -15.0, 0.05 },
        { "high-mid bell +15 dB at 2500 Hz", { .highMidDb = 15.0f }, 2500.0, 15.0, 0.05 },
        { "high-mid bell -15 dB at 2500 Hz", { .highMidDb = -15.0f }, 2500.0, -15.0, 0.05 },
        { "high-mid bell +15 dB leaves 100 Hz alone", { .highMidDb = 15.0f }, 100.0, 0.0, 0.3 },
        { "low shelf +15 dB: half at 100 Hz", { .lowDb = 15.0f }, 100.0, 7.5, 0.05 },
        { "low shelf -15 dB: half at 100 Hz", { .lowDb = -15.0f }, 100.0, -7.5, 0.05 },
        { "low shelf +15 dB: full at 20 Hz", { .lowDb = 15.0f }, 20.0, 15.0, 0.1 },
        { "low shelf -15 dB: flat at 2 kHz", { .lowDb = -15.0f }, 2000.0, 0.0, 0.1 },
        { "high shelf +15 dB: half at 8 kHz", { .highDb = 15.0f }, 8000.0, 7.5, 0.05 },
        { "high shelf -15 dB: half at 8 kHz", { .highDb = -15.0f }, 8000.0, -7.5, 0.05 },
        { "high shelf -15 dB: full at 20 kHz", { .highDb = -15.0f }, 20000.0, -15.0, 0.1 },
        { "high shelf +15 dB: flat at 300 Hz", { .highDb = 15.0f }, 300.0, 0.0, 0.1 },
        { "low cut 200 Hz: -3 dB at the corner", { .lowCutHz = 200.0f }, 200.0, -3.01, 0.05 },
        { "low cut 200 Hz: -48 dB two octaves down", { .lowCutHz = 200.0f }, 50.0, -48.2, 0.5 },
        { "low cut 200 Hz: flat at 2 kHz", { .lowCutHz = 200.0f }, 2000.0, 0.0, 0.05 },
    };

    // Each case builds a fresh EQ inside measuredGainDb, so no state leaks from one case to the
    // next.
    for (const auto& c : cases)
        EXPECT_NEAR (measuredGainDb (c.params, c.hz), c.expectedDb, c.toleranceDb) << c.what << ": level in dB";
}

TEST (FourBandEq, MovingAGainKeepsTheRunningStates)
{
    // A 100 Hz sine through a +6 dB low shelf; at sample 9600 the shelf moves to +7 dB.
    const int length = 19200, change = 9600;
    const auto input = sine (100.0, rate, length, 0.3f);
    FourBandEq::Params before { .lowDb = 6.0f }, after { .lowDb = 7.0f };

    struct Case
    {
        const char* what;
        bool restartAtChange;
    };

    // Only the first case (rebuild in place) sets steadyStep. The restart case must therefore run
    // second, since it compares against that value.
    float steadyStep = 0.0f;
    for (const auto& c : { Case { "rebuild in place", false }, Case { "restart from zero (reference)", true } })
    {
        SCOPED_TRACE (c.what);
        FourBandEq eq;
        eq.prepare (rate);
        auto x = input;
        auto r = input;
        eq.process (x.data(), r.data(), change, before);
        // A +6 dB low shelf alone must be a single stage. If it were not, the gain move would
        // change the count and restart the states, which is what the next test checks.
        ASSERT_EQ (eq.getNumStages(), 1);
        if (c.restartAtChange)
            eq.reset();
        eq.process (x.data() + change, r.data() + change, length - change, after);
        EXPECT_EQ (eq.getNumStages(), 1);

        // The window starts two samples before the change, so the step into the first rebuilt
        // sample is included.
        const float atChange = largestStep (x, change - 2, change + 50);
        if (! c.restartAtChange)
        {
            // The sine's own largest sample-to-sample step, taken over 2000 samples before the
            // change, is the yardstick.
            steadyStep = largestStep (x, change - 2000, change - 2);
            // The 20% margin allows for the slightly larger steps that the louder +7 dB shelf
            // produces after the change.
            EXPECT_LT (atChange, steadyStep * 1.2f) << "largest sample step around the change vs. the sine's own";
        }
        else
        {
            // The factor of 5 shows that cleared states give a step well beyond the sine's own.
            // Without this, the first case could pass even if the measure could not detect a
            // click.
            EXPECT_GT (atChange, steadyStep * 5.0f) << "cleared states would click, so the measure can tell";
        }
    }
}

TEST (FourBandEq, ChangingTheStageCountRestartsTheStates)
{
    const int length = 4800, change = 2400;
    const auto input = noise (length, 0.5f);
    // Adding the low cut changes the stage count from 1 to 3, which the EQ must treat as a restart
    // rather than an in-place rebuild.
    FourBandEq::Params before { .lowDb = 6.0f }, after { .lowDb = 6.0f, .lowCutHz = 100.0f };

    FourBandEq eq;
    eq.prepare (rate);
    auto x = input, r = input;
    eq.process (x.data(), r.data(), change, before);
    eq.process (x.data() + change, r.data() + change, length - change, after);
    EXPECT_EQ (eq.getNumStages(), 3);

    FourBandEq fresh;
    fresh.prepare (rate);
    std::vector<float> tail (input.begin() + change, input.end()), tailR = tail;
    fresh.process (tail.data(), tailR.data(), length - change, after);
    // The output after the change must match bit for bit a fresh EQ that saw only the tail. This
    // proves that nothing from the earlier shelf state survives.
    EXPECT_TRUE (std::equal (tail.begin(), tail.end(), x.begin() + change))
        << "after the low cut switches on, the output equals a fresh EQ fed from that sample";

    // prepare() forces a rebuild even with unchanged parameters, from cleared states.
    eq.prepare (rate);
    auto again = std::vector<float> (input.begin() + change, input.end()), againR = again;
    eq.process (again.data(), againR.data(), length - change, after);
    // The same EQ, prepared again with unchanged parameters, must reproduce the fresh EQ's tail
    // exactly.
    EXPECT_EQ (again, tail);
}
