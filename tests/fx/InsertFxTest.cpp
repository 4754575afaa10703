/*
 * Tests a per-sample stereo insert-effect slot that applies one of the effect types named in
 * typeNames, with two controls A and B, a dry/wet mix, and a beat length in samples. The helpers
 * build reproducible stereo signals: seeded noise, sums of sines, a square wave, and silence.
 * render then pushes each sample through process in place. The results are probed with a
 * Hann-windowed single-bin DFT, RMS, impulse centroids, a notch search, and spectrum peaks. Slots
 * are prepared at 48 kHz, and unless told otherwise they have their echo and space objects created
 * through ensureTimeEffects before rendering. The tests cover bit-exact bypass, each type's
 * measured behaviour, level matching, reset, parameter names, bounded output, allocation-free
 * processing, and prepare racing the reverb's creation.
 */
#include "support/Noise.h"
#include "fx/InsertFx.h"

#include "support/AllocationGuard.h"
#include "support/Spectrum.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <numbers>
#include <string>
#include <thread>
#include <vector>

namespace
{
using vorn::InsertFx;

constexpr double rate = 48000.0;
// At 120 BPM there are two beats per second, so one beat at 48 kHz is 24000 samples.
constexpr double beatAt120 = 24000.0;

// Indexed by type number, for trace labels only. Type numbers outside 0 to 15 must not be used to
// index this table.
const char* const typeNames[] = { "OFF", "DRIVE", "FOLD", "LOFI", "CHORUS", "PHASER", "FLANGER", "RING",
                                  "STUTTER", "RESONATOR", "TAPE STOP", "FREQ SHIFT", "ECHO", "SPACE",
                                  "FILTER", "DJ FILTER" };

struct Stereo
{
    std::vector<float> left, right;

