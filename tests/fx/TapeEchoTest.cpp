#include "support/Noise.h"
#include "fx/TapeEcho.h"

#include "support/AllocationGuard.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

namespace
{
using vorn::TapeEcho;

constexpr double rate = 48000.0;
constexpr int lineLength = 4 * 48000 + 16;
constexpr int blockSize = 256;

const char* const typeNames[] = { "TAPE", "DIGITAL", "BUCKET", "REVERSE" };

struct Stereo
{
    std::vector<float> left, right;
};

Stereo silence (int length)
{
    return { std::vector<float> ((size_t) length), std::vector<float> ((size_t) length) };
}

using vorn::test::Noise;

TapeEcho::Params makeParams (int type, double delaySamples, float feedback, float toneHz = 12000.0f)
{
    TapeEcho::Params p;
    p.type = type;
    p.delaySamples = delaySamples;
    p.feedback = feedback;
    p.toneHz = toneHz;
    p.level = 1.0f;
    return p;
}

// Runs the echo over `out` in host-sized blocks, asking `paramsAt` for each block's
// parameters by its first sample. An empty input channel is passed as a null pointer.
template <typename ParamsAt>
void runInto (TapeEcho& echo, const Stereo& in, Stereo& out, ParamsAt paramsAt)
{
    const int length = (int) out.left.size();
    for (int start = 0; start < length; start += blockSize)
    {
        const int n = std::min (blockSize, length - start);
        const float* l = in.left.empty() ? nullptr : in.left.data() + start;
        const float* r = in.right.empty() ? nullptr : in.right.data() + start;
        echo.process (l, r, out.left.data() + start, out.right.data() + start, n, paramsAt (start));
    }
}

// Returns only what the echo adds (the output starts silent).
Stereo run (TapeEcho& echo, const Stereo& in, int length, const TapeEcho::Params& p)
{
    Stereo out = silence (length);
    runInto (echo, in, out, [&p] (int) { return p; });
    return out;
}

TapeEcho prepared()
{
    TapeEcho echo;
    echo.prepare (rate);
    return echo;
}

int argMaxAbs (const std::vector<float>& v, int from, int to)
{
    from = std::max (from, 0);
    to = std::min (to, (int) v.size());
    int best = from;
    for (int i = from; i < to; ++i)
        if (std::abs (v[(size_t) i]) > std::abs (v[(size_t) best]))
            best = i;
    return best;
}

double peakOf (const std::vector<float>& v, int from = 0, int to = std::numeric_limits<int>::max())
{
    to = std::min (to, (int) v.size());
    double peak = 0.0;
    for (int i = std::max (from, 0); i < to; ++i)
        peak = std::max (peak, (double) std::abs (v[(size_t) i]));
    return peak;
}

double energyOf (const std::vector<float>& v, int from, int to)
{
    double sum = 0.0;
    for (int i = std::max (from, 0); i < std::min (to, (int) v.size()); ++i)
        sum += (double) v[(size_t) i] * v[(size_t) i];
    return sum;
}

// Amplitude of a sinusoid at `hz` in v[from, from + length): Hann-windowed single-bin DFT.
double amplitudeAt (const std::vector<float>& v, int from, int length, double hz)
{
    double re = 0.0, im = 0.0, windowSum = 0.0;
    for (int i = 0; i < length; ++i)
    {
        const double w = 0.5 - 0.5 * std::cos (2.0 * std::numbers::pi * (i + 0.5) / length);
        const double x = w * v[(size_t) (from + i)];
        const double phase = 2.0 * std::numbers::pi * hz * i / rate;
        re += x * std::cos (phase);
        im -= x * std::sin (phase);
        windowSum += w;
    }
    return 2.0 * std::hypot (re, im) / windowSum;
}

double db (double gain)
{
    return 20.0 * std::log10 (std::max (gain, 1.0e-30));
}

Stereo sineBurst (int length, int burst, double hz, float amplitude)
{
    Stereo s = silence (length);
    for (int i = 0; i < burst; ++i)
        s.left[(size_t) i] = s.right[(size_t) i] = amplitude * (float) std::sin (2.0 * std::numbers::pi * hz * i / rate);
    return s;
}

bool finiteAndNormal (const std::vector<float>& v, std::string& problem)
{
    for (size_t i = 0; i < v.size(); ++i)
    {
        if (! std::isfinite (v[i]))
            problem = "non-finite sample at " + std::to_string (i);
        else if (std::fpclassify (v[i]) == FP_SUBNORMAL)
            problem = "subnormal sample at " + std::to_string (i);
        else
            continue;
        return false;
    }
    return true;
}

//==============================================================================
// A click comes back after the set delay: to the sample without modulation; with it, where
// the modulated read head meets it. The head's delay is the set delay plus wow (0.55 Hz TAPE,
// 0.9 Hz BUCKET) of up to 3.5 ms and flutter (6.3 Hz) of up to 0.6 ms, both scaled by the wow
// knob and the character, starting at phase 0. Clicks spread over three seconds meet the
// modulation at different phases.
struct ClickCase
{
    int type;
    float wow;
    int lag;          // samples the peak trails the read head (the filtered BUCKET output)
    double wowHz, wowSamples, flutterSamples;
};

TEST (TapeEcho, ClickReturnsWhereTheReadHeadIs)
{
    const ClickCase cases[] = {
        { TapeEcho::tape, 0.0f, 0, 0.0, 0.0, 0.0 },
        { TapeEcho::digital, 0.0f, 0, 0.0, 0.0, 0.0 },
        { TapeEcho::digital, 1.0f, 0, 0.0, 0.0, 0.0 }, // DIGITAL ignores wow
        { TapeEcho::bucket, 0.0f, 1, 0.0, 0.0, 0.0 },  // two 3 kHz poles put the peak a sample late
        { TapeEcho::tape, 1.0f, 0, 0.55, 168.0, 28.8 },
        { TapeEcho::tape, 0.5f, 0, 0.55, 84.0, 14.4 },
        { TapeEcho::bucket, 1.0f, 1, 0.9, 58.8, 10.08 },
    };

    constexpr int delay = 4800;
    constexpr int numClicks = 9;
    constexpr int spacing = 17111; // about 0.36 s
    const int length = numClicks * spacing + delay + 1000;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (std::string (typeNames[c.type]) + " wow " + std::to_string (c.wow));
        const bool modulated = c.wowSamples > 0.0;
        const auto headDelay = [&c] (double sample)
        {
            const double t = sample / rate;
            return delay + c.wowSamples * std::sin (2.0 * std::numbers::pi * c.wowHz * t)
                 + c.flutterSamples * std::sin (2.0 * std::numbers::pi * 6.3 * t);
        };

        TapeEcho echo = prepared();
        Stereo in = silence (length);
        for (int k = 0; k < numClicks; ++k)
            in.left[(size_t) (k * spacing + 500)] = in.right[(size_t) (k * spacing + 500)] = 1.0f;

        auto p = makeParams (c.type, delay, 0.0f);
        p.wow = c.wow;
        const Stereo out = run (echo, in, length, p);

        double lowest = 1.0e9, highest = -1.0e9;
        for (int k = 0; k < numClicks; ++k)
        {
            const double sent = k * spacing + 500;
            double heard = sent + delay; // solve heard = sent + headDelay (heard)
            for (int iteration = 0; iteration < 8; ++iteration)
                heard = sent + headDelay (heard);

            const int expected = (int) std::lround (heard) + c.lag;
            const int peak = argMaxAbs (out.left, expected - 300, expected + 300);
            EXPECT_LE (std::abs (peak - expected), modulated ? 1 : 0)
                << "click " << k << " came back at " << peak - sent << " samples, expected " << heard - sent + c.lag;
            EXPECT_EQ (peak, argMaxAbs (out.right, expected - 300, expected + 300)) << "left and right differ, click " << k;
            lowest = std::min (lowest, heard - sent);
            highest = std::max (highest, heard - sent);
        }

        if (modulated)
        {
            EXPECT_GT (highest - lowest, 1.5 * c.wowSamples) << "the clicks should sample most of the wow swing";
        }

        if (c.type == TapeEcho::digital)
        {
            EXPECT_EQ (out.left[(size_t) (500 + delay)], 1.0f) << "an unmodulated repeat should be the click itself";
        }
    }
}

