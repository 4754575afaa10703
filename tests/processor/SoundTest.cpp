/*
 * Tests how the processor stores and restores a whole sound with its material. This covers the
 * host state blob (parameters, chord, orbit pattern, preset name, sample path, MIDI map), user
 * preset files and their names, factory presets, part resets and the undo steps these make. The
 * fixture prepares a processor at 48 kHz and makes a temporary folder, deleted afterwards. Its
 * helpers read and set parameters by real value, write a short mono WAV sample and take the host
 * blob. Bad or foreign blobs must leave the sound as it was, except that a MIDI map is taken in.
 * Every load must put each parameter on its stored position whatever was set before.
 */
#include "patch/FactoryPresets.h"
#include "patch/HistoryNames.h"
#include "patch/ResetParts.h"
#include "patch/StateTree.h"
#include "support/Render.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>

using namespace vorn::poly;

namespace
{
/** A processor with a temporary folder for sample and preset files. */
struct SoundFixture : ::testing::Test
{
    SoundFixture()
    {
        // createTempFile only names an unused path; it is made a directory here.
        folder.createDirectory();
        p->prepareToPlay (48000.0, 256);
    }

    // Removes the samples and preset files the test wrote.
    ~SoundFixture() override { folder.deleteRecursively(); }

    float real (int index) const
    {
        auto& param = p->param (index);
        return param.convertFrom0to1 (param.getValue());
    }

    void set (int index, float value)
    {
        auto& param = p->param (index);
        param.setValueNotifyingHost (param.convertTo0to1 (value));
    }

    /** A short sine written as a WAV file. */
    juce::File writeSample (const juce::String& name)
    {
        const auto file = folder.getChildFile (name);
        juce::AudioBuffer<float> audio (1, 4800);
        for (int i = 0; i < audio.getNumSamples(); ++i)
            audio.setSample (0, i, 0.5f * std::sin (0.05f * (float) i));

        auto stream = std::make_unique<juce::FileOutputStream> (file);
        juce::WavAudioFormat wav;
        // The writer takes ownership of the released stream; the file is written as 48000 Hz, one
        // channel, 16 bits.
        std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (stream.release(), 48000.0, 1, 16, {}, 0));
        writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples());
        return file;
    }

    juce::MemoryBlock blob()
    {
        juce::MemoryBlock b;
        p->getStateInformation (b);
        return b;
    }

    juce::File folder = juce::File::createTempFile ("sound");
    std::unique_ptr<VornPolyProcessor> p = std::make_unique<VornPolyProcessor>();
};
} // namespace

TEST_F (SoundFixture, HostBlobRestoresEverythingAndKeepsAMissingSamplesPath)
{
    const auto sample = writeSample ("pad.wav");
    ASSERT_TRUE (p->loadTexture (sample));
    set (pid::filter_cutoff, 440.0f);
    p->engine.setChord ({ 48, 55, 58 });
    p->orbit.loadPattern (2);
    const auto pattern = p->orbit.toString();
    p->presetName = "Dark";
    const auto saved = blob();
    // Deleted before the restore, so the blob's texture path points at a missing file.
    sample.deleteFile();

    auto restored = std::make_unique<VornPolyProcessor>();
    restored->setStateInformation (saved.getData(), (int) saved.getSize());
    EXPECT_NEAR (restored->param (pid::filter_cutoff).convertFrom0to1 (restored->param (pid::filter_cutoff).getValue()), 440.0f, 0.5f);
    EXPECT_EQ (restored->engine.getChord(), (std::vector<int> { 48, 55, 58 }));
    EXPECT_EQ (restored->orbit.toString(), pattern);
    EXPECT_EQ (restored->presetName, "Dark");
    EXPECT_EQ (restored->getTexture(), nullptr) << "the file is gone";
    EXPECT_EQ (restored->currentMaterial().texture, sample.getFullPathName()) << "kept for the next save";

    const auto again = restored->makeStateTree();
    // The kept path is written again into the next state tree.
    EXPECT_EQ (again["texture"].toString(), sample.getFullPathName());
}