    int size() const { return (int) left.size(); }
};

using vorn::test::Noise;

// Left and right take alternate values from one generator, so the channels differ yet repeat
// exactly for a given seed.
Stereo noise (int length, float amplitude, uint32_t seed = 0x9e3779b9u)
{
    Noise n { seed };
    Stereo s { std::vector<float> ((size_t) length), std::vector<float> ((size_t) length) };
    for (size_t i = 0; i < (size_t) length; ++i)
    {
        s.left[i] = amplitude * n.next();
        s.right[i] = amplitude * n.next();
    }
    return s;
}

// Both channels carry the same sum of sines, each starting at phase zero. The peak can reach the
// amplitude times the number of tones.
Stereo tones (int length, std::initializer_list<double> hz, float amplitude)
{
    Stereo s { std::vector<float> ((size_t) length), std::vector<float> ((size_t) length) };
    for (size_t i = 0; i < (size_t) length; ++i)
    {
        double v = 0.0;
        for (double f : hz)
            v += amplitude * std::sin (2.0 * std::numbers::pi * f * (double) i / rate);
        s.left[i] = s.right[i] = (float) v;
    }
    return s;
}

Stereo square (int length, double hz)
{
    Stereo s { std::vector<float> ((size_t) length), std::vector<float> ((size_t) length) };
    for (size_t i = 0; i < (size_t) length; ++i)
        s.left[i] = s.right[i] = std::fmod ((double) i * hz / rate, 1.0) < 0.5 ? 1.0f : -1.0f;
    return s;
}

Stereo silence (int length)
{
    return { std::vector<float> ((size_t) length), std::vector<float> ((size_t) length) };
}

// first is taken by value so that it can be extended and returned without changing the caller's
// signal.
Stereo concat (Stereo first, const Stereo& second)
{
    first.left.insert (first.left.end(), second.left.begin(), second.left.end());
    first.right.insert (first.right.end(), second.right.begin(), second.right.end());
    return first;
}

struct Settings
{
    int type;
    float a, b, mix;
    // The default lets four-value aggregates such as { type, a, b, mix } run at 120 BPM.
    double beatSamples = beatAt120;
};

// Runs `in` through the slot, one stereo sample per call as the engine does.
Stereo render (InsertFx& fx, Stereo in, const Settings& s)
{
    // in is a copy, and process rewrites each left/right pair in place, so the returned signal is
    // the output while the caller's input stays intact.
    for (size_t i = 0; i < in.left.size(); ++i)
        fx.process (in.left[i], in.right[i], s.type, s.a, s.b, s.mix, s.beatSamples);
    return in;
}

std::unique_ptr<InsertFx> makeSlot (bool withTimeEffects = true)
{
    auto fx = std::make_unique<InsertFx>();
    fx->prepare (rate);
    if (withTimeEffects)
    {
        // Both time-based objects are created up front. The tests that need them missing pass
        // false.
        fx->ensureTimeEffects (InsertFx::echo);
        fx->ensureTimeEffects (InsertFx::space);
    }
    return fx;
}

bool sameFloat (float x, float y)
{
    // The comparison is on bit patterns, which is stricter than ==. +0 and -0 count as different,
    // so a pass-through must not even flip a sign.
    return std::memcmp (&x, &y, sizeof (float)) == 0;
}

bool bitExact (const Stereo& x, const Stereo& y)
{
    // Only the left lengths are compared; every Stereo here has channels of equal length.
    return x.left.size() == y.left.size()
           && std::memcmp (x.left.data(), y.left.data(), x.left.size() * sizeof (float)) == 0
           && std::memcmp (x.right.data(), y.right.data(), x.right.size() * sizeof (float)) == 0;
}

double rms (const std::vector<float>& x, int start, int end)
{
    double sum = 0.0;
    for (int i = start; i < end; ++i)
        sum += (double) x[(size_t) i] * x[(size_t) i];
    // max(1, …) keeps an empty range from dividing by zero; such a range yields 0.
    return std::sqrt (sum / std::max (1, end - start));
}

double toDb (double gain)
{
    // Gains are clamped at 1e-12 so that silence gives -240 dB instead of minus infinity.
    return 20.0 * std::log10 (std::max (gain, 1.0e-12));
}

// Amplitude of a sinusoid at `hz` over x[start .. start + count), Hann-windowed DFT bin.
double amplitudeAt (const std::vector<float>& x, int start, int count, double hz)
{
    double re = 0.0, im = 0.0, windowSum = 0.0;
    for (int i = 0; i < count; ++i)
    {
        // The Hann window runs over the count samples, with count - 1 in the denominator, so count
        // must be at least 2. Dividing by the window sum and doubling lets a sine of amplitude
        // 0.25 at the probed frequency read as about 0.25.
        const double w = 0.5 - 0.5 * std::cos (2.0 * std::numbers::pi * i / (count - 1));
        const double phase = 2.0 * std::numbers::pi * hz * i / rate;
        re += w * x[(size_t) (start + i)] * std::cos (phase);
        im += w * x[(size_t) (start + i)] * std::sin (phase);
        windowSum += w;
    }
    return 2.0 * std::hypot (re, im) / windowSum;
}

TEST (InsertFx, MixZeroOffAndUnknownTypesLeaveTheInputBitExact)
{
    const Stereo in = noise (4800, 0.9f);

    for (int type = 0; type < InsertFx::numTypes; ++type)
    {
        SCOPED_TRACE (typeNames[type]);
        auto fx = makeSlot();
        // Mix 0 and negative mixes must bypass every type, including OFF at index 0, with the same
        // bits as the input.
        EXPECT_TRUE (bitExact (render (*fx, in, { type, 0.7f, 0.7f, 0.0f }), in)) << "mix 0";
        EXPECT_TRUE (bitExact (render (*fx, in, { type, 0.7f, 0.7f, -0.5f }), in)) << "negative mix";
    }

    // Out-of-range types, including the int extremes and type 0 itself, must pass the input
    // through untouched even at full mix.
    for (int type : { -1, 0, 16, 17, 255, INT_MAX, INT_MIN })
    {
        SCOPED_TRACE ("type " + std::to_string (type));
        auto fx = makeSlot();
        EXPECT_TRUE (bitExact (render (*fx, in, { type, 0.7f, 0.7f, 1.0f }), in));
    }

    InsertFx unprepared;
    // A slot that was never prepared must not process anything, even DRIVE at full settings.
    EXPECT_TRUE (bitExact (render (unprepared, in, { InsertFx::drive, 1.0f, 0.5f, 1.0f }), in)) << "never prepared";
}

TEST (InsertFx, EchoAndSpaceWaitForTheirObjectThenAddToTheDrySignal)
{
    Stereo impulse = silence (48000);
    impulse.left[0] = impulse.right[0] = 1.0f;

    for (int type : { (int) InsertFx::echo, (int) InsertFx::space })
    {
        SCOPED_TRACE (typeNames[type]);
        // A = 5/8 selects a one-beat echo (24000 samples at 120 BPM).
        const Settings s { type, 0.625f, 0.3f, 1.0f };

        // The time objects are deliberately left out so that their absence can be observed.
        auto fx = makeSlot (false);
        EXPECT_TRUE (bitExact (render (*fx, impulse, s), impulse)) << "before ensureTimeEffects";

        // The other type's object is created first. This shows that each type waits for its own
        // object, not for any time object.
        fx->ensureTimeEffects (type == InsertFx::echo ? InsertFx::space : InsertFx::echo);
        EXPECT_TRUE (bitExact (render (*fx, impulse, s), impulse)) << "only the other object exists";

        fx->ensureTimeEffects (type);
        const Stereo out = render (*fx, impulse, s);
        EXPECT_EQ (out.left[0], 1.0f) << "the dry impulse is kept at mix 1";
        EXPECT_EQ (out.right[0], 1.0f);

        // Nothing but the dry impulse before the wet part arrives: the 10 ms pre-delay, or the echo.
        const int quiet = type == InsertFx::echo ? 23900 : 480;
        float early = 0.0f;
        // Sample 0 holds the dry impulse, so the silence check starts at 1. The quiet span of 480
        // samples is the 10 ms pre-delay at 48 kHz. The span of 23900 leaves 100 samples before
        // the echo due at 24000.
        for (int i = 1; i < quiet; ++i)
            early = std::max ({ early, std::abs (out.left[(size_t) i]), std::abs (out.right[(size_t) i]) });
        EXPECT_EQ (early, 0.0f) << "output between the dry impulse and the first reflection";

        EXPECT_GT (rms (out.left, quiet, out.size()) + rms (out.right, quiet, out.size()), 1.0e-4) << "wet part present";

        if (type == InsertFx::echo)
        {
            // Wow moves the tap by at most 0.15 x 4.1 ms (30 samples).
            const auto peak = std::max_element (out.left.begin() + 1, out.left.end(),
                                                [] (float x, float y) { return std::abs (x) < std::abs (y); });
            // The 40-sample tolerance covers the at most 30-sample wow shift with room to spare.
            // The peak search starts at 1 to skip the dry click.
            EXPECT_NEAR ((double) (peak - out.left.begin()), 24000.0, 40.0) << "first repeat, samples after the click";
        }
    }
}

TEST (InsertFx, DriveWithCentredToneKeepsTheSpectrumAndLevel)
{
    constexpr int length = 4 * 48000;
    // Only the last 32768 samples of the four seconds are analysed, once the level matching and
    // filters have settled.
    const int start = length - 32768, count = 32768;

    // a = 0: sat (x) * 1.4, nearly linear at -26 dB, then matched back to the dry level.
    {
        auto fx = makeSlot();
        const Stereo in = tones (length, { 150.0, 6000.0 }, 0.05f);
        const Stereo out = render (*fx, in, { InsertFx::drive, 0.0f, 0.5f, 1.0f });
        for (double hz : { 150.0, 6000.0 })
            EXPECT_NEAR (toDb (amplitudeAt (out.left, start, count, hz) / amplitudeAt (in.left, start, count, hz)), 0.0, 0.3)
                << "gain at " << hz << " Hz, dB";
    }

    // a = 1: a 41x overdrive adds odd harmonics but stays at the dry level.
    {
        auto fx = makeSlot();
        const Stereo in = tones (length, { 200.0 }, 0.5f);
        const Stereo out = render (*fx, in, { InsertFx::drive, 1.0f, 0.5f, 1.0f });
        const double fundamental = amplitudeAt (out.left, start, count, 200.0);
        // The third harmonic of 200 Hz sits at 600 Hz and must be no more than 20 dB below the
        // fundamental.
        EXPECT_GT (toDb (amplitudeAt (out.left, start, count, 600.0) / fundamental), -20.0) << "third harmonic, dB";
        EXPECT_NEAR (toDb (rms (out.left, start, length) / rms (in.left, start, length)), 0.0, 1.0) << "level, dB";
    }
}

TEST (InsertFx, FoldTurnsOnInSilenceWithoutAClick)
{
    // The folder's bias used to pass its step through the DC blocker: a click at -27 dBFS on
    // loading a FOLD sound with no note playing.
    const float peakAllowed = 3.0e-5f; // -90 dBFS
    const auto peakOf = [] (const Stereo& s)
    {
        float p = 0.0f;
        for (int i = 0; i < s.size(); ++i)
            p = std::max ({ p, std::abs (s.left[(size_t) i]), std::abs (s.right[(size_t) i]) });
        return p;
    };

    for (const float bias : { 0.0f, 0.15f, 0.9f, 1.0f })
    {
        SCOPED_TRACE ("bias " + std::to_string (bias));

        auto fresh = makeSlot();
        EXPECT_LT (peakOf (render (*fresh, silence (24000), { InsertFx::fold, 0.6f, bias, 1.0f })), peakAllowed)
            << "a new slot set to FOLD";

        auto switched = makeSlot();
        // The DRIVE run ends with 12000 silent samples, so any bias step seen afterwards comes
        // from the switch, not from a tail of the tone.
        render (*switched, concat (tones (12000, { 220.0 }, 0.5f), silence (12000)), { InsertFx::drive, 0.7f, 0.5f, 1.0f });
        EXPECT_LT (peakOf (render (*switched, silence (24000), { InsertFx::fold, 0.6f, bias, 1.0f })), peakAllowed)
            << "a DRIVE slot, silent now, switched to FOLD";

        auto loaded = makeSlot();
        render (*loaded, silence (4800), { InsertFx::fold, 0.2f, 0.5f, 1.0f });
        EXPECT_LT (peakOf (render (*loaded, silence (24000), { InsertFx::fold, 0.8f, bias, 0.7f })), peakAllowed)
            << "a FOLD slot given another sound's fold and bias";
    }
}

TEST (InsertFx, DriveAndFoldMixAgainstATimeAlignedDry)
{
    // The shaping runs at twice the rate behind half-band filters that delay it by about three
    // samples; the dry part is delayed as they are, or a half mix would notch near 7.5 kHz.
    // What remains is the anti-aliased clipper's own softening of the top, about 1 dB at 15 kHz
    // in the wet part.
    auto fx = makeSlot();
    // The tones are at -40 dBFS each, so the clipper stays near linear and any gain difference
    // comes from the dry/wet alignment.
    const Stereo in = tones (96000, { 1000.0, 9000.0, 15000.0 }, 0.01f);
    const Stereo out = render (*fx, in, { InsertFx::drive, 0.0f, 0.5f, 0.5f });
    // The analysis starts at sample 72000, 1.5 s in, so that start-up has passed. 16384 samples
    // are then compared against the input at the same positions.
    const auto gainDb = [&] (double hz) { return toDb (amplitudeAt (out.left, 72000, 16384, hz) / amplitudeAt (in.left, 72000, 16384, hz)); };
    for (double hz : { 9000.0, 15000.0 })
        EXPECT_NEAR (gainDb (hz), gainDb (1000.0), 1.0) << "gain at " << hz << " Hz against 1 kHz with mix 0.5, dB";
}

TEST (InsertFx, LofiQuantisesAndHoldsSamples)
{
    struct Case
    {
        float a, b;
        float quantum;  // 1 / 2^(15 - 13a)
        int holdLength; // 1 + truncate (48 b^2)
    };
    // Worked values: a = 1 gives 1/2^(15 - 13) = 0.25, and b = 0.5 gives 1 + truncate(48 × 0.25) =
    // 13.
    const Case cases[] = {
        { 0.0f, 0.0f, 1.0f / 32768.0f, 1 },
        { 1.0f, 0.0f, 0.25f, 1 },
        { 1.0f, 1.0f, 0.25f, 49 },
        { 0.0f, 0.5f, 1.0f / 32768.0f, 13 },
    };

    const Stereo in = noise (4800, 0.99f);
    for (const auto& c : cases)
    {
        SCOPED_TRACE ("a " + std::to_string (c.a) + " b " + std::to_string (c.b));
        auto fx = makeSlot();
        const Stereo out = render (*fx, in, { InsertFx::lofi, c.a, c.b, 1.0f });

        for (int i = 0; i < out.size(); ++i)
        {
            // Every quantum is a power of two, so the division is exact and an on-grid sample
            // gives a whole number of steps.
            const float steps = out.left[(size_t) i] / c.quantum;
            ASSERT_EQ (steps, std::round (steps)) << "sample " << i << " is off the quantisation grid";
            // Holds are aligned to sample 0. For example, with a 13-sample hold, sample 30 must
            // equal sample 26.
            const int heldFrom = i - i % c.holdLength;
            ASSERT_EQ (out.left[(size_t) i], out.left[(size_t) heldFrom]) << "sample " << i << " changed inside a hold";
            // The 1e-7 slack absorbs float rounding at the exact half-quantum boundary.
            ASSERT_LE (std::abs (out.left[(size_t) i] - in.left[(size_t) heldFrom]), 0.5f * c.quantum + 1.0e-7f)
                << "sample " << i << " is not the rounded held input";
        }
    }
}

TEST (InsertFx, StutterSlicesFollowTheTempoAndRepeat)
{
    struct Case
    {
        double beatSamples;
        float a, b;
        int slice, repeats;
    };
    // For example, a 1500-sample slice with 7 repeats gives a cycle of 1500 × 9 = 13500 samples.
    // The slice plays live, then replays 8 times from 1500 to 13500, after which the input is live
    // again.
    const Case cases[] = {
        { 24000.0, 1.0f, 0.0f, 24000, 0 }, // one beat at 120 BPM
        { 48000.0, 1.0f, 0.0f, 36004, 0 }, // one beat at 60 BPM, cut to the buffer
        { 24000.0, 0.0f, 1.0f, 1500, 7 },  // 1/16 beat, seven repeats
        { 24000.0, 0.5f, 0.5f, 6000, 4 },
        { 100.0, 0.0f, 0.0f, 32, 0 },      // never shorter than 32 samples
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE ("beat " + std::to_string (c.beatSamples) + " a " + std::to_string (c.a) + " b " + std::to_string (c.b));
        // The cycle is the live slice plus repeats + 1 replays. The input has one more slice so
        // that the return to live playing can be seen.
        const int cycle = c.slice * (c.repeats + 2);
        const Stereo in = noise (cycle + c.slice, 0.8f);
        auto fx = makeSlot();
        const Stereo out = render (*fx, in, { InsertFx::stutter, c.a, c.b, 1.0f, c.beatSamples });

        int firstChanged = 0;
        // The first output sample that differs in bits from the input marks the end of the live
        // slice.
        while (firstChanged < out.size() && sameFloat (out.left[(size_t) firstChanged], in.left[(size_t) firstChanged]))
            ++firstChanged;
        EXPECT_EQ (firstChanged, c.slice) << "the recorded slice passes live";

        // Up to 64 samples, or a quarter of a short slice, at each end of a replay are skipped
        // because the slice boundaries may be crossfaded there.
        const int fade = std::min (c.slice / 4, 64);
        int mismatches = 0;
        for (int n = c.slice; n < cycle; ++n)
        {
            const int k = (n - c.slice) % c.slice;
            if (k >= fade && k <= c.slice - fade && ! sameFloat (out.left[(size_t) n], in.left[(size_t) k]))
                ++mismatches;
        }
        EXPECT_EQ (mismatches, 0) << "repeats replay the recorded slice";

        EXPECT_TRUE (std::equal (in.left.begin() + cycle, in.left.end(), out.left.begin() + cycle))
            << "the next slice is recorded live after " << c.repeats + 1 << " plays";
    }
}

TEST (InsertFx, TapeStopStopsWithinFiftyMsAndCatchesUpAtMostOneAndAHalfTimes)
{
    // A slow ramp: the slope of the (cubic, hence exact) read-out is the tape speed.
    constexpr int length = 4 * 48000;
    constexpr float slope = 1.0e-5f;
    Stereo ramp = silence (length);
    // The ramp rises by 1e-5 per sample, from -1 to about 0.92 over four seconds, so each output
    // step divided by the slope is the tape speed.
    for (size_t i = 0; i < (size_t) length; ++i)
        ramp.left[i] = ramp.right[i] = -1.0f + slope * (float) i;

    auto fx = makeSlot();
    Stereo out = ramp;
    // The tape stops at 200 ms and restarts at 500 ms, with B as the stop control.
    const int stopAt = 9600, startAt = 24000;
    for (int i = 0; i < length; ++i)
    {
        const float b = i >= stopAt && i < startAt ? 1.0f : 0.0f;
        fx->process (out.left[(size_t) i], out.right[(size_t) i], InsertFx::tapeStop, 0.0f, b, 1.0f, beatAt120);
    }

    EXPECT_TRUE (std::equal (ramp.left.begin(), ramp.left.begin() + stopAt, out.left.begin())) << "running tape passes live";

    float afterStop = 0.0f;
    for (int i = stopAt + 2400; i < startAt; ++i)
        afterStop = std::max (afterStop, std::abs (out.left[(size_t) i]));
    // From 2400 samples (50 ms) after the stop until the restart, the output must be exactly zero.
    EXPECT_EQ (afterStop, 0.0f) << "output from 50 ms after the stop";

    const double speedAt20Ms = (out.left[stopAt + 960] - out.left[stopAt + 959]) / slope;
    // 0.6 is what a linear slowdown from speed 1 to 0 over 50 ms gives 20 ms in: 1 - 20/50.
    EXPECT_NEAR (speedAt20Ms, 0.6, 0.02) << "tape speed 20 ms into a 50 ms stop";

    int live = startAt;
    // Catching up means the first sample after the restart whose bits equal the live ramp's.
    while (live < length && ! sameFloat (out.left[(size_t) live], ramp.left[(size_t) live]))
        ++live;
    ASSERT_LT (live, length) << "the tape never caught up";

    // From the moment the tape is fast enough (1/4 speed) to play at full level.
    double fastest = 0.0;
    // The search starts 610 samples after the restart, skipping the time before the tape is fast
    // enough to play at full level, and stops where the output is live again.
    for (int i = startAt + 610; i < live; ++i)
        fastest = std::max (fastest, (double) (out.left[(size_t) i] - out.left[(size_t) i - 1]) / slope);
    EXPECT_NEAR (fastest, 1.5, 0.02) << "fastest catch-up speed";
    // The catch-up must take under 2.5 s and must not exceed 1.5 times normal speed.
    EXPECT_LT ((double) (live - startAt) / rate, 2.5) << "seconds to catch up";
    EXPECT_TRUE (std::equal (ramp.left.begin() + live, ramp.left.end(), out.left.begin() + live)) << "live after catching up";
}

TEST (InsertFx, FiltersPassBandAndStopBand)
{
    struct Case
    {
        int type;
        float a, b;
        double hz;
        double minDb, maxDb;
    };
    const Case cases[] = {
        { InsertFx::djFilter, 0.0f, 0.0f, 30.0, -4.0, 1.0 },       // low-pass at 60 Hz
        { InsertFx::djFilter, 0.0f, 0.0f, 2000.0, -200.0, -40.0 },
        { InsertFx::djFilter, 1.0f, 0.0f, 200.0, -200.0, -40.0 },  // high-pass at 8 kHz
        { InsertFx::djFilter, 1.0f, 0.0f, 16000.0, -4.0, 1.0 },
        { InsertFx::filter, 0.5f, 0.0f, 100.0, -1.0, 1.0 },        // low-pass at 849 Hz
        { InsertFx::filter, 0.5f, 0.0f, 8000.0, -200.0, -30.0 },
        { InsertFx::filter, 0.5f, 1.0f, 849.0, 12.0, 40.0 },       // resonance peak at the cutoff
    };

    constexpr int length = 48000;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (std::string (typeNames[c.type]) + " a " + std::to_string (c.a) + " b " + std::to_string (c.b)
                      + " at " + std::to_string (c.hz) + " Hz");
        auto fx = makeSlot();
        // The tones are at -40 dBFS so that the filters' saturation does not shift the measured
        // gains. The second half of the second is measured.
        const Stereo in = tones (length, { c.hz }, 0.01f);
        const Stereo out = render (*fx, in, { c.type, c.a, c.b, 1.0f });
        const double db = toDb (amplitudeAt (out.left, length / 2, length / 2, c.hz) / amplitudeAt (in.left, length / 2, length / 2, c.hz));
        EXPECT_GE (db, c.minDb) << "gain, dB";
        EXPECT_LE (db, c.maxDb) << "gain, dB";
    }
}

