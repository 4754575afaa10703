#pragma once

namespace vorn
{
/** Modulated feedback-delay-network reverb with six characters and FREEZE. */
class SpaceReverb
{
public:
    struct Params
    {
        float size = 0.5f;
        float decaySeconds = 3.0f;
        float damping = 0.4f;
        float preDelayMs = 20.0f;
        bool freeze = false;
        float mix = 0.0f;
        int type = 0;
    };

    void prepare (double sampleRate, int blockSize);
    void reset() noexcept;

    /** Adds the reverb of `inL`/`inR` (null reads as silence) into `outL`/`outR`. */
    void process (const float* inL, const float* inR, float* outL, float* outR, int numSamples, const Params& params) noexcept;

private:
    double rate = 44100.0;
};
} // namespace vorn
