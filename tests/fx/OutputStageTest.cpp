/*
 * Tests the output-stage processors (the CUT bells and exciter, the mono-bass side filter, the
 * four-band EQ, the safety limiter and the master section) by rendering generated signals through
 * them and measuring the results. Every processor is driven through the local render helper, which
 * hands the stereo buffers to a callback 512 samples at a time, so each processor's state must
 * carry across block edges. Level checks read one frequency over the second half of a render,
 * after start-up transients, and convert it to dB with the support helpers. The corner test builds
 * each processor anew through a factory for every rate and signal, so no run inherits another's
 * state.
 */
#include "fx/CutStage.h"
#include "fx/FourBandEq.h"
#include "fx/MasterSection.h"
#include "fx/MonoBass.h"
#include "fx/SafetyLimiter.h"
#include "support/OutputStageMeasure.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace
{
using namespace vorn::test::out;
using vorn::FourBandEq;
using vorn::poly::CutStage;
using vorn::poly::MasterSection;
using vorn::poly::MonoBass;
using vorn::poly::SafetyLimiter;

// Sample rate for every test here except the corner sweep, which runs at 44.1 and 96 kHz instead.
constexpr double rate = 48000.0;

// Two channels processed together; render and the tests assume right is at least as long as left.
struct Stereo
{
    std::vector<float> left, right;
};

// Renders a stereo pair through `process (left, right, n)` in blocks of 512.
Stereo render (Stereo x, const std::function<void (float*, float*, int)>& process)
{
    // The last block takes whatever remains: 24000 samples give 46 full blocks and one of 448. The
    // input is taken by value, so the caller's buffers are untouched.
    for (size_t i = 0; i < x.left.size(); i += 512)
        process (x.left.data() + i, x.right.data() + i, (int) std::min<size_t> (512, x.left.size() - i));
    return x;
}

// Flips polarity; paired with the original on the other channel it gives a signal whose mid (left
// + right) is zero, all side.
std::vector<float> negated (std::vector<float> x)
{
    for (auto& v : x)
        v = -v;
    return x;
}

// Returns the CUT stage's gain in dB at hz for a sine of the given amplitude. A non-negative
// firstAmount first runs the same sine through the same stage at that amount and discards the
// result, so the measurement shows whether the stage settles from the earlier setting.
double cutLevelDb (float amount, double hz, float amplitude, float firstAmount = -1.0f)
{
    CutStage cut;
    cut.prepare (rate);
    const int length = 24000;
    const auto x = sine (hz, rate, length, amplitude);
    if (firstAmount >= 0.0f)
        render ({ x, x }, [&] (float* l, float* r, int n) { cut.process (l, r, n, firstAmount); });
    const auto y = render ({ x, x }, [&] (float* l, float* r, int n) { cut.process (l, r, n, amount); });
    // Both channels receive the same sine, so any difference between them would mean the channels
    // are processed unequally.
    EXPECT_EQ (y.left, y.right);
    // Reads the second half of 24000 samples (0.25 s to 0.5 s at 48 kHz), once the filters have
    // settled; dividing by the input amplitude turns it into a gain, so 1000 in and 1000 out is 0
    // dB.
    return toDb (amplitudeAt (y.left, length / 2, length / 2, hz, rate) / amplitude);
}
} // namespace