TEST (InsertFx, DjFilterCentrePassesUnchangedEvenWithResonance)
{
    const Stereo in = noise (9600, 0.9f);
    // A values close to 0.5, at half and full mix with full resonance, must all give a bit-exact
    // pass.
    for (float a : { 0.47f, 0.5f, 0.53f })
        for (float mix : { 0.5f, 1.0f })
        {
            SCOPED_TRACE ("a " + std::to_string (a) + " mix " + std::to_string (mix));
            auto fx = makeSlot();
            // Run it as a low-pass first: the centre must not replay old filter states.
            render (*fx, in, { InsertFx::djFilter, 0.1f, 1.0f, 1.0f });
            EXPECT_TRUE (bitExact (render (*fx, in, { InsertFx::djFilter, a, 1.0f, mix }), in));
        }
}

TEST (InsertFx, FrequencyShifterMovesThePitchByTheShift)
{
    struct Case
    {
        float a;
        double expectedHz, mirrorHz;
    };
    // In these cases the shift is (a - 0.5) × 2000 Hz, moving 1 kHz by -500 to +1000 Hz. The
    // mirror image would sit at 1 kHz minus the shift.
    const Case cases[] = {
        { 0.5f, 1000.0, -1.0 }, // no shift: only the phase changes
        { 1.0f, 2000.0, 0.0 },
        { 0.75f, 1500.0, 500.0 },
        { 0.25f, 500.0, 1500.0 },
        { 0.6f, 1200.0, 800.0 },
    };

    constexpr int length = 2 * 48000;
    const int start = 48000, count = 32768;
    const Stereo in = tones (length, { 1000.0 }, 0.25f);
    // The measurement starts one second in, once the shifter has settled.
    const double inAmplitude = amplitudeAt (in.left, start, count, 1000.0);

    for (const auto& c : cases)
    {
        SCOPED_TRACE ("a " + std::to_string (c.a));
        auto fx = makeSlot();
        const Stereo out = render (*fx, in, { InsertFx::freqShift, c.a, 0.0f, 1.0f });
        EXPECT_NEAR (toDb (amplitudeAt (out.left, start, count, c.expectedHz) / inAmplitude), 0.0, 0.5)
            << "level at " << c.expectedHz << " Hz, dB";
        // The mirror and leftover checks run only for a positive mirrorHz, skipping the no-shift
        // case (-1) and the shift onto 0 Hz.
        if (c.mirrorHz > 0.0)
        {
            EXPECT_LT (toDb (amplitudeAt (out.left, start, count, c.mirrorHz) / inAmplitude), -35.0)
                << "mirror image at " << c.mirrorHz << " Hz, dB";
            EXPECT_LT (toDb (amplitudeAt (out.left, start, count, 1000.0) / inAmplitude), -35.0) << "leftover input, dB";
        }
    }
}

