/*
 * Schedules note-on and note-off pairs in a fixed pool of slots, with sample times relative to the
 * current block. add takes two free slots. dispatch counts every slot's time down by the block
 * length and emits the events that fall inside the block in time order. A per-note count decides
 * which note-offs actually reach the MIDI buffer. allOff releases every note still counted and
 * empties the queue.
 */
#include "orbit/OrbitNoteQueue.h"

#include <algorithm>
#include <cmath>

namespace vorn::poly
{
namespace
{
constexpr juce::uint8 noteOnStatus = 0x90; // channel 1
constexpr juce::uint8 noteOffStatus = 0x80;

void send (juce::MidiBuffer& out, juce::uint8 status, int note, int velocity, int time)
{
    const juce::uint8 bytes[] { status, (juce::uint8) note, (juce::uint8) velocity };
    out.addEvent (bytes, 3, time);
}
} // namespace

int OrbitNoteQueue::findFree (int from) const noexcept
{
    while (from < numSlots && events[(size_t) from].used)
        ++from;
    return from;
}

bool OrbitNoteQueue::add (int time, int note, float velocity, int gateSamples) noexcept
{
    // Needs two free slots, one for each event of the pair.
    if (used > numSlots - 2)
        return false;

    const int on = findFree (firstFree);
    const int off = findFree (on + 1);
    events[(size_t) on] = { time, note, velocity, true, true };
    events[(size_t) off] = { time + gateSamples, note, 0.0f, false, true };
    used += 2;
    // firstFree is a lower bound on the first free slot, so later searches start there.
    firstFree = findFree (off + 1);
    return true;
}

void OrbitNoteQueue::dispatch (juce::MidiBuffer& out, int numSamples) noexcept
{
    std::array<int, numSlots> due;
    int numDue = 0;

    for (int i = 0; i < numSlots; ++i)
    {
        auto& e = events[(size_t) i];
        if (! e.used)
            continue;

        // Events beyond this block are moved one block closer.
        if (e.time >= numSamples)
            e.time -= numSamples;
        else
            due[(size_t) numDue++] = i;
    }

    // Due events are counted in the order they sound (slot order among equal times), so a
    // block holding several gates of one note counts them as smaller blocks would.
    std::sort (due.begin(), due.begin() + numDue, [this] (int a, int b)
               {
                   const int ta = events[(size_t) a].time, tb = events[(size_t) b].time;
                   return ta < tb || (ta == tb && a < b);
               });

    for (int k = 0; k < numDue; ++k)
    {
        const int i = due[(size_t) k];
        auto& e = events[(size_t) i];
        auto& count = noteCount[(size_t) e.note];

        // Overlapping gates of one note: the second on sends an off and then an on and counts 2,
        // the first off only drops the count to 1, and the second off sends the single note-off.
        if (e.noteOn)
        {
            // A note still sounding from an earlier gate is released first, so it restarts.
            if (count > 0)
                send (out, noteOffStatus, e.note, 0, e.time);
            // Velocity 0..1 becomes 0..127, so 0.5 gives 64.
            send (out, noteOnStatus, e.note, std::clamp ((int) std::lround (e.velocity * 127.0f), 0, 127), e.time);
            ++count;
        }
        else if (count > 0 && --count == 0)
        {
            send (out, noteOffStatus, e.note, 0, e.time);
        }

        e.used = false;
        --used;
        // Freed slots pull firstFree back so add can reuse them.
        firstFree = std::min (firstFree, i);
    }
}

void OrbitNoteQueue::allOff (juce::MidiBuffer& out) noexcept
{
    for (int note = 0; note < (int) noteCount.size(); ++note)
        if (noteCount[(size_t) note] > 0)
            send (out, noteOffStatus, note, 0, 0);
    reset();
}

void OrbitNoteQueue::reset() noexcept
{
    for (auto& e : events)
        e.used = false;
    noteCount.fill (0);
    used = 0;
    firstFree = 0;
}

int OrbitNoteQueue::getNoteCount (int note) const noexcept
{
    return note >= 0 && note < (int) noteCount.size() ? noteCount[(size_t) note] : 0;
}
} // namespace vorn::poly
