#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>

namespace vorn::poly
{
/** ORBIT's scheduled notes: a fixed table of 128 note-on / note-off events with sample times
    relative to the current block, and per-note counts of sounding ORBIT notes so overlapping
    gates of one note end with a single note-off. Events go out on MIDI channel 1. */
class OrbitNoteQueue
{
public:
    static constexpr int numSlots = 128;

    /** Queues a note-on at `time` and its note-off `gateSamples` later, each in the first free
        slot. When the table has no room for both, neither is queued (a note-on without its
        note-off would hang) and false is returned. */
    bool add (int time, int note, float velocity, int gateSamples) noexcept;

    /** Sends every event due in this block of `numSamples` in time order (slot order among
        equal times); later events move one block closer. */
    void dispatch (juce::MidiBuffer& out, int numSamples) noexcept;

    /** A note-off at sample 0 for every sounding note in ascending order, then an empty table
        and zero counts. */
    void allOff (juce::MidiBuffer& out) noexcept;

    /** An empty table and zero counts, sending nothing. */
    void reset() noexcept;

    int getNoteCount (int note) const noexcept;
    int getUsedSlots() const noexcept { return used; }

private:
    struct Event
    {
        int time = 0;
        int note = 0;
        float velocity = 0.0f;
        bool noteOn = false;
        bool used = false;
    };

    /** The first free slot at or after `from`, or numSlots when there is none. */
    int findFree (int from) const noexcept;

    std::array<Event, numSlots> events {};
    std::array<int, 128> noteCount {};
    int used = 0;
    int firstFree = 0; // no slot below this one is free
};
} // namespace vorn::poly