//==============================================================================
// Fractional delays read through a 4-point cubic, which keeps the top octave: the figures are
// the Catmull-Rom response (linear interpolation would lose 2 to 3 dB at 12 kHz).
TEST (TapeEcho, FractionalDelayKeepsTheHighEnd)
{
    struct Case
    {
        double fraction, hz, db;
    };
    const Case cases[] = { { 0.25, 12000.0, -0.549 }, { 0.5, 12000.0, -1.072 }, { 0.5, 4000.0, -0.015 } };

    constexpr int delay = 4800, burst = 4800;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (std::to_string (c.hz) + " Hz, delay fraction " + std::to_string (c.fraction));
        TapeEcho echo = prepared();
        const Stereo out = run (echo, sineBurst (2 * delay, burst, c.hz, 0.5f), 2 * delay, makeParams (TapeEcho::digital, delay + c.fraction, 0.0f));
        const double level = db (amplitudeAt (out.left, delay + burst / 4, burst / 2, c.hz) / 0.5);
        EXPECT_NEAR (level, c.db, 0.05) << "repeat level vs input";
    }
}

//==============================================================================
// The delay glides to a new time: DIGITAL within about 10 ms, the others over about 120 ms.
// A click sent just as the time jumps shows it; a later one returns exactly on the new time.
TEST (TapeEcho, DelayChangesGlideAndSettle)
{
    struct Case
    {
        int type;
        int minShift, maxShift; // where the click sent at the jump comes back, vs the new delay
    };
    // The 120 ms glide is still ~800 samples short of 7200 when the click is read back.
    const Case cases[] = { { TapeEcho::digital, -1, 1 }, { TapeEcho::tape, -900, -650 } };

    constexpr int before = 4800, after = 7200;
    constexpr int jump = 24000;
    constexpr int lateClick = jump + 96000; // 2 s after the jump: settled
    const int length = lateClick + after + 2000;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (typeNames[c.type]);
        TapeEcho echo = prepared();
        Stereo in = silence (length);
        in.left[(size_t) jump] = 1.0f;
        in.left[(size_t) lateClick] = 1.0f;
        in.right.clear();
        Stereo out = silence (length);
        runInto (echo, in, out, [&c] (int start) { return makeParams (c.type, start < jump ? before : after, 0.0f); });

        const int gliding = argMaxAbs (out.left, jump + before, jump + after + 200) - (jump + after);
        EXPECT_GE (gliding, c.minShift) << "click at the jump came back " << gliding << " samples from the new delay";
        EXPECT_LE (gliding, c.maxShift) << "click at the jump came back " << gliding << " samples from the new delay";

        const int settled = argMaxAbs (out.left, lateClick + after - 200, lateClick + after + 200) - (lateClick + after);
        EXPECT_EQ (settled, 0) << "settled repeat is " << settled << " samples off";
        EXPECT_NEAR (out.left[(size_t) (lateClick + after)], 1.0f, 1.0e-3f);
    }
}