namespace
{
/** Where a signal's energy sits around its largest sample after `skip`: a linearly
    interpolated delay spreads an impulse over two samples, and this finds it between them. */
double impulseCentre (const std::vector<float>& x, int skip)
{
    // skip keeps the dry impulse at sample 0 out of the peak search.
    int peak = skip;
    for (int i = skip; i < (int) x.size(); ++i)
        if (std::abs (x[(size_t) i]) > std::abs (x[(size_t) peak]))
            peak = i;

    double sum = 0.0, weighted = 0.0;
    // The centroid uses |x| over the peak ±2 samples, clipped to the signal. For example, 0.3 at
    // 671 and 0.7 at 672 give 671.7.
    for (int i = std::max (skip, peak - 2); i <= std::min ((int) x.size() - 1, peak + 2); ++i)
    {
        sum += std::abs (x[(size_t) i]);
        weighted += (double) i * std::abs (x[(size_t) i]);
    }
    return weighted / sum;
}

/** The deepest dip of an impulse response's magnitude between two frequencies, on a 0.2 % grid. */
double notchHz (const std::vector<float>& ir, double lowHz, double highHz)
{
    double best = lowHz, bestMagnitude = 1.0e9;
    // The step is a 0.2% ratio, so the range from 0.5 to 2 times the expected frequency takes
    // about 694 direct DFT evaluations.
    for (double hz = lowHz; hz < highHz; hz *= 1.002)
    {
        double re = 0.0, im = 0.0;
        for (size_t n = 0; n < ir.size(); ++n)
        {
            re += ir[n] * std::cos (2.0 * std::numbers::pi * hz * (double) n / rate);
            im -= ir[n] * std::sin (2.0 * std::numbers::pi * hz * (double) n / rate);
        }
        if (std::hypot (re, im) < bestMagnitude)
        {
            bestMagnitude = std::hypot (re, im);
            best = hz;
        }
    }
    return best;
}
} // namespace

