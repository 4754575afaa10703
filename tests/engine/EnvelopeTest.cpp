/*
 * Tests the per-sample ADSR envelope under both curve shapes, SMOOTH and PUNCH, driven only
 * through prepare, setParameters, start, next, release and reset. The tests count samples until
 * the envelope peaks, covers a share of its decay or release, or goes idle. They compare those
 * counts to the set times at 48, 88.2 and 96 kHz. Further cases cover instant stages, retriggering
 * during release, live changes of sustain and curve, re-preparing at a new rate, and reset
 * matching a fresh envelope.
 */
#include "engine/Envelope.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace
{
using vorn::poly::Envelope;

constexpr int smooth = Envelope::smoothCurve;
constexpr int punch = Envelope::punchCurve;

// Any curve other than punch is named SMOOTH, for trace messages only.
const char* curveName (int curve)
{
    return curve == punch ? "PUNCH" : "SMOOTH";
}

// Returns a prepared envelope with the given times in seconds, sustain level and curve; it is idle
// until start().
Envelope makeEnvelope (double rate, float attack, float decay, float sustain, float release, int curve)
{
    Envelope e;
    e.prepare (rate);
    e.setParameters (attack, decay, sustain, release, curve);
    return e;
}

// Samples from start() until the value first reaches 1 (the sample that reaches it counts).
int samplesToPeak (Envelope& e)
{
    // Gives -1 if the value never reaches 1 within ten million samples.
    e.start();
    for (int n = 1; n < 10000000; ++n)
        if (e.next() >= 1.0f)
            return n;
    return -1;
}

void run (Envelope& e, int samples)
{
    for (int i = 0; i < samples; ++i)
        e.next();
}
} // namespace

TEST (Envelope, AttackReachesOneInTheAttackTime)
{
    for (const int curve : { smooth, punch })
        for (const double rate : { 88200.0, 96000.0 })
            for (const float attack : { 0.001f, 0.004f, 0.02f })
            {
                SCOPED_TRACE (std::string (curveName (curve)) + " at " + std::to_string (rate) + " Hz, attack "
                              + std::to_string (attack) + " s");
                auto e = makeEnvelope (rate, attack, 1.0f, 0.5f, 1.0f, curve);
                // Within one sample of the set time: 0.004 s at 96 kHz is 384 samples.
                EXPECT_NEAR (samplesToPeak (e), std::round (attack * rate), 1.0) << "samples from start to the peak";
                EXPECT_EQ (e.getStage(), Envelope::Stage::decay);
            }
}

TEST (Envelope, LongAttacksKeepTheirTimeToAFractionOfAPercent)
{
    // Up to the longest attack BLOOM can make (20 s + 4 s).
    for (const int curve : { smooth, punch })
        for (const double rate : { 88200.0, 96000.0 })
            for (const float attack : { 0.1f, 1.0f, 4.0f, 24.0f })
            {
                SCOPED_TRACE (std::string (curveName (curve)) + " at " + std::to_string (rate) + " Hz, attack "
                              + std::to_string (attack) + " s");
                auto e = makeEnvelope (rate, attack, 1.0f, 0.5f, 1.0f, curve);
                // To 1e-4 of the set time: 24 s at 96 kHz is 2,304,000 samples, so the allowance
                // is 230 samples either way.
                EXPECT_NEAR (samplesToPeak (e) / (attack * rate), 1.0, 1.0e-4) << "attack time / set time";
            }
}

TEST (Envelope, HalfAMillisecondOrLessIsInstant)
{
    for (const int curve : { smooth, punch })
    {
        SCOPED_TRACE (curveName (curve));

        for (const float attack : { 0.0f, 0.0003f, 0.0005f })
        {
            // Attacks of 0.5 ms and under give 1 on the very first sample.
            auto e = makeEnvelope (96000.0, attack, 1.0f, 0.5f, 1.0f, curve);
            e.start();
            EXPECT_EQ (e.next(), 1.0f) << "first sample with attack " << attack << " s";
        }

        auto justAbove = makeEnvelope (96000.0, 0.0006f, 1.0f, 0.5f, 1.0f, curve);
        justAbove.start();
        EXPECT_LT (justAbove.next(), 0.5f) << "0.6 ms is a real attack";

        // Instant attack, decay and release: sample one reaches 1, sample two the sustain, and one
        // sample after release the value is 0 and the envelope is idle.
        auto instantDecay = makeEnvelope (96000.0, 0.0f, 0.0f, 0.3f, 0.0f, curve);
        instantDecay.start();
        instantDecay.next();
        EXPECT_EQ (instantDecay.next(), 0.3f) << "instant decay lands on the sustain";
        instantDecay.release();
        EXPECT_EQ (instantDecay.next(), 0.0f) << "instant release lands on 0";
        EXPECT_FALSE (instantDecay.isRunning());
    }
}

