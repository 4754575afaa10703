#include "fx/MonoBass.h"

namespace vorn::poly
{
void MonoBass::prepare (double sampleRate)
{
    rate = sampleRate;
    reset();
}

void MonoBass::reset() noexcept {}

void MonoBass::process (float*, float*, int) noexcept {}
} // namespace vorn::poly
