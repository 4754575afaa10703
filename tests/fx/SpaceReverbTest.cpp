/*
 * Tests a stereo reverb with six types through its wet output: decay time per band, damping, the
 * minimum decay, pre-delay, FREEZE, type changes, reset and re-prepare, unprepared and null input,
 * shimmer octaves, silent tails and extreme settings. Signals come from local generators and are
 * pushed through render() in 512-sample blocks into an output buffer that starts silent. Helpers
 * then analyse the result: band-limited mono sums, Schroeder RT60, windowed energy,
 * single-frequency level and a health scan for non-finite values, subnormals and peak. Each test
 * gets a reverb prepared at 48 kHz from prepared() unless it is testing preparation itself.
 */
#include "support/Noise.h"
#include "fx/SpaceReverb.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <string>
#include <utility>
#include <vector>

namespace
{
using vorn::SpaceReverb;

constexpr double rate = 48000.0;
constexpr int blockSize = 512;

// Indexed by the integer type, in the order the loops over types 0 to 5 use.
const char* const typeNames[] = { "HALL", "ROOM", "PLATE", "SPRING", "SHIMMER", "CLOUD" };

// Truncates toward zero: samples (0.25) is 12000 at 48 kHz.
int samples (double seconds)
{
    return static_cast<int> (seconds * rate);
}

using vorn::test::Noise;

struct Stereo
{
    std::vector<float> left, right;