TEST_F (SoundFixture, BadBlobsChangeNothing)
{
    set (pid::drift, 0.9f);
    const auto before = p->makeStateTree();
    const auto good = blob();

    auto bytes = [] (const void* data, size_t size) { return juce::MemoryBlock (data, size); };
    std::vector<juce::MemoryBlock> bad;
    bad.push_back (bytes (good.getData(), good.getSize() / 2));         // truncated XML
    bad.push_back (bytes (good.getData(), 6));                          // shorter than the header
    auto wrongMagic = good;
    // Flipping bits in the first byte spoils the 4-byte magic of the copyXmlToBinary header.
    static_cast<char*> (wrongMagic.getData())[0] ^= 0x55;
    bad.push_back (wrongMagic);
    auto zeroLength = good;
    // Zeroes the 4-byte length that follows the magic.
    std::memset (static_cast<char*> (zeroLength.getData()) + 4, 0, 4);
    bad.push_back (zeroLength);
    juce::MemoryBlock notXml;
    juce::AudioProcessor::copyXmlToBinary (juce::XmlElement ("X"), notXml);
    // Overwrites the start of the text, which begins at byte 8 after the header, so it no longer
    // parses as XML.
    std::memcpy (static_cast<char*> (notXml.getData()) + 8, "<<<<", 4);
    bad.push_back (notXml);

    for (size_t i = 0; i < bad.size(); ++i)
    {
        SCOPED_TRACE (i);
        p->setStateInformation (bad[i].getData(), (int) bad[i].getSize());
        // Each bad blob must leave the state tree equivalent to the one taken before.
        EXPECT_TRUE (p->makeStateTree().isEquivalentTo (before));
    }
}

TEST_F (SoundFixture, AbsurdValuesInABlobAreClampedOrIgnored)
{
    auto t = p->makeStateTree();
    // Finds the PARAM child by its id and overwrites its value.
    auto setChildValue = [&t] (const char* id, const juce::var& value) {
        t.getChildWithProperty ("id", id).setProperty ("value", value, nullptr);
    };
    setChildValue ("filter_cutoff", 1.0e30);
    setChildValue ("drift", -5.0);
    setChildValue ("voice_count", 99);
    setChildValue ("unison", "lots");
    // A PARAM entry whose id matches no parameter.
    t.appendChild (juce::ValueTree ("PARAM", { { "id", "no_such_param" }, { "value", 3 } }), nullptr);

    juce::MemoryBlock b;
    juce::AudioProcessor::copyXmlToBinary (*t.createXml(), b);
    p->setStateInformation (b.getData(), (int) b.getSize());

    // 1e30 is clamped to the 20000 Hz top of the cutoff, -5 drift to 0, choice 99 to the last
    // choice "32", and text for unison leaves it at 1 or more.
    EXPECT_FLOAT_EQ (real (pid::filter_cutoff), 20000.0f);
    EXPECT_FLOAT_EQ (real (pid::drift), 0.0f);
    EXPECT_EQ (p->param (pid::voice_count).getCurrentValueAsText(), "32");
    EXPECT_GE (real (pid::unison), 1.0f);

    // The clamped sound must still render finite audio.
    const auto out = vorn::test::renderProcessor (*p, 4800, { vorn::test::noteOn (0, 60) });
    EXPECT_TRUE (vorn::test::allFinite (out));
}

// The root type is not the processor's own, so no parameter changes; the drift set here stays at
// 0.9.
TEST_F (SoundFixture, ABlobOfAnotherTypeOnlyBringsItsMidiMap)
{
    set (pid::drift, 0.9f);
    juce::ValueTree other ("SOMETHING_ELSE");
    juce::ValueTree map ("MIDI_MAP");
    map.appendChild (juce::ValueTree ("LINK", { { "channel", 2 }, { "cc", 7 }, { "param", "master_volume" } }), nullptr);
    other.appendChild (map, nullptr);

    juce::MemoryBlock b;
    juce::AudioProcessor::copyXmlToBinary (*other.createXml(), b);
    p->setStateInformation (b.getData(), (int) b.getSize());

    EXPECT_FLOAT_EQ (real (pid::drift), 0.9f);
    ASSERT_EQ (p->midiMap->getLinks().size(), 1u);
    EXPECT_EQ (p->midiMap->getLinks()[0].target, pid::master_volume);
    // Clears the link this test added.
    p->midiMap->forgetAll();
}

