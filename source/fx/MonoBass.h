#pragma once

namespace vorn::poly
{
/** MONO BASS: high-passes the side signal at 120 Hz so everything below is centred. */
class MonoBass
{
public:
    void prepare (double sampleRate);
    void reset() noexcept;
    void process (float* left, float* right, int numSamples) noexcept;

private:
    double rate = 48000.0;
};
} // namespace vorn::poly
