#include "support/Noise.h"
#include "engine/Filter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdint>
#include <numbers>
#include <string>
#include <vector>

namespace
{
using vorn::Filter;

constexpr double rate = 96000.0;
constexpr double topHz = Filter::maxCutoffPerRate * rate;

struct Settings
{
    int type;
    double cutoffHz;
    float resonance;
    float drive;
};

const char* const typeNames[] = { "LP 24", "LP 12", "BP 12", "HP 12", "HP 24" };

std::string describe (const Settings& s)
{
    return std::string (typeNames[s.type]) + " fc " + std::to_string (s.cutoffHz) + " Hz, reso "
         + std::to_string (s.resonance) + ", drive " + std::to_string (s.drive);
}

Filter makeFilter (const Settings& s)
{
    Filter f;
    f.setType (s.type);
    f.setResonanceAndDrive (s.resonance, s.drive);
    f.setCutoff (s.cutoffHz, rate);
    return f;
}

using vorn::test::Noise;

std::vector<float> noiseBlock (int length, float amplitude)
{
    Noise noise;
    std::vector<float> v ((size_t) length);
    for (auto& x : v)
        x = amplitude * noise.next();
    return v;
}

std::vector<float> render (Filter& f, const std::vector<float>& in)
{
    std::vector<float> out (in.size());
    for (size_t i = 0; i < in.size(); ++i)
        out[i] = f.process (in[i]);
    return out;
}

// Steady-state gain of a sine through the filter: the first second settles (the resonant
// ladder rings for a while), then a Hann-windowed single-bin DFT measures the output level.
double gainDb (Filter f, double freqHz, double amplitude)
{
    const int settle = static_cast<int> (rate);
    const int length = static_cast<int> (0.25 * rate);
    const double w = 2.0 * std::numbers::pi * freqHz / rate;

    for (int i = 0; i < settle; ++i)
        f.process (static_cast<float> (amplitude * std::sin (w * i)));

    double re = 0.0, im = 0.0, windowSum = 0.0;

    for (int i = 0; i < length; ++i)
    {
        const double phase = w * (settle + i);
        const double y = f.process (static_cast<float> (amplitude * std::sin (phase)));
        const double hann = 0.5 - 0.5 * std::cos (2.0 * std::numbers::pi * i / length);
        re += hann * y * std::cos (phase);
        im += hann * y * std::sin (phase);
        windowSum += hann;
    }

    return 20.0 * std::log10 (2.0 * std::hypot (re, im) / windowSum / amplitude);
}

float maxAbsDifference (const std::vector<float>& a, const std::vector<float>& b)
{
    float worst = 0.0f;
    for (size_t i = 0; i < a.size(); ++i)
        worst = std::max (worst, std::abs (a[i] - b[i]));
    return worst;
}
} // namespace

TEST (Filter, ResonanceZeroIsButterworthAtCutoff)
{
    // LP 12 / BP 12 / HP 12 at Q 0.707 and the two-stage HP 24 (Butterworth) are all
    // -3 dB at the cutoff; the ladder's four equal poles give -12 dB there.
    const struct
    {
        int type;
        double expectedDb;
    } cases[] = { { Filter::lowPass12, -3.01 }, { Filter::bandPass12, -3.01 }, { Filter::highPass12, -3.01 },
                  { Filter::highPass24, -3.01 }, { Filter::lowPass24, -12.04 } };

    for (const auto& c : cases)
        for (const double fc : { 100.0, 1000.0, 10000.0, 40000.0 })
        {
            const Settings s { c.type, fc, 0.0f, 0.0f };
            SCOPED_TRACE (describe (s));
            EXPECT_NEAR (gainDb (makeFilter (s), fc, 1.0e-3), c.expectedDb, 0.5) << "gain at the cutoff (dB)";
        }
}

