#pragma once

#include <array>
#include <cstddef>

namespace vorn::poly
{
/** The keys held on the incoming MIDI and the ascending list of them that KEYS mode plays.
    With LATCH the list outlives the keys until new keys are pressed. */
class OrbitHeldKeys
{
public:
    static constexpr int maxKeys = 16;

    void clear() noexcept;

    /** A note-on with velocity > 0 holds the key; a note-off or velocity-0 note-on lets go. */
    void setKeyHeld (int note, bool held) noexcept;

    /** Rebuilds the list from the held keys once a block's note events are in. */
    void update (bool latch) noexcept;

    int getCount() const noexcept { return count; }

    /** The index-th lowest key of the list; index must lie in 0 .. getCount() - 1. */
    int getKey (int index) const noexcept { return list[(std::size_t) index]; }

private:
    std::array<bool, 128> held {};
    std::array<int, maxKeys> list {};
    int count = 0;
};
} // namespace vorn::poly
