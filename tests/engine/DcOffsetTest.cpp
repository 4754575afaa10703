/*
 * Checks the DC blockers on their own, then inside the whole engine. The first test chains three
 * blockers at 96 kHz. An impulse must pass unchanged on its first sample, a 20 Hz sine must lose
 * less than 0.1 dB, and a sudden 0.5 offset must fall below 0.005 within half a second. The second
 * test renders four patches that make an offset. It averages the two channels into a mid signal
 * and low-passes that at 5 Hz. It then checks the mean and the peak below 5 Hz in windows around
 * one held note.
 */
#include "engine/DcBlocker.h"
#include "engine/PolyEngine.h"
#include "render/PresetReport.h"
#include "support/Render.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>

using namespace vorn::poly;

namespace
{
// Gain in dB, floored at 1e-12 (-240 dB), so a zero input gives a finite figure rather than minus
// infinity.
double db (double gain)
{
    return 20.0 * std::log10 (std::max (std::abs (gain), 1.0e-12));
}

// Largest absolute sample over the half-open range from .. to; an empty range gives 0.
double peakBetween (const std::vector<double>& x, int from, int to)
{
    double peak = 0.0;
    for (int i = from; i < to; ++i)
        peak = std::max (peak, std::abs (x[(size_t) i]));
    return peak;
}
} // namespace

TEST (DcBlocker, KeepsTheAudibleBandAndLetsAnOffsetGo)
{
    // Three in a row, as on the longest path through a voice and the output.
    constexpr double rate = 96000.0;
    vorn::DcBlocker blockers[3];
    for (auto& b : blockers)
        b.prepare (rate);
    // Feeds one sample through the three blockers in order; each keeps its own state from call to
    // call.
    const auto run = [&] (float x)
    {
        for (auto& b : blockers)
            x = b.process (x);
        return x;
    };

    // The reset that follows keeps the impulse's tail out of the sine measurement.
    EXPECT_EQ (run (1.0f), 1.0f) << "an impulse passes at once: no latency";
    for (auto& b : blockers)
        b.reset();

    // A 20 Hz sine after two seconds of settling: its level through all three.
    double in = 0.0, out = 0.0;
    // Four seconds of 20 Hz, with energy summed only over the last two, after the chain's start-up
    // has died away.
    for (int i = 0; i < 4 * (int) rate; ++i)
    {
        const auto x = (float) std::sin (2.0 * std::numbers::pi * 20.0 * i / rate);
        const float y = run (x);
        if (i >= 2 * (int) rate)
        {
            in += (double) x * x;
            out += (double) y * y;
        }
    }
    // Ratio of output to input energy in dB; -0.1 dB is the loss allowed for all three blockers
    // together.
    EXPECT_GT (10.0 * std::log10 (out / in), -0.1) << "level change at 20 Hz, dB";

    // An offset that appears at once is gone within half a second.
    vorn::DcBlocker single;
    single.prepare (rate);
    float y = 0.0f;
    // A constant 0.5 from the first sample is a step; after 48000 samples less than 1 % of it may
    // remain.
    for (int i = 0; i < (int) (0.5 * rate); ++i)
        y = single.process (0.5f);
    EXPECT_LT (std::abs (y), 0.005f) << "what is left of a 0.5 offset after 0.5 s";
}

TEST (DcOffset, PulseSyncFmAndDriveLeaveNoOffsetAndNoStepsAtNoteEnds)
{
    // Measured before the blockers (dBFS below 5 Hz while held): pulse -22, sync -34, FM -25,
    // driven LP 12 -39; the offset stepped in and out with every note.
    constexpr double rate = 48000.0;
    // At 48 kHz: note on at 0.1 s, note off at 1.1 s, 2 s rendered in all.
    constexpr int noteOnAt = 4800, noteOffAt = 52800, total = 96000;

    struct Case
    {
        const char* name;
        std::vector<std::pair<int, float>> settings;
        bool offsetKnown; // taken out where it arises, so not even the note's start steps
    };

    const Case cases[] = {
        { "pulse at width 0.1", { { pid::osc_a_shape, 1.0f }, { pid::osc_a_pw, 0.1f } }, true },
        { "B synced a fifth above A",
          { { pid::osc_b_on, 1.0f }, { pid::osc_b_sync, 1.0f }, { pid::osc_b_semi, 7.0f }, { pid::osc_a_level, 0.0f },
            { pid::osc_b_level, 1.0f } },
          true },
        { "FM A>B at ratio x2",
          { { pid::osc_b_on, 1.0f }, { pid::osc_b_ratio, 4.0f }, { pid::osc_b_fm, 0.6f }, { pid::osc_b_fine, 0.0f },
            { pid::osc_a_shape, 0.0f }, { pid::osc_b_shape, 0.0f }, { pid::osc_a_level, 0.0f }, { pid::osc_b_level, 1.0f } },
          false },
        { "LP 12 driven by its biased clipper", { { pid::filter_type, 1.0f }, { pid::filter_drive, 1.0f } }, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        PolyEngine engine;
        engine.prepare (rate, 512);
        auto v = defaultParamValues();
        // Space mix 0 keeps the reverb out of the rendered signal.
        v[pid::space_mix] = 0.0f;
        for (const auto& [index, value] : c.settings)
            v[(size_t) index] = value;
        engine.setParameters (v);

        const auto out = vorn::test::renderEngine (engine, total, { vorn::test::noteOn (noteOnAt, 48), vorn::test::noteOff (noteOffAt, 48) });
        std::vector<double> mid ((size_t) total);
        double sum = 0.0;
        for (int i = 0; i < total; ++i)
            sum += mid[(size_t) i] = 0.5 * ((double) out.getSample (0, i) + out.getSample (1, i));
        // Keeps only content below about 5 Hz, where a standing offset or a step at a note edge
        // shows.
        const auto low = vorn::render::lowPassed (mid, 5.0, rate);

        // -60 dBFS is a mean of 0.001 over the whole render.
        EXPECT_LT (db (sum / total), -60.0) << "mean over the render, dBFS";
        // From 38400 (0.8 s, 0.7 s after note on) up to note off: the held part, after the start
        // has settled.
        EXPECT_LT (db (peakBetween (low, 38400, noteOffAt)), -50.0) << "below 5 Hz while the note is held, dBFS";
        EXPECT_LT (db (peakBetween (low, noteOffAt, total)), -50.0) << "below 5 Hz after the note stops, dBFS";
        if (c.offsetKnown)
        {
            // 0 .. 24000 (the first 0.5 s) includes the note's start, so only offsets taken out
            // where they arise are held to it.
            EXPECT_LT (db (peakBetween (low, 0, 24000)), -50.0) << "below 5 Hz as the note starts, dBFS";
        }
    }
}
