// Stored sounds in their own formats: a host blob, a preset file and a MIDI map written by hand
// and read back into exact values, the folders they live in, and the same sounds saved and
// restored by a host whose numbers use a decimal comma.

#include "VornPolyProcessor.h"
#include "patch/StateTree.h"
#include "support/DecimalComma.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include <sys/inotify.h>
#include <unistd.h>

using namespace vorn::poly;

namespace
{
/** Points HOME, and with it the music folder, at an empty folder for one test. */
class ScopedHome
{
public:
    // Saves HOME only when it is set, then points HOME at the folder the member initialiser
    // already created. Code that resolves the user's music folder from HOME then lands inside this
    // temporary folder.
    ScopedHome()
    {
        if (const char* home = std::getenv ("HOME"))
            previous = home;
        folder.createDirectory();
        setenv ("HOME", folder.getFullPathName().toRawUTF8(), 1);
    }

    // Puts HOME back before deleting the folder, so later tests in the same run see the original
    // home again.
    ~ScopedHome()
    {
        setenv ("HOME", previous.c_str(), 1);
        folder.deleteRecursively();
    }

    // The product folder under the fake home; the first test checks that the preset folder and the
    // MIDI map file both sit below it.
    juce::File productFolder() const { return folder.getChildFile ("Music/Kestrimo/VORN VUZO"); }

