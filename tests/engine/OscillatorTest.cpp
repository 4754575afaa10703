/*
 * Tests the band-limited step table and MorphOscillator against references computed here. A
 * windowed-sinc kernel is integrated numerically to give the step residual, which the table must
 * match and which addJump must spread around an edge. The morphing shapes are compared with ideal
 * waveforms delayed by latencySamples, and saw and pulse outputs must carry at least 30 dB less
 * alias energy than the oscillator's naive values.
 */
#include "engine/BlepTable.h"
#include "engine/MorphOscillator.h"
#include "support/OscillatorMeasure.h"

#include <gtest/gtest.h>

#include <cmath>
#include <iostream>
#include <numbers>
#include <string>
#include <utility>
#include <vector>

namespace
{
using vorn::poly::BlepTable;
using vorn::poly::MorphOscillator;
namespace measure = vorn::test::measure;

constexpr float sawShape = 2.0f / 3.0f;
constexpr float squareShape = 1.0f;

// Independent reference for the band-limited step: the same windowed sinc, integrated with
// Simpson's rule and the library's Bessel function.
double referenceKernel (double x)
{
    // The kernel spans ±4 samples, so every residual is zero beyond that.
    if (std::abs (x) >= 4.0)
        return 0.0;

    // This is a sinc with its cutoff at 0.9 of Nyquist, scaled by 0.9 so that its unwindowed
    // integral is 1, and shaped by a Kaiser window with β = 7 that is 1 at the centre.
    const double y = std::numbers::pi * 0.9 * x;
    // At x = 0, sin(y)/y would divide 0 by 0; its limit there is 1.
    const double sinc = std::abs (y) < 1.0e-12 ? 1.0 : std::sin (y) / y;
    const double r = x / 4.0;
    return 0.9 * sinc * std::cyl_bessel_i (0.0, 7.0 * std::sqrt (1.0 - r * r)) / std::cyl_bessel_i (0.0, 7.0);
}

double referenceIntegral (double from, double to)
{
    // Simpson's rule needs an even number of steps; the weights run 1, 4, 2, …, 4, 1, times h/3.
    constexpr int steps = 20000;
    const double h = (to - from) / steps;
    double sum = referenceKernel (from) + referenceKernel (to);

    for (int i = 1; i < steps; ++i)
        sum += referenceKernel (from + i * h) * (i % 2 == 1 ? 4.0 : 2.0);

    return sum * h / 3.0;
}

// Band-limited unit step at time x (samples from the edge) minus the naive step.
double referenceResidual (double x)
{
    // Dividing by the full integral makes the step end at exactly 1. Taking away the naive step
    // leaves a residual that jumps from +0.5 to −0.5 at the edge and is 0 at ±4.
    const double step = referenceIntegral (-4.0, x) / referenceIntegral (-4.0, 4.0);
    return x < 0.0 ? step : step - 1.0;
}

TEST (BlepTable, MatchesTheIntegratedWindowedSinc)
{
    const auto& table = BlepTable::get();

    EXPECT_EQ (table.getBefore().front(), 0.0f) << "no step yet four samples before the edge";
    EXPECT_NEAR (table.getBefore().back(), 0.5f, 1.0e-6f) << "half the step at the edge (symmetric kernel)";
    EXPECT_NEAR (table.getAfter().front(), -0.5f, 1.0e-6f) << "the other half right after the edge";
    EXPECT_EQ (table.getAfter().back(), 0.0f) << "the step is complete four samples after the edge";

    for (double x : { -3.9, -3.0, -2.25, -1.0, -0.3, 0.1, 0.7, 1.5, 2.0, 3.3 })
    {
        SCOPED_TRACE ("x = " + std::to_string (x));
        // The 2e-6 tolerance leaves room for the table's interpolation between stored points.
        EXPECT_NEAR (table.residual ((float) x), referenceResidual (x), 2.0e-6) << "residual at x samples from the edge";
    }

    EXPECT_EQ (table.residual (-4.5f), 0.0f);
    EXPECT_EQ (table.residual (4.5f), 0.0f);
}

TEST (MorphOscillator, JumpOfTwoAtHalfSampleAddsResidualsToTheEightSurroundingSamples)
{
    // A sine at phase 0 that never moves: its naive value is 0, so the output is the
    // correction alone.
    MorphOscillator osc;
    osc.setShape (0.0f);
    osc.start (0.0f);
    // Output k lies k − 3.5 samples from the edge, so the first 8 outputs cover −3.5 to 3.5.
    // Outputs 8 and later lie past the kernel and must be 0.
    osc.addJump (2.0f, 0.5f);

    for (int k = 0; k < 12; ++k)
    {
        SCOPED_TRACE ("output sample " + std::to_string (k));
        const float y = osc.tick (0.0f, 0.0f, 0.0f);
        const double x = 0.5 - 4.0 + k; // time of this output relative to the edge
        const double expected = k < 8 ? 2.0 * referenceResidual (x) : 0.0;
        EXPECT_NEAR (y, expected, 4.0e-6) << "step residual (before for x < 0, after for x > 0)";
    }
}

struct ShapeCase
{
    const char* name;
    float shape;
    float pulseWidth;
    double sine, triangle, saw, square;
};

double referenceWave (const ShapeCase& c, double x)
{
    // The triangle runs from −1 at phase 0 to +1 at 0.5, the saw rises from −1 to 1, and the
    // square is +1 below the pulse width.
    return c.sine * std::sin (2.0 * std::numbers::pi * x)
         + c.triangle * (x < 0.5 ? 4.0 * x - 1.0 : 3.0 - 4.0 * x)
         + c.saw * (2.0 * x - 1.0)
         + c.square * (x < c.pulseWidth ? 1.0 : -1.0);
}

TEST (MorphOscillator, ShapesAreThePureWaveformsAndTheirCrossfadesFourSamplesLate)
{
    const ShapeCase cases[] = {
        { "sine", 0.0f, 0.5f, 1, 0, 0, 0 },
        { "triangle", 1.0f / 3.0f, 0.5f, 0, 1, 0, 0 },
        { "saw", sawShape, 0.5f, 0, 0, 1, 0 },
        { "square", squareShape, 0.5f, 0, 0, 0, 1 },
        { "square pw 0.3", squareShape, 0.3f, 0, 0, 0, 1 },
        { "sine/triangle", 1.0f / 6.0f, 0.5f, 0.5, 0.5, 0, 0 },
        { "triangle/saw", 0.5f, 0.5f, 0, 0.5, 0.5, 0 },
        { "saw/square", 5.0f / 6.0f, 0.5f, 0, 0, 0.5, 0.5 },
    };

    constexpr float increment = 0.00731f;
    constexpr float startPhase = 0.1f;
    constexpr int length = 3000;
    constexpr int lag = MorphOscillator::latencySamples;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        MorphOscillator osc;
        osc.setShape (c.shape);
        osc.setPulseWidth (c.pulseWidth);
        osc.start (startPhase);

        std::vector<float> out (length), phases (length);
        // This replays the oscillator's own wrap, so phases[n] is the phase after tick n has
        // advanced.
        float phase = startPhase;

        for (int n = 0; n < length; ++n)
        {
            out[(size_t) n] = osc.tick (increment, 0.0f, 0.0f);
            phase += increment;
            phase -= phase >= 1.0f ? 1.0f : 0.0f;
            phases[(size_t) n] = phase;
        }

        for (int n = 0; n < lag; ++n)
            EXPECT_EQ (out[(size_t) n], 0.0f) << "nothing comes out before the latency has passed";

        int compared = 0;

        for (int n = 0; n + lag < length; ++n)
        {
            const double x = phases[(size_t) n];
            // Samples within lag + 1 increments of a wrap or the pulse edge carry residuals, so
            // they are skipped. With 0.00731 per sample that means phases within 0.0366 of an
            // edge.
            const double edgeDistance = std::min ({ x, 1.0 - x, std::abs (x - c.pulseWidth) });

            if (edgeDistance < (lag + 1) * increment)
                continue;

            ++compared;
            // Output n + lag is compared with the ideal wave at phase n, which checks both the
            // shape and the fixed latency.
            ASSERT_NEAR (out[(size_t) (n + lag)], referenceWave (c, x), 2.0e-5)
                << "output sample " << n + lag << " against the ideal waveform at phase " << x;
        }

        // At least half the samples must be compared, so skipping near edges cannot empty the
        // test.
        EXPECT_GT (compared, length / 2);
    }
}