TEST (Envelope, DecayAndReleaseCoverTheirShareInTheSetTime)
{
    // PUNCH falls by e^-4.4 (98.77 % covered) and SMOOTH by e^-6.9 (99.90 %) in the set time.
    const struct
    {
        int curve;
        double share;
    } curves[] = { { punch, 1.0 - std::exp (-4.4) }, { smooth, 1.0 - std::exp (-6.9) } };

    constexpr double rate = 88200.0;

    for (const auto& c : curves)
        for (const float time : { 0.05f, 0.3f, 2.0f })
            for (const float sustain : { 0.0f, 0.4f })
            {
                SCOPED_TRACE (std::string (curveName (c.curve)) + ", time " + std::to_string (time) + " s, sustain "
                              + std::to_string (sustain));
                // For example, 0.3 s at 88.2 kHz is 26460 samples.
                const int length = static_cast<int> (std::lround (time * rate));

                auto decaying = makeEnvelope (rate, 0.0f, time, sustain, 1.0f, c.curve);
                decaying.start();
                // With zero attack this first sample is already at 1, so the decay starts from
                // full level.
                decaying.next();
                run (decaying, length);
                // Share of the distance from 1 down to the sustain covered after exactly the set
                // time.
                EXPECT_NEAR ((1.0 - decaying.getValue()) / (1.0 - sustain), c.share, 2.0e-4) << "share of the decay covered";

                auto releasing = makeEnvelope (rate, 0.0f, 0.0f, 0.8f, time, c.curve);
                releasing.start();
                // Two samples pass the instant attack and decay, leaving the envelope at its 0.8
                // sustain.
                run (releasing, 2);
                releasing.release();
                EXPECT_TRUE (releasing.isReleasing());
                run (releasing, length);
                // Share of the fall from 0.8 down to 0 covered in the set time.
                EXPECT_NEAR (1.0 - releasing.getValue() / 0.8, c.share, 2.0e-4) << "share of the release covered";
            }
}

TEST (Envelope, ReleaseEndsAtItsThreshold)
{
    // From full level the release goes idle below 1e-4 (PUNCH, after ln (1e4) / 4.4 = 2.093
    // release times) or 1e-5 (SMOOTH, after ln (1e5) / 6.9 = 1.669 release times).
    const struct
    {
        int curve;
        double timesRelease;
    } curves[] = { { punch, std::log (1.0e4) / 4.4 }, { smooth, std::log (1.0e5) / 6.9 } };

    for (const auto& c : curves)
        for (const float release : { 0.01f, 0.5f })
        {
            SCOPED_TRACE (std::string (curveName (c.curve)) + ", release " + std::to_string (release) + " s");
            // Sustain 1 starts the release from full level.
            auto e = makeEnvelope (96000.0, 0.0f, 0.0f, 1.0f, release, c.curve);
            e.start();
            run (e, 2);
            e.release();

            int n = 0;
            while (e.isRunning() && n < 10000000)
            {
                e.next();
                ++n;
            }

            // Allowed within one sample plus 0.2 %. For PUNCH with a 0.5 s release that is about
            // 2.093 * 0.5 * 96000 = 100,480 samples.
            EXPECT_NEAR (n, c.timesRelease * release * 96000.0, 1.0 + 2.0e-3 * n) << "samples until idle";
            EXPECT_EQ (e.getValue(), 0.0f);
            EXPECT_FALSE (e.isReleasing());
        }
}

TEST (Envelope, RetriggerInReleaseContinuesFromTheCurrentLevel)
{
    for (const int curve : { smooth, punch })
    {
        SCOPED_TRACE (curveName (curve));
        auto e = makeEnvelope (96000.0, 0.05f, 0.2f, 0.6f, 0.5f, curve);

        // The largest step an ordinary attack from silence makes.
        e.start();
        float previous = 0.0f, largestStep = 0.0f;
        // 4800 samples is the 0.05 s attack at 96 kHz.
        for (int i = 0; i < 4800; ++i)
        {
            const float v = e.next();
            largestStep = std::max (largestStep, v - previous);
            previous = v;
        }

        run (e, 48000);
        e.release();
        // 9600 samples is 0.1 s into a 0.5 s release, so the level is still well above zero.
        run (e, 9600);
        const float before = e.getValue();
        ASSERT_GT (before, 0.1f) << "the release is still well under way";

        e.start();
        EXPECT_EQ (e.getStage(), Envelope::Stage::attack);
        const float after = e.next();
        EXPECT_GE (after, before) << "the restart rises from the current level";
        EXPECT_LE (after - before, largestStep) << "no step larger than an ordinary attack step";
    }
}

TEST (Envelope, SustainChangesMoveTheLevelAtOnce)
{
    for (const int curve : { smooth, punch })
    {
        SCOPED_TRACE (curveName (curve));
        auto e = makeEnvelope (96000.0, 0.001f, 0.01f, 0.5f, 0.2f, curve);
        e.start();
        // 0.1 s is far past the 1 ms attack and 10 ms decay.
        run (e, 9600);
        ASSERT_EQ (e.getStage(), Envelope::Stage::sustain);

        for (const float sustain : { 0.8f, 0.2f, 0.0f, 1.0f })
        {
            e.setParameters (0.001f, 0.01f, sustain, 0.2f, curve);
            EXPECT_EQ (e.next(), sustain) << "level on the first sample after the change";
        }

        // A sustain of 1.7 is out of range and clamps to 1.
        e.setParameters (0.001f, 0.01f, 1.7f, 0.2f, curve);
        EXPECT_EQ (e.next(), 1.0f) << "sustain clamps to 1";
    }
}

