/*
 * Builds the MIDI events vorn-render plays. Built-in phrases are written as notes in beats and
 * turned into channel 1 note-ons and note-offs timed in seconds; a standard MIDI file can be read
 * instead. makePhrase picks a phrase by name: demo and arp follow the tempo, while chords and
 * dense are converted at 60 bpm so their timing in seconds is fixed. Each result is sorted by
 * time.
 */
#include "Phrases.h"

#include <algorithm>

namespace vorn::render
{
namespace
{
struct Note
{
    double startBeat;
    double lengthBeats;
    int key;
    float velocity;
};

std::vector<TimedEvent> toEvents (const std::vector<Note>& notes, double bpm)
{
    // One beat in seconds. At 120 bpm a beat is 0.5 s, so a note at beat 2 lasting 1.9 beats turns
    // on at 1.0 s and off at 1.95 s.
    const double beat = 60.0 / bpm;
    std::vector<TimedEvent> events;
    for (const auto& n : notes)
    {
        events.push_back ({ n.startBeat * beat, juce::MidiMessage::noteOn (1, n.key, n.velocity) });
        events.push_back ({ (n.startBeat + n.lengthBeats) * beat, juce::MidiMessage::noteOff (1, n.key) });
    }

    // Note-offs before note-ons at the same time, so repeated keys retrigger cleanly.
    std::stable_sort (events.begin(), events.end(), [] (const TimedEvent& a, const TimedEvent& b) {
        // Two less-than tests stand in for an equality test of doubles. At equal times the stable
        // sort keeps insertion order except that note-offs go first.
        if (a.seconds < b.seconds || b.seconds < a.seconds)
            return a.seconds < b.seconds;
        return a.message.isNoteOff() && b.message.isNoteOn();
    });
    return events;
}

// A minor i - VI - III - VII with a melody on top: the synth's pads, bass and lead at once.
std::vector<Note> demoNotes()
{
    static constexpr int chords[4][3] = { { 57, 60, 64 }, { 53, 57, 60 }, { 48, 52, 55 }, { 55, 59, 62 } };
    static constexpr int bass[4] = { 33, 29, 36, 31 };
    static constexpr int melody[16] = { 76, 74, 72, 74, 72, 71, 69, 72, 67, 69, 71, 72, 74, 71, 67, 69 };

    std::vector<Note> notes;
    // Each bar is four beats with three chord notes held 3.8 beats, the bass root on beat 0 and
    // its octave on beat 2, and four melody notes, one per beat: 16 beats in all.
    for (int bar = 0; bar < 4; ++bar)
    {
        for (int key : chords[bar])
            notes.push_back ({ bar * 4.0, 3.8, key, 0.6f });
        notes.push_back ({ bar * 4.0, 1.9, bass[bar], 0.8f });
        notes.push_back ({ bar * 4.0 + 2.0, 1.9, bass[bar] + 12, 0.7f });
        for (int i = 0; i < 4; ++i)
            notes.push_back ({ bar * 4.0 + i, 0.9, melody[bar * 4 + i], 0.75f });
    }
    return notes;
}

std::vector<TimedEvent> chordsPhrase()
{
    static constexpr int chords[8][4] = { { 48, 55, 60, 64 }, { 45, 52, 57, 60 }, { 41, 48, 53, 57 }, { 43, 50, 55, 59 },
                                          { 48, 52, 55, 59 }, { 45, 48, 52, 55 }, { 50, 53, 57, 60 }, { 43, 47, 50, 53 } };
    std::vector<Note> notes;
    // Eight four-note chords, one every 2 beats, each held 1.9 beats so that each chord is
    // released just before the next. At 60 bpm that is 16 s.
    for (int c = 0; c < 8; ++c)
        for (int key : chords[c])
            notes.push_back ({ c * 2.0, 1.9, key, 0.7f });

    // Two seconds a chord whatever the tempo: one beat is one second here.
    return toEvents (notes, 60.0);
}

std::vector<TimedEvent> densePhrase()
{
    std::vector<Note> notes;
    // Thirty-two keys from 36 up to 98 in steps of two, all starting together and held 10 s.
    for (int i = 0; i < 32; ++i)
        notes.push_back ({ 0.0, 10.0, 36 + i * 2, 0.7f });
    return toEvents (notes, 60.0);
}

std::vector<TimedEvent> arpPhrase (double bpm)
{
    static constexpr int pattern[] = { 0, 3, 7, 10 };
    std::vector<Note> notes;
    // Sixteenth notes enough to fill 16 s. At 120 bpm 16 / 0.5 * 4 gives 128 steps of 0.125 s
    // each.
    const int steps = (int) std::floor (16.0 / (60.0 / bpm) * 4.0);
    for (int s = 0; s < steps; ++s)
    {
        // Climbs one octave every four steps across three octaves, then wraps, so the highest key
        // is 48 + 24 + 10 = 82.
        const int octave = (s / 4) % 3;
        notes.push_back ({ s * 0.25, 0.2, 48 + 12 * octave + pattern[s % 4], 0.75f });
    }
    return toEvents (notes, bpm);
}
} // namespace

juce::StringArray phraseNames()
{
    return { "demo", "chords", "dense", "arp", "none" };
}

std::optional<std::vector<TimedEvent>> makePhrase (const juce::String& name, double bpm)
{
    if (name == "demo")
        return toEvents (demoNotes(), bpm);
    if (name == "chords")
        return chordsPhrase();
    if (name == "dense")
        return densePhrase();
    if (name == "arp")
        return arpPhrase (bpm);
    // An empty list, not nothing, so callers can tell "no notes" from an unknown name.
    if (name == "none")
        return std::vector<TimedEvent>();
    return std::nullopt;
}

std::optional<std::vector<TimedEvent>> readMidiFile (const juce::File& file, juce::String& error)
{
    if (! file.existsAsFile())
    {
        error = "MIDI file not found: " + file.getFullPathName();
        return std::nullopt;
    }

    juce::FileInputStream stream (file);
    juce::MidiFile midi;
    if (! stream.openedOk() || ! midi.readFrom (stream))
    {
        error = "not a readable standard MIDI file: " + file.getFullPathName();
        return std::nullopt;
    }

    // Converted while the tempo events are still present; meta events are dropped only afterwards.
    // Negative timestamps are clamped to zero below.
    midi.convertTimestampTicksToSeconds();

    std::vector<TimedEvent> events;
    for (int t = 0; t < midi.getNumTracks(); ++t)
        for (const auto* e : *midi.getTrack (t))
            if (! e->message.isMetaEvent())
                events.push_back ({ std::max (0.0, e->message.getTimeStamp()), e->message });

    // Merges all tracks by time; events at the same time keep their track order.
    std::stable_sort (events.begin(), events.end(),
                      [] (const TimedEvent& a, const TimedEvent& b) { return a.seconds < b.seconds; });
    return events;
}
} // namespace vorn::render