TEST (Filter, PassAndStopBandsPerType)
{
    // Gain three octaves either side of a 1 kHz cutoff, at resonance 0.
    const struct
    {
        int type;
        double probeRatio, minDb, maxDb;
    } cases[] = {
        { Filter::lowPass12, 0.125, -0.5, 0.5 },   { Filter::lowPass12, 8.0, -40.0, -32.0 },
        { Filter::highPass12, 0.125, -40.0, -32.0 }, { Filter::highPass12, 8.0, -0.5, 0.5 },
        { Filter::bandPass12, 0.125, -20.0, -16.0 }, { Filter::bandPass12, 8.0, -20.0, -16.0 },
        { Filter::highPass24, 0.125, -78.0, -66.0 }, { Filter::highPass24, 8.0, -0.5, 0.5 },
        { Filter::lowPass24, 0.125, -0.8, 0.2 },     { Filter::lowPass24, 8.0, -80.0, -66.0 },
    };

    for (const auto& c : cases)
    {
        const Settings s { c.type, 1000.0, 0.0f, 0.0f };
        SCOPED_TRACE (describe (s) + ", probe at " + std::to_string (c.probeRatio) + " x cutoff");
        const double db = gainDb (makeFilter (s), 1000.0 * c.probeRatio, 1.0e-3);
        EXPECT_GE (db, c.minDb) << "band gain (dB)";
        EXPECT_LE (db, c.maxDb) << "band gain (dB)";
    }
}

TEST (Filter, FullResonancePeaksAtCutoff)
{
    // Resonance 1 gives damping 0.1 (Q 10, +20 dB at the cutoff) on the 12 dB types; HP 24
    // resonates only through its second stage (1 / (1.8477 x 0.0536) = +20.1 dB); the ladder
    // with k = 3.98 stands at 1.245 / 0.005 = +47.9 dB. The input is tiny so the ladder's
    // input clipper stays linear.
    const struct
    {
        int type;
        double probeRatio, minDb, maxDb;
    } cases[] = {
        { Filter::lowPass12, 1.0, 19.5, 20.5 },  { Filter::bandPass12, 1.0, 19.5, 20.5 },
        { Filter::highPass12, 1.0, 19.5, 20.5 }, { Filter::highPass24, 1.0, 19.6, 20.6 },
        { Filter::lowPass24, 1.0, 46.5, 49.5 },  { Filter::bandPass12, 0.95, 10.0, 18.0 },
        { Filter::bandPass12, 1.05, 10.0, 18.0 }, { Filter::lowPass12, 0.95, 10.0, 18.0 },
        { Filter::lowPass12, 1.05, 10.0, 18.0 },
    };

    for (const auto& c : cases)
    {
        const Settings s { c.type, 1000.0, 1.0f, 0.0f };
        SCOPED_TRACE (describe (s) + ", probe at " + std::to_string (c.probeRatio) + " x cutoff");
        const double db = gainDb (makeFilter (s), 1000.0 * c.probeRatio, 1.0e-5);
        EXPECT_GE (db, c.minDb) << "resonant gain (dB)";
        EXPECT_LE (db, c.maxDb) << "resonant gain (dB)";
    }
}

TEST (Filter, LadderPassBandKeepsLevelAsResonanceRises)
{
    for (const float r : { 0.0f, 0.5f, 1.0f })
    {
        const Settings s { Filter::lowPass24, 1000.0, r, 0.0f };
        SCOPED_TRACE (describe (s));
        EXPECT_NEAR (gainDb (makeFilter (s), 62.5, 0.1), 0.0, 0.5) << "pass-band gain four octaves below the cutoff (dB)";
    }
}

TEST (Filter, DriveZeroIsLinearExceptTheLadderClipper)
{
    const struct
    {
        Settings settings;
        bool linear;
    } cases[] = {
        { { Filter::lowPass12, 1000.0, 0.0f, 0.0f }, true },  { { Filter::lowPass12, 1000.0, 1.0f, 0.0f }, true },
        { { Filter::bandPass12, 1000.0, 1.0f, 0.0f }, true }, { { Filter::highPass12, 1000.0, 1.0f, 0.0f }, true },
        { { Filter::highPass24, 1000.0, 0.0f, 0.0f }, true }, { { Filter::highPass24, 1000.0, 1.0f, 0.0f }, true },
        { { Filter::lowPass12, 1000.0, 0.0f, 0.3f }, false }, { { Filter::bandPass12, 1000.0, 0.5f, 0.3f }, false },
        { { Filter::highPass24, 1000.0, 0.5f, 0.3f }, false }, { { Filter::lowPass24, 1000.0, 0.0f, 0.0f }, false },
    };

    const auto once = noiseBlock (20000, 0.5f);
    auto twice = once;
    for (auto& x : twice)
        x *= 2.0f;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (describe (c.settings));
        auto f1 = makeFilter (c.settings);
        auto f2 = makeFilter (c.settings);
        auto y1 = render (f1, once);
        const auto y2 = render (f2, twice);

        float peak = 0.0f;
        for (auto& y : y1)
        {
            y *= 2.0f;
            peak = std::max (peak, std::abs (y));
        }

        const float deviation = maxAbsDifference (y1, y2) / peak;

        if (c.linear)
            EXPECT_LT (deviation, 1.0e-5f) << "doubling the input must double the output";
        else
            EXPECT_GT (deviation, 0.01f) << "a driven filter (or the ladder) must bend at full scale";
    }
}

