#include "fx/SpaceReverb.h"

namespace vorn
{
void SpaceReverb::prepare (double sampleRate, int)
{
    rate = sampleRate > 0.0 ? sampleRate : 44100.0;
    reset();
}

void SpaceReverb::reset() noexcept {}

void SpaceReverb::process (const float*, const float*, float*, float*, int, const Params&) noexcept {}
} // namespace vorn