    // Joins in time, so renders of consecutive stretches form one signal.
    void append (const Stereo& other)
    {
        left.insert (left.end(), other.left.begin(), other.left.end());
        right.insert (right.end(), other.right.begin(), other.right.end());
    }
};

// Draws alternate between channels, so left and right are different noises taken from one seeded
// stream.
Stereo noise (int length, uint32_t seed = 0x9e3779b9u)
{
    Noise n { seed };
    Stereo s { std::vector<float> (static_cast<size_t> (length)), std::vector<float> (static_cast<size_t> (length)) };
    for (size_t i = 0; i < s.left.size(); ++i)
    {
        s.left[i] = n.next();
        s.right[i] = n.next();
    }
    return s;
}

Stereo silence (int length)
{
    return { std::vector<float> (static_cast<size_t> (length)), std::vector<float> (static_cast<size_t> (length)) };
}

// A unit impulse on both channels at sample at, zeros elsewhere.
Stereo click (int length, int at)
{
    auto s = silence (length);
    s.left[static_cast<size_t> (at)] = 1.0f;
    s.right[static_cast<size_t> (at)] = 1.0f;
    return s;
}

// Amplitude 0.5, identical on both channels, phase zero at sample 0.
Stereo sine (int length, double hz)
{
    auto s = silence (length);
    for (size_t i = 0; i < s.left.size(); ++i)
        s.left[i] = s.right[i] = static_cast<float> (0.5 * std::sin (2.0 * std::numbers::pi * hz * static_cast<double> (i) / rate));
    return s;
}

Stereo square (int length, double hz)
{
    auto s = silence (length);
    // Period in whole samples, truncated: 110 Hz gives 436, so the first 218 samples of each
    // period are +1 and the rest -1.
    const auto period = static_cast<size_t> (rate / hz);
    for (size_t i = 0; i < s.left.size(); ++i)
        s.left[i] = s.right[i] = (i % period) < period / 2 ? 1.0f : -1.0f;
    return s;
}

// Runs `input` through the reverb in host-sized blocks; returns only the added reverb.
Stereo render (SpaceReverb& reverb, const Stereo& input, const SpaceReverb::Params& params)
{
    // The output starts as zeros, so a reverb that writes nothing leaves it silent.
    auto out = silence (static_cast<int> (input.left.size()));
    const auto length = static_cast<int> (input.left.size());
    for (int start = 0; start < length; start += blockSize)
    {
        const auto at = static_cast<size_t> (start);
        // Input and output are addressed at the same offset; the final block is shorter when the
        // length is not a multiple of 512.
        reverb.process (input.left.data() + at, input.right.data() + at, out.left.data() + at, out.right.data() + at,
                        std::min (blockSize, length - start), params);
    }
    return out;
}

// With mix at 1 the output is the reverb alone; decay 3 s and damping 0.4 are the baseline each
// test changes where it needs.
SpaceReverb::Params paramsFor (int type)
{
    SpaceReverb::Params p;
    p.size = 0.5f; // the glide's starting value, so nothing moves while measuring
    p.decaySeconds = 3.0f;
    p.damping = 0.4f;
    p.preDelayMs = 0.0f;
    p.freeze = false;
    p.mix = 1.0f;
    p.type = type;
    return p;
}

SpaceReverb prepared()
{
    SpaceReverb r;
    r.prepare (rate, blockSize);
    return r;
}

// The mono sum through four cascaded one-pole low-passes (or high-passes) at `hz`.
std::vector<double> band (const Stereo& s, double hz, bool highBand = false)
{
    // One-pole coefficient from the cutoff: at 1000 Hz, a = 1 - e^(-0.1309) ≈ 0.123.
    const double a = 1.0 - std::exp (-2.0 * std::numbers::pi * hz / rate);
    std::vector<double> out (s.left.size());
    double z[4] = {};
    for (size_t i = 0; i < out.size(); ++i)
    {
        // Each stage moves its state toward y; in high-band mode a stage passes on what the
        // smoothing removed, y - state, instead of the state.
        double y = 0.5 * (static_cast<double> (s.left[i]) + static_cast<double> (s.right[i]));
        for (auto& state : z)
        {
            state += (y - state) * a;
            y = highBand ? y - state : state;
        }
        out[i] = y;
    }
    return out;
}

// Schroeder backward integration of the energy, straight-line fit between -5 and -35 dB.
double rt60Seconds (const std::vector<double>& response)
{
    // remaining[i] is the energy from sample i to the end; the extra zero past the last sample
    // gives the backward sum its base.
    std::vector<double> remaining (response.size() + 1, 0.0);
    for (size_t i = response.size(); i-- > 0;)
        remaining[i] = remaining[i + 1] + response[i] * response[i];

    double n = 0.0, sx = 0.0, sy = 0.0, sxx = 0.0, sxy = 0.0;
    for (size_t i = 0; i < response.size(); ++i)
    {
        // Decay curve in dB relative to the total energy; the 1e-300 keeps log10 off zero once the
        // energy has run out.
        const double db = 10.0 * std::log10 (remaining[i] / remaining[0] + 1.0e-300);
        // Only the -5 to -35 dB stretch is fitted, leaving out the onset and the quiet end.
        if (db > -5.0 || db < -35.0)
            continue;
        const double t = static_cast<double> (i) / rate;
        n += 1.0;
        sx += t;
        sy += db;
        sxx += t * t;
        sxy += t * db;
    }
    // Least-squares slope of dB against seconds; RT60 is the time to fall 60 dB, so a slope of -20
    // dB/s gives 3 s.
    const double slopeDbPerSecond = (n * sxy - sx * sy) / (n * sxx - sx * sx);
    return -60.0 / slopeDbPerSecond;
}

// Sum of squares over [from, from + length) in dB; the 1e-300 floor makes silence about -3000 dB
// rather than minus infinity.
double energyDb (const std::vector<double>& x, int from, int length)
{
    double sum = 0.0;
    for (int i = from; i < from + length; ++i)
        sum += x[static_cast<size_t> (i)] * x[static_cast<size_t> (i)];
    return 10.0 * std::log10 (sum + 1.0e-300);
}

// Energy (dB) of both channels over [from, from + length).
double stereoEnergyDb (const Stereo& s, int from, int length)
{
    double sum = 0.0;
    for (int i = from; i < from + length; ++i)
    {
        const auto at = static_cast<size_t> (i);
        sum += static_cast<double> (s.left[at]) * s.left[at] + static_cast<double> (s.right[at]) * s.right[at];
    }
    return 10.0 * std::log10 (sum + 1.0e-300);
}

// Hann-windowed single-bin DFT level (dB) of the mono sum over [from, from + length).
double levelDb (const Stereo& s, double hz, int from, int length)
{
    // The sums are not normalised by the window or length, so only differences between levels over
    // the same span are meaningful, as the shimmer test uses them.
    double re = 0.0, im = 0.0;
    for (int i = 0; i < length; ++i)
    {
        const auto at = static_cast<size_t> (from + i);
        const double x = 0.5 * (static_cast<double> (s.left[at]) + static_cast<double> (s.right[at]));
        const double hann = 0.5 - 0.5 * std::cos (2.0 * std::numbers::pi * i / length);
        const double phase = 2.0 * std::numbers::pi * hz * static_cast<double> (i) / rate;
        re += hann * x * std::cos (phase);
        im += hann * x * std::sin (phase);
    }
    return 20.0 * std::log10 (std::hypot (re, im) + 1.0e-300);
}

// fpclassify counts -0.0 as zero too; returns -1 when every sample is zero.
int firstNonZero (const Stereo& s)
{
    for (size_t i = 0; i < s.left.size(); ++i)
        if (std::fpclassify (s.left[i]) != FP_ZERO || std::fpclassify (s.right[i]) != FP_ZERO)
            return static_cast<int> (i);
    return -1;
}

// Exact float equality, so this checks for bit-identical renders.
bool identical (const Stereo& a, const Stereo& b)
{
    return a.left == b.left && a.right == b.right;
}

struct Health
{
    bool finite = true;
    bool subnormal = false;
    float peak = 0.0f;
};

// One pass over both channels: finite turns false on any NaN or infinity, subnormal turns true on
// any subnormal sample, peak keeps the largest magnitude.
Health check (const Stereo& s)
{
    Health h;
    for (const auto* channel : { &s.left, &s.right })
        for (const float x : *channel)
        {
            h.finite = h.finite && std::isfinite (x);
            h.subnormal = h.subnormal || std::fpclassify (x) == FP_SUBNORMAL;
            h.peak = std::max (h.peak, std::abs (x));
        }
    return h;
}
} // namespace

