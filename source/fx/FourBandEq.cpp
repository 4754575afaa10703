#include "fx/FourBandEq.h"

namespace vorn
{
void FourBandEq::prepare (double sampleRate)
{
    rate = sampleRate;
    reset();
}

void FourBandEq::reset() noexcept {}

void FourBandEq::process (float*, float*, int, const Params&) noexcept {}
} // namespace vorn