TEST_F (SoundFixture, UserPresetsAreOneStepUnderTheFileName)
{
    set (pid::drift, 0.9f);
    p->engine.setChord ({ 50, 53 });
    p->presetName = "Before";

    // The tree's presetName is Foo, but the sound is named after the file, Bar.
    juce::ValueTree t (state::rootType);
    t.setProperty ("presetName", "Foo", nullptr);
    t.setProperty ("chord", "48 55", nullptr);
    t.appendChild (juce::ValueTree ("PARAM", { { "id", "filter_cutoff" }, { "value", 500.0 } }), nullptr);
    const auto file = folder.getChildFile ("Bar.vornpoly");
    ASSERT_TRUE (state::writeXmlSafely (t, file));

    ASSERT_TRUE (p->loadUserPreset (file));
    EXPECT_NEAR (real (pid::filter_cutoff), 500.0f, 0.1f);
    // Drift is absent from the file, so the load puts it back to its default of 0.25 rather than
    // keeping 0.9.
    EXPECT_FLOAT_EQ (real (pid::drift), 0.25f) << "a parameter the file leaves out takes its default";
    EXPECT_EQ (p->presetName, "Bar");
    EXPECT_EQ (p->engine.getChord(), (std::vector<int> { 48, 55 }));
    EXPECT_EQ (historyLabelOf (p->undoManager.getUndoDescription()), "PRESET  Bar");

    // One undo brings back the parameters, the name and the chord together.
    p->undoManager.undo();
    EXPECT_FLOAT_EQ (real (pid::drift), 0.9f);
    EXPECT_EQ (p->presetName, "Before");
    EXPECT_EQ (p->engine.getChord(), (std::vector<int> { 50, 53 }));

    EXPECT_FALSE (p->loadUserPreset (folder.getChildFile ("missing.vornpoly")));
    // A missing file and a directory both fail to load.
    EXPECT_FALSE (p->loadUserPreset (folder));
}

TEST_F (SoundFixture, SavingNamesTheSoundAfterTheFile)
{
    set (pid::filter_reso, 0.7f);
    const auto file = folder.getChildFile ("Dark");
    ASSERT_TRUE (p->saveUserPreset (file));
    EXPECT_EQ (p->presetName, "Dark");

    const auto written = state::readPresetFile (folder.getChildFile ("Dark.vornpoly"));
    ASSERT_TRUE (written.isValid());
    EXPECT_FALSE (written.getChildWithName ("MIDI_MAP").isValid()) << "presets never carry the MIDI map";
    EXPECT_NEAR ((float) written.getChildWithProperty ("id", "filter_reso")["value"], 0.7f, 1e-6f);
    // The written file uses CRLF line ends.
    EXPECT_TRUE (folder.getChildFile ("Dark.vornpoly").loadFileAsString().contains ("\r\n"));
}

