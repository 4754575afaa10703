#pragma once

namespace vorn::poly
{
/** CUT, the mix aid on the summed voices: a bell against mud at 300 Hz, a presence bell at
    3.2 kHz and a small saturated band-pass exciter, all scaled by the CUT amount 0 .. 1. */
class CutStage
{
public:
    void prepare (double sampleRate);
    void reset() noexcept;
    void process (float* left, float* right, int numSamples, float amount) noexcept;

private:
    double rate = 48000.0;
};
} // namespace vorn::poly
