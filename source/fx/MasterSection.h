#pragma once

namespace vorn::poly
{
/** The end of the chain: GLUE (bus compressor), TAPE, TILT, smoothed VOLUME and a soft clip
    that approaches but never reaches full scale. */
class MasterSection
{
public:
    struct Params
    {
        float glue = 0.0f;
        float tape = 0.0f;
        float tilt = 0.5f;
        float volume = 1.0f;
    };

    void prepare (double sampleRate);
    void reset() noexcept;
    void process (float* left, float* right, int numSamples, const Params& params) noexcept;

private:
    double rate = 48000.0;
};
} // namespace vorn::poly