TEST_F (SoundFixture, FactoryPresetsKeepOrbitAndUndoBringsTheSampleBack)
{
    // 108 presets, so valid indices run from 0 to 107; 108 and -1 are tried at the end.
    ASSERT_EQ (getFactoryPresets().size(), 108u);
    EXPECT_EQ (p->getProgramName (5), "Shimmer Strings");
    EXPECT_EQ (p->getProgramName (107), "Noise Riser");

    const auto sample = writeSample ("air.wav");
    ASSERT_TRUE (p->loadTexture (sample));
    set (pid::orbit_run, 1.0f);
    set (pid::orbit_rate, 4.0f);
    p->orbit.loadPattern (1);
    const auto pattern = p->orbit.toString();

    // The factory load keeps the orbit parameters and pattern, clears the sample and sets the
    // preset's chord.
    p->loadFactoryPreset (6);
    EXPECT_EQ (p->presetName, "Chord Memory Pad");
    EXPECT_EQ (p->getCurrentProgram(), 6);
    EXPECT_EQ (p->engine.getChord(), (std::vector<int> { 48, 55, 58, 62, 65 }));
    EXPECT_FLOAT_EQ (real (pid::orbit_run), 1.0f);
    EXPECT_FLOAT_EQ (real (pid::orbit_rate), 4.0f);
    EXPECT_EQ (p->orbit.toString(), pattern);
    EXPECT_EQ (p->getTexture(), nullptr);

    // Undo of the preset load reads the sample file again and restores the empty chord.
    p->undoManager.undo();
    ASSERT_NE (p->getTexture(), nullptr) << "undo loads the sample again";
    EXPECT_TRUE (p->engine.getChord().empty());
    p->undoManager.redo();
    EXPECT_EQ (p->getTexture(), nullptr);

    // INIT: every non-ORBIT parameter back to its default, chord cleared.
    p->loadFactoryPreset (0);
    for (int i = 0; i < numParams; ++i)
    {
        // The orbit parameters form one index range, orbit_run..orbit_octave, which factory loads
        // leave as they are.
        if (i < pid::orbit_run || i > pid::orbit_octave)
        {
            EXPECT_NEAR (real (i), getParamSpec (i).def, 1e-3f * std::max (1.0f, getParamSpec (i).def)) << getParamSpec (i).id;
        }
    }
    EXPECT_TRUE (p->engine.getChord().empty());

    // Loading the preset that is already current is still a step (its material step).
    p->undoManager.clearUndoHistory();
    p->loadFactoryPreset (0);
    EXPECT_TRUE (p->undoManager.canUndo());

    // Out-of-range indices leave the current program at 0.
    p->loadFactoryPreset (108);
    p->loadFactoryPreset (-1);
    EXPECT_EQ (p->getCurrentProgram(), 0);
}

TEST_F (SoundFixture, ResetTakesPartsBackAsOneStep)
{
    // The report reads RESET even when nothing changed, but no undo step is made.
    EXPECT_EQ (p->applyReset ({ "FILTER" }), "RESET  FILTER  (UNDO takes it back)");
    EXPECT_FALSE (p->undoManager.canUndo()) << "nothing changed, no step";

    p->orbit.pattern.clear();
    // With no planets, chord or sample, PLANETS has nothing to reset and the report says so.
    EXPECT_EQ (p->applyReset ({ "PLANETS" }), "NOTHING TO RESET: NO PLANETS, NO CHORD, NO SAMPLE");

    const auto sample = writeSample ("s.wav");
    ASSERT_TRUE (p->loadTexture (sample));
    p->orbit.loadPattern (0);
    const auto pattern = p->orbit.toString();
    p->engine.setChord ({ 60, 64 });
    set (pid::filter_cutoff, 300.0f);
    set (pid::orbit_run, 1.0f);

    juce::StringArray everything;
    for (const auto& part : getResetParts())
        everything.add (part.key);
    // The report lists the parts in the order given.
    const auto report = p->applyReset (everything);
    EXPECT_EQ (report, "RESET  OSC SUB FILTER ENV VOICE LFO MOD PAD TEXTURE FX ECHO SPACE OUTPUT ORBIT PLANETS CHORD SAMPLE  (UNDO takes it back)");
    EXPECT_EQ (historyLabelOf (p->undoManager.getUndoDescription()),
               "RESET  OSC SUB FILTER ENV VOICE LFO MOD PAD TEXTURE FX ECHO SPACE OUTPUT ORBIT PLANETS CHORD SAMPLE");
    EXPECT_EQ (p->orbit.pattern.countPlanets(), 0);
    EXPECT_TRUE (p->engine.getChord().empty());
    EXPECT_EQ (p->getTexture(), nullptr);
    EXPECT_FLOAT_EQ (real (pid::filter_cutoff), 6000.0f);

    // One undo restores the pattern, chord, sample and every reset parameter.
    p->undoManager.undo();
    EXPECT_EQ (p->orbit.toString(), pattern);
    EXPECT_EQ (p->engine.getChord(), (std::vector<int> { 60, 64 }));
    EXPECT_NE (p->getTexture(), nullptr);
    EXPECT_NEAR (real (pid::filter_cutoff), 300.0f, 0.1f);
    EXPECT_FLOAT_EQ (real (pid::orbit_run), 1.0f);
}