    // Made before HOME moves: JUCE keeps its temporary folder inside HOME.
    const juce::File folder = juce::File::createTempFile ("home");

private:
    // The HOME value in force when the object was made.
    std::string previous;
};

// A session as a host stores it: the XML on one line, values in real units, the MIDI map last.
constexpr const char* sessionXml =
    R"(<?xml version="1.0" encoding="UTF-8"?>)"
    R"(<VORN_POLY presetName="Night Bloom" version="0.1.241" chord="48 55 62" orbit="1,8,3;3,40,5" texture="/nowhere/pad.wav">)"
    R"(<PARAM id="filter_cutoff" value="1234.5"/><PARAM id="filter_reso" value="0.85"/>)"
    R"(<PARAM id="osc_a_fine" value="-12.25"/><PARAM id="lfo1_rate" value="0.375"/>)"
    R"(<PARAM id="space_decay" value="4.5e0"/><PARAM id="voice_count" value="2.0"/>)"
    R"(<PARAM id="unison" value="3.0"/><PARAM id="lfo1_sync" value="1.0"/>)"
    R"(<MIDI_MAP><LINK channel="3" cc="74" param="filter_cutoff"/><LINK channel="16" cc="0" action="1"/></MIDI_MAP>)"
    R"(</VORN_POLY>)";

// A user preset as it sits on disk, wrapped and with Windows line ends.
constexpr const char* presetText = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
                                   "\r\n"
                                   "<VORN_POLY presetName=\"Stored Name\" version=\"0.1.241\" chord=\"50 57\"\r\n"
                                   "           orbit=\"2,16,1\" texture=\"\">\r\n"
                                   "  <PARAM id=\"filter_reso\" value=\"0.85\"/>\r\n"
                                   "  <PARAM id=\"env1_attack\" value=\"0.0125\"/>\r\n"
                                   "  <PARAM id=\"eq_low\" value=\"-2.5\"/>\r\n"
                                   "  <PARAM id=\"osc_b_ratio\" value=\"4\"/>\r\n"
                                   "  <PARAM id=\"pad_hold\" value=\"1\"/>\r\n"
                                   "</VORN_POLY>\r\n";

// The user's MIDI map file, byte for byte as the program writes it.
constexpr const char* midiMapText = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
                                    "\r\n"
                                    "<MIDI_MAP>\r\n"
                                    "  <LINK channel=\"1\" cc=\"7\" param=\"master_volume\"/>\r\n"
                                    "  <LINK channel=\"3\" cc=\"74\" param=\"filter_cutoff\"/>\r\n"
                                    "  <LINK channel=\"16\" cc=\"127\" action=\"2\"/>\r\n"
                                    "</MIDI_MAP>\r\n";

/** The host's binary wrapper, made by hand: "VC2!", the text's length little-endian, the text
    and a closing zero. */
juce::MemoryBlock hostBlob (const char* xml)
{
    // `strlen` excludes the terminator, and the zero is written separately after the text. The
    // blob is therefore 4 + 4 + length + 1 bytes; a 10-character text gives 19 bytes. JUCE's
    // `writeInt` writes little-endian.
    const auto length = std::strlen (xml);
    juce::MemoryOutputStream out;
    out.write ("VC2!", 4);
    out.writeInt ((int) length);
    out.write (xml, length);
    out.writeByte (0);
    return out.getMemoryBlock();
}

// Serialises the processor's state the way a host asks for it when saving a session.
juce::MemoryBlock blobOf (VornPolyProcessor& p)
{
    juce::MemoryBlock b;
    p.getStateInformation (b);
    return b;
}

// Hands a blob back as a host does when it reopens a session; the size is narrowed to the `int`
// the call takes.
void restore (VornPolyProcessor& p, const juce::MemoryBlock& blob)
{
    p.setStateInformation (blob.getData(), (int) blob.getSize());
}

/** Equal real values, up to the host's round trip through its normalised form. */
void expectValues (const ParamValues& actual, const ParamValues& expected)
{
    // The tolerance is relative above magnitude 1 and absolute below it: 1234.5 allows about
    // 0.0123 and 0.85 allows 1e-5. Each failure names the parameter's id.
    for (int i = 0; i < numParams; ++i)
    {
        const float tolerance = 1.0e-5f * std::max (1.0f, std::abs (expected[(size_t) i]));
        EXPECT_NEAR (actual[(size_t) i], expected[(size_t) i], tolerance) << getParamSpec (i).id;
    }
}

// One expected link: `target` is a parameter index, or `MidiMap::actionBase` plus an action
// number.
struct LinkCase
{
    int channel, cc, target;
};

// Links are compared in order, so the map's order is part of the check. The count is asserted
// first so that indexing never runs past the end.
void expectLinks (const vorn::MidiMap& map, std::initializer_list<LinkCase> expected)
{
    const auto links = map.getLinks();
    ASSERT_EQ (links.size(), expected.size());
    size_t i = 0;
    for (const auto& e : expected)
    {
        EXPECT_EQ (links[i].channel, e.channel) << "link " << i;
        EXPECT_EQ (links[i].cc, e.cc) << "link " << i;
        EXPECT_EQ (links[i].target, e.target) << "link " << i;
        ++i;
    }
}

// Names in their stored order, so comparing with `rootAttributes` checks the order as well as the
// set.
std::vector<juce::String> attributeNames (const juce::XmlElement& e)
{
    std::vector<juce::String> names;
    for (int i = 0; i < e.getNumAttributes(); ++i)
        names.push_back (e.getAttributeName (i));
    return names;
}

/** The names of the files created (or moved in) in `folder` while `action` runs. */
template <typename Action>
std::vector<juce::String> filesCreatedBy (const juce::File& folder, Action&& action)
{
    // The watch is set up before `action` runs so that every file it creates is queued.
    // Non-blocking mode makes `read` fail once the queue is drained instead of waiting, which ends
    // the loop.
    std::vector<juce::String> names;
    const int watch = inotify_init1 (IN_NONBLOCK);
    if (watch < 0 || inotify_add_watch (watch, folder.getFullPathName().toRawUTF8(), IN_CREATE | IN_MOVED_TO) < 0)
    {
        ADD_FAILURE() << "cannot watch " << folder.getFullPathName();
        return names;
    }

    action();

    // Aligned for the cast below. Events vary in length: a fixed header followed by `len` bytes of
    // padded name.
    alignas (inotify_event) char buffer[8192];
    for (ssize_t got; (got = read (watch, buffer, sizeof (buffer))) > 0;)
    {
        for (ssize_t at = 0; at < got;)
        {
            const auto* event = reinterpret_cast<const inotify_event*> (buffer + at);
            // An event with no name concerns the watched folder itself and is skipped.
            if (event->len > 0)
                names.push_back (juce::String::fromUTF8 (event->name));
            // Steps past the header and its name to the next event in the same read.
            at += (ssize_t) (sizeof (inotify_event) + event->len);
        }
    }
    close (watch);
    return names;
}

// The root attributes a stored sound must carry, in this exact order.
const std::vector<juce::String> rootAttributes { "presetName", "version", "chord", "orbit", "texture" };

/** Runs `check` in the C locale, then under a decimal comma; false when that locale is missing. */
template <typename Check>
bool inBothLocales (Check&& check)
{
    {
        // The C locale pass runs before `DecimalComma` changes anything, so a missing comma locale
        // still leaves these checks run.
        SCOPED_TRACE ("in the C locale");
        check();
    }

    // The locale object lives until return, so the second `check` runs under it.
    vorn::test::DecimalComma locale;
    if (! locale.active)
        return false;
    SCOPED_TRACE ("under a decimal comma");
    check();
    return true;
}
} // namespace

