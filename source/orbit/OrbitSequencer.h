#pragma once

#include "engine/PolyEngine.h"
#include "orbit/OrbitClock.h"
#include "orbit/OrbitHeldKeys.h"
#include "orbit/OrbitNoteQueue.h"
#include "orbit/OrbitPattern.h"
#include "orbit/OrbitRandom.h"
#include "patch/PolyParams.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <atomic>
#include <cstdint>

namespace vorn::poly
{
/** ORBIT: planets on four rings that play a note each time they cross one of 1-4 beams, against
    the host transport while it plays and on an own beat clock otherwise.

    Crossings are found analytically per block: a planet at phase p (laps) on a ring turning K
    laps per beat crosses beam n of B at beat (n / B - p) / K, and each crossing is rounded to
    the block's sample grid, so consecutive blocks play it exactly once. Runs at the host rate. */
class OrbitSequencer
{
public:
    /** Laps per 4/4 bar and octave offset of rings 0 .. 3 (clamped). */
    static double lapsPerBar (int ring) noexcept;
    static int ringOctave (int ring) noexcept;

    /** How much faster than 1x every lap turns, for an orbit_rate choice (clamped to 0 .. 4). */
    static double rateFactor (int rateChoice) noexcept;

    /** The MIDI note a planet plays in SCALE mode (may lie outside 0 .. 127); the scale index
        is clamped to 0 .. 11 and the root to 0 .. 11. */
    static int scaleNote (int degree, int ring, int root, int scale, int octave) noexcept;

    /** Clears the clock, pending notes, note counts and held keys; `rate` is the host rate. */
    void prepare (double rate);

    /** Built-in pattern 0 or 1; any other number gives pattern 2. */
    void loadPattern (int index) noexcept { pattern.loadPattern (index); }
    juce::String toString() const { return pattern.toString(); }
    void fromString (const juce::String& text) { pattern.fromString (text); }

    /** Tracks a physically held key (note-on with velocity > 0 sets it, note-off clears it). */
    void setKeyHeld (int note, bool held) noexcept;

    /** Refreshes the held list once all of a block's note events are in. */
    void updateHeldList (const ParamValues& values) noexcept;

    /** Runs one host block, adding ORBIT's notes to `out`. */
    void process (juce::MidiBuffer& out, int numSamples, const PolyEngine::Transport& transport, const ParamValues& values) noexcept;

    /** A note-off at sample 0 for every sounding ORBIT note, then nothing pending. */
    void allOff (juce::MidiBuffer& out) noexcept;

    /** How often the slot's planet has played (for the editor to flash it); never reset. */
    std::uint32_t getHits (int slot) const noexcept;

    /** The beat at which the last block played started (for drawing). */
    double getLastStartBeat() const noexcept { return lastStartBeat.load (std::memory_order_relaxed); }

    bool isRunning() const noexcept { return running; }
    int getNoteCount (int note) const noexcept { return notes.getNoteCount (note); }
    int getPendingEvents() const noexcept { return notes.getUsedSlots(); }

    /** The planets; the editor changes them word by word while the audio thread plays. */
    OrbitPattern pattern;

private:
    struct BlockSettings;

    void playPlanet (int slot, const OrbitPlanet& planet, const BlockSettings& block) noexcept;
    int noteFor (const OrbitPlanet& planet, const BlockSettings& block) const noexcept;

    std::array<std::atomic<std::uint32_t>, OrbitPattern::numSlots> hits {};
    std::atomic<double> lastStartBeat { 0.0 };
    double sampleRate = 48000.0;
    double clockBeat = 0.0;
    OrbitClock ownClock;
    double lastEndBeat = -1.0;
    bool running = false;
    OrbitRandom rng { 2839 };
    OrbitHeldKeys heldKeys;
    OrbitNoteQueue notes;
};
} // namespace vorn::poly
