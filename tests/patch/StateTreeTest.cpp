/*
 * Tests the state helpers: chord lists as text, material stored on a root ValueTree and read back
 * against given fallbacks, parameter values read from child trees over the defaults, preset files
 * written and read back, and the reset parts table. Reading is lenient in each case: unknown or
 * missing input falls back to defaults or gives an invalid tree.
 */
#include "patch/ResetParts.h"
#include "patch/StateTree.h"

#include <gtest/gtest.h>

#include <set>

using namespace vorn::poly;

TEST (StateTree, ChordTextRoundTripsAndReadsLeniently)
{
    EXPECT_EQ (state::chordToText ({ 48, 55, 58, 62, 65 }), "48 55 58 62 65");
    EXPECT_EQ (state::chordToText ({}), "");
    // Tokens are split on spaces; a non-number token gives 0, a leading sign is read, and trailing
    // letters are dropped, so "12abc" is 12.
    EXPECT_EQ (state::chordFromText ("48  55 x 60"), (std::vector<int> { 48, 55, 0, 60 }));
    EXPECT_EQ (state::chordFromText ("-3 +7 12abc"), (std::vector<int> { -3, 7, 12 }));
    EXPECT_TRUE (state::chordFromText ("").empty());
}

TEST (StateTree, MaterialRoundTripsThroughTheRoot)
{
    // The program field is not stored, so reading back returns the given 3 in its place.
    Material m { { 48, 55, 60 }, "some pattern", "/tmp/pad.wav", "Dark", 7 };
    juce::ValueTree root (state::rootType);
    state::writeMaterial (root, m);

    EXPECT_EQ (root.getPropertyName (0).toString(), "presetName");
    EXPECT_EQ (root["version"].toString(), "0.1.241");

    Material given;
    given.program = 3;
    given.orbit = "kept";
    const auto back = state::materialFromTree (root, given);
    EXPECT_EQ (back.chord, m.chord);
    EXPECT_EQ (back.orbit, m.orbit);
    EXPECT_EQ (back.texture, m.texture);
    EXPECT_EQ (back.presetName, "Dark");
    EXPECT_EQ (back.program, 3) << "the program is not stored in a tree";

    // Absent properties: no chord, the current pattern stays, no texture, name INIT.
    const auto bare = state::materialFromTree (juce::ValueTree (state::rootType), given);
    EXPECT_TRUE (bare.chord.empty());
    EXPECT_EQ (bare.orbit, "kept");
    EXPECT_TRUE (bare.texture.isEmpty());
    EXPECT_EQ (bare.presetName, "INIT");
}

TEST (StateTree, PresetValuesStartFromDefaultsAndIgnoreStrangers)
{
    juce::ValueTree root (state::rootType);
    // Unknown ids and a PARAM with no value keep the defaults; the child type is not checked, and
    // a string value "0.9" is still read as a number.
    root.appendChild (juce::ValueTree ("PARAM", { { "id", "filter_cutoff" }, { "value", 440.0 } }), nullptr);
    root.appendChild (juce::ValueTree ("PARAM", { { "id", "no_such_param" }, { "value", 1.0 } }), nullptr);
    root.appendChild (juce::ValueTree ("PARAM", { { "id", "unison" } }), nullptr);
    root.appendChild (juce::ValueTree ("ANYTHING", { { "id", "drift" }, { "value", "0.9" } }), nullptr);

    const auto values = state::valuesFromTree (root);
    ASSERT_TRUE (values.has_value());
    auto expected = defaultParamValues();
    expected[pid::filter_cutoff] = 440.0f;
    expected[pid::drift] = 0.9f;
    EXPECT_EQ (*values, expected);

    // A root of another type gives no values at all.
    EXPECT_FALSE (state::valuesFromTree (juce::ValueTree ("OTHER")).has_value());
}

TEST (StateTree, PresetFilesAreWrittenWholeAndReadBack)
{
    // The temp file path is not created as a file; it is made into a folder.
    const auto folder = juce::File::createTempFile ("presets");
    folder.createDirectory();
    const auto file = folder.getChildFile ("Dark.vornpoly");

    juce::ValueTree root (state::rootType);
    state::writeMaterial (root, { {}, "", "", "Dark", 0 });
    ASSERT_TRUE (state::writeXmlSafely (root, file));
    EXPECT_TRUE (state::readPresetFile (file).isEquivalentTo (root));

    // Rewriting leaves no temporary files behind.
    ASSERT_TRUE (state::writeXmlSafely (root, file));
    // Exactly one file remains after the rewrite.
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFiles), 1);

    const auto junk = folder.getChildFile ("Junk.vornpoly");
    junk.replaceWithText ("not xml at all <<<");
    // Text that is not XML, XML with another root, and a folder each give an invalid tree.
    EXPECT_FALSE (state::readPresetFile (junk).isValid());
    junk.replaceWithText ("<OTHER/>");
    EXPECT_FALSE (state::readPresetFile (junk).isValid());
    EXPECT_FALSE (state::readPresetFile (folder).isValid()) << "a folder is not a preset";
    folder.deleteRecursively();
}

// Checks that the reset parts cover every parameter exactly once and that the named selections
// pick the expected parts.
TEST (ResetParts, EveryParameterBelongsToExactlyOnePart)
{
    std::multiset<int> seen;
    for (const auto& part : getResetParts())
        for (int p : part.params)
            seen.insert (p);

    // The size check catches duplicates and extras; the per-index count catches any parameter left
    // out.
    ASSERT_EQ ((int) seen.size(), numParams);
    for (int i = 0; i < numParams; ++i)
        EXPECT_EQ (seen.count (i), 1u) << getParamSpec (i).id;

    EXPECT_EQ (getResetParts().size(), 17u);
    EXPECT_EQ (resetSelection ("ALL BUT NOTES + SAMPLE").size(), 14);
    EXPECT_EQ (resetSelection ("EVERYTHING").size(), 17);
    EXPECT_EQ (resetSelection ("SOUND ONLY").joinIntoString (" "), "OSC SUB FILTER ENV LFO MOD PAD TEXTURE FX ECHO SPACE");
}
