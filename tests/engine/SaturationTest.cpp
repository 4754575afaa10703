#include "engine/PolyphaseHalfband.h"
#include "engine/Saturation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numbers>
#include <string>
#include <vector>

namespace
{
double satExact (double x)
{
    const double c = std::clamp (x, -3.0, 3.0);
    return c * (c * c + 27.0) / (9.0 * c * c + 27.0);
}

/** The mean of sat along the line from a to b, by the midpoint rule in double precision. */
double meanAlong (double a, double b)
{
    constexpr int steps = 20000;
    double sum = 0.0;
    for (int k = 0; k < steps; ++k)
        sum += satExact (a + (b - a) * (k + 0.5) / steps);
    return sum / steps;
}

double gainDb (double ratio)
{
    return 20.0 * std::log10 (std::max (ratio, 1.0e-12));
}

/** Amplitude of the sinusoid at `cyclesPerSample` in x (Hann-windowed single-bin DFT). */
double amplitudeAt (const std::vector<float>& x, size_t start, double cyclesPerSample)
{
    std::complex<double> sum;
    double windowSum = 0.0;
    const size_t n = x.size() - start;
    for (size_t i = 0; i < n; ++i)
    {
        const double w = 0.5 - 0.5 * std::cos (2.0 * std::numbers::pi * (double) i / (double) (n - 1));
        sum += w * (double) x[start + i] * std::polar (1.0, -2.0 * std::numbers::pi * cyclesPerSample * (double) i);
        windowSum += w;
    }
    return 2.0 * std::abs (sum) / windowSum;
}

std::vector<float> sine (double cyclesPerSample, size_t length)
{
    std::vector<float> x (length);
    for (size_t i = 0; i < length; ++i)
        x[i] = (float) (0.5 * std::sin (2.0 * std::numbers::pi * cyclesPerSample * (double) i));
    return x;
}
} // namespace

TEST (Saturation, SmoothedClipperIsTheMeanOfSatAlongEachStep)
{
    // Inside the curve, across its corners at ±3, flat on one side, and standing still.
    const double points[] = { -7.0, -3.2, -3.0, -2.2, -0.7, -1.0e-4, 0.0, 0.31, 1.5, 2.9, 3.0, 3.3, 12.0 };
    for (const double a : points)
        for (const double b : points)
        {
            SCOPED_TRACE ("from " + std::to_string (a) + " to " + std::to_string (b));
            const double expected = ! (a < b || b < a) ? satExact (a) : meanAlong (a, b);
            EXPECT_NEAR (vorn::satMean ((float) a, (float) b), expected, 2.0e-5);
        }

    for (const float x : { -5.0f, -0.4f, 0.0f, 0.25f, 2.5f })
        EXPECT_FLOAT_EQ (vorn::satMean (x, x), vorn::sat (x)) << "standing still at " << x;
}

TEST (PolyphaseHalfband, PassTheBandAndRemoveImagesAndFolds)
{
    // Each pair doubles a sine's rate and halves it again: the pass band comes back at its
    // level, what the upsampler leaves as images and what would fold on the way down is gone.
    const auto roundTrip = [] (auto& up, auto& down, const std::vector<float>& in)
    {
        std::vector<float> out, high;
        for (const float x : in)
        {
            float a = 0.0f, b = 0.0f;
            up.process (x, a, b);
            high.push_back (a);
            high.push_back (b);
            out.push_back (down.process (a, b));
        }
        return std::pair { out, high };
    };

    const size_t length = 1 << 15, settle = 4096;

    // wide: flat to 0.1 of the high rate (0.2 of the low one), 72 dB down from 0.4.
    {
        SCOPED_TRACE ("wide");
        vorn::HalfbandUpsampler<vorn::halfband::wide> up;
        vorn::HalfbandDownsampler<vorn::halfband::wide> down;
        const auto [out, high] = roundTrip (up, down, sine (0.19, length));
        EXPECT_NEAR (gainDb (amplitudeAt (out, settle, 0.19) / 0.5), 0.0, 0.001) << "pass band, round trip";
        EXPECT_LT (gainDb (amplitudeAt (high, 2 * settle, 0.5 - 0.095) / 0.5), -72.0) << "image";
    }

    // steep: flat to 0.21 of the high rate, 94 dB down from 0.29: 48 kHz doubled.
    {
        SCOPED_TRACE ("steep");
        vorn::HalfbandUpsampler<vorn::halfband::steep> up;
        vorn::HalfbandDownsampler<vorn::halfband::steep> down;
        const auto [out, high] = roundTrip (up, down, sine (20000.0 / 48000.0, length));
        EXPECT_NEAR (gainDb (amplitudeAt (out, settle, 20000.0 / 48000.0) / 0.5), 0.0, 0.001) << "20 kHz, round trip";
        EXPECT_LT (gainDb (amplitudeAt (high, 2 * settle, 0.5 - 20000.0 / 96000.0) / 0.5), -94.0) << "image of 20 kHz";

        vorn::HalfbandDownsampler<vorn::halfband::steep> fold;
        std::vector<float> folded;
        const auto above = sine (38000.0 / 96000.0, 2 * length); // would land on 10 kHz
        for (size_t i = 0; i + 1 < above.size(); i += 2)
            folded.push_back (fold.process (above[i], above[i + 1]));
        EXPECT_LT (gainDb (amplitudeAt (folded, settle, 10000.0 / 48000.0) / 0.5), -94.0) << "38 kHz folding onto 10 kHz";
    }

    // quarter band, keeping the rate: flat to 0.2, 53 dB down from 0.3.
    {
        SCOPED_TRACE ("quarter band");
        vorn::QuarterBandLowPass lowPass;
        std::vector<float> pass, stop;
        for (const float x : sine (0.2, length))
            pass.push_back (lowPass.process (x));
        lowPass.settle (0.0f);
        for (const float x : sine (0.3, length))
            stop.push_back (lowPass.process (x));
        EXPECT_NEAR (gainDb (amplitudeAt (pass, settle, 0.2) / 0.5), 0.0, 0.001) << "0.2 of the rate";
        EXPECT_LT (gainDb (amplitudeAt (stop, settle, 0.3) / 0.5), -53.0) << "0.3 of the rate";
    }
}