struct AliasCase
{
    const char* name;
    float shape;
    float pulseWidth;
    double hz;
};

TEST (MorphOscillator, SawAndPulseAreAtLeast30dBCleanerThanNaive)
{
    const AliasCase cases[] = {
        { "saw", sawShape, 0.5f, 1000.0 },
        { "saw", sawShape, 0.5f, 2000.0 },
        { "saw", sawShape, 0.5f, 4000.0 },
        { "saw", sawShape, 0.5f, 8000.0 },
        { "square", squareShape, 0.5f, 1000.0 },
        { "square", squareShape, 0.5f, 2000.0 },
        { "square", squareShape, 0.5f, 4000.0 },
        { "square", squareShape, 0.5f, 8000.0 },
        { "pulse 0.03", squareShape, 0.03f, 1000.0 },
        { "pulse 0.03", squareShape, 0.03f, 4000.0 },
        { "pulse 0.97", squareShape, 0.97f, 1000.0 },
        { "pulse 0.97", squareShape, 0.97f, 4000.0 },
    };

    for (const auto& c : cases)
    {
        const int k0 = measure::cleanFundamentalBin (c.hz);
        const float increment = measure::incrementForBin (k0);
        const std::string label = std::string (c.name) + " " + std::to_string (k0 * measure::aliasBinHz) + " Hz";
        SCOPED_TRACE (label);

        MorphOscillator osc;
        osc.setShape (c.shape);
        osc.setPulseWidth (c.pulseWidth);
        // Each case starts at phase 0.3 so the run does not begin on an edge.
        osc.start (0.3f);

        // Each tick yields the corrected sample and the matching naive value for the alias
        // comparison.
        const auto figures = measure::measureAlias ([&]
                                                    {
                                                        const float y = osc.tick (increment, 0.0f, 0.0f);
                                                        return std::pair { y, osc.getNaiveValue() };
                                                    },
                                                    k0);

        std::cout << "[ alias    ] " << label << ": naive " << figures.naiveDb << " dB, corrected "
                  << figures.correctedDb << " dB, improvement " << figures.improvementDb() << " dB\n";

        EXPECT_GE (figures.improvementDb(), 30.0) << "alias energy 0-20 kHz, corrected against naive";
    }
}
} // namespace