// Both paths are resolved from HOME, so they must follow the redirected home.
TEST (StoredFormats, UserFilesLiveInTheMusicFolder)
{
    ScopedHome home;
    VornPolyProcessor p;
    EXPECT_EQ (VornPolyProcessor::getUserPresetFolder(), home.folder.getChildFile ("Music/Kestrimo/VORN VUZO/Presets"));
    EXPECT_EQ (p.midiMap->defaultFile(), home.folder.getChildFile ("Music/Kestrimo/VORN VUZO/MIDI Map.xml"));
}

// Expected values are the defaults plus the eight values the session lists; every other parameter
// must stay at its default. `space_decay` is written as "4.5e0", so exponent notation must parse
// too.
TEST (StoredFormats, AHandWrittenSessionRestoresExactly)
{
    ScopedHome home;
    auto expected = defaultParamValues();
    expected[pid::filter_cutoff] = 1234.5f;
    expected[pid::filter_reso] = 0.85f;
    expected[pid::osc_a_fine] = -12.25f;
    expected[pid::lfo1_rate] = 0.375f;
    expected[pid::space_decay] = 4.5f;
    expected[pid::voice_count] = 2.0f;
    expected[pid::unison] = 3.0f;
    expected[pid::lfo1_sync] = 1.0f;

    // Each pass builds a fresh processor, so the comma pass cannot reuse values read in the C
    // locale.
    const bool bothRan = inBothLocales ([&] {
        VornPolyProcessor p;
        restore (p, hostBlob (sessionXml));

        expectValues (p.currentValues(), expected);
        // The stored 2.0 for `voice_count` must show as 32 voices.
        EXPECT_EQ (p.param (pid::voice_count).getCurrentValueAsText(), "32");
        EXPECT_EQ (p.engine.getChord(), (std::vector<int> { 48, 55, 62 }));
        EXPECT_EQ (p.orbit.toString(), "1,8,3;3,40,5");
        EXPECT_EQ (p.presetName, "Night Bloom");
        EXPECT_EQ (p.currentMaterial().texture, "/nowhere/pad.wav");
        // The second link has `action="1"` instead of a parameter, so its target is `actionBase +
        // 1`.
        expectLinks (*p.midiMap, { { 3, 74, pid::filter_cutoff }, { 16, 0, vorn::MidiMap::actionBase + 1 } });
    });
    // The skip is reported only after the C locale checks have run and passed.
    if (! bothRan)
        GTEST_SKIP() << vorn::test::DecimalComma::missing;
}

TEST (StoredFormats, TheHostBlobIsWrittenInItsWrapper)
{
    ScopedHome home;
    VornPolyProcessor p;
    restore (p, hostBlob (sessionXml));
    const auto blob = blobOf (p);
    const auto* bytes = static_cast<const char*> (blob.getData());

    // Tag, length field and trailing zero take 9 bytes, so anything shorter cannot hold even an
    // empty text.
    ASSERT_GT (blob.getSize(), 9u);
    EXPECT_EQ (std::string (bytes, 4), "VC2!");
    // The length field counts the text alone: the blob size minus the 9 bytes of wrapper.
    EXPECT_EQ ((size_t) juce::ByteOrder::littleEndianInt (bytes + 4), blob.getSize() - 9);
    EXPECT_EQ (bytes[blob.getSize() - 1], 0);

    const std::string text (bytes + 8, blob.getSize() - 9);
    EXPECT_EQ (text.rfind ("<?xml", 0), 0u);
    // The host text must hold no CR or LF at all.
    EXPECT_EQ (text.find_first_of ("\r\n"), std::string::npos) << "one line";

    const auto xml = juce::parseXML (juce::String::fromUTF8 (text.data(), (int) text.size()));
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getTagName(), "VORN_POLY");
    EXPECT_EQ (attributeNames (*xml), rootAttributes);
    EXPECT_EQ (xml->getStringAttribute ("chord"), "48 55 62");

    // Every parameter is written, not only the eight the session changed from their defaults.
    int params = 0;
    for (const auto* child : xml->getChildIterator())
    {
        if (child->hasTagName ("PARAM"))
        {
            ++params;
            EXPECT_EQ (attributeNames (*child), (std::vector<juce::String> { "id", "value" }));
        }
    }
    EXPECT_EQ (params, numParams);
    // The MIDI map is the final child, after every PARAM.
    EXPECT_EQ (xml->getChildElement (xml->getNumChildElements() - 1)->getTagName(), "MIDI_MAP") << "the map comes last";
    // The stored value is 0.85 itself, not its normalised form.
    EXPECT_NEAR (xml->getChildByAttribute ("id", "filter_reso")->getDoubleAttribute ("value"), 0.85, 1.0e-6) << "real units";
}