TEST_F (SoundFixture, UndoOfASoundBringsBackAnEmptyPattern)
{
    p->orbit.pattern.clear();
    juce::ValueTree t (state::rootType);
    t.setProperty ("orbit", "0,0,0;2,32,4", nullptr);
    const auto file = folder.getChildFile ("Planets.vornpoly");
    ASSERT_TRUE (state::writeXmlSafely (t, file));

    // The file's orbit string gives two planets in place of the empty pattern.
    ASSERT_TRUE (p->loadUserPreset (file));
    ASSERT_EQ (p->orbit.pattern.countPlanets(), 2);
    p->undoManager.undo();
    // Undo must put back the empty pattern the load replaced.
    EXPECT_EQ (p->orbit.pattern.countPlanets(), 0) << "the planets of the undone sound keep playing";
    p->undoManager.redo();
    EXPECT_EQ (p->orbit.toString(), "0,0,0;2,32,4");
}

// A reset or roll that changes nothing must leave no step and no pending name for the next edit to
// be filed under.
TEST_F (SoundFixture, AChangeThatChangesNothingLeavesNoNameForTheNextEdit)
{
    struct Case
    {
        const char* what;
        std::function<void (VornPolyProcessor&)> change;
    };

    const Case cases[] = {
        { "reset at the defaults", [] (VornPolyProcessor& q) { q.applyReset ({ "FILTER" }); } },
        { "a roll equal to the sound", [] (VornPolyProcessor& q) { q.applyRandom (q.currentValues(), "SAME"); } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        p->undoManager.clearUndoHistory();
        c.change (*p);
        EXPECT_FALSE (p->undoManager.canUndo());

        // The next automation move is a step of its own, not filed under the change's name.
        set (pid::drift, real (pid::drift) > 0.5f ? 0.1f : 0.9f);
        p->tree.copyState();
        ASSERT_TRUE (p->undoManager.canUndo());
        EXPECT_EQ (historyLabelOf (p->undoManager.getUndoDescription()), "CHANGE");
    }
}

// The extension is added after the whole chosen name, dots included, and a name that already ends
// in vornpoly does not get a second one.
TEST_F (SoundFixture, SavingAddsTheExtensionAfterEveryDot)
{
    struct Case
    {
        const char* chosen;
        const char* file;
        const char* name;
    };

    for (const auto& c : { Case { "Lead 2.0", "Lead 2.0.vornpoly", "Lead 2.0" }, Case { "Pad.v2.final", "Pad.v2.final.vornpoly", "Pad.v2.final" },
                           Case { "Dark.vornpoly", "Dark.vornpoly", "Dark" } })
    {
        SCOPED_TRACE (c.chosen);
        ASSERT_TRUE (p->saveUserPreset (folder.getChildFile (c.chosen)));
        EXPECT_TRUE (folder.getChildFile (c.file).existsAsFile());
        EXPECT_EQ (p->presetName, c.name);
    }
    // "Lead 2.0" is not split into a stem "Lead 2" and an extension ".0".
    EXPECT_FALSE (folder.getChildFile ("Lead 2.vornpoly").exists());
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFiles), 3);
}