//==============================================================================
// Each repeat of a quiet sine burst is the previous one times the feedback, the tone low-pass
// (two poles in BUCKET, capped at 3 kHz) and the high-pass, measured at the burst frequency.
// The expected figures are those of the one-pole filters at 48 kHz.
struct DecayCase
{
    int type;
    float toneHz;
    float feedback;
    double hz;
    double dbPerRepeat;
};

TEST (TapeEcho, RepeatsDecayByFeedbackAndTone)
{
    const DecayCase cases[] = {
        { TapeEcho::tape, 12000.0f, 0.5f, 1000.0, -6.131 },
        { TapeEcho::digital, 12000.0f, 0.8f, 1000.0, -1.984 },
        { TapeEcho::bucket, 12000.0f, 0.5f, 1000.0, -7.087 },
        { TapeEcho::tape, 500.0f, 0.9f, 5000.0, -20.855 },
        { TapeEcho::digital, 500.0f, 1.0f, 2000.0, -12.298 },
        { TapeEcho::bucket, 12000.0f, 0.7f, 5000.0, -14.417 },
        { TapeEcho::bucket, 500.0f, 0.9f, 1000.0, -15.046 },
        // Near the high-pass corners: 90 Hz (TAPE), 30 Hz (DIGITAL), 140 Hz (BUCKET).
        { TapeEcho::tape, 12000.0f, 0.9f, 100.0, -3.543 },
        { TapeEcho::digital, 12000.0f, 0.9f, 60.0, -1.901 },
        { TapeEcho::bucket, 12000.0f, 0.9f, 160.0, -3.488 },
    };

    constexpr int delay = 12000, burst = 4800;
    const int length = 4 * delay;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (std::string (typeNames[c.type]) + " tone " + std::to_string (c.toneHz) + " Hz, feedback "
                      + std::to_string (c.feedback) + ", at " + std::to_string (c.hz) + " Hz");
        TapeEcho echo = prepared();
        const Stereo out = run (echo, sineBurst (length, burst, c.hz, 0.02f), length, makeParams (c.type, delay, c.feedback, c.toneHz));

        double level[3];
        for (int k = 0; k < 3; ++k)
            level[k] = amplitudeAt (out.left, (k + 1) * delay + burst / 4, burst / 2, c.hz);

        EXPECT_NEAR (db (level[1] / level[0]), c.dbPerRepeat, 0.02) << "second repeat vs first";
        EXPECT_NEAR (db (level[2] / level[1]), c.dbPerRepeat, 0.02) << "third repeat vs second";
    }
}