TEST (SpaceReverb, DecayTimeFollowsSettingWithinEachTypesLimit)
{
    // Linear interpolation in the tank shortens the decay of the highs a little, so, as in
    // room acoustics, the decay time is read in the mid band (below about 1 kHz).
    const struct
    {
        int type;
        float decaySeconds;
        double expectedSeconds;
    } cases[] = {
        { SpaceReverb::hall, 1.0f, 1.0 },     { SpaceReverb::hall, 3.0f, 3.0 },    { SpaceReverb::plate, 1.0f, 1.0 },
        { SpaceReverb::plate, 3.0f, 3.0 },    { SpaceReverb::shimmer, 3.0f, 3.0 }, { SpaceReverb::cloud, 3.0f, 3.0 },
        { SpaceReverb::room, 10.0f, 2.5 },    { SpaceReverb::spring, 10.0f, 6.0 },
    };

    // ROOM set to 10 s is expected to decay in 2.5 s and SPRING in 6 s, the limits of those types;
    // the other cases expect the setting itself.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (std::string (typeNames[c.type]) + " set to " + std::to_string (c.decaySeconds) + " s");
        auto reverb = prepared();
        auto p = paramsFor (c.type);
        p.decaySeconds = c.decaySeconds;
        // The click response lasts twice the expected RT60 plus 0.5 s: 6.5 s for 3 s.
        const auto response = render (reverb, click (samples (2.0 * c.expectedSeconds + 0.5), 0), p);

        // Measured on the mono sum low-passed at 1 kHz, within 15 percent either way.
        const double measured = rt60Seconds (band (response, 1000.0));
        EXPECT_NEAR (measured, c.expectedSeconds, 0.15 * c.expectedSeconds) << "RT60 below 1 kHz (s)";
    }
}