TEST (InsertFx, DelaysNotchesCarriersFoldsAndResonancesLandWhereTheirControlsSay)
{
    enum Probe
    {
        delayMs,    // centre of the delayed impulse (after the dry one)
        notch,      // deepest dip of the impulse response, Hz
        carrierHz,  // strongest frequency from a constant input
        harmonicDb, // harmonic `right` of a 500 Hz sine against the fundamental, dB
        quietDb,    // the same, at most `left`
        strongest,  // the strongest harmonic of a 500 Hz sine
        resonance   // strongest frequency from noise, Hz
    };

    struct Case
    {
        const char* what;
        int type;
        float a, b;
        Probe probe;
        // For the strongest probe, left holds the expected harmonic number.
        double left, right; // expected per channel (harmonicDb, quietDb: dB and the harmonic)
        double tolerance;
    };

    // 0.12 semitone is a ratio of 2^0.01, about 1.00696.
    const double semitone012 = std::exp2 (0.12 / 12.0);
    // Worked values: FLANGER's right channel is (sin 0.5 + 1) × 3.5 + 0.6 ≈ 5.78 ms against the
    // left's 4.1 ms. The PHASER's left notch is 200 × sqrt 20 ≈ 894 Hz. CHORUS's 14 ms is 672
    // samples.
    const Case cases[] = {
        { "CHORUS: 14 ms, right a quarter cycle on (depth 0.3 ms)", InsertFx::chorus, 0.0f, 0.0f, delayMs, 14.0, 14.3, 0.02 },
        { "CHORUS depth 7.3 ms", InsertFx::chorus, 0.0f, 1.0f, delayMs, 14.0, 21.3, 0.1 },
        { "FLANGER: (sin + 1) 3.5 + 0.6 ms, right 0.5 rad on", InsertFx::flanger, 0.0f, 0.0f, delayMs, 4.1,
          (std::sin (0.5) + 1.0) * 3.5 + 0.6, 0.02 },
        { "PHASER: six stages notch at 200 x 20^m Hz", InsertFx::phaser, 0.0f, 0.0f, notch, 200.0 * std::sqrt (20.0),
          200.0 * std::pow (20.0, 0.5 + 0.5 * std::sin (0.7)), 0.03 },
        { "RING at a = 0.5: 200 Hz", InsertFx::ring, 0.5f, 0.0f, carrierHz, 200.0, 200.0, 0.005 },
        { "RING at a = 1, square carrier: 2 kHz", InsertFx::ring, 1.0f, 1.0f, carrierHz, 2000.0, 2000.0, 0.005 },
        { "FOLD at rest: a sine shaper, third harmonic -18.3 dB", InsertFx::fold, 0.0f, 0.5f, harmonicDb, -18.3, 3, 0.5 },
        { "FOLD at rest: no even harmonics", InsertFx::fold, 0.0f, 0.5f, quietDb, -100.0, 2, 0.0 },
        { "FOLD with full bias: second harmonic -9.9 dB", InsertFx::fold, 0.0f, 1.0f, harmonicDb, -9.9, 2, 0.5 },
        { "FOLD at full: folds eight times over, the 11th harmonic leads", InsertFx::fold, 1.0f, 0.5f, strongest, 11, 11, 0 },
        { "RESONATOR at a = 0.625: A 440, right 0.12 semitone up", InsertFx::resonator, 0.625f, 1.0f, resonance, 440.0,
          440.0 * semitone012, 0.01 },
        { "RESONATOR at a = 0.25: note 42", InsertFx::resonator, 0.25f, 1.0f, resonance, 440.0 * std::exp2 (-27.0 / 12.0),
          440.0 * std::exp2 (-27.0 / 12.0) * semitone012, 0.01 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        auto fx = makeSlot();
        const Settings settings { c.type, c.a, c.b, 1.0f };

        if (c.probe == delayMs || c.probe == notch)
        {
            // 2048 samples cover the longest expected delay, 21.3 ms or about 1022 samples. The
            // notch search gets 4096 samples for finer frequency detail.
            Stereo impulse = silence (c.probe == notch ? 4096 : 2048);
            impulse.left[0] = impulse.right[0] = 1.0f;
            const Stereo out = render (*fx, impulse, settings);
            for (int ch = 0; ch < 2; ++ch)
            {
                const auto& y = ch == 0 ? out.left : out.right;
                const double expected = ch == 0 ? c.left : c.right;
                if (c.probe == delayMs)
                    EXPECT_NEAR (impulseCentre (y, 10) / rate * 1000.0, expected, c.tolerance) << "channel " << ch;
                else // six stages also dip 3.73 times above and below the sweep frequency
                    EXPECT_NEAR (notchHz (y, 0.5 * expected, 2.0 * expected) / expected, 1.0, c.tolerance) << "channel " << ch;
            }
        }
        else if (c.probe == carrierHz)
        {
            Stereo dc = silence (32768);
            // A constant 0.5 input lets a ring modulator's output show its carrier directly.
            std::fill (dc.left.begin(), dc.left.end(), 0.5f);
            std::fill (dc.right.begin(), dc.right.end(), 0.5f);
            const Stereo out = render (*fx, dc, settings);
            for (int ch = 0; ch < 2; ++ch)
            {
                const vorn::test::Spectrum s ((ch == 0 ? out.left : out.right).data(), out.size(), rate);
                // Both channels are checked against c.left, because the carrier frequency does not
                // differ between channels.
                EXPECT_NEAR (s.peakFrequency (20.0, 20000.0) / c.left, 1.0, c.tolerance) << "channel " << ch;
            }
        }
        else if (c.probe == resonance)
        {
            // A quiet impulse keeps the loop's saturation out of it; the damping inside the loop
            // pulls the resonance a little flat (13 cents at A 440).
            Stereo impulse = silence (65536);
            // The 65536-sample impulse response gives about 1.37 s of ringing, and the peak is
            // searched within ±30% of the expected frequency.
            impulse.left[0] = impulse.right[0] = 0.01f;
            const Stereo out = render (*fx, impulse, settings);
            for (int ch = 0; ch < 2; ++ch)
            {
                const double expected = ch == 0 ? c.left : c.right;
                const auto& y = ch == 0 ? out.left : out.right;
                const vorn::test::Spectrum s (y.data(), out.size(), rate);
                EXPECT_NEAR (s.peakFrequency (0.7 * expected, 1.3 * expected) / expected, 1.0, c.tolerance) << "channel " << ch;
            }
        }
        else
        {
            // 500 Hz sits on whole cycles of the window, so each harmonic is one clean line, and
            // far enough above FOLD's DC blocker to keep its level.
            const Stereo out = render (*fx, tones (48000 + 24000, { 500.0 }, 1.0f), settings);
            // Samples 48000 to 71999 hold exactly 250 cycles of 500 Hz, taken after one second of
            // settling.
            const auto first = amplitudeAt (out.left, 48000, 24000, 500.0);
            const double nth = toDb (amplitudeAt (out.left, 48000, 24000, 500.0 * c.right) / first);
            if (c.probe == harmonicDb)
            {
                EXPECT_NEAR (nth, c.left, c.tolerance);
            }
            else if (c.probe == quietDb)
            {
                // quietDb only requires the harmonic to be below c.left, so its tolerance of 0 is
                // not used.
                EXPECT_LT (nth, c.left);
            }
            else
            {
                int loudest = 1;
                double level = first;
                // Harmonics 2 to 40 are searched, which reaches 20 kHz, against the fundamental as
                // the starting leader.
                for (int n = 2; n <= 40; ++n)
                    if (const double h = amplitudeAt (out.left, 48000, 24000, 500.0 * n); h > level)
                    {
                        level = h;
                        loudest = n;
                    }
                EXPECT_EQ (loudest, (int) c.left);
            }
        }
    }
}

TEST (InsertFx, MixHalfIsAnEvenCrossfadeOfDryAndWet)
{
    // CHORUS moves an impulse 14 ms later: at mix 0.5 half of it stays and half of it moves.
    auto fx = makeSlot();
    Stereo impulse = silence (1024);
    impulse.left[0] = impulse.right[0] = 1.0f;
    // The control values are zero, so the chorus sits at its base 14 ms delay of 672 samples.
    const Stereo out = render (*fx, impulse, { InsertFx::chorus, 0.0f, 0.0f, 0.5f });

    EXPECT_FLOAT_EQ (out.left[0], 0.5f) << "dry half";
    float delayed = 0.0f;
    // Samples 660 to 690 are summed so that the interpolated impulse counts wherever its energy
    // falls around sample 672.
    for (int i = 660; i < 690; ++i)
        delayed += std::abs (out.left[(size_t) i]);
    EXPECT_NEAR (delayed, 0.5f, 1.0e-4f) << "wet half";
}

TEST (InsertFx, LevelMatchingHoldsLoudAndQuietTypesNearTheDryLevel)
{
    const Settings cases[] = {
        { InsertFx::drive, 1.0f, 0.5f, 1.0f },
        { InsertFx::drive, 0.6f, 0.0f, 1.0f },
        { InsertFx::fold, 0.5f, 0.8f, 1.0f },
        { InsertFx::phaser, 0.5f, 1.0f, 1.0f },
        { InsertFx::flanger, 0.5f, 1.0f, 1.0f },
        { InsertFx::resonator, 0.5f, 1.0f, 1.0f },
        { InsertFx::freqShift, 0.7f, 1.0f, 1.0f },
    };

    constexpr int length = 4 * 48000;
    for (float amplitude : { 0.05f, 0.7f })
    {
        // The two amplitudes, about -26 and -3 dBFS, test level matching both below and near full
        // scale.
        const Stereo in = noise (length, amplitude);
        // Left and right RMS are summed for both dry and wet, so the ratio compares the stereo
        // totals.
        const double dry = rms (in.left, length - 48000, length) + rms (in.right, length - 48000, length);
        for (const auto& s : cases)
        {
            SCOPED_TRACE (std::string (typeNames[s.type]) + " a " + std::to_string (s.a) + " b " + std::to_string (s.b)
                          + " amplitude " + std::to_string (amplitude));
            auto fx = makeSlot();
            const Stereo out = render (*fx, in, s);
            const double wet = rms (out.left, length - 48000, length) + rms (out.right, length - 48000, length);
            // Only the fourth second is measured, once level matching has had three seconds to
            // settle.
            EXPECT_NEAR (toDb (wet / dry), 0.0, 1.0) << "wet level against dry over the fourth second, dB";
        }
    }
}

TEST (InsertFx, ResetSoundsLikeAFreshSlot)
{
    const Stereo dirt = noise (24000, 0.9f, 7u);
    const Stereo probe = concat (tones (4800, { 440.0 }, 0.5f), silence (9600));

    for (int type = 1; type < InsertFx::numTypes; ++type)
    {
        SCOPED_TRACE (typeNames[type]);
        const Settings s { type, 0.5f, 0.6f, 0.8f };
        auto used = makeSlot();
        render (*used, dirt, s);
        // Leaving the slot in a stopped TAPE STOP state adds state that reset must also clear.
        render (*used, dirt, { InsertFx::tapeStop, 0.0f, 1.0f, 1.0f });
        used->reset();

        auto fresh = makeSlot();
        // Both slots render the same tone and then silence. The used slot, after reset, must match
        // the fresh one bit for bit, tail included.
        EXPECT_TRUE (bitExact (render (*used, probe, s), render (*fresh, probe, s)));
    }
}

TEST (InsertFx, ParamNames)
{
    struct Case
    {
        int type, control;
        const char* name;
    };
    // Out-of-range types (16, -1) fall back to "A" and "B". Control index 5 on type 15 still
    // returns its B name.
    const Case cases[] = {
        { 0, 0, "A" },          { 0, 1, "B" },         { 1, 0, "DRIVE" },   { 1, 1, "TONE" },
        { 3, 0, "BITS" },       { 3, 1, "RATE" },      { 5, 1, "FEEDBK" },  { 7, 0, "FREQ" },
        { 8, 1, "REPEAT" },     { 10, 1, "STOP" },     { 11, 0, "SHIFT" },  { 13, 1, "DECAY" },
        { 14, 1, "RESO" },      { 15, 0, "LP <> HP" }, { 15, 5, "RESO" },   { 16, 0, "A" },
        { -1, 1, "B" },         { 9, 0, "PITCH" },     { 12, 0, "TIME" },   { 2, 1, "BIAS" },
    };

    for (const auto& c : cases)
        EXPECT_STREQ (vorn::getInsertParamName (c.type, c.control), c.name) << "type " << c.type << " control " << c.control;
}

// Every type at every corner of A, B and mix, fed full-scale noise, a square and silence, each
// followed by a second of silence: the output stays finite, bounded and free of subnormals.
TEST (InsertFx, EveryTypeStaysFiniteBoundedAndNormalAtItsCorners)
{
    // Each signal is one second of input followed by one second of silence, so decaying tails and
    // subnormals in the silence are checked as well.
    constexpr int length = 48000;
    const Stereo signals[] = {
        concat (noise (length, 1.0f), silence (length)),
        concat (square (length, 110.0), silence (length)),
        silence (2 * length),
    };
    const char* const signalNames[] = { "noise", "square", "silence" };

    for (int type = 1; type < InsertFx::numTypes; ++type)
        for (float a : { 0.0f, 1.0f })
            for (float b : { 0.0f, 1.0f })
                for (float mix : { 0.0f, 1.0f })
                    for (size_t sig = 0; sig < std::size (signals); ++sig)
                    {
                        SCOPED_TRACE (std::string (typeNames[type]) + " a " + std::to_string (a) + " b "
                                      + std::to_string (b) + " mix " + std::to_string (mix) + " " + signalNames[sig]);
                        // A fresh slot per combination keeps one corner's state out of the next.
                        auto fx = makeSlot();
                        const Stereo out = render (*fx, signals[sig], { type, a, b, mix });

                        float peak = 0.0f;
                        int bad = 0, subnormal = 0;
                        for (const auto* channel : { &out.left, &out.right })
                            for (float x : *channel)
                            {
                                bad += std::isfinite (x) ? 0 : 1;
                                subnormal += std::fpclassify (x) == FP_SUBNORMAL ? 1 : 0;
                                peak = std::max (peak, std::abs (x));
                            }

                        EXPECT_EQ (bad, 0) << "non-finite samples";
                        EXPECT_EQ (subnormal, 0) << "subnormal samples";
                        // Level matching may lift a spiky wet signal (DRIVE with full TONE on a square) by up to 12 dB.
                        EXPECT_LE (peak, 16.0f) << "peak";
                    }
}

TEST (InsertFx, ProcessingAndTypeChangesAllocateNothing)
{
    // The slot is prepared and its time objects are made before the guard exists, so those
    // allocations are not counted.
    auto fx = makeSlot();
    Noise n;

    // Every allocation between here and the check below is counted.
    const vorn::test::AllocationGuard guard;
    // type reaches numTypes inclusive, so one out-of-range type is also processed under the guard.
    for (int type = 0; type <= InsertFx::numTypes; ++type)
        for (int i = 0; i < 2000; ++i)
        {
            float l = n.next(), r = n.next();
            // Switch type every 100 samples among all types, as automation would.
            const int current = i % 200 < 100 ? type : (type * 7 + 3) % InsertFx::numTypes;
            // The controls cycle through values from 0 to 1 every 11 and 7 samples, so parameter
            // changes also run under the guard.
            fx->process (l, r, current, (float) (i % 11) / 10.0f, (float) (i % 7) / 6.0f, 0.7f, beatAt120);
        }

    EXPECT_EQ (guard.count(), 0u) << "allocations on the audio path";
}
} // namespace

