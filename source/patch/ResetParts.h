#pragma once

#include <juce_core/juce_core.h>

#include <vector>

namespace vorn::poly
{
/** One part of the sound the reset panel can return to its defaults. Every parameter belongs
    to exactly one part; the three material parts (planets, chord, sample) hold none. */
struct ResetPart
{
    juce::String key;
    juce::String description;
    std::vector<int> params;
    bool material = false;
};

/** The seventeen parts, in panel order; built once. */
const std::vector<ResetPart>& getResetParts();

/** The panel's quick selections: "SOUND ONLY", "ALL BUT NOTES + SAMPLE", "EVERYTHING". */
juce::StringArray resetSelection (const juce::String& button);
} // namespace vorn::poly