TEST (SpaceReverb, DampingShortensOnlyTheHighBandDecay)
{
    // Low band: 300 Hz low-pass; high band: 6 kHz high-pass; both from a 6.5 s click response of
    // HALL at decay 3 s.
    auto rt60For = [] (float damping, bool highBand)
    {
        auto reverb = prepared();
        auto p = paramsFor (SpaceReverb::hall);
        p.damping = damping;
        return rt60Seconds (band (render (reverb, click (samples (6.5), 0), p), highBand ? 6000.0 : 300.0, highBand));
    };

    const double lowOpen = rt60For (0.0f, false), lowDamped = rt60For (1.0f, false);
    const double highOpen = rt60For (0.0f, true), highDamped = rt60For (1.0f, true);

    // Damping may move the low-band RT60 by at most 10 percent but must cut the high-band RT60 to
    // under a quarter.
    EXPECT_NEAR (lowDamped, lowOpen, 0.1 * lowOpen) << "RT60 below 300 Hz (s), damping 1 against 0";
    EXPECT_LT (highDamped, 0.25 * highOpen) << "RT60 above 6 kHz (s), damping 1 (" << highDamped << ") against 0 (" << highOpen << ")";
}

TEST (SpaceReverb, DecayBelowTheMinimumActsAsTheMinimum)
{
    auto renderWith = [] (float decaySeconds)
    {
        auto reverb = prepared();
        auto p = paramsFor (SpaceReverb::hall);
        p.decaySeconds = decaySeconds;
        return render (reverb, noise (samples (0.5)), p);
    };

    // Bit-identical renders mean 0.01 s behaves exactly as 0.2 s, and 0.25 s rendering differently
    // places the limit between 0.2 and 0.25 s.
    EXPECT_TRUE (identical (renderWith (0.01f), renderWith (0.2f))) << "decay 0.01 s renders as 0.2 s";
    EXPECT_FALSE (identical (renderWith (0.25f), renderWith (0.2f))) << "decay 0.25 s is not limited";
}

TEST (SpaceReverb, PreDelayShiftsTheOnsetToTheSample)
{
    // Each click is placed so that its pre-delayed copy enters the tank at the same sample,
    // so the onsets must coincide exactly; the tank's own delay (line 0, 29.7 ms x line
    // scale 1.3 at size 0.5) comes on top.
    constexpr int latest = 12000;
    // 50 ms is 2400 samples at 48 kHz; 400 ms is expected to act as 250 ms and -10 ms as 0.
    const struct
    {
        float preDelayMs;
        int expectedSamples;
    } cases[] = { { 0.0f, 0 }, { 50.0f, 2400 }, { 250.0f, 12000 }, { 400.0f, 12000 }, { -10.0f, 0 } };

    const auto onsetFor = [] (float preDelayMs, int clickAt)
    {
        auto reverb = prepared();
        auto p = paramsFor (SpaceReverb::hall);
        p.preDelayMs = preDelayMs;
        // Renders 0.2 s past the latest click, more than the tank's delay of about 1853 samples.
        return firstNonZero (render (reverb, click (latest + samples (0.2), clickAt), p));
    };

    const int reference = onsetFor (0.0f, latest);
    // 29.7 ms × 1.3 × 48000 ≈ 1853 samples, allowed to miss by up to 8.
    EXPECT_NEAR (reference - latest, 29.7e-3 * 1.3 * rate, 8.0) << "onset after the click without pre-delay (samples)";

    for (const auto& c : cases)
    {
        SCOPED_TRACE ("pre-delay " + std::to_string (c.preDelayMs) + " ms");
        // The click sits expectedSamples early, so its pre-delayed copy enters at the same sample
        // as the reference and the onsets must match exactly.
        EXPECT_EQ (onsetFor (c.preDelayMs, latest - c.expectedSamples), reference) << "first non-zero output sample";
    }
}