TEST (Filter, DrivenLevelsMatchGoldenFigures)
{
    // The driven filters have no closed form: these are the measured levels of a half-scale
    // sine in the pass band of a 1 kHz cutoff at resonance 0.5 (200 Hz for the low-passes,
    // 1 kHz for the band-pass, 5 kHz for the high-passes). Flip the switch to print fresh
    // figures after an intended change of the drive law.
    constexpr bool printFreshFigures = false;

    const struct
    {
        int type;
        float drive;
        double probeHz, goldenDb;
    } cases[] = {
        { Filter::lowPass24, 0.0f, 200.0, 0.172 },    { Filter::lowPass24, 0.5f, 200.0, 3.469 },
        { Filter::lowPass24, 1.0f, 200.0, -1.468 },   { Filter::lowPass12, 0.5f, 200.0, 2.329 },
        { Filter::lowPass12, 1.0f, 200.0, -2.029 },   { Filter::bandPass12, 0.5f, 1000.0, -1.930 },
        { Filter::highPass12, 0.5f, 5000.0, 2.417 },  { Filter::highPass24, 0.5f, 5000.0, 2.171 },
        { Filter::highPass24, 1.0f, 5000.0, -1.987 },
    };

    for (const auto& c : cases)
    {
        const Settings s { c.type, 1000.0, 0.5f, c.drive };
        SCOPED_TRACE (describe (s));
        const double db = gainDb (makeFilter (s), c.probeHz, 0.5);

        if (printFreshFigures)
            std::printf ("{ %d, %.1ff, %.1f, %.3f },\n", c.type, (double) c.drive, c.probeHz, db);
        else
            EXPECT_NEAR (db, c.goldenDb, 0.05) << "level of the fundamental (dB)";
    }
}

TEST (Filter, DrivenFiltersStaySilentOnSilence)
{
    // The input clipper's bias must be cancelled after the clipper, or a driven filter
    // would put out an offset (and a thump on every note) with no input at all.
    for (int type = 0; type < 5; ++type)
        for (const float d : { 0.3f, 1.0f })
        {
            const Settings s { type, 1000.0, 0.5f, d };
            SCOPED_TRACE (describe (s));
            auto f = makeFilter (s);
            const auto y = render (f, std::vector<float> (2000, 0.0f));
            EXPECT_EQ (maxAbsDifference (y, std::vector<float> (y.size(), 0.0f)), 0.0f) << "output on silent input";
        }
}

