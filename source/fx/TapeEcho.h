#pragma once

namespace vorn
{
/** Tempo-synced stereo echo with four characters (TAPE, DIGITAL, BUCKET, REVERSE). */
class TapeEcho
{
public:
    struct Params
    {
        double delaySamples = 0.0;
        float feedback = 0.0f;
        float toneHz = 12000.0f;
        float wow = 0.0f;
        bool pingPong = false;
        float level = 0.0f;
        int type = 0;
    };

    void prepare (double sampleRate);
    void reset() noexcept;

    /** Adds the echo of `inL`/`inR` (null reads as silence) into `outL`/`outR`. */
    void process (const float* inL, const float* inR, float* outL, float* outR, int numSamples, const Params& params) noexcept;

private:
    double rate = 44100.0;
};
} // namespace vorn
