/*
 * Prepares the four envelopes at 44100 Hz; release also clears the hold flags and records a stamp,
 * silence resets every envelope.
 */
#include "engine/Voice.h"

namespace vorn::poly
{
Voice::Voice()
{
    for (auto* e : { &ampA, &filterEnvA, &ampB, &filterEnvB })
        e->prepare (44100.0);
}

void Voice::release (std::uint64_t stamp) noexcept
{
    for (auto* e : { &ampA, &filterEnvA, &ampB, &filterEnvB })
        e->release();

    sustained = false;
    held = false;
    releaseStamp = stamp;
}

void Voice::silence() noexcept
{
    for (auto* e : { &ampA, &filterEnvA, &ampB, &filterEnvB })
        e->reset();
}
} // namespace vorn::poly
