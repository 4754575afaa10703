#pragma once

#include <array>

namespace vorn
{
/** Four-band EQ (low shelf, two bells, high shelf) with a 24 dB/oct low cut.

    RBJ cookbook biquads in double precision, run as transposed direct form II. The chain is
    rebuilt only when a parameter changes; a rebuild that keeps the number of stages carries
    the filter states over, so moving a gain does not click. Gains in dB, frequencies in Hz. */
class FourBandEq
{
public:
    struct Params
    {
        float lowDb = 0.0f;
        float lowMidDb = 0.0f;
        float highMidDb = 0.0f;
        float highDb = 0.0f;
        float lowCutHz = 20.0f;

        // Band corners and Qs; the synth keeps them at these values.
        float lowHz = 100.0f;
        float lowMidHz = 400.0f;
        float highMidHz = 2500.0f;
        float highHz = 8000.0f;

        float lowQ = 0.71f;
        float lowMidQ = 0.9f;
        float highMidQ = 0.9f;
        float highQ = 0.71f;
    };

    /** One RBJ biquad: coefficients normalised by a0 and two state values per channel. */
    struct Biquad
    {
        double b0 = 1.0, b1 = 0.0, b2 = 0.0, a1 = 0.0, a2 = 0.0;
        double s1[2] {};
        double s2[2] {};

        /** The setters change the coefficients only; the states keep running. */
        void setHighPass (double hz, double q, double sampleRate) noexcept;
        void setPeak (double hz, double q, double gainDb, double sampleRate) noexcept;
        void setLowShelf (double hz, double q, double gainDb, double sampleRate) noexcept;
        void setHighShelf (double hz, double q, double gainDb, double sampleRate) noexcept;

        void clear() noexcept;

        double processSample (double x, int channel) noexcept
        {
            const double y = b0 * x + s1[channel];
            s1[channel] = flush (b1 * x - a1 * y + s2[channel]);
            s2[channel] = flush (b2 * x - a2 * y);
            return y;
        }

    private:
        // Decaying tails end at zero instead of crawling through denormals; -400 dB is inaudible.
        static double flush (double v) noexcept { return (v < 1.0e-20 && v > -1.0e-20) ? 0.0 : v; }

        void set (double n0, double n1, double n2, double d0, double d1, double d2) noexcept;
    };

    static constexpr int maxStages = 12;

    /** Fills `chain` with the stages `params` asks for, states cleared, and returns how many:
        the low cut (two stages, above 21 Hz), then the low shelf, the two bells and the high
        shelf, each only when its gain is at least 0.01 dB away from 0. */
    static int buildChain (const Params& params, double sampleRate, std::array<Biquad, maxStages>& chain) noexcept;

    /** Sets the rate, clears the states and forces a rebuild on the next block. */
    void prepare (double sampleRate);
    void reset() noexcept;
    void process (float* left, float* right, int numSamples, const Params& params) noexcept;

    int getNumStages() const noexcept { return numStages; }

private:
    void rebuild (const Params& params) noexcept;

    double rate = 48000.0;
    Params last;
    std::array<Biquad, maxStages> chain {};
    int numStages = 0;
    bool built = false;
};
} // namespace vorn
