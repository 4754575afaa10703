#include "fx/MasterSection.h"
#include "support/OutputStageMeasure.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace
{
using vorn::poly::MasterSection;
using namespace vorn::test::out;

constexpr double rate = 48000.0;

// Runs the same signal through both channels in blocks of 480; returns the left channel.
std::vector<float> run (MasterSection& master, std::vector<float> x, const MasterSection::Params& p)
{
    auto r = x;
    for (size_t i = 0; i < x.size(); i += 480)
    {
        const int n = (int) std::min<size_t> (480, x.size() - i);
        master.process (x.data() + i, r.data() + i, n, p);
    }
    return x;
}

std::vector<float> runFresh (std::vector<float> x, const MasterSection::Params& p)
{
    MasterSection master;
    master.prepare (rate);
    return run (master, std::move (x), p);
}

float dbToGain (double db)
{
    return (float) std::pow (10.0, db / 20.0);
}
} // namespace

TEST (MasterSection, GlueFollowsItsStaticCurve)
{
    // A square has a constant magnitude, so the detector settles on it and the gain is static.
    struct Case
    {
        float glue;
        double inputDb;
        double outputDb;
    };

    const Case cases[] = {
        { 1.0f, -50.0, -41.0 }, // far below the -30 dB threshold: makeup +9 dB only
        { 1.0f, -30.0, -21.0 }, // at the threshold
        { 1.0f, -20.0, -18.5 }, // 10 dB over at 4:1: -7.5 dB, +9 dB makeup
        { 1.0f, -10.0, -16.0 },
        { 0.5f, -40.0, -35.5 }, // threshold -18 dB, makeup +4.5 dB
        { 0.5f, -8.0, -11.0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE ("GLUE " + std::to_string (c.glue) + ", square at " + std::to_string (c.inputDb) + " dBFS");
        const auto y = runFresh (square (100.0, rate, 48000, dbToGain (c.inputDb)), { .glue = c.glue });
        EXPECT_NEAR (toDb (std::abs (y.back())), c.outputDb, 0.02) << "settled output level in dBFS";
        EXPECT_NEAR (toDb (peakOf (y, 24000)), c.outputDb, 0.02) << "no ripple once settled";
    }
}

TEST (MasterSection, TapeDrivesHarderWithItsAmount)
{
    struct Case
    {
        float tape;
        double smallSignalDb;
    };

    // Small signals see 1.2 x sqrt (drive), drive = 1 + 3 x TAPE.
    for (const auto& c : { Case { 0.001f, 1.59 }, Case { 0.5f, 5.56 }, Case { 1.0f, 7.60 } })
    {
        SCOPED_TRACE ("TAPE " + std::to_string (c.tape));
        const auto y = runFresh (sine (1000.0, rate, 9600, 0.001f), { .tape = c.tape });
        EXPECT_NEAR (toDb (amplitudeAt (y, 4800, 4800, 1000.0, rate) / 0.001), c.smallSignalDb, 0.02)
            << "gain of a -60 dB sine";
    }

    // A loud sine comes out squashed: the third harmonic shows.
    const auto y = runFresh (sine (1000.0, rate, 9600, 0.5f), { .tape = 1.0f });
    const double thirdDb = toDb (amplitudeAt (y, 4800, 4800, 3000.0, rate) / amplitudeAt (y, 4800, 4800, 1000.0, rate));
    EXPECT_GT (thirdDb, -30.0) << "third harmonic relative to the fundamental, TAPE 1 at -6 dBFS";
}

TEST (MasterSection, TiltPivotsAround800Hz)
{
    struct Case
    {
        float tilt;
        double hz;
        double expectedDb;
        double toleranceDb;
    };

    // Lows move by the full 6 dB at the ends. The one-pole split still leaks some low-pass
    // signal at 12 kHz, so there the boost ends a little under 6 dB and the cut near 4.6 dB.
    const Case cases[] = {
        { 1.0f, 30.0, -6.0, 0.1 },  { 1.0f, 12000.0, 5.66, 0.05 },
        { 0.0f, 30.0, 6.0, 0.1 },   { 0.0f, 12000.0, -4.63, 0.05 },
        { 0.75f, 30.0, -3.0, 0.1 }, { 0.75f, 12000.0, 2.77, 0.05 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE ("TILT " + std::to_string (c.tilt) + " at " + std::to_string (c.hz) + " Hz");
        const auto y = runFresh (sine (c.hz, rate, 48000, 0.1f), { .tilt = c.tilt });
        EXPECT_NEAR (toDb (amplitudeAt (y, 24000, 24000, c.hz, rate) / 0.1), c.expectedDb, c.toleranceDb)
            << "level change in dB";
    }

    // Inside the dead band around the centre the signal is not touched at all.
    const auto input = noise (4800, 0.8f);
    for (const float tilt : { 0.5f, 0.5009f, 0.4991f })
    {
        SCOPED_TRACE ("TILT " + std::to_string (tilt));
        EXPECT_EQ (runFresh (input, { .tilt = tilt }), input);
    }
    EXPECT_NE (runFresh (input, { .tilt = 0.502f }), input) << "just outside the dead band it acts";
}

TEST (MasterSection, VolumeGlidesWithoutSteps)
{
    const int length = 24000, change = 4800;
    const std::vector<float> input ((size_t) length, 0.5f);

    MasterSection master;
    master.prepare (rate);
    auto y = input;
    auto r = input;
    master.process (y.data(), r.data(), change, { .volume = 1.0f });
    EXPECT_TRUE (std::equal (y.begin(), y.begin() + change, input.begin())) << "unity volume right after prepare";

    master.process (y.data() + change, r.data() + change, length - change, { .volume = 0.0f });
    EXPECT_LT (largestStep (y, change - 1, length), 0.5f * 0.003f) << "largest sample step of the fade";

    // A 20 Hz one-pole: 1/e of the way after 1 / (2 pi 20) s = 382 samples.
    EXPECT_NEAR (y[(size_t) (change + 381)], 0.5f * std::exp (-1.0f), 0.002f) << "level one time constant in";
    EXPECT_EQ (y.back(), 0.0f) << "the fade ends at silence";
    EXPECT_EQ (countSubnormals (y), 0);

    auto z = input;
    master.process (z.data(), r.data(), length, { .volume = 1.0f });
    EXPECT_EQ (z.back(), 0.5f) << "back at unity, exactly";
}

TEST (MasterSection, SoftClipApproachesButNeverReachesFullScale)
{
    struct Case
    {
        float input;
        float expected;
    };

    const Case cases[] = {
        { 0.5f, 0.5f },
        { 0.89f, 0.89f },
        { 1.0f, 0.945f },          // u = 1: halfway up the last 0.11
        { -2.0f, -0.990082f },     // u = 10.09
        { 1.0e6f, 0.9999999f },
        { 1.0e30f, 0.99999994f },  // held below 1.0 even where float rounding would reach it
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE ("DC at " + std::to_string (c.input));
        const auto y = runFresh (std::vector<float> (64, c.input), {});
        EXPECT_NEAR (y.back(), c.expected, 1.0e-6f);
        EXPECT_LT (std::abs (y.back()), 1.0f);
    }

    // The loudest corner: hot noise at 4x full scale with GLUE, TAPE, TILT and VOLUME up.
    for (const float volume : { 1.5f, 2.0f })
    {
        for (const float tilt : { 0.0f, 1.0f })
        {
            SCOPED_TRACE ("volume " + std::to_string (volume) + ", tilt " + std::to_string (tilt));
            const auto y = runFresh (noise (48000, 4.0f), { .glue = 1.0f, .tape = 1.0f, .tilt = tilt, .volume = volume });
            EXPECT_LT (peakOf (y), 1.0f) << "largest output sample";
            EXPECT_GT (peakOf (y), 0.95f) << "and it is driven deep into the clip";
        }
    }
}

TEST (MasterSection, AVolumeThatIsNotANumberHoldsTheLastOne)
{
    MasterSection master;
    master.prepare (rate);
    const std::vector<float> dc (4800, 0.25f);

    run (master, dc, { .volume = 0.5f });
    const auto held = run (master, dc, { .volume = std::numeric_limits<float>::quiet_NaN() });
    EXPECT_NEAR (held.front(), 0.125f, 1.0e-5f);
    EXPECT_NEAR (held.back(), 0.125f, 1.0e-5f) << "the glide keeps its last target";

    const auto back = run (master, dc, { .volume = 1.0f });
    EXPECT_NEAR (back.back(), 0.25f, 1.0e-5f) << "and follows the next real one";
}