//==============================================================================
// Loud repeats: DIGITAL stays linear up to unity feedback (clips only at ±2); TAPE, BUCKET and
// DIGITAL above unity pass through the soft clipper and gain a third harmonic.
TEST (TapeEcho, SaturationShapesLoudRepeats)
{
    struct Case
    {
        int type;
        float feedback;
        double minDb, maxDb; // third harmonic relative to the fundamental, second repeat
    };
    const Case cases[] = {
        { TapeEcho::digital, 0.9f, -300.0, -100.0 },
        { TapeEcho::digital, 1.05f, -40.0, -20.0 },
        { TapeEcho::tape, 0.9f, -40.0, -20.0 },
        { TapeEcho::bucket, 0.9f, -35.0, -15.0 },
    };

    constexpr int delay = 12000, burst = 4800;
    constexpr double hz = 1000.0;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (std::string (typeNames[c.type]) + " feedback " + std::to_string (c.feedback));
        TapeEcho echo = prepared();
        const Stereo out = run (echo, sineBurst (3 * delay, burst, hz, 0.9f), 3 * delay, makeParams (c.type, delay, c.feedback));

        const int from = 2 * delay + burst / 4;
        const double third = db (amplitudeAt (out.left, from, burst / 2, 3.0 * hz) / amplitudeAt (out.left, from, burst / 2, hz));
        EXPECT_GE (third, c.minDb) << "third harmonic " << third << " dB";
        EXPECT_LE (third, c.maxDb) << "third harmonic " << third << " dB";
    }
}

//==============================================================================
// Ping-pong feeds a mono sum into the left line and bounces each repeat to the other side;
// without it each side echoes itself.
TEST (TapeEcho, PingPongAlternatesSides)
{
    struct Case
    {
        const char* name;
        bool pingPong;
        float clickL, clickR;
        const char* sides; // side of repeats 1..4 ('L', 'R' or 'B' for both)
        float firstLeft;   // height of the first repeat on the left
    };
    const Case cases[] = {
        { "ping-pong, left click", true, 1.0f, 0.0f, "LRLR", 0.5f },
        { "ping-pong, right click", true, 0.0f, 1.0f, "LRLR", 0.5f },
        { "ping-pong, centred click", true, 1.0f, 1.0f, "LRLR", 1.0f },
        { "straight, left click", false, 1.0f, 0.0f, "LLLL", 1.0f },
        { "straight, centred click", false, 1.0f, 1.0f, "BBBB", 1.0f },
    };

    constexpr int delay = 6000, click = 100;
    const int length = 5 * delay + 1000;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        TapeEcho echo = prepared();
        Stereo in = silence (length);
        in.left[click] = c.clickL;
        in.right[click] = c.clickR;
        auto p = makeParams (TapeEcho::digital, delay, 0.8f, 16000.0f);
        p.pingPong = c.pingPong;
        const Stereo out = run (echo, in, length, p);

        EXPECT_FLOAT_EQ (out.left[click + delay], c.firstLeft);
        for (int k = 1; k <= 4; ++k)
        {
            const int from = click + k * delay - 2, to = from + 400;
            const double l = energyOf (out.left, from, to), r = energyOf (out.right, from, to);
            const char side = c.sides[k - 1];
            const double quietest = 1.0e-6 * std::max (l, r); // the silent side is at least 60 dB down
            EXPECT_GT (std::max (l, r), 1.0e-3) << "repeat " << k << " is missing";
            if (side == 'L')
                EXPECT_LT (r, quietest) << "repeat " << k << " leaks to the right";
            else if (side == 'R')
                EXPECT_LT (l, quietest) << "repeat " << k << " leaks to the left";
            else
                EXPECT_NEAR (l, r, 1.0e-6 * l) << "repeat " << k << " is not centred";
        }
    }
}

