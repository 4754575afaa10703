#pragma once

#include <juce_core/juce_core.h>

#include <vector>

namespace vorn::poly
{
/** The part of a sound that is not a parameter: what presets and undo steps carry besides
    the 194 values. */
struct Material
{
    std::vector<int> chord;     // the engine's chord memory, MIDI notes; empty for none
    juce::String orbit;         // ORBIT's pattern text
    juce::String texture;       // absolute path of the texture sample; empty for none
    juce::String presetName;
    int program = 0;            // the current factory preset

    bool operator== (const Material&) const = default;
};
} // namespace vorn::poly
