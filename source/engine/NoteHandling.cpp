#include "engine/PolyEngine.h"

#include <algorithm>

// Key state, controllers and chord memory. Voice allocation and rendering plug in here.

namespace vorn::poly
{
namespace
{
constexpr int counts[] = { 8, 16, 32 };
}

void PolyEngine::noteOn (int key, float) noexcept
{
    if (key < 0 || key > 127)
        return;

    if (! keyDown[(size_t) key])
        ++heldCount;

    keyDown[(size_t) key] = true;
    displayKeys[(size_t) key].exchange (true);
}

void PolyEngine::noteOff (int key) noexcept
{
    if (key < 0 || key > 127)
        return;

    if (keyDown[(size_t) key])
        heldCount = std::max (0, heldCount - 1);

    keyDown[(size_t) key] = false;
    displayKeys[(size_t) key].exchange (false);
}

void PolyEngine::allNotesOff (bool) noexcept {}

void PolyEngine::setSustainPedal (bool down) noexcept
{
    sustainPedal = down;
}

void PolyEngine::releaseHold() noexcept {}

void PolyEngine::renderVoices (int, int, const Transport&) noexcept {}

int PolyEngine::countBusyVoices() const noexcept
{
    return 0;
}

void PolyEngine::setChord (const std::vector<int>& notes)
{
    const int count = std::min ((int) notes.size(), maxChordNotes);

    // Count first to zero so a reader never sees more notes than are written.
    chordCount.store (0, std::memory_order_release);
    for (int i = 0; i < count; ++i)
        chordNotes[(size_t) i].store (std::clamp (notes[(size_t) i], 0, 127), std::memory_order_relaxed);
    chordCount.store (count, std::memory_order_release);
}

std::vector<int> PolyEngine::getChord() const
{
    const int count = std::clamp (chordCount.load (std::memory_order_acquire), 0, maxChordNotes);
    std::vector<int> notes;
    notes.reserve ((size_t) count);
    for (int i = 0; i < count; ++i)
        notes.push_back (chordNotes[(size_t) i].load (std::memory_order_relaxed));
    return notes;
}

int PolyEngine::voiceLimit() const noexcept
{
    return counts[std::clamp (nearestInt (values[pid::voice_count]), 0, 2)];
}

bool PolyEngine::isKeyDisplayed (int key) const noexcept
{
    return key >= 0 && key < 128 && displayKeys[(size_t) key].load (std::memory_order_relaxed);
}
} // namespace vorn::poly