//==============================================================================
// REVERSE plays slices of the past backwards: a rising ramp comes back falling. The fresh
// head that meets it is at 0.4 of its cycle (ramp 400, head 4000), so weighted 0.8 by its fade.
TEST (TapeEcho, ReverseReadsBackwards)
{
    constexpr int head = 4000, ramp = 400;
    const int length = 3 * head;
    TapeEcho echo = prepared();
    Stereo in = silence (length);
    for (int i = 0; i < ramp; ++i)
        in.left[(size_t) i] = (float) (i + 1) / ramp;

    const Stereo out = run (echo, in, length, makeParams (TapeEcho::reverse, head, 0.0f));

    const double peak = peakOf (out.left);
    const int first = [&]
    {
        for (int i = 0; i < length; ++i)
            if (std::abs (out.left[(size_t) i]) > 0.05 * peak)
                return i;
        return -1;
    }();
    ASSERT_GE (first, 0) << "no echo";
    EXPECT_NEAR (first, head - ramp, 3) << "the reversed ramp should start where the head meets its top";
    EXPECT_NEAR (peak, 0.8, 0.01) << "the ramp's top should come back at the head's fade weight";

    // Within the echo the level falls: the top of the ramp comes out first.
    const int top = argMaxAbs (out.left, first, first + ramp);
    EXPECT_LE (top - first, 3) << "the loudest sample should open the reversed ramp";
    double rises = 0.0, falls = 0.0;
    for (int i = first + 4; i < first + ramp - 4; ++i)
    {
        const double step = out.left[(size_t) i + 1] - out.left[(size_t) i];
        (step > 0.0 ? rises : falls) += std::abs (step);
    }
    EXPECT_GT (falls, 20.0 * rises) << "the reversed ramp should fall, not rise";
    EXPECT_EQ (peakOf (out.right), 0.0) << "a left-only input echoed on the right";
}

//==============================================================================
// Delay times outside the line are clamped: to line length - 8 samples, half of that in
// REVERSE; below one sample (or NaN) to one sample.
TEST (TapeEcho, DelayIsClampedToTheLine)
{
    struct Case
    {
        int type;
        double requested;
        int expected; // samples from the click to its repeat
    };
    const Case cases[] = {
        { TapeEcho::digital, 1.0e9, lineLength - 8 },
        { TapeEcho::tape, 1.0e9, lineLength - 8 },
        { TapeEcho::digital, 0.0, 1 },
        { TapeEcho::digital, -50.0, 1 },
        { TapeEcho::digital, std::numeric_limits<double>::quiet_NaN(), 1 },
        // A fresh REVERSE head half a cycle ahead meets the click one sample before h.
        { TapeEcho::reverse, 1.0e9, lineLength / 2 - 8 - 1 },
        { TapeEcho::reverse, 0.0, 64 - 1 }, // the reverse head never spans less than 64 samples
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (std::string (typeNames[c.type]) + " asked for " + std::to_string (c.requested));
        const int length = c.expected + 200;
        TapeEcho echo = prepared();
        Stereo in = silence (length);
        in.left[0] = 1.0f;
        const Stereo out = run (echo, in, length, makeParams (c.type, c.requested, 0.0f));
        EXPECT_EQ (argMaxAbs (out.left, 0, length), c.expected);
        EXPECT_GT (peakOf (out.left), 0.95);
    }
}

