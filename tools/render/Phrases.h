#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <optional>
#include <vector>

namespace vorn::render
{
/** A MIDI message at a time in seconds from the start of the render. */
struct TimedEvent
{
    double seconds = 0.0;
    juce::MidiMessage message;
};

/** A built-in phrase (demo, chords, dense, arp, or none: no events) at `bpm`; nothing for an
    unknown name. */
std::optional<std::vector<TimedEvent>> makePhrase (const juce::String& name, double bpm);

/** Every event of a standard MIDI file with the file's tempo map applied; nothing and a
    one-line `error` when the file cannot be read. */
std::optional<std::vector<TimedEvent>> readMidiFile (const juce::File& file, juce::String& error);

juce::StringArray phraseNames();
} // namespace vorn::render
