#include "fx/TapeEcho.h"

namespace vorn
{
void TapeEcho::prepare (double sampleRate)
{
    rate = sampleRate > 0.0 ? sampleRate : 44100.0;
    reset();
}

void TapeEcho::reset() noexcept {}

void TapeEcho::process (const float*, const float*, float*, float*, int, const Params&) noexcept {}
} // namespace vorn