TEST_F (SoundFixture, EveryParameterEndsOnTheStoredPositionAfterALoad)
{
    // The blob and preset file hold the default sound, the same positions as the fresh reference
    // processor.
    const auto saved = blob();
    const auto file = folder.getChildFile ("Defaults.vornpoly");
    ASSERT_TRUE (p->saveUserPreset (file));
    const VornPolyProcessor reference;

    struct Case
    {
        const char* what;
        std::function<void()> load;
    };

    const Case cases[] = {
        { "host restore", [&] { p->setStateInformation (saved.getData(), (int) saved.getSize()); } },
        { "user preset", [&] { p->loadUserPreset (file); } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // A validator leaves every parameter somewhere, switches between their positions:
        // 0.14 reads off, 0.93 reads on.
        juce::Random random (11);
        for (int i = 0; i < numParams; ++i)
            p->param (i).setValueNotifyingHost (random.nextFloat());
        p->param (pid::lfo1_sync).setValueNotifyingHost (0.14f);
        p->param (pid::lfo1_retrig).setValueNotifyingHost (0.93f);

        c.load();
        for (int i = 0; i < numParams; ++i)
            EXPECT_NEAR (p->param (i).getValue(), reference.param (i).getValue(), 1.0e-6f) << getParamSpec (i).id;
    }
}

TEST_F (SoundFixture, ABlobWithTwoMapsKeepsTheLastAndNoStaleCopy)
{
    auto t = p->makeStateTree();
    for (int cc : { 1, 2 })
    {
        juce::ValueTree map ("MIDI_MAP");
        // Two MIDI_MAP children are appended, cc 1 first and cc 2 second, both linked to drift.
        map.appendChild (juce::ValueTree ("LINK", { { "channel", 1 }, { "cc", cc }, { "param", "drift" } }), nullptr);
        t.appendChild (map, nullptr);
    }
    juce::MemoryBlock b;
    juce::AudioProcessor::copyXmlToBinary (*t.createXml(), b);
    p->setStateInformation (b.getData(), (int) b.getSize());

    ASSERT_EQ (p->midiMap->getLinks().size(), 1u);
    EXPECT_EQ (p->midiMap->getLinks()[0].cc, 2) << "the map written last is the newest";
    // After the load, the processor's state tree holds no MIDI_MAP child.
    EXPECT_FALSE (p->makeStateTree().getChildWithName ("MIDI_MAP").isValid()) << "a stale map stays in the sound";

    const auto again = blob();
    const auto xml = juce::AudioProcessor::getXmlFromBinary (again.getData(), (int) again.getSize());
    ASSERT_NE (xml, nullptr);
    int maps = 0;
    for ([[maybe_unused]] const auto* child : xml->getChildWithTagNameIterator ("MIDI_MAP"))
        ++maps;
    // The blob written again holds exactly one map.
    EXPECT_EQ (maps, 1);
    p->midiMap->forgetAll();
}

TEST_F (SoundFixture, LoadingAFoldSoundWithNoNotePlayingStaysSilent)
{
    // The folder's bias once clicked through on load (Dark Matter at -27 dBFS): each FOLD
    // sound is loaded after INIT and after the FOLD sound before it, with no note playing.
    const auto usesFold = [] (const FactoryPreset& preset)
    {
        // A preset uses FOLD when any of the four effect type slots rounds to 2, the value this
        // test treats as FOLD.
        return std::any_of (preset.values.begin(), preset.values.end(), [] (const auto& v)
                            { return (v.first == pid::fx1_type || v.first == pid::fx2_type || v.first == pid::send1_type
                                      || v.first == pid::send2_type) && std::lround (v.second) == 2; });
    };

    const auto& presets = getFactoryPresets();
    int previousFold = 0;
    int found = 0;
    for (int i = 0; i < (int) presets.size(); ++i)
    {
        if (! usesFold (presets[(size_t) i]))
            continue;
        ++found;
        SCOPED_TRACE (presets[(size_t) i].name.toStdString());

        // Loads start from INIT and from the previous FOLD preset; for the first FOLD preset
        // previousFold is still 0, so both runs start from INIT.
        for (const int before : { 0, previousFold })
        {
            p->loadFactoryPreset (before);
            // 0.1 s is rendered so the earlier sound settles before the switch.
            vorn::test::renderProcessor (*p, 4800);
            p->loadFactoryPreset (i);
            const auto out = vorn::test::renderProcessor (*p, 24000);
            // Half a second after the load, with no note, the peak must stay under 3e-5.
            EXPECT_LT (vorn::test::peakOf (out), 3.0e-5f) << "peak with no note after loading from program " << before;
        }
        previousFold = i;
    }
    // At least two are needed so the case that starts from an earlier FOLD preset runs at least
    // once.
    EXPECT_GE (found, 2) << "FOLD sounds in the catalogue";
}
