/*
 * Checks the SuperStack oscillator by rendering it from fixed start phases and reading the result
 * back. Spectral peaks give each saw's frequency, and per-lane fundamental amplitudes give the mix
 * balance and summed power. The first samples are compared with a naive sum of saws, and the
 * vector process loop is compared with processScalar. Each render builds a fresh stack, sets its
 * phases before its parameters, and takes one process call per output sample. Every expected lane
 * frequency comes from the same spread law, so changing spreadSemitones or laneParts moves all of
 * them.
 */
#include "engine/SuperStack.h"
#include "support/OscillatorMeasure.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <complex>
#include <iostream>
#include <random>
#include <string>
#include <vector>

namespace
{
using vorn::poly::SuperStack;
namespace measure = vorn::test::measure;

constexpr double rate = 96000.0;
constexpr double baseHz = 10000.0;
// At 96 kHz each FFT bin of this length is 96000 / 524288, about 0.18 Hz wide.
constexpr size_t length = 1 << 19; // 5.5 s: resolves lanes 3.4 Hz apart at 10 kHz

// Detune of each audible lane as a part of the full spread, and the centre lane's index
// in that list.
constexpr std::array<double, 7> laneParts { -1.0, -0.62, -0.31, 0.0, 0.29, 0.6, 1.0 };
constexpr size_t centre = 3;

double spreadSemitones (double detune)
{
    // Semitones between the centre and an outer saw; the 0.02 floor keeps the saws apart at detune
    // 0, e.g. detune 0.5 gives 0.125 + 0.1125 + 0.02 = 0.2575 and detune 1 gives 1.17.
    return 0.25 * detune + 0.9 * detune * detune * detune + 0.02;
}

double laneHz (double detune, size_t lane)
{
    // E.g. detune 1, lane 0: 10000 * 2^(-1.17 / 12), about 9347 Hz.
    return baseHz * std::exp2 (laneParts[lane] * spreadSemitones (detune) / 12.0);
}

std::array<float, SuperStack::numLanes> spreadPhases()
{
    // Fixed, unequal start phases make every render repeatable.
    return { 0.11f, 0.87f, 0.42f, 0.05f, 0.63f, 0.29f, 0.76f, 0.5f };
}

std::vector<float> render (float detune, float mix, double hz, size_t numSamples)
{
    SuperStack stack;
    stack.setPhases (spreadPhases());
    // The increment is in cycles per sample: 10 kHz at 96 kHz is about 0.104.
    stack.setParameters (detune, mix, (float) (hz / rate));

    std::vector<float> out (numSamples);

    for (auto& y : out)
        y = stack.process();

    return out;
}

// Frequencies of the spectral peaks within ±2 spreads of the base, strongest - 20 dB and up.
std::vector<double> peaksAround (const std::vector<float>& x, double detune)
{
    const auto power = measure::powerSpectrum (x.data(), x.size());
    const double binHz = rate / (double) x.size();
    // The search spans two spreads either way of the base; at detune 0 that is only 0.04
    // semitones, a factor of about 1.0023.
    const double range = std::exp2 (2.0 * spreadSemitones (detune) / 12.0);
    const auto lo = (size_t) (baseHz / range / binHz);
    const auto hi = (size_t) (baseHz * range / binHz);

    double strongest = 0.0;
    for (size_t b = lo; b <= hi; ++b)
        strongest = std::max (strongest, power[b]);

    std::vector<double> peaks;
    for (size_t b = lo; b <= hi; ++b)
    {
        // A bin counts as a peak if it is within 20 dB of the strongest, not below its left
        // neighbour and above its right one, so a flat top of two equal bins yields only its right
        // bin; the neighbour reads need lo above 0 and hi below the last bin.
        if (power[b] < strongest * 0.01 || power[b] < power[b - 1] || power[b] <= power[b + 1])
            continue;

        // A parabola through the log powers of the three bins places the peak between bins, within
        // half a bin of b.
        const double a = std::log (power[b - 1]), m = std::log (power[b]), c = std::log (power[b + 1]);
        peaks.push_back (((double) b + 0.5 * (a - c) / (a - 2.0 * m + c)) * binHz);
    }

    return peaks;
}

TEST (SuperStack, SevenSawsSoundAtTheDetuneSpreadEvenAtDetuneZero)
{
    for (float detune : { 0.0f, 0.5f, 1.0f })
    {
        SCOPED_TRACE ("detune " + std::to_string (detune));
        const auto peaks = peaksAround (render (detune, 0.5f, baseHz, length), detune);

        // Asserted rather than expected because peaks is indexed by lane below; the peaks come out
        // in rising frequency, the order of laneParts.
        ASSERT_EQ (peaks.size(), laneParts.size()) << "one spectral peak per audible saw";

        for (size_t lane = 0; lane < laneParts.size(); ++lane)
            EXPECT_NEAR (peaks[lane], laneHz (detune, lane), 0.05) << "frequency of saw " << lane << " (Hz)";
    }

    const auto peaks = peaksAround (render (0.0f, 0.5f, baseHz, length), 0.0);
    // At detune 0 the outer saws should sit near minus and plus 2 cents, the 0.02-semitone floor.
    std::cout << "[ super    ] detune 0: outer saws at " << 1200.0 * std::log2 (peaks.front() / baseHz) << " and "
              << 1200.0 * std::log2 (peaks.back() / baseHz) << " cents\n";
}

TEST (SuperStack, MixMovesLevelFromCentreToSidesAtConstantPower)
{
    struct MixCase
    {
        float mix;
        double centreOverSide; // before normalisation: (1 - 0.55m) / (0.62m + 0.1)
    };

    constexpr float detune = 0.5f;
    double firstPower = 0.0;

    // At mix 0 the centre is 1 / 0.1 = 10 times a side saw; at mix 1 it is 0.45 / 0.72, about
    // 0.625.
    for (const auto& c : { MixCase { 0.0f, 10.0 }, MixCase { 1.0f, 0.45 / 0.72 } })
    {
        SCOPED_TRACE ("mix " + std::to_string (c.mix));
        const auto x = render (detune, c.mix, baseHz, length);

        std::array<double, laneParts.size()> amplitude {};
        double power = 0.0;

        for (size_t lane = 0; lane < laneParts.size(); ++lane)
        {
            amplitude[lane] = measure::amplitudeAt (x, laneHz (detune, lane) / rate);
            power += amplitude[lane] * amplitude[lane];
        }

        for (size_t lane = 0; lane < laneParts.size(); ++lane)
        {
            if (lane != centre)
            {
                EXPECT_NEAR (amplitude[centre] / amplitude[lane], c.centreOverSide, 0.02 * c.centreOverSide)
                    << "centre saw's fundamental against side saw " << lane;
            }
        }

        std::cout << "[ super    ] mix " << c.mix << ": centre/side fundamental " << amplitude[centre] / amplitude[0]
                  << ", summed fundamental power " << measure::powerDb (power) << " dB\n";

        // firstPower is still 0 in the first case, so only mix 1 is compared, against mix 0.
        if (firstPower > 0.0)
        {
            EXPECT_NEAR (measure::powerDb (power / firstPower), 0.0, 0.1) << "summed fundamental power, mix 1 against mix 0 (dB)";
        }

        firstPower = power;
    }
}

TEST (SuperStack, OutputHasNoLatency)
{
    // From known phases the very first sample is already the sum of the seven saws one
    // increment on (no edge lies near these phases).
    constexpr float detune = 0.5f, mix = 0.3f;
    constexpr double hz = 440.0;
    const auto start = spreadPhases();

    SuperStack stack;
    stack.setPhases (start);
    stack.setParameters (detune, mix, (float) (hz / rate));

    // At mix 0.3 the side gain is 0.286 and the centre 0.835; norm scales their root sum of
    // squares (about 1.09) to 1.3, giving about 1.19.
    const double side = 0.62 * mix + 0.1, centreGain = 1.0 - 0.55 * mix;
    const double norm = 1.3 / std::sqrt (centreGain * centreGain + 6.0 * side * side);

    for (int n = 1; n <= 8; ++n)
    {
        double expected = 0.0;

        for (size_t lane = 0; lane < laneParts.size(); ++lane)
        {
            // Sample n is the phase after n increments, each lane's ratio to baseHz applied at 440
            // Hz; at about 0.005 cycles per sample no lane wraps within these eight samples.
            const double phase = start[lane] + n * laneHz (detune, lane) * (hz / baseHz) / rate;
            // The naive saw 2p - 1 runs from -1 to 1 over a cycle.
            expected += (lane == centre ? centreGain : side) * norm * (2.0 * phase - 1.0);
        }

        EXPECT_NEAR (stack.process(), expected, 2.0e-5) << "sample " << n;
    }
}

TEST (SuperStack, VectorAndScalarAgree)
{
    // A fixed seed gives the same random start phases on each run.
    std::mt19937 rng (7);
    std::uniform_real_distribution<float> unit (0.0f, 1.0f);

    std::array<float, SuperStack::numLanes> phases {};
    for (auto& p : phases)
        p = unit (rng);

    SuperStack vector, scalar;
    vector.setPhases (phases);
    scalar.setPhases (phases);

    // Parameter changes every 1000 samples, including the increment clamp and zero.
    const std::array<std::array<float, 3>, 6> settings { {
        { 0.35f, 0.5f, 0.0046f },
        { 0.0f, 0.0f, 0.21f },
        { 1.0f, 1.0f, 0.44f },
        { 0.7f, 0.2f, 0.0f },
        { 0.2f, 0.9f, 1.0e-10f },
        { 0.5f, 0.5f, 0.0917f },
    } };

    double maxDifference = 0.0;
    bool finite = true;

    for (const auto& s : settings)
    {
        vector.setParameters (s[0], s[1], s[2]);
        scalar.setParameters (s[0], s[1], s[2]);

        for (int n = 0; n < 1000; ++n)
        {
            const float v = vector.process();
            const float r = scalar.processScalar();
            // A bound of 4 catches output that has blown up while staying finite.
            finite = finite && std::isfinite (v) && std::abs (v) < 4.0f;
            maxDifference = std::max (maxDifference, (double) std::abs (v - r));
        }
    }

    std::cout << "[ super    ] largest vector/scalar difference " << maxDifference << "\n";
    EXPECT_TRUE (finite) << "output finite and bounded";
    // Both loops see the same phases and parameters, so a gap larger than float rounding means
    // their lane arithmetic differs.
    EXPECT_LT (maxDifference, 1.0e-6) << "largest difference between the vector and scalar lane loops";
}
} // namespace