TEST (InsertFx, PreparingWhileTheTimerCreatesTheReverbLeavesItAtTheNewRate)
{
    // A host prepares on its own thread (running the slot's housekeeping first) while the
    // message thread's timer makes the same reverb. However the two meet, the reverb runs at
    // the prepared rate: its 10 ms pre-delay is 960 samples at 96 kHz.
    Stereo impulse = silence (2000);
    impulse.left[0] = impulse.right[0] = 1.0f;
    int wrong = 0;

    for (int round = 0; round < 200; ++round)
    {
        InsertFx fx;
        std::atomic<int> ready { 0 };
        // meet is a spin barrier: each thread counts itself in, then waits for the other, so both
        // ensureTimeEffects calls start close together.
        auto meet = [&ready] {
            ready.fetch_add (1);
            while (ready.load() < 2)
            {
            }
        };

        // The host thread creates the reverb and then prepares at 96 kHz, racing the main thread's
        // own creation call.
        std::thread host ([&] {
            meet();
            fx.ensureTimeEffects (InsertFx::space);
            fx.prepare (96000.0);
        });
        meet();
        fx.ensureTimeEffects (InsertFx::space);
        host.join();

        const Stereo out = render (fx, impulse, { InsertFx::space, 0.5f, 0.3f, 1.0f });
        // The search starts at 1 to skip the dry impulse, and it stops at the first sample that is
        // nonzero on either channel.
        int first = 1;
        while (first < out.size() && std::max (std::abs (out.left[(size_t) first]), std::abs (out.right[(size_t) first])) <= 0.0f)
            ++first;
        // The expected first reflection is at sample 960, so anything earlier than 950 means the
        // reverb is not at 96 kHz. At 48 kHz the same pre-delay is 480 samples.
        wrong += first < 950 ? 1 : 0;
    }

    EXPECT_EQ (wrong, 0) << "rounds whose reverb kept the rate it was made at";
}
