#pragma once

#include "patch/Material.h"
#include "patch/PolyParams.h"

#include <juce_data_structures/juce_data_structures.h>

#include <optional>

namespace vorn::poly
{
/** The sound as a "VORN_POLY" tree: what the host's blob, user preset files and undo steps
    share. These are the tree-level pieces; the processor assembles them. */
namespace state
{
extern const juce::Identifier rootType;      // "VORN_POLY"
extern const juce::Identifier midiMapType;   // "MIDI_MAP"

/** "48 55 58 62 65"; empty text for no chord. */
juce::String chordToText (const std::vector<int>& chord);

/** Splits at spaces, skips empty tokens and reads each token's leading decimal number
    (an optional sign first; anything else gives 0). */
std::vector<int> chordFromText (const juce::String& text);

/** Writes the root properties, in order: presetName, version, chord, orbit, texture. */
void writeMaterial (juce::ValueTree& root, const Material& material);

/** `given` with chord, orbit, texture and name read from the tree; the program is kept. */
Material materialFromTree (const juce::ValueTree& tree, Material given);

/** Every parameter at its default, then each "PARAM"-like child that has both an "id" naming
    a parameter and a "value". Nothing for a tree of another type. */
std::optional<ParamValues> valuesFromTree (const juce::ValueTree& tree);

/** The user's preset folder: Music / Kestrimo / VORN VUZO / Presets (not created here). */
juce::File getUserPresetFolder();

/** The file a save of `chosen` writes: ".vornpoly" added unless the name already ends with it. */
juce::File presetFileFor (const juce::File& chosen);

/** The "*.vornpoly" files directly inside the user preset folder, in listing order; hidden
    files are left out. */
juce::Array<juce::File> listUserPresets();

/** Reads a preset file; an invalid tree when it is not XML or not a "VORN_POLY" tree. */
juce::ValueTree readPresetFile (const juce::File& file);

/** Writes a tree as XML text, safely (see vorn::writeXmlSafely). False when nothing was written. */
bool writeXmlSafely (const juce::ValueTree& tree, const juce::File& file);
} // namespace state
} // namespace vorn::poly