TEST (CutStage, BellsCutMudAndLiftPresence)
{
    // At 1000x full scale the exciter's contribution, which its soft clip holds under
    // 0.3 x CUT, is under 0.005 dB: what is measured is the two bells. Their skirts overlap
    // by a few hundredths of a dB at each other's centre.
    struct Case
    {
        const char* what;
        float amount;
        double hz;
        double expectedDb;
        double toleranceDb;
        float firstAmount = -1.0f;
    };

    // Half the amount halves the dB change at each centre: -3.5 becomes -1.75 and +3.0 becomes
    // +1.5. The last case runs the stage at CUT 1 first, then expects the plain CUT 0.5 value.
    const Case cases[] = {
        { "CUT 1 at 300 Hz", 1.0f, 300.0, -3.5, 0.05 },
        { "CUT 1 at 3.2 kHz", 1.0f, 3200.0, 3.0, 0.05 },
        { "CUT 0.5 at 300 Hz", 0.5f, 300.0, -1.75, 0.05 },
        { "CUT 0.5 at 3.2 kHz", 0.5f, 3200.0, 1.5, 0.05 },
        { "CUT 1 leaves 30 Hz nearly alone", 1.0f, 30.0, 0.0, 0.1 },
        { "CUT 1 leaves 20 kHz nearly alone", 1.0f, 20000.0, 0.0, 0.2 },
        { "back to 0.5 after running at 1", 0.5f, 3200.0, 1.5, 0.05, 1.0f },
    };

    for (const auto& c : cases)
        EXPECT_NEAR (cutLevelDb (c.amount, c.hz, 1000.0f, c.firstAmount), c.expectedDb, c.toleranceDb) << c.what << ": level in dB";
}

TEST (CutStage, ExciterAddsBrightnessAndHarmonics)
{
    // Quiet signals near 4 kHz are lifted well beyond the +3 dB bell by the band-pass path.
    EXPECT_GT (cutLevelDb (1.0f, 3200.0, 0.01f), 5.0) << "small-signal level at 3.2 kHz, CUT 1";

    // A loud 3 kHz tone drives the band-pass into its soft clip: a third harmonic appears.
    CutStage cut;
    cut.prepare (rate);
    const auto x = sine (3000.0, rate, 9600, 0.5f);
    const auto y = render ({ x, x }, [&] (float* l, float* r, int n) { cut.process (l, r, n, 1.0f); });
    // 9 kHz is the third harmonic of 3 kHz; both levels come from the second half of 9600 samples
    // (0.1 s to 0.2 s), and their ratio must fall between -50 and -15 dB.
    const double thirdDb = toDb (amplitudeAt (y.left, 4800, 4800, 9000.0, rate) / amplitudeAt (y.left, 4800, 4800, 3000.0, rate));
    EXPECT_GT (thirdDb, -50.0) << "9 kHz relative to 3 kHz";
    EXPECT_LT (thirdDb, -15.0) << "but it stays a small exciter";

    // At CUT 0 both bells are flat and the exciter is silent.
    CutStage flat;
    flat.prepare (rate);
    const auto n = noise (4800, 1.0f);
    const auto z = render ({ n, n }, [&] (float* l, float* r, int k) { flat.process (l, r, k, 0.0f); });
    // Each output sample must be within 1e-6 of its input: at CUT 0 noise must pass unchanged.
    for (size_t i = 0; i < n.size(); ++i)
        ASSERT_NEAR (z.left[i], n[i], 1.0e-6f) << "sample " << i << " at CUT 0";
}

TEST (MonoBass, CentresTheLowsOnly)
{
    struct Case
    {
        const char* what;
        double hz;
        double expectedDb;
        double toleranceDb;
    };

    // Opposite polarity on left and right is all side signal; its high-pass is a 120 Hz Butterworth.
    const Case cases[] = {
        { "60 Hz side", 60.0, -12.30, 0.05 },
        { "30 Hz side", 30.0, -24.08, 0.05 },
        { "120 Hz side", 120.0, -3.01, 0.05 },
        { "1 kHz side", 1000.0, 0.0, 0.01 },
    };

    // Each case uses a new MonoBass and reads the second half of one second. The expected levels
    // follow a second-order high-pass at 120 Hz: at 60 Hz the frequency ratio is 0.5, and 0.5² /
    // sqrt(1 + 0.5⁴) ≈ 0.2425, which is -12.30 dB; at 30 Hz the same formula gives -24.08 dB.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        MonoBass mono;
        mono.prepare (rate);
        const auto x = sine (c.hz, rate, 48000, 1.0f);
        // Right is the negated left, so the input is pure side and whatever level survives is the
        // side filter's response.
        const auto y = render ({ x, negated (x) }, [&] (float* l, float* r, int n) { mono.process (l, r, n); });
        EXPECT_NEAR (toDb (amplitudeAt (y.left, 24000, 24000, c.hz, rate)), c.expectedDb, c.toleranceDb) << "left level in dB";
        EXPECT_NEAR (toDb (amplitudeAt (y.right, 24000, 24000, c.hz, rate)), c.expectedDb, c.toleranceDb) << "right level in dB";
    }

    // Mono passes bit for bit; any stereo pair keeps its mid.
    MonoBass mono;
    mono.prepare (rate);
    const auto m = noise (9600, 1.0f);
    // Equal channels carry no side at all, so the output must equal the input exactly, not just
    // nearly.
    const auto same = render ({ m, m }, [&] (float* l, float* r, int n) { mono.process (l, r, n); });
    EXPECT_EQ (same.left, m);
    EXPECT_EQ (same.right, m);

    // Two noises with different seeds give a pair with both mid and side; the same MonoBass keeps
    // running on from the mono check.
    const Stereo wide { noise (9600, 1.0f, 3u), noise (9600, 1.0f, 5u) };
    const auto y = render (wide, [&] (float* l, float* r, int n) { mono.process (l, r, n); });
    // Only the sum left + right is compared: the side may be filtered, but the mid must come
    // through within 1e-6.
    for (size_t i = 0; i < m.size(); ++i)
        ASSERT_NEAR (y.left[i] + y.right[i], wide.left[i] + wide.right[i], 1.0e-6f) << "mid at sample " << i;
}