//==============================================================================
// A type change clears the lines and filters: repeats still sounding stop at once, and the
// new character echoes fresh input as usual.
TEST (TapeEcho, TypeChangeSilencesRepeats)
{
    constexpr int delay = 3000;
    const int length = 20 * delay;

    for (int from = 0; from < 4; ++from)
    {
        for (int to = 0; to < 4; ++to)
        {
            if (from == to)
                continue;
            SCOPED_TRACE (std::string (typeNames[from]) + " to " + typeNames[to]);
            TapeEcho echo = prepared();
            Noise noise;
            Stereo in = silence (length);
            for (int i = 0; i < 2000; ++i)
                in.left[(size_t) i] = in.right[(size_t) i] = noise.next();

            const int change = 5 * delay + 128; // mid-block, while repeats ring
            const int click = 10 * delay;
            in.left[(size_t) click] = 1.0f;

            Stereo out = silence (length);
            runInto (echo, in, out, [from, to, change] (int start) { return makeParams (start < change ? from : to, delay, 0.95f); });

            const int switched = change / blockSize * blockSize + blockSize; // first block of the new type
            EXPECT_GT (peakOf (out.left, switched - delay, switched), 0.01) << "repeats were already gone";
            EXPECT_EQ (peakOf (out.left, switched, click), 0.0) << "old repeats survive the change";
            EXPECT_EQ (peakOf (out.right, switched, click), 0.0) << "old repeats survive the change";
            EXPECT_GT (peakOf (out.left, click, length), 0.05) << "the new character does not echo";
        }
    }
}

//==============================================================================
// Feedback above unity self-oscillates only as far as the soft clipper lets it: the loop
// value stays below 1/drive, so the taps stay near full scale long after the input stops.
TEST (TapeEcho, FeedbackAboveUnityStaysBounded)
{
    const int length = (int) (10.0 * rate);
    const int noiseLength = (int) (0.5 * rate);
    for (int type = 0; type < 4; ++type)
    {
        for (const bool pingPong : { false, true })
        {
            SCOPED_TRACE (std::string (typeNames[type]) + (pingPong ? " ping-pong" : ""));
            TapeEcho echo = prepared();
            Noise noise;
            Stereo in = silence (length);
            for (int i = 0; i < noiseLength; ++i)
            {
                in.left[(size_t) i] = noise.next();
                in.right[(size_t) i] = noise.next();
            }
            auto p = makeParams (type, 2400, 1.05f, 16000.0f);
            p.wow = 1.0f;
            p.pingPong = pingPong;
            const Stereo out = run (echo, in, length, p);

            const double tail = std::max (peakOf (out.left, noiseLength + 4800), peakOf (out.right, noiseLength + 4800));
            EXPECT_LE (tail, 1.2) << "self-oscillation ran to " << tail;
            EXPECT_LE (std::max (peakOf (out.left), peakOf (out.right)), 2.5);
            std::string problem;
            EXPECT_TRUE (finiteAndNormal (out.left, problem) && finiteAndNormal (out.right, problem)) << problem;
        }
    }
}

//==============================================================================
// The echo only ever adds: level 0 leaves the output untouched, null inputs read as silence.
TEST (TapeEcho, AddsIntoTheOutputAndReadsNullAsSilence)
{
    struct Case
    {
        const char* name;
        bool nullLeft, nullRight;
        float level;
        bool echoLeft, echoRight;
    };
    const Case cases[] = {
        { "level 0", false, false, 0.0f, false, false },
        { "both inputs null", true, true, 1.0f, false, false },
        { "left input null", true, false, 1.0f, false, true },
        { "right input null", false, true, 1.0f, true, false },
    };

    constexpr int delay = 1000;
    const int length = 8 * delay;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        TapeEcho echo = prepared();
        Noise noise;
        Stereo in = silence (length), dry = silence (length);
        for (int i = 0; i < length; ++i)
        {
            in.left[(size_t) i] = noise.next();
            in.right[(size_t) i] = noise.next();
            dry.left[(size_t) i] = 0.5f * noise.next();
            dry.right[(size_t) i] = 0.5f * noise.next();
        }
        if (c.nullLeft)
            in.left.clear();
        if (c.nullRight)
            in.right.clear();

        Stereo out = dry;
        auto p = makeParams (TapeEcho::tape, delay, 0.7f);
        p.level = c.level;
        p.wow = 0.5f;
        runInto (echo, in, out, [&p] (int) { return p; });

        double changedL = 0.0, changedR = 0.0;
        for (size_t i = 0; i < (size_t) length; ++i)
        {
            changedL = std::max (changedL, (double) std::abs (out.left[i] - dry.left[i]));
            changedR = std::max (changedR, (double) std::abs (out.right[i] - dry.right[i]));
        }
        EXPECT_EQ (changedL > 0.0, c.echoLeft) << "left changed by up to " << changedL;
        EXPECT_EQ (changedR > 0.0, c.echoRight) << "right changed by up to " << changedR;
    }
}

