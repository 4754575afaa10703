/*
 * Reads and writes the pieces of the "VORN_POLY" state tree. These are the root properties that
 * hold the material (chord, orbit, texture, preset name) and the children that hold parameter
 * values by id. It also locates, names, lists, reads and writes preset files. Parsing and saving
 * go through the safe XML helpers, so a damaged file gives an invalid tree or no values rather
 * than a partial one.
 */
#include "patch/StateTree.h"

#include "patch/SafeXml.h"

namespace vorn::poly::state
{
const juce::Identifier rootType { "VORN_POLY" };
const juce::Identifier midiMapType { "MIDI_MAP" };

namespace
{
const juce::Identifier presetNameId { "presetName" };
const juce::Identifier versionId { "version" };
const juce::Identifier chordId { "chord" };
const juce::Identifier orbitId { "orbit" };
const juce::Identifier textureId { "texture" };
const juce::Identifier idId { "id" };
const juce::Identifier valueId { "value" };

constexpr const char* formatVersion = "0.1.241";

/** The leading decimal number of a token, with an optional sign; 0 when there is none. */
int leadingInteger (const juce::String& token)
{
    // Stops at the first non-digit. For example, "+12x" gives 12, "-x" gives 0, and "99999999999"
    // gives 2147483647.
    auto p = token.getCharPointer();
    bool negative = false;
    if (*p == '-' || *p == '+')
        negative = *p++ == '-';

    juce::int64 value = 0;
    while (juce::CharacterFunctions::isDigit (*p))
    {
        // Capped at int's maximum on every digit, so a long run of digits cannot overflow the
        // 64-bit sum, and the cast back to int stays in range. Negating the cap gives -2147483647.
        value = std::min<juce::int64> (value * 10 + (*p++ - '0'), std::numeric_limits<int>::max());
    }
    return (int) (negative ? -value : value);
}
} // namespace

juce::String chordToText (const std::vector<int>& chord)
{
    juce::StringArray notes;
    for (int note : chord)
        notes.add (juce::String (note));
    return notes.joinIntoString (" ");
}

std::vector<int> chordFromText (const juce::String& text)
{
    std::vector<int> chord;
    // Splits only at spaces, with no quote characters, so runs of spaces give empty tokens, which
    // are skipped. A token like "x" still adds a 0 note.
    for (const auto& token : juce::StringArray::fromTokens (text, " ", ""))
        if (token.isNotEmpty())
            chord.push_back (leadingInteger (token));
    return chord;
}

void writeMaterial (juce::ValueTree& root, const Material& m)
{
    root.setProperty (presetNameId, m.presetName, nullptr);
    root.setProperty (versionId, formatVersion, nullptr);
    root.setProperty (chordId, chordToText (m.chord), nullptr);
    root.setProperty (orbitId, m.orbit, nullptr);
    root.setProperty (textureId, m.texture, nullptr);
}

Material materialFromTree (const juce::ValueTree& tree, Material given)
{
    // The chord is always replaced. A tree without a chord property gives an empty chord.
    given.chord = chordFromText (tree.getProperty (chordId).toString());

    // An absent or empty pattern leaves the current one playing.
    if (const auto orbit = tree.getProperty (orbitId).toString(); orbit.isNotEmpty())
        given.orbit = orbit;

    given.texture = tree.getProperty (textureId).toString();
    // The texture, like the chord, becomes empty when absent. The name falls back to "INIT".
    given.presetName = tree.getProperty (presetNameId, "INIT").toString();
    return given;
}

std::optional<ParamValues> valuesFromTree (const juce::ValueTree& tree)
{
    if (! tree.hasType (rootType))
        return std::nullopt;

    auto values = defaultParamValues();
    // Starts from defaults, so a parameter the tree does not mention ends at its default, not at
    // its current value. Children lacking either property, or naming an unknown id, are skipped.
    // If two children name the same id, the later one wins.
    for (const auto& child : tree)
    {
        if (! child.hasProperty (idId) || ! child.hasProperty (valueId))
            continue;

        const auto id = child.getProperty (idId).toString();
        for (int i = 0; i < numParams; ++i)
        {
            if (getParamSpec (i).id != id)
                continue;

            // Out-of-range and non-finite values are clamped where they are applied.
            values[(size_t) i] = (float) safeNumber (child.getProperty (valueId));
            break;
        }
    }
    return values;
}

juce::File getUserPresetFolder()
{
    return juce::File::getSpecialLocation (juce::File::userMusicDirectory)
        .getChildFile ("Kestrimo")
        .getChildFile ("VORN VUZO")
        .getChildFile ("Presets");
}

// Examples: "Pad.vornpoly" is kept as it is, and "Lead 2.0" becomes "Lead 2.0.vornpoly".
juce::File presetFileFor (const juce::File& chosen)
{
    // Added, never swapped in for what follows the last dot: "Lead 2.0" stays "Lead 2.0".
    return chosen.getFileName().endsWith (".vornpoly") ? chosen : chosen.getSiblingFile (chosen.getFileName() + ".vornpoly");
}

juce::Array<juce::File> listUserPresets()
{
    // Hidden files are skipped: a save's half-written copy is one.
    return getUserPresetFolder().findChildFiles (juce::File::findFiles | juce::File::ignoreHiddenFiles, false, "*.vornpoly");
}

juce::ValueTree readPresetFile (const juce::File& file)
{
    const auto xml = parseXmlFileSafely (file);
    if (xml == nullptr)
        return {};

    auto tree = juce::ValueTree::fromXml (*xml);
    // A parse failure or a tree of another type both give a default-constructed, invalid tree.
    // Callers test isValid rather than checking for null.
    return tree.hasType (rootType) ? tree : juce::ValueTree();
}

bool writeXmlSafely (const juce::ValueTree& tree, const juce::File& file)
{
    const auto xml = tree.createXml();
    return xml != nullptr && vorn::writeXmlSafely (*xml, file);
}
} // namespace vorn::poly::state