TEST (SpaceReverb, FreezeHoldsTheTailThenReleasesIt)
{
    // Decay 0.5 s and full damping would empty the tank within a second if either acted
    // while frozen. The whole band is measured, and the highs on their own: a fractional
    // read on every trip round the tank would dull them within seconds.
    const int window = samples (1.0);
    for (int type = 0; type < 6; ++type)
    {
        SCOPED_TRACE (typeNames[type]);
        auto reverb = prepared();
        auto p = paramsFor (type);
        p.decaySeconds = 0.5f;
        p.damping = 1.0f;

        // Timeline: 1 s of noise unfrozen, 11 s of other noise (seed 7) frozen, 2 s of silence
        // unfrozen; FREEZE covers 1 s to 12 s.
        Stereo out = render (reverb, noise (samples (1.0)), p);
        p.freeze = true;
        out.append (render (reverb, noise (samples (11.0), 7u), p));
        p.freeze = false;
        out.append (render (reverb, silence (samples (2.0)), p));

        const auto high = band (out, 6000.0, true);
        // Reference energies over 1.5 s to 2.5 s, early in the freeze, for the whole band and the
        // 6 kHz high band.
        const double held = stereoEnergyDb (out, samples (1.5), window);
        const double heldHigh = energyDb (high, samples (1.5), window);
        // Windows start at 2 s through 11 s, the last ending at the release; noise keeps arriving
        // while frozen, yet each window must stay within 1 dB of the reference.
        for (int second = 2; second <= 11; ++second)
        {
            EXPECT_NEAR (stereoEnergyDb (out, samples (second), window), held, 1.0)
                << "energy " << second - 1 << " s into FREEZE against 0.5 s in (dB)";
            EXPECT_NEAR (energyDb (high, samples (second), window), heldHigh, 1.0)
                << "energy above 6 kHz " << second - 1 << " s into FREEZE against 0.5 s in (dB)";
        }

        // The 0.2 s from 11.8 s closes the freeze and the 0.2 s from 13 s lies a second after it;
        // with decay 0.5 s the energy must drop by more than 40 dB.
        EXPECT_LT (stereoEnergyDb (out, samples (13.0), samples (0.2)) - stereoEnergyDb (out, samples (11.8), samples (0.2)), -40.0)
            << "energy 1.2 s after FREEZE ends (dB)";
    }
}

TEST (SpaceReverb, TypeChangeClearsTheTail)
{
    for (int type = 0; type < 6; ++type)
    {
        // next wraps, so the last type switches to type 0.
        const int next = (type + 1) % 6;
        SCOPED_TRACE (std::string (typeNames[type]) + " to " + typeNames[next]);

        // Both reverbs get the same noise; only one sees the type change, so the other shows the
        // tail the change must remove.
        auto kept = prepared();
        auto switched = prepared();
        auto p = paramsFor (type);
        render (kept, noise (samples (0.5)), p);
        render (switched, noise (samples (0.5)), p);

        EXPECT_GT (check (render (kept, silence (samples (0.3)), p)).peak, 0.01f) << "tail peak without a change";
        p.type = next;
        // EXPECT_EQ against 0.0: after the change the output must be exact silence, not merely
        // quiet.
        EXPECT_EQ (check (render (switched, silence (samples (0.3)), p)).peak, 0.0f) << "tail peak after the change";
    }
}

TEST (SpaceReverb, ResetAndPrepareMatchAFreshReverb)
{
    for (int type = 0; type < 6; ++type)
    {
        SCOPED_TRACE (typeNames[type]);
        const auto p = paramsFor (type);
        // A click at sample 10 over 0.4 s; the fresh render is what both reused reverbs must
        // reproduce bit for bit.
        const auto probe = click (samples (0.4), 10);

        auto fresh = prepared();
        const auto expected = render (fresh, probe, p);

        auto used = prepared();
        render (used, noise (samples (0.4)), p);
        used.reset();
        EXPECT_TRUE (identical (render (used, probe, p), expected)) << "after reset()";

        SpaceReverb reprepared;
        // Prepared at 96 kHz with 64-sample blocks and run, then prepared again at 48 kHz and 512;
        // the result must carry nothing from the first preparation.
        reprepared.prepare (96000.0, 64);
        render (reprepared, noise (samples (0.4)), p);
        reprepared.prepare (rate, blockSize);
        EXPECT_TRUE (identical (render (reprepared, probe, p), expected)) << "after prepare at another rate";
    }
}