TEST (StoredFormats, AHandWrittenPresetFileLoadsExactly)
{
    ScopedHome home;
    // The preset uses CRLF line ends and attributes wrapped across lines, and is placed where
    // `listUserPresets` looks.
    const auto file = home.productFolder().getChildFile ("Presets/Glass Fixture.vornpoly");
    ASSERT_TRUE (file.getParentDirectory().createDirectory());
    ASSERT_TRUE (file.replaceWithText (presetText));

    auto expected = defaultParamValues();
    expected[pid::filter_reso] = 0.85f;
    expected[pid::env1_attack] = 0.0125f;
    expected[pid::eq_low] = -2.5f;
    expected[pid::osc_b_ratio] = 4.0f;
    expected[pid::pad_hold] = 1.0f;

    const bool bothRan = inBothLocales ([&] {
        VornPolyProcessor p;
        const auto listed = state::listUserPresets();
        // Exactly one preset is listed: the file written above.
        ASSERT_EQ (listed.size(), 1);
        ASSERT_TRUE (p.loadUserPreset (listed[0]));

        expectValues (p.currentValues(), expected);
        // The stored ratio of 4 must show as "x2".
        EXPECT_EQ (p.param (pid::osc_b_ratio).getCurrentValueAsText(), "x2");
        EXPECT_EQ (p.engine.getChord(), (std::vector<int> { 50, 57 }));
        EXPECT_EQ (p.orbit.toString(), "2,16,1");
        // The root still says "Stored Name", but the loaded name comes from the file's stem.
        EXPECT_EQ (p.presetName, "Glass Fixture") << "the file's name, not the stored one";
        EXPECT_TRUE (p.currentMaterial().texture.isEmpty());
    });
    if (! bothRan)
        GTEST_SKIP() << vorn::test::DecimalComma::missing;
}

// Saving from a restored session must write the XML declaration with CRLF, rename the sound to the
// file's stem and leave the MIDI map out.
TEST (StoredFormats, PresetFilesAreWrittenAsTextWithoutTheMap)
{
    ScopedHome home;
    VornPolyProcessor p;
    restore (p, hostBlob (sessionXml));
    const auto file = VornPolyProcessor::getUserPresetFolder().getChildFile ("Saved.vornpoly");
    ASSERT_TRUE (p.saveUserPreset (file));

    const auto text = file.loadFileAsString();
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"));
    const auto xml = juce::parseXML (text);
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getTagName(), "VORN_POLY");
    EXPECT_EQ (attributeNames (*xml), rootAttributes);
    EXPECT_EQ (xml->getStringAttribute ("presetName"), "Saved");
    EXPECT_EQ (xml->getChildByName ("MIDI_MAP"), nullptr);
    // Only PARAM children remain, one per parameter.
    EXPECT_EQ (xml->getNumChildElements(), numParams);
    EXPECT_NEAR (xml->getChildByAttribute ("id", "osc_a_fine")->getDoubleAttribute ("value"), -12.25, 1.0e-4);
}

// The map file exists before each processor is made, so its links must be read during
// construction. `saveDefault` must reproduce the fixture byte for byte, CRLF and indentation
// included.
TEST (StoredFormats, TheMidiMapFileIsReadAtStartAndWrittenByteForByte)
{
    ScopedHome home;
    const auto file = home.productFolder().getChildFile ("MIDI Map.xml");
    ASSERT_TRUE (file.getParentDirectory().createDirectory());

    const bool bothRan = inBothLocales ([&] {
        // Rewritten in each pass, so the second pass reads the fixture rather than the first
        // pass's save.
        ASSERT_TRUE (file.replaceWithText (midiMapText));
        VornPolyProcessor p;
        expectLinks (*p.midiMap, { { 1, 7, pid::master_volume }, { 3, 74, pid::filter_cutoff }, { 16, 127, vorn::MidiMap::actionBase + 2 } });

        p.midiMap->saveDefault();
        EXPECT_EQ (file.loadFileAsString(), midiMapText);
    });
    if (! bothRan)
        GTEST_SKIP() << vorn::test::DecimalComma::missing;
}