TEST (Envelope, RisingSustainEndsAPunchDecayButSmoothFollowsIt)
{
    for (const int curve : { smooth, punch })
    {
        SCOPED_TRACE (curveName (curve));
        auto e = makeEnvelope (96000.0, 0.0f, 1.0f, 0.2f, 0.5f, curve);
        e.start();
        // 19200 samples is 0.2 s into a 1 s decay heading for 0.2, so the level is still falling.
        run (e, 19200);
        const float before = e.getValue();
        ASSERT_LT (before, 0.8f);
        ASSERT_EQ (e.getStage(), Envelope::Stage::decay);

        // Sustain is raised to 0.9, above the current level.
        e.setParameters (0.0f, 1.0f, 0.9f, 0.5f, curve);
        const float after = e.next();

        if (curve == punch)
        {
            EXPECT_EQ (after, 0.9f) << "PUNCH jumps to the new sustain";
            EXPECT_EQ (e.getStage(), Envelope::Stage::sustain);
        }
        else
        {
            EXPECT_GT (after, before) << "SMOOTH glides up toward the new sustain";
            EXPECT_LT (after, before + 0.01f);
            EXPECT_EQ (e.getStage(), Envelope::Stage::decay);
        }
    }
}

TEST (Envelope, PrepareRebuildsForTheNewRate)
{
    for (const int curve : { smooth, punch })
    {
        SCOPED_TRACE (curveName (curve));
        auto e = makeEnvelope (48000.0, 0.01f, 0.1f, 0.5f, 0.1f, curve);
        // After preparing at the new rate, the times are set again; 0.01 s at 96 kHz is 960
        // samples.
        e.prepare (96000.0);
        e.setParameters (0.01f, 0.1f, 0.5f, 0.1f, curve);
        EXPECT_NEAR (samplesToPeak (e), 960.0, 1.0) << "attack samples after preparing at twice the rate";
    }
}

TEST (Envelope, ResetEnvelopeEqualsAFreshOne)
{
    // A script played on a fresh envelope and on one that was used with both curves and reset.
    const auto script = [] (Envelope& e, int curve)
    {
        std::vector<float> out;
        e.setParameters (0.01f, 0.05f, 0.4f, 0.03f, curve);
        e.start();
        for (int i = 0; i < 6000; ++i)
            out.push_back (e.next());
        e.release();
        for (int i = 0; i < 9000; ++i)
            out.push_back (e.next());
        return out;
    };

    for (const int curve : { smooth, punch })
    {
        SCOPED_TRACE (curveName (curve));
        // Used with PUNCH, restarted with SMOOTH, released part-way, then reset, so every kind of
        // leftover state is present before reset().
        Envelope used;
        used.prepare (96000.0);
        used.setParameters (0.2f, 0.3f, 0.7f, 0.4f, punch);
        used.start();
        run (used, 5000);
        used.setParameters (0.2f, 0.3f, 0.7f, 0.4f, smooth);
        used.start();
        run (used, 5000);
        used.release();
        run (used, 100);
        used.reset();

        EXPECT_FALSE (used.isRunning());
        EXPECT_EQ (used.getValue(), 0.0f);
        used.release();
        EXPECT_FALSE (used.isRunning()) << "releasing an idle envelope leaves it idle";

        Envelope fresh;
        fresh.prepare (96000.0);
        // Exact equality, sample for sample, over 15000 values.
        EXPECT_EQ (script (used, curve), script (fresh, curve)) << "rendered values, sample for sample";
        EXPECT_FALSE (used.isRunning()) << "the script's release has ended";
    }
}

TEST (Envelope, CurveChangeWhileSoundingKeepsStageAndLevel)
{
    for (const int from : { smooth, punch })
    {
        // Each curve is switched to the other one.
        const int to = from == smooth ? punch : smooth;
        SCOPED_TRACE (std::string (curveName (from)) + " to " + curveName (to));

        auto e = makeEnvelope (48000.0, 0.01f, 0.05f, 0.6f, 0.2f, from);
        e.start();
        // One second is far past the 10 ms attack and 50 ms decay.
        run (e, 48000); // well into sustain
        const float before = e.getValue();

        e.setParameters (0.01f, 0.05f, 0.6f, 0.2f, to);
        EXPECT_TRUE (e.isRunning()) << "the note keeps sounding";
        EXPECT_EQ (e.getStage(), Envelope::Stage::sustain);
        EXPECT_NEAR (e.next(), before, 1e-6f) << "no jump and no new attack";

        e.release();
        // One second is five times the 0.2 s release, so the envelope must have gone idle.
        run (e, 48000);
        EXPECT_FALSE (e.isRunning());
    }
}