TEST (SpaceReverb, UnpreparedAndNullInputs)
{
    const auto p = paramsFor (SpaceReverb::hall);
    const auto input = noise (blockSize);

    SpaceReverb unprepared;
    auto out = silence (blockSize);
    // The output is pre-filled with 0.25, so any write by the unprepared reverb would change the
    // peak.
    std::fill (out.left.begin(), out.left.end(), 0.25f);
    unprepared.process (input.left.data(), input.right.data(), out.left.data(), out.right.data(), blockSize, p);
    EXPECT_EQ (check (out).peak, 0.25f) << "an unprepared reverb leaves the output as it was";

    auto withNull = prepared();
    // Two reverbs brought to the same state; one then gets null inputs, the other zeros, and their
    // outputs must match exactly.
    auto withZeros = prepared();
    render (withNull, noise (samples (0.3)), p);
    render (withZeros, noise (samples (0.3)), p);
    auto a = silence (samples (0.3));
    withNull.process (nullptr, nullptr, a.left.data(), a.right.data(), samples (0.3), p);
    EXPECT_TRUE (identical (a, render (withZeros, silence (samples (0.3)), p))) << "null inputs read as silence";

    SpaceReverb defaultRate, explicitRate;
    // Rate 0 must render exactly as 44100 Hz.
    defaultRate.prepare (0.0, blockSize);
    explicitRate.prepare (44100.0, blockSize);
    EXPECT_TRUE (identical (render (defaultRate, input, p), render (explicitRate, input, p))) << "rate 0 counts as 44100 Hz";
}

TEST (SpaceReverb, ShimmerAddsOctavesAHallDoesNot)
{
    // A linear hall returns only the 440 Hz it was fed; SHIMMER's feedback adds 880 Hz,
    // and from that 1760 Hz on the next pass.
    const int burst = samples (0.5);
    auto octaveLevels = [&] (int type)
    {
        auto reverb = prepared();
        auto p = paramsFor (type);
        // Damping 0, so no high-frequency loss is set for the octaves being measured.
        p.damping = 0.0f;
        auto input = sine (burst, 440.0);
        input.append (silence (samples (2.0)));
        const auto out = render (reverb, input, p);
        // Reads 1 s of tail beginning 0.5 s after the sine stops, while only silence is going in.
        const int from = burst + samples (0.5), length = samples (1.0);
        const double fundamental = levelDb (out, 440.0, from, length);
        // Both octaves are returned in dB relative to 440 Hz, because levelDb's raw values are
        // unnormalised.
        return std::pair { levelDb (out, 880.0, from, length) - fundamental, levelDb (out, 1760.0, from, length) - fundamental };
    };

    const auto [hallOctave, hallTwoOctaves] = octaveLevels (SpaceReverb::hall);
    const auto [shimmerOctave, shimmerTwoOctaves] = octaveLevels (SpaceReverb::shimmer);
    EXPECT_LT (hallOctave, -50.0) << "HALL tail at 880 Hz against 440 Hz (dB)";
    EXPECT_LT (hallTwoOctaves, -50.0) << "HALL tail at 1760 Hz against 440 Hz (dB)";
    EXPECT_GT (shimmerOctave, -20.0) << "SHIMMER tail at 880 Hz against 440 Hz (dB)";
    EXPECT_GT (shimmerTwoOctaves, -42.0) << "SHIMMER tail at 1760 Hz against 440 Hz (dB)";
}

TEST (SpaceReverb, SilentTailsEndInZerosWithoutSubnormals)
{
    // No flush-to-zero here: the tail must reach exact zeros on its own.
    for (int type = 0; type < 6; ++type)
    {
        SCOPED_TRACE (typeNames[type]);
        auto reverb = prepared();
        auto p = paramsFor (type);
        // Shortest decay and no damping; 0.2 s of noise then 7.8 s of silence, 8 s in all.
        p.decaySeconds = 0.2f;
        p.damping = 0.0f;

        auto input = noise (samples (0.2));
        input.append (silence (samples (7.8)));
        const auto out = render (reverb, input, p);

        EXPECT_FALSE (check (out).subnormal) << "subnormal output samples";
        // The last second of the 8 s must be exact zeros, peak 0.0.
        const auto lastSecond = static_cast<int> (out.left.size()) - samples (1.0);
        const Stereo tail { std::vector<float> (out.left.begin() + lastSecond, out.left.end()),
                            std::vector<float> (out.right.begin() + lastSecond, out.right.end()) };
        EXPECT_EQ (check (tail).peak, 0.0f) << "peak of the last second of an 8 s silent tail";
    }
}

