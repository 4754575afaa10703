#pragma once

#include <cstddef>
#include <vector>

namespace vorn::test
{
/** A Blackman-Harris windowed magnitude spectrum of a mono signal (FFT size: the largest
    power of two that fits), with the measurements the tests need. */
class Spectrum
{
public:
    Spectrum (const float* samples, int numSamples, double sampleRate);

    double binHz() const noexcept { return rate / size; }
    int numBins() const noexcept { return (int) magnitudes.size(); }
    double magnitude (int bin) const noexcept { return magnitudes[(std::size_t) bin]; }

    /** Amplitude of a sinusoid near `hz` (the window's gain removed), and in dB. */
    double amplitudeAt (double hz) const noexcept;
    double levelDbAt (double hz) const noexcept;

    /** The strongest frequency, refined by parabolic interpolation between bins. */
    double peakFrequency (double minHz = 0.0, double maxHz = 1.0e9) const noexcept;

    /** Energy (sum of squared magnitudes) between two frequencies. */
    double energyBetween (double lowHz, double highHz) const noexcept;

private:
    double rate;
    int size;
    double windowGain = 1.0;
    std::vector<double> magnitudes;
};

double rmsDb (const float* samples, int numSamples);
double toDb (double gain);
} // namespace vorn::test