TEST (Filter, EveryTypeStaysFiniteAndBoundedAtItsCorners)
{
    // A few hundred 32-sample blocks of full-scale noise or a 100 Hz square, with the cutoff
    // set every fourth sample as the voice does (fixed, or swept over the whole range),
    // then a silent tail in which the states must decay without passing through denormals.
    constexpr int blocks = 300;
    constexpr int blockSize = 32;
    constexpr int tail = 24000;
    constexpr float bound = 12.0f; // measured peaks stay near 5 (the 12 dB types at resonance 1)
    constexpr double swept = -1.0;

    const auto noise = noiseBlock (blocks * blockSize, 1.0f);

    for (int type = 0; type < 5; ++type)
        for (const double fc : { Filter::minCutoffHz, 1000.0, topHz, swept })
            for (const float r : { 0.0f, 1.0f })
                for (const float d : { 0.0f, 1.0f })
                    for (const bool square : { false, true })
                    {
                        const Settings s { type, fc < 0.0 ? 1000.0 : fc, r, d };
                        SCOPED_TRACE (describe (s) + (fc < 0.0 ? " swept" : "") + (square ? ", square" : ", noise"));
                        auto f = makeFilter (s);
                        bool finite = true, denormal = false;
                        float peak = 0.0f;

                        for (int i = 0; i < blocks * blockSize + tail; ++i)
                        {
                            if (fc < 0.0 && i % 4 == 0)
                                f.setCutoff (std::exp2 (3.0 + 12.5 * (0.5 + 0.5 * std::sin (i * 0.0007))), rate);

                            float x = 0.0f;
                            if (i < blocks * blockSize)
                                x = square ? ((i / 480) % 2 == 0 ? 1.0f : -1.0f) : noise[(size_t) i];

                            const float y = f.process (x);
                            finite = finite && std::isfinite (y);
                            denormal = denormal || std::fpclassify (y) == FP_SUBNORMAL;
                            peak = std::max (peak, std::abs (y));
                        }

                        EXPECT_TRUE (finite) << "output must stay finite";
                        EXPECT_FALSE (denormal) << "output must never be denormal";
                        EXPECT_LT (peak, bound) << "peak output";
                    }
}

TEST (Filter, CutoffIsClampedToItsRange)
{
    const auto in = noiseBlock (4000, 0.5f);

    for (int type = 0; type < 5; ++type)
    {
        SCOPED_TRACE (typeNames[type]);
        const auto renderAt = [&] (double fc)
        {
            auto f = makeFilter ({ type, fc, 0.7f, 0.2f });
            return render (f, in);
        };

        const auto atLow = renderAt (Filter::minCutoffHz);
        const auto atTop = renderAt (topHz);
        EXPECT_EQ (maxAbsDifference (renderAt (2.0), atLow), 0.0f) << "2 Hz renders as 8 Hz";
        EXPECT_EQ (maxAbsDifference (renderAt (-100.0), atLow), 0.0f) << "a negative cutoff renders as 8 Hz";
        EXPECT_EQ (maxAbsDifference (renderAt (std::nan ("")), atLow), 0.0f) << "NaN renders as 8 Hz";
        EXPECT_EQ (maxAbsDifference (renderAt (0.6 * rate), atTop), 0.0f) << "0.6 x rate renders as 0.45 x rate";
        EXPECT_EQ (maxAbsDifference (renderAt (1.0e9), atTop), 0.0f) << "1 GHz renders as 0.45 x rate";
        EXPECT_GT (maxAbsDifference (renderAt (12.0), atLow), 0.0f) << "12 Hz is inside the range";
        EXPECT_GT (maxAbsDifference (renderAt (0.4 * rate), atTop), 0.0f) << "0.4 x rate is inside the range";
    }
}

TEST (Filter, SettingChangesRebuildAtAnUnchangedCutoffAndResetKeepsCoefficients)
{
    // Each filter plays noise under its first settings, switches to the second ones at the
    // same cutoff, and is reset; it must then sound exactly like a filter built directly.
    const struct
    {
        Settings from, to;
    } cases[] = {
        { { Filter::lowPass12, 2000.0, 0.0f, 0.0f }, { Filter::highPass24, 2000.0, 0.0f, 0.0f } },
        { { Filter::highPass24, 2000.0, 0.5f, 0.0f }, { Filter::lowPass12, 2000.0, 0.5f, 0.0f } },
        { { Filter::bandPass12, 2000.0, 0.0f, 0.0f }, { Filter::bandPass12, 2000.0, 1.0f, 0.0f } },
        { { Filter::highPass12, 2000.0, 0.3f, 0.0f }, { Filter::highPass12, 2000.0, 0.3f, 0.8f } },
        { { Filter::lowPass24, 2000.0, 0.2f, 0.0f }, { Filter::lowPass24, 2000.0, 0.9f, 0.6f } },
        { { Filter::lowPass24, 2000.0, 0.9f, 0.6f }, { Filter::lowPass24, 2000.0, 0.9f, 0.6f } },
        { { Filter::highPass24, 2000.0, 0.9f, 0.6f }, { Filter::highPass24, 2000.0, 0.9f, 0.6f } },
    };

    const auto warmUp = noiseBlock (3000, 1.0f);
    const auto in = noiseBlock (4000, 0.5f);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (describe (c.from) + " -> " + describe (c.to));
        auto changed = makeFilter (c.from);
        render (changed, warmUp);
        changed.setType (c.to.type);
        changed.setResonanceAndDrive (c.to.resonance, c.to.drive);
        changed.setCutoff (c.to.cutoffHz, rate);
        changed.reset();

        auto fresh = makeFilter (c.to);
        EXPECT_EQ (maxAbsDifference (render (changed, in), render (fresh, in)), 0.0f)
            << "changed and reset filter vs. freshly built one";
    }
}

