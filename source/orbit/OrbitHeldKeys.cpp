/*
 * Tracks which notes 0..127 are held and, after each block, rebuilds an ascending list of at most
 * the sixteen lowest.
 */
#include "orbit/OrbitHeldKeys.h"

namespace vorn::poly
{
void OrbitHeldKeys::clear() noexcept
{
    held.fill (false);
    count = 0;
}

void OrbitHeldKeys::setKeyHeld (int note, bool isHeld) noexcept
{
    if (note >= 0 && note < (int) held.size())
        held[(size_t) note] = isHeld;
}

void OrbitHeldKeys::update (bool latch) noexcept
{
    int found = 0;
    std::array<int, maxKeys> keys {};

    for (int note = 0; note < (int) held.size() && found < maxKeys; ++note)
        if (held[(size_t) note])
            keys[(size_t) found++] = note;

    // With no key held and LATCH on, the previous list and count stay.
    if (found > 0)
    {
        list = keys;
        count = found;
    }
    else if (! latch)
    {
        count = 0;
    }
}
} // namespace vorn::poly
