#pragma once

#include "engine/PolyEngine.h"
#include "patch/PolyParams.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>

namespace vorn::poly
{
/** ORBIT: planets on four rings that play a note each time they cross a beam, against the
    host transport or their own clock. */
class OrbitSequencer
{
public:
    /** Clears the clock, pending notes, note counts and held keys; `rate` is the host rate. */
    void prepare (double rate);

    /** Loads one of the built-in patterns. */
    void loadPattern (int index);

    /** Tracks a physically held key (note-on with velocity > 0 sets it, note-off clears it). */
    void setKeyHeld (int note, bool held) noexcept;

    /** Refreshes the held list once all of a block's note events are in. */
    void updateHeldList (const ParamValues& values) noexcept;

    /** Runs one host block, adding ORBIT's notes to `out`. */
    void process (juce::MidiBuffer& out, int numSamples, const PolyEngine::Transport& transport, const ParamValues& values) noexcept;

    /** A note-off at sample 0 for every sounding ORBIT note. */
    void allOff (juce::MidiBuffer& out) noexcept;

private:
    double sampleRate = 48000.0;
    std::array<bool, 128> held {};
};
} // namespace vorn::poly