TEST (OutputStage, EveryProcessorStaysCleanAtItsCorners)
{
    // Each processor at its parameter corners with loud noise, a square and silence, and a loud
    // burst followed by 2.5 s of silence so every tail has time to decay below the float range.
    struct Processor
    {
        std::string what;
        float bound;
        std::function<std::function<void (float*, float*, int)> (double rate)> make;
    };

    // Each entry pairs a label and a peak bound with a factory that prepares a new processor at a
    // given rate and returns a block callback for render.
    std::vector<Processor> processors;
    for (const float amount : { 0.002f, 0.5f, 1.0f })
        processors.push_back ({ "CUT " + std::to_string (amount), 3.0f, [amount] (double r)
        {
            // Held by shared_ptr because std::function needs a copyable callable; every copy of
            // the callback shares the one processor, which lives as long as any copy does.
            auto cut = std::make_shared<CutStage>();
            cut->prepare (r);
            return [cut, amount] (float* a, float* b, int n) { cut->process (a, b, n, amount); };
        } });

    processors.push_back ({ "MONO BASS", 3.0f, [] (double r)
    {
        auto mono = std::make_shared<MonoBass>();
        mono->prepare (r);
        return [mono] (float* a, float* b, int n) { mono->process (a, b, n); };
    } });

    // Two all-band extremes, with the low cut at 500 Hz and at 22 Hz, and one with only lowDb and
    // highDb set, the other fields left at their defaults.
    const FourBandEq::Params eqCorners[] = {
        { .lowDb = 15.0f, .lowMidDb = 15.0f, .highMidDb = 15.0f, .highDb = 15.0f, .lowCutHz = 500.0f },
        { .lowDb = -15.0f, .lowMidDb = -15.0f, .highMidDb = -15.0f, .highDb = -15.0f, .lowCutHz = 22.0f },
        { .lowDb = 15.0f, .highDb = 15.0f },
    };
    // The EQ's bound is 60 against 3 for CUT and MONO BASS: +15 dB alone is a gain of about 5.6.
    for (const auto& p : eqCorners)
        processors.push_back ({ "EQ low " + std::to_string (p.lowDb) + ", low cut " + std::to_string (p.lowCutHz), 60.0f,
                                [p] (double r)
        {
            auto eq = std::make_shared<FourBandEq>();
            eq->prepare (r);
            return [eq, p] (float* a, float* b, int n) { eq->process (a, b, n, p); };
        } });

    // The limiter must stay under its ceiling, with 1e-6 allowed for float rounding.
    processors.push_back ({ "limiter", SafetyLimiter::ceiling + 1.0e-6f, [] (double r)
    {
        auto limiter = std::make_shared<SafetyLimiter>();
        limiter->prepare (r);
        return [limiter] (float* a, float* b, int n) { limiter->process (a, b, n); };
    } });

    // Sixteen master combinations, each of the four parameters at both test values, every one
    // bounded strictly below 1.0.
    for (const float glue : { 0.0f, 1.0f })
        for (const float tape : { 0.0f, 1.0f })
            for (const float tilt : { 0.0f, 1.0f })
                for (const float volume : { 0.0f, 2.0f })
                {
                    const MasterSection::Params p { glue, tape, tilt, volume };
                    processors.push_back ({ "master glue " + std::to_string (glue) + " tape " + std::to_string (tape)
                                                + " tilt " + std::to_string (tilt) + " volume " + std::to_string (volume),
                                            1.0f, [p] (double r)
                    {
                        auto master = std::make_shared<MasterSection>();
                        master->prepare (r);
                        return [master, p] (float* a, float* b, int n) { master->process (a, b, n, p); };
                    } });
                }

    for (const double r : { 44100.0, 96000.0 })
    {
        // One second of samples at the current rate.
        const int second = (int) r;
        // Three seconds of noise whose last 2.5 s are zeroed: a 0.5 s burst, then silence.
        auto burstThenSilence = noise (second * 3, 1.0f, 9u);
        std::fill (burstThenSilence.begin() + second / 2, burstThenSilence.end(), 0.0f);

        // The square's right channel is built with amplitude -1 and the burst's right is negated,
        // so both put opposite polarity on the two channels.
        const std::pair<const char*, Stereo> signals[] = {
            { "full-scale noise", { noise (second, 1.0f, 3u), noise (second, 1.0f, 5u) } },
            { "full-scale square", { square (50.0, r, second, 1.0f), square (50.0, r, second, -1.0f) } },
            { "silence", { std::vector<float> ((size_t) second, 0.0f), std::vector<float> ((size_t) second, 0.0f) } },
            { "burst, then 2.5 s of silence", { burstThenSilence, negated (burstThenSilence) } },
        };

        for (const auto& p : processors)
        {
            for (const auto& [what, input] : signals)
            {
                SCOPED_TRACE (p.what + ", " + what + " at " + std::to_string (r));
                // p.make is called anew for every signal, so each run starts from a newly prepared
                // processor.
                const auto y = render (input, p.make (r));
                for (const auto* channel : { &y.left, &y.right })
                {
                    EXPECT_TRUE (allFinite (*channel));
                    EXPECT_LT (peakOf (*channel), p.bound) << "largest output sample";
                    // No subnormals allowed: a decaying tail has to reach zero rather than linger
                    // in the subnormal range.
                    EXPECT_EQ (countSubnormals (*channel), 0) << "subnormal output samples";
                }
            }
        }
    }
}

