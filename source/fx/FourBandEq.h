#pragma once

namespace vorn
{
/** Four-band EQ (low shelf, two bells, high shelf) with a 24 dB/oct low cut. */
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
    };

    void prepare (double sampleRate);
    void reset() noexcept;
    void process (float* left, float* right, int numSamples, const Params& params) noexcept;

private:
    double rate = 48000.0;
};
} // namespace vorn
