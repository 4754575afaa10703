#pragma once

#include "fx/FourBandEq.h"

namespace vorn::poly
{
/** MONO BASS: high-passes the side signal at 120 Hz so everything below is centred.

    Mid/side split, a second-order Butterworth high-pass (RBJ, double precision) on the side,
    and back to left/right. Mono content passes bit for bit. */
class MonoBass
{
public:
    void prepare (double sampleRate);
    void reset() noexcept;
    void process (float* left, float* right, int numSamples) noexcept;

private:
    vorn::FourBandEq::Biquad sideHighPass;
};
} // namespace vorn::poly