// State is saved under a decimal comma, then read back both in the C locale and under the comma.
TEST (StoredFormats, ASoundSavedUnderADecimalCommaComesBackTheSame)
{
    ScopedHome home;
    const auto presetFile = VornPolyProcessor::getUserPresetFolder().getChildFile ("Comma.vornpoly");
    ParamValues saved {};
    juce::MemoryBlock blob;

    {
        vorn::test::DecimalComma locale;
        // Skips before anything is saved when the comma locale is unavailable.
        if (! locale.active)
            GTEST_SKIP() << vorn::test::DecimalComma::missing;

        VornPolyProcessor original;
        for (const auto& [index, value] : { std::pair { pid::filter_reso, 0.85f }, { pid::filter_cutoff, 1234.5f },
                                            { pid::osc_b_fine, -3.3f }, { pid::lfo2_rate, 0.07f },
                                            { pid::master_volume, 1.25f }, { pid::space_pre, 12.5f } })
        {
            auto& param = original.param (index);
            // Parameters take normalised values, so each real value passes through
            // `convertTo0to1`. The results are read back into `saved`, so comparisons use what the
            // processor actually holds.
            param.setValueNotifyingHost (param.convertTo0to1 (value));
        }
        original.engine.setChord ({ 47, 54 });
        // Slot 2 * 128 + 21 = 277 is read back as channel 3, CC 21, and the stored `filter_reso +
        // 1` comes back as target `filter_reso`. Slots therefore run channel by channel from
        // channel 1, and each holds its target plus one.
        original.midiMap->links[(size_t) (2 * 128 + 21)].store (pid::filter_reso + 1);
        saved = original.currentValues();
        blob = blobOf (original);
        ASSERT_TRUE (original.saveUserPreset (presetFile));
    }

    const bool bothRan = inBothLocales ([&] {
        VornPolyProcessor fromBlob;
        restore (fromBlob, blob);
        expectValues (fromBlob.currentValues(), saved);
        EXPECT_EQ (fromBlob.engine.getChord(), (std::vector<int> { 47, 54 }));
        expectLinks (*fromBlob.midiMap, { { 3, 21, pid::filter_reso } });

        VornPolyProcessor fromFile;
        ASSERT_TRUE (fromFile.loadUserPreset (presetFile));
        expectValues (fromFile.currentValues(), saved);
        expectLinks (*fromFile.midiMap, { { 3, 21, pid::filter_reso } });
    });
    if (! bothRan)
        GTEST_SKIP() << vorn::test::DecimalComma::missing;
}

// A save is watched to learn every name it creates in the preset folder.
TEST (StoredFormats, AHalfWrittenPresetNeverShowsInTheList)
{
    ScopedHome home;
    VornPolyProcessor p;
    const auto folder = VornPolyProcessor::getUserPresetFolder();
    ASSERT_TRUE (folder.createDirectory());

    const auto created = filesCreatedBy (folder, [&] { ASSERT_TRUE (p.saveUserPreset (folder.getChildFile ("Dark"))); });
    // A save that writes only the final file would show one name.
    ASSERT_GE (created.size(), 2u) << "the save writes beside the preset first";

    // Whatever a crash mid-save leaves behind stays out of the USER list.
    const auto written = folder.getChildFile ("Dark.vornpoly").loadFileAsString();
    for (const auto& name : created)
    {
        if (name != "Dark.vornpoly")
        {
            // Each leftover name gets a complete, valid preset, so the listing can leave it out
            // only by its name and not by failing to parse it.
            ASSERT_TRUE (folder.getChildFile (name).replaceWithText (written));
        }
    }

    // Only the finished preset may be listed.
    const auto listed = state::listUserPresets();
    ASSERT_EQ (listed.size(), 1);
    EXPECT_EQ (listed[0].getFileName(), "Dark.vornpoly");
}