TEST (Filter, GainHelpersAndCutoffLaw)
{
    EXPECT_FLOAT_EQ (vorn::filterPreGain (0.0f), 0.125f);
    EXPECT_FLOAT_EQ (vorn::filterPreGain (1.0f), 0.5f);
    for (const float d : { 0.0f, 0.25f, 0.5f, 1.0f })
        EXPECT_FLOAT_EQ (vorn::filterPreGain (d) * vorn::filterPostGain (d), 0.5f) << "drive " << d;

    EXPECT_NEAR (vorn::filterCutoffHz (std::log2 (1000.0), 0.0, vorn::filterEnvelopeOctaves), 1000.0, 1.0e-3);
    EXPECT_NEAR (vorn::filterCutoffHz (std::log2 (100.0), 0.5, vorn::filterEnvelopeOctaves), 100.0 * std::exp2 (3.5), 1.0e-3)
        << "half the envelope at full depth opens the cutoff 3.5 octaves";
}

TEST (Filter, ANoteKeepsThePathItsDriveCallsFor)
{
    // Anti-aliasing costs time, so only a driven note runs it: decided at the reset that
    // starts a note, joined for good when drive rises during one.
    Filter f = makeFilter ({ Filter::lowPass24, 2000.0, 0.2f, 0.0f });
    EXPECT_FALSE (f.isDriven()) << "a note without drive";

    f.process (0.1f);
    f.setResonanceAndDrive (0.2f, 0.3f);
    EXPECT_TRUE (f.isDriven()) << "drive rising during the note";

    f.process (0.1f);
    f.setResonanceAndDrive (0.2f, 0.0f);
    EXPECT_TRUE (f.isDriven()) << "drive back at 0 during the same note";

    f.reset();
    EXPECT_FALSE (f.isDriven()) << "the next note, without drive";

    f.setResonanceAndDrive (0.2f, 0.5f);
    EXPECT_TRUE (f.isDriven()) << "a note that starts driven";
}

TEST (Filter, DriveArrivingDuringANoteCrossFadesWithoutAClick)
{
    // A 200 Hz sine plays undriven; drive then turns on and the note moves to the driven
    // path, whose half-band filters delay it by a few samples. A jump there would stand out
    // of the sine's tiny second differences; the cross-fade keeps them as small as before.
    // (The ladder's drive trim steps its level as drive leaves 0, on that first sample.)
    for (const int type : { (int) Filter::lowPass24, (int) Filter::lowPass12, (int) Filter::highPass12 })
    {
        SCOPED_TRACE (typeNames[type]);
        auto f = makeFilter ({ type, type == Filter::highPass12 ? 50.0 : 3000.0, 0.3f, 0.0f });
        const double w = 2.0 * std::numbers::pi * 200.0 / rate;
        float y1 = 0.0f, y2 = 0.0f;
        float curvature[2] = {}; // largest second difference before and after the drive arrives

        for (int i = 0; i < 19200; ++i)
        {
            if (i == 9600)
                f.setResonanceAndDrive (0.3f, 0.02f);
            if (i % 4 == 0)
                f.setCutoff (type == Filter::highPass12 ? 50.0 : 3000.0, rate);

            const float y = f.process ((float) (0.5 * std::sin (w * i)));
            if (i > 4800 && (i < 9600 || i > 9601))
            {
                auto& c = curvature[i < 9600 ? 0 : 1];
                c = std::max (c, std::abs (y - 2.0f * y1 + y2));
            }
            y2 = y1;
            y1 = y;
        }

        EXPECT_LT (curvature[1], 4.0f * curvature[0]) << "largest second difference, after the switch against before";
    }
}