//==============================================================================
// Every character at the corners of feedback, tone, wow and ping-pong, fed full-scale noise,
// a full-scale square or silence, then a long silent tail: finite, bounded, and the decaying
// tails end in zeros rather than subnormals.
TEST (TapeEcho, CornersStayFiniteBoundedAndNormal)
{
    enum Signal
    {
        noiseSignal,
        squareSignal,
        silentSignal
    };
    const char* const signalNames[] = { "noise", "square", "silence" };
    const float feedbacks[] = { 0.0f, 0.5f, 1.0f, 1.05f };
    const float tones[] = { 500.0f, 12000.0f };
    const float wows[] = { 0.0f, 1.0f };

    constexpr int delay = 300;
    const int driven = (int) (0.1 * rate);
    const int length = driven + (int) (1.0 * rate);

    for (int type = 0; type < 4; ++type)
        for (const float feedback : feedbacks)
            for (const float tone : tones)
                for (const float wow : wows)
                    for (const bool pingPong : { false, true })
                        for (const Signal signal : { noiseSignal, squareSignal, silentSignal })
                        {
                            SCOPED_TRACE (std::string (typeNames[type]) + " feedback " + std::to_string (feedback) + " tone "
                                          + std::to_string (tone) + " wow " + std::to_string (wow) + (pingPong ? " ping-pong " : " ")
                                          + signalNames[signal]);
                            Stereo in = silence (length);
                            Noise noise;
                            for (int i = 0; i < driven && signal != silentSignal; ++i)
                            {
                                const float square = (i / 55) % 2 == 0 ? 1.0f : -1.0f;
                                in.left[(size_t) i] = signal == noiseSignal ? noise.next() : square;
                                in.right[(size_t) i] = signal == noiseSignal ? noise.next() : -square;
                            }

                            TapeEcho echo = prepared();
                            auto p = makeParams (type, delay, feedback, tone);
                            p.wow = wow;
                            p.pingPong = pingPong;
                            const Stereo out = run (echo, in, length, p);

                            std::string problem;
                            ASSERT_TRUE (finiteAndNormal (out.left, problem) && finiteAndNormal (out.right, problem)) << problem;
                            const double peak = std::max (peakOf (out.left), peakOf (out.right));
                            EXPECT_LE (peak, 4.0) << "peak " << peak;
                            if (signal == silentSignal)
                            {
                                EXPECT_EQ (peak, 0.0) << "silence in, sound out";
                            }
                            if (feedback <= 0.5f)
                            {
                                EXPECT_EQ (std::max (peakOf (out.left, length - 4800), peakOf (out.right, length - 4800)), 0.0)
                                    << "a decaying tail should end in exact zeros";
                            }
                        }
}

//==============================================================================
// Reset returns to the fresh state, and the audio path never allocates, type changes included.
TEST (TapeEcho, ResetMatchesFreshAndProcessDoesNotAllocate)
{
    constexpr int length = 24000;
    Noise noise;
    Stereo in = silence (length);
    for (int i = 0; i < 3000; ++i)
        in.left[(size_t) i] = in.right[(size_t) i] = noise.next();
    auto p = makeParams (TapeEcho::tape, 1700, 0.8f, 3000.0f);
    p.wow = 0.7f;

    TapeEcho fresh = prepared();
    const Stereo expected = run (fresh, in, length, p);

    TapeEcho used = prepared();
    Stereo out = silence (length);
    {
        vorn::test::AllocationGuard guard;
        for (int type = 0; type < 4; ++type)
        {
            auto q = makeParams (type, 900 + 300 * type, 1.0f);
            q.pingPong = type % 2 == 1;
            used.process (in.left.data(), in.right.data(), out.left.data(), out.right.data(), length, q);
        }
        EXPECT_EQ (guard.count(), 0u) << "process allocated";
    }
    used.reset();
    const Stereo again = run (used, in, length, p);
    EXPECT_EQ (again.left, expected.left) << "reset left state behind";
    EXPECT_EQ (again.right, expected.right) << "reset left state behind";
}
} // namespace
