#pragma once

#include "engine/HalfbandDecimator.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>
#include <utility>
#include <vector>

/* Small spectral measurements for the oscillator tests, free of JUCE: a radix-2 FFT, a
   Blackman-Harris window, tone amplitudes and the alias energy of an oscillator rendered at
   96 kHz and decimated to 48 kHz. */
namespace vorn::test::measure
{
constexpr double pi = std::numbers::pi;

inline double powerDb (double ratio)
{
    return 10.0 * std::log10 (std::max (ratio, 1.0e-30));
}

inline void fft (std::vector<std::complex<double>>& data)
{
    const size_t n = data.size();

    for (size_t i = 1, j = 0; i < n; ++i)
    {
        size_t bit = n >> 1;

        for (; (j & bit) != 0; bit >>= 1)
            j ^= bit;

        j ^= bit;

        if (i < j)
            std::swap (data[i], data[j]);
    }

    for (size_t length = 2; length <= n; length <<= 1)
    {
        const auto step = std::polar (1.0, -2.0 * pi / (double) length);

        for (size_t start = 0; start < n; start += length)
        {
            std::complex<double> w (1.0, 0.0);

            for (size_t k = 0; k < length / 2; ++k)
            {
                const auto a = data[start + k];
                const auto b = data[start + k + length / 2] * w;
                data[start + k] = a + b;
                data[start + k + length / 2] = a - b;
                w *= step;
            }
        }
    }
}

inline double blackmanHarris (size_t i, size_t n)
{
    const double x = 2.0 * pi * (double) i / (double) n;
    return 0.35875 - 0.48829 * std::cos (x) + 0.14128 * std::cos (2.0 * x) - 0.01168 * std::cos (3.0 * x);
}

/** Blackman-Harris windowed power spectrum |X|² of the first `size` samples (a power of
    two), bins 0 .. size/2. */
inline std::vector<double> powerSpectrum (const float* x, size_t size)
{
    std::vector<std::complex<double>> data (size);

    for (size_t i = 0; i < size; ++i)
        data[i] = (double) x[i] * blackmanHarris (i, size);

    fft (data);

    std::vector<double> power (size / 2 + 1);

    for (size_t b = 0; b < power.size(); ++b)
        power[b] = std::norm (data[b]);

    return power;
}

/** Amplitude of the sinusoid at `cyclesPerSample` (a windowed DTFT at that frequency). */
inline double amplitudeAt (const std::vector<float>& x, double cyclesPerSample)
{
    std::complex<double> sum;
    double windowSum = 0.0;
    const auto rotation = std::polar (1.0, -2.0 * pi * cyclesPerSample);
    std::complex<double> phasor (1.0, 0.0);

    for (size_t i = 0; i < x.size(); ++i)
    {
        const double w = blackmanHarris (i, x.size());
        sum += (double) x[i] * w * phasor;
        windowSum += w;
        phasor *= rotation;

        if ((i & 1023) == 0)
            phasor /= std::abs (phasor);
    }

    return 2.0 * std::abs (sum) / windowSum;
}

inline double rms (const std::vector<float>& x)
{
    double sum = 0.0;

    for (float v : x)
        sum += (double) v * v;

    return std::sqrt (sum / (double) std::max<size_t> (x.size(), 1));
}

/** Frequency from rising zero crossings, each placed by linear interpolation. */
inline double crossingFrequency (const std::vector<float>& x, double sampleRate)
{
    double first = -1.0, last = -1.0;
    int count = 0;

    for (size_t i = 1; i < x.size(); ++i)
    {
        if (x[i - 1] < 0.0f && x[i] >= 0.0f)
        {
            const double t = (double) (i - 1) + (double) x[i - 1] / ((double) x[i - 1] - (double) x[i]);

            if (count == 0)
                first = t;

            last = t;
            ++count;
        }
    }

    return count > 1 ? (count - 1) * sampleRate / (last - first) : 0.0;
}

/* Alias measurement. Oscillators run at 96 kHz and are decimated to 48 kHz; the spectrum
   is a 65536-point FFT at 48 kHz. The fundamental sits exactly on bin k0, so every harmonic
   does too; k0 is picked so that 65536 / k0 has a fractional part near 0.618, which puts
   every fold (around 48 and 96 kHz) well between the harmonics. */
constexpr double engineRate = 96000.0;
constexpr double hostRate = 48000.0;
constexpr size_t aliasFftSize = 65536;
constexpr double aliasBinHz = hostRate / (double) aliasFftSize;
constexpr double aliasTopHz = 20000.0;
constexpr int harmonicGuardBins = 8;

inline int cleanFundamentalBin (double hz)
{
    const int centre = (int) std::lround (hz / aliasBinHz);
    int best = centre;
    double bestError = 1.0;

    for (int k = centre - 60; k <= centre + 60; ++k)
    {
        const double folds = (double) aliasFftSize / k;
        const double error = std::abs (folds - std::floor (folds) - 0.618);

        if (error < bestError)
        {
            bestError = error;
            best = k;
        }
    }

    return best;
}

/** Increment (cycles per sample at 96 kHz) of a fundamental on bin k0; exact in float. */
inline float incrementForBin (int k0)
{
    return (float) ((double) k0 / (2.0 * (double) aliasFftSize));
}

/** Energy of the non-harmonic components in 0..20 kHz relative to the harmonics, in dB. */
inline double aliasDb (const std::vector<float>& x, int k0)
{
    const auto power = powerSpectrum (x.data(), aliasFftSize);
    const int top = (int) (aliasTopHz / aliasBinHz);
    double harmonic = 0.0, alias = 0.0;

    for (int b = harmonicGuardBins + 1; b <= top; ++b)
    {
        const int offset = b % k0;
        const int distance = std::min (offset, k0 - offset);
        (distance <= harmonicGuardBins ? harmonic : alias) += power[(size_t) b];
    }

    return powerDb (alias / harmonic);
}

struct AliasFigures
{
    double naiveDb = 0.0;
    double correctedDb = 0.0;
    double improvementDb() const { return naiveDb - correctedDb; }
};

/** Renders `next()` (returning {corrected, naive} at 96 kHz) through two decimators and
    measures the alias energy of both. */
template <typename Source>
AliasFigures measureAlias (Source&& next, int k0)
{
    constexpr size_t warmup = 512;
    vorn::poly::HalfbandDecimator corrected, naive;
    std::vector<float> correctedOut (aliasFftSize), naiveOut (aliasFftSize);

    for (size_t i = 0; i < warmup + aliasFftSize; ++i)
    {
        const auto [c1, n1] = next();
        const auto [c2, n2] = next();
        const float c = corrected.process (c1, c2);
        const float n = naive.process (n1, n2);

        if (i >= warmup)
        {
            correctedOut[i - warmup] = c;
            naiveOut[i - warmup] = n;
        }
    }

    return { aliasDb (naiveOut, k0), aliasDb (correctedOut, k0) };
}
} // namespace vorn::test::measure