TEST (OutputStage, HotSignalThroughTheOutputChainNeverReachesFullScale)
{
    // The end of the engine's chain at its loudest: EQ, limiter and master with VOLUME 1.5.
    FourBandEq eq;
    SafetyLimiter limiter;
    MasterSection master;
    eq.prepare (rate);
    limiter.prepare (rate);
    master.prepare (rate);

    // All four EQ bands at +15 dB and every master parameter at its top test value with VOLUME
    // 1.5, fed 2 s of noise at four times full scale.
    const FourBandEq::Params eqParams { .lowDb = 15.0f, .lowMidDb = 15.0f, .highMidDb = 15.0f, .highDb = 15.0f };
    const MasterSection::Params masterParams { .glue = 1.0f, .tape = 1.0f, .tilt = 1.0f, .volume = 1.5f };
    const Stereo hot { noise (96000, 4.0f, 3u), noise (96000, 4.0f, 5u) };
    // The three processors run in series on each block in place, so the limiter sees the EQ's
    // output and the master sees the limiter's.
    const auto y = render (hot, [&] (float* l, float* r, int n)
    {
        eq.process (l, r, n, eqParams);
        limiter.process (l, r, n);
        master.process (l, r, n, masterParams);
    });

    // Both channels must stay strictly below 1.0 even with the master following the limiter.
    EXPECT_LT (std::max (peakOf (y.left), peakOf (y.right)), 1.0f) << "largest output sample";
    EXPECT_TRUE (allFinite (y.left) && allFinite (y.right));
}