TEST (SpaceReverb, EveryCornerStaysFiniteAndBounded)
{
    // Each case: 0.25 s of the signal to fill the tank, 0.25 s more with the case's FREEZE,
    // then 0.25 s of silence. Size and decay corners are reached while the size glides.
    enum Signal
    {
        noiseSignal,
        squareSignal,
        silentSignal
    };
    const char* const signalNames[] = { "noise", "square", "silence" };
    // 0.25 s is 12000 samples; each case renders three parts, 36000 samples in all.
    const int part = samples (0.25);

    // 6 types × 2 freeze × 2 sizes × 2 decays × 2 dampings × 3 signals = 288 cases, each with a
    // new reverb.
    for (int type = 0; type < 6; ++type)
        for (const bool freeze : { false, true })
            for (const float size : { 0.0f, 1.0f })
                for (const float decay : { 0.2f, 30.0f })
                    for (const float damping : { 0.0f, 1.0f })
                        for (const int signal : { noiseSignal, squareSignal, silentSignal })
                        {
                            SCOPED_TRACE (std::string (typeNames[type]) + (freeze ? " frozen" : "") + ", size "
                                          + std::to_string (size) + ", decay " + std::to_string (decay) + " s, damping "
                                          + std::to_string (damping) + ", " + signalNames[signal]);
                            auto reverb = prepared();
                            auto p = paramsFor (type);
                            p.size = size;
                            p.decaySeconds = decay;
                            p.damping = damping;
                            // Pre-delay follows the size: 0 ms at size 0, 250 ms at size 1.
                            p.preDelayMs = 250.0f * size;

                            // The square at 110 Hz swings between +1 and -1.
                            const auto input = signal == noiseSignal ? noise (part) : signal == squareSignal ? square (part, 110.0) : silence (part);
                            Stereo out = render (reverb, input, p);
                            // The first part always runs unfrozen; the second takes the case's
                            // FREEZE, and the silent third part keeps it.
                            p.freeze = freeze;
                            out.append (render (reverb, input, p));
                            out.append (render (reverb, silence (part), p));

                            const auto health = check (out);
                            EXPECT_TRUE (health.finite) << "all output finite";
                            EXPECT_FALSE (health.subnormal) << "no subnormal output";
                            // Silence in must give exact zeros out; any other signal must peak
                            // below 8.
                            if (signal == silentSignal)
                                EXPECT_EQ (health.peak, 0.0f) << "output peak for silence in";
                            else
                                EXPECT_LT (health.peak, 8.0f) << "output peak";
                        }
}

TEST (SpaceReverb, SizeChangesGlideWithoutClicks)
{
    // A held 200 Hz tail moves little from sample to sample. The glide bends its pitch (up
    // to about twice as fast in places, so larger steps); a jump would tear every line open
    // by thousands of samples and step by the tail's whole amplitude (over 12 times).
    auto largestStep = [] (const Stereo& s, int from)
    {
        // Largest sample-to-sample change on either channel from `from` onward.
        float worst = 0.0f;
        for (size_t i = static_cast<size_t> (from) + 1; i < s.left.size(); ++i)
            worst = std::max ({ worst, std::abs (s.left[i] - s.left[i - 1]), std::abs (s.right[i] - s.right[i - 1]) });
        return worst;
    };

    for (const float target : { 0.0f, 1.0f })
    {
        SCOPED_TRACE ("size 0.5 to " + std::to_string (target));
        auto reverb = prepared();
        auto p = paramsFor (SpaceReverb::hall);
        // A second of 200 Hz sine fills the tank; FREEZE then holds it, so the tail keeps its
        // level while silence comes in.
        render (reverb, sine (samples (1.0), 200.0), p);
        p.freeze = true;
        const auto before = render (reverb, silence (samples (1.0)), p);
        p.size = target;
        const auto after = render (reverb, silence (samples (1.0)), p);

        // The held tail's largest step is taken from 0.5 s into the frozen second onward, leaving
        // out the time just after FREEZE engages.
        const float steady = largestStep (before, samples (0.5));
        // Steps while the size glides toward the target must stay under six times the held tail's
        // largest.
        EXPECT_LT (largestStep (after, 0), 6.0f * steady) << "largest sample step while the size moves, against the held tail's";
    }
}
