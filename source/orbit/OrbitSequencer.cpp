#include "orbit/OrbitSequencer.h"

namespace vorn::poly
{
void OrbitSequencer::prepare (double rate)
{
    sampleRate = rate > 0.0 ? rate : 48000.0;
    held.fill (false);
}

void OrbitSequencer::loadPattern (int) {}

void OrbitSequencer::setKeyHeld (int note, bool isHeld) noexcept
{
    if (note >= 0 && note < 128)
        held[(size_t) note] = isHeld;
}

void OrbitSequencer::updateHeldList (const ParamValues&) noexcept {}

void OrbitSequencer::process (juce::MidiBuffer&, int, const PolyEngine::Transport&, const ParamValues&) noexcept {}

void OrbitSequencer::allOff (juce::MidiBuffer&) noexcept {}
} // namespace vorn::poly
