#include "fx/InsertFx.h"

namespace vorn
{
void InsertFx::prepare (double sampleRate)
{
    rate = sampleRate > 0.0 ? sampleRate : 44100.0;
    prepared = true;
    reset();
}

void InsertFx::reset() noexcept {}

void InsertFx::ensureTimeEffects (int) {}

void InsertFx::process (float&, float&, int, float, float, float, double) noexcept {}
} // namespace vorn
