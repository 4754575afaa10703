#pragma once

#include "fx/FourBandEq.h"

namespace vorn::poly
{
/** CUT, the mix aid on the summed voices: a bell against mud at 300 Hz, a presence bell at
    3.2 kHz and a small saturated band-pass exciter, all scaled by the CUT amount 0 .. 1.

    The bells are RBJ peaking biquads in double precision (-3.5 dB and +3 dB at full CUT),
    recomputed only when the amount moves by more than 0.0001. The exciter is a trapezoidal
    state-variable band-pass (4 kHz, Q 0.7) whose output is soft-clipped and added back at
    0.3 x CUT. */
class CutStage
{
public:
    void prepare (double sampleRate);
    void reset() noexcept;
    void process (float* left, float* right, int numSamples, float amount) noexcept;

private:
    double rate = 48000.0;
    float lastAmount = -1.0f;
    vorn::FourBandEq::Biquad mud, presence;

    float bandA1 = 0.0f, bandA2 = 0.0f, bandA3 = 0.0f;
    float bandS1[2] {};
    float bandS2[2] {};
};
} // namespace vorn::poly
