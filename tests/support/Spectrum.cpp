/*
 * Windows the largest power-of-two prefix of a signal with Blackman-Harris. It keeps the
 * magnitudes of bins 0 to size/2 and the mean window value used to undo the window's gain. Every
 * measurement reads those magnitudes: amplitudeAt sums energy around a tone, peakFrequency finds
 * and refines the strongest bin, and energyBetween sums squared magnitudes over a range.
 */
#include "support/Spectrum.h"

#include <juce_dsp/juce_dsp.h>

#include <cmath>

namespace vorn::test
{
Spectrum::Spectrum (const float* samples, int numSamples, double sampleRate)
    : rate (sampleRate)
{
    // For example, 3000 samples give order 11 and an FFT of 2048; the remaining 952 samples are
    // ignored.
    const int order = std::max (1, (int) std::floor (std::log2 (std::max (2, numSamples))));
    size = 1 << order;

    // The buffer is twice the size because JUCE's frequency-only transform works in place on 2 ×
    // size floats.
    std::vector<float> data ((size_t) size * 2, 0.0f);
    double gainSum = 0.0;
    for (int i = 0; i < size; ++i)
    {
        const double x = 2.0 * juce::MathConstants<double>::pi * i / (size - 1);
        const double w = 0.35875 - 0.48829 * std::cos (x) + 0.14128 * std::cos (2 * x) - 0.01168 * std::cos (3 * x);
        data[(size_t) i] = (float) (samples[i] * w);
        gainSum += w;
    }
    windowGain = gainSum / size;

    juce::dsp::FFT fft (order);
    fft.performFrequencyOnlyForwardTransform (data.data());

    magnitudes.resize ((size_t) size / 2 + 1);
    for (size_t i = 0; i < magnitudes.size(); ++i)
        magnitudes[i] = data[i];
}

double Spectrum::amplitudeAt (double hz) const noexcept
{
    const int centre = (int) std::lround (hz / binHz());
    double energy = 0.0;
    for (int b = std::max (0, centre - 4); b <= std::min (numBins() - 1, centre + 4); ++b)
        energy += magnitudes[(size_t) b] * magnitudes[(size_t) b];

    // Blackman-Harris spreads a tone over about four bins: sum their energy and undo the
    // window's coherent and incoherent gains (noise-equivalent bandwidth 2.0 bins).
    return 2.0 * std::sqrt (energy / 2.0043) / (size * windowGain);
}

double Spectrum::levelDbAt (double hz) const noexcept
{
    return toDb (amplitudeAt (hz));
}

double Spectrum::peakFrequency (double minHz, double maxHz) const noexcept
{
    // The bounds keep best at least one bin from both ends, so best - 1 and best + 1 exist for the
    // interpolation. An empty range leaves best at lo.
    const int lo = std::max (1, (int) std::ceil (minHz / binHz()));
    const int hi = std::min (numBins() - 2, (int) std::floor (maxHz / binHz()));
    int best = lo;
    for (int b = lo; b <= hi; ++b)
        if (magnitudes[(size_t) b] > magnitudes[(size_t) best])
            best = b;

    // Fits a parabola through the log magnitudes of the peak and its two neighbours. Equal
    // neighbours give an offset of 0, and the 1e-30 keeps log finite on silent bins.
    const double a = std::log (magnitudes[(size_t) best - 1] + 1e-30);
    const double m = std::log (magnitudes[(size_t) best] + 1e-30);
    const double c = std::log (magnitudes[(size_t) best + 1] + 1e-30);
    const double denom = a - 2 * m + c;
    const double offset = std::abs (denom) > 1e-12 ? 0.5 * (a - c) / denom : 0.0;
    return (best + offset) * binHz();
}

double Spectrum::energyBetween (double lowHz, double highHz) const noexcept
{
    double e = 0.0;
    // ceil and floor take only the bins whose centre lies inside the range, both ends inclusive.
    const int lo = std::max (0, (int) std::ceil (lowHz / binHz()));
    const int hi = std::min (numBins() - 1, (int) std::floor (highHz / binHz()));
    for (int b = lo; b <= hi; ++b)
        e += magnitudes[(size_t) b] * magnitudes[(size_t) b];
    return e;
}

double rmsDb (const float* samples, int numSamples)
{
    double sum = 0.0;
    for (int i = 0; i < numSamples; ++i)
        sum += (double) samples[i] * samples[i];
    // Empty input divides by 1 and reports toDb's floor of -240 dB.
    return toDb (std::sqrt (sum / std::max (1, numSamples)));
}

double toDb (double gain)
{
    return 20.0 * std::log10 (std::max (gain, 1.0e-12));
}
} // namespace vorn::test
