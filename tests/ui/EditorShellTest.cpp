// The editor shell's parts one by one: layout, header, settings, menus, shortcuts, naming of
// undo steps, dropped files and the timer. The whole editor as a player meets it is in
// EditorWindowTest.

#include "UiTestSupport.h"

#include "VornPolyEditor.h"
#include "patch/FactoryPresets.h"
#include "patch/RandomParts.h"
#include "patch/StateTree.h"
#include "ui/controls/ParamChange.h"
#include "ui/shell/EditorSettings.h"
#include "ui/shell/HeaderPaint.h"
#include "ui/shell/MidiMenus.h"
#include "ui/shell/PresetMenu.h"
#include "ui/shell/ViewMenu.h"

using namespace vorn::poly;
using namespace vorn::poly::test;
namespace shell = vorn::poly::ui;

namespace
{
// A flat copy of one popup item, so that menus can be compared as plain vectors.
struct MenuItem
{
    int id;
    juce::String text;
    bool enabled, ticked, hasSubMenu;
};

/** The items of a menu (without descending into submenus), headers and separators left out. */
std::vector<MenuItem> itemsOf (const juce::PopupMenu& menu)
{
    std::vector<MenuItem> items;
    // The false argument keeps the iterator on this level; submenus are reached only through
    // hasSubMenu.
    for (juce::PopupMenu::MenuItemIterator it (menu, false); it.next();)
    {
        const auto& item = it.getItem();
        // Separators and section headers are dropped, so indexes into the result count selectable
        // rows only.
        if (! item.isSeparator && ! item.isSectionHeader)
            items.push_back ({ item.itemID, item.text, item.isEnabled, item.isTicked, item.subMenu != nullptr });
    }
    return items;
}

// Lists the section headers only, in menu order.
juce::StringArray headersOf (const juce::PopupMenu& menu)
{
    juce::StringArray headers;
    for (juce::PopupMenu::MenuItemIterator it (menu, false); it.next();)
        if (it.getItem().isSectionHeader)
            headers.add (it.getItem().text);
    return headers;
}

// Built on itemsOf, so a header can never be counted as ticked.
juce::StringArray tickedOf (const juce::PopupMenu& menu)
{
    juce::StringArray ticked;
    for (const auto& item : itemsOf (menu))
        if (item.ticked)
            ticked.add (item.text);
    return ticked;
}

/** Counts the paints of everything under it: laid over the design surface, it sees every
    repaint the editor asks for. */
struct PaintCounter : juce::Component
{
    // Takes no clicks, for itself or its children, and hides from accessibility, so laying it over
    // the header changes nothing but the paint count.
    PaintCounter()
    {
        setInterceptsMouseClicks (false, false);
        setAccessible (false);
    }
    // Each paint the editor triggers over this area adds one.
    void paint (juce::Graphics&) override { ++paints; }
    int paints = 0;
};

// Members are built in declaration order. ScopedHome and the skin exist before the processor, and
// the editor, declared after the processor, is destroyed before it.
struct EditorShellTest : ::testing::Test
{
    ScopedHome home;
    ScopedSkin skin { Skin::Space };
    VornPolyProcessor processor;
    std::unique_ptr<VornPolyEditor> editor;

    // Replaces any editor already open, so one test can reopen the editor after changing the
    // settings file.
    VornPolyEditor& open()
    {
        editor = std::make_unique<VornPolyEditor> (processor);
        return *editor;
    }

    // Each report is appended to reported, so the menu handlers' messages can be checked in order
    // afterwards.
    std::function<void (const juce::String&)> recorder()
    {
        return [this] (const juce::String& s) { reported.add (s); };
    }

    juce::StringArray reported;
};
} // namespace

TEST_F (EditorShellTest, HeaderControlsCarryTheirTextsTipsStylesAndMidiTargets)
{
    auto& e = open();
    struct Row
    {
        juce::Button* button;
        juce::String text, tip, style;
        // A button without the midiTarget property is recorded as −1.
        int midiTarget; // -1: none
    };
    // Texts, tips, styles and MIDI targets of the header buttons; an empty field means the button
    // carries none.
    const Row rows[] = {
        { &e.prevButton, "<", {}, "icon", 100002 },
        { &e.nextButton, ">", {}, "icon", 100001 },
        { &e.presetButton, "INIT", {}, "preset", -1 },
        { &e.saveButton, "SAVE", {}, {}, -1 },
        { &e.randomKey, {}, "RANDOM: pick what changes (OSC, FILTER, ENV, FX ...) and how much, then ROLL", {}, 100000 },
        { &e.undoKey, {}, "UNDO (cmd-Z)", {}, -1 },
        { &e.redoKey, {}, "REDO (cmd-shift-Z)", {}, -1 },
        { &e.historyKey, {}, "HISTORY: every change, newest at the top; click one to go back to it", {}, -1 },
        { &e.resetKey, {}, "RESET: choose what to reset (SOUND ONLY, ALL BUT NOTES + SAMPLE, EVERYTHING, or part by part). Everything else stays; UNDO takes it back. The skin and size always stay", {}, -1 },
        { &e.midiButton, {}, "MIDI: what your controller is linked to. Right-click any knob, switch or button > MIDI LEARN; PROGRAM CHANGE picks a preset", {}, -1 },
        { &e.skinButton, {}, "SKIN (SPACE / VORN) and SIZE (70 to 175 %). You can also drag the bottom-right corner.", {}, -1 },
        { &e.tabs[0], "PAD", "PAD: six big macros, the XY pad, HOLD / FREEZE / CHORD. A pad in two minutes.", "tab", -1 },
        { &e.tabs[1], "SYNTH", "SYNTH: the oscillators, SUB, NOISE, TEXTURE, the filters and envelopes, the voices.", "tab", -1 },
        { &e.tabs[2], "MOD", "MOD: the LFOs and the MOD matrix (what moves what).", "tab", -1 },
        { &e.tabs[3], "FX", "FX: the inserts, sends, ECHO, SPACE, EQ and the master.", "tab", -1 },
        { &e.tabs[4], "ORBIT", "ORBIT: planets circle a sun and play a note each time they cross a beam.", "tab", -1 },
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.button->getName() + " " + row.text);
        // An empty expected text skips the text check; the tip and style are still compared, so an
        // empty tip must really be empty.
        if (row.text.isNotEmpty())
        {
            EXPECT_EQ (row.button->getButtonText(), row.text);
        }
        EXPECT_EQ (row.button->getTooltip(), row.tip);
        EXPECT_EQ (row.button->getProperties()["style"].toString(), row.style);
        const auto& props = row.button->getProperties();
        // A missing property is read as −1 to match the table, rather than as a default variant.
        EXPECT_EQ (props.contains ("midiTarget") ? (int) props["midiTarget"] : -1, row.midiTarget);
    }
    EXPECT_EQ (e.titleSpot.getTooltip(), "THANK YOU: the people behind this");
    // The title spot acts as a link, so it shows the pointing hand.
    EXPECT_EQ (e.titleSpot.getMouseCursor(), juce::MouseCursor (juce::MouseCursor::PointingHandCursor));
}

TEST_F (EditorShellTest, TextIsSetInTheEmbeddedFaceThoughTextWasMeasuredBeforeTheEditorOpened)
{
    // A host (and the pages as they are built) resolve the default face through JUCE's own
    // look and feel first; JUCE caches what it found then.
    juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
    // Clears the cache, so the next lookup resolves the default face anew, as a host would before
    // the editor opens.
    juce::Typeface::clearTypefaceCache();
    // The starting point: before the editor opens, the plain default is not the embedded face.
    ASSERT_NE (juce::Font (13.0f).getTypefacePtr()->getName(), "Saira Condensed");

    open();
    EXPECT_EQ (LookAndFeel::font (13.0f).getTypefacePtr()->getName(), "Saira Condensed");
    // A bare juce::Font at another size must now also resolve to the embedded face, as JUCE's own
    // menus and tips use it.
    EXPECT_EQ (juce::Font (15.0f).getTypefacePtr()->getName(), "Saira Condensed") << "JUCE's own menus and tips";
}

TEST_F (EditorShellTest, DesignSurfaceIsLaidOutInUnitsAndScaledAsAWhole)
{
    auto& e = open();
    // Bounds in design units on the fixed 1000 × 640 surface. They hold at any scale, because only
    // the content's transform changes.
    const std::pair<juce::Component*, juce::Rectangle<int>> table[] = {
        { &e.presetButton, { 272, 14, 124, 30 } }, { &e.prevButton, { 240, 16, 26, 26 } },
        { &e.nextButton, { 402, 16, 26, 26 } },    { &e.saveButton, { 440, 17, 50, 24 } },
        { &e.randomKey, { 496, 16, 26, 26 } },     { &e.undoKey, { 524, 16, 26, 26 } },
        { &e.redoKey, { 552, 16, 26, 26 } },       { &e.historyKey, { 580, 16, 26, 26 } },
        { &e.resetKey, { 608, 16, 26, 26 } },      { &e.midiButton, { 636, 16, 26, 26 } },
        { &e.skinButton, { 666, 16, 26, 26 } },    { &e.tabs[0], { 700, 12, 56, 36 } },
        { &e.tabs[4], { 924, 12, 56, 36 } },       { &e.padPage, { 24, 64, 952, 552 } },
        { &e.orbitPage, { 24, 64, 952, 552 } },
    };
    for (const auto& [c, bounds] : table)
        EXPECT_EQ (c->getBounds(), bounds) << c->getName();

    const auto title = e.titleSpot.getBounds();
    EXPECT_EQ (title.withWidth (0), juce::Rectangle<int> (20, 12, 0, 32));
    // The title's width follows the heading text at 26, rounded, plus 8.
    EXPECT_EQ (title.getWidth(), juce::roundToInt (LookAndFeel::heading (26.0f).getStringWidthFloat ("VORN VUZO")) + 8);

    // Sizes from the view menu and from the corner: the surface keeps its units and scales.
    for (const auto& [scale, w, h] : { std::tuple { 0.7, 700, 448 }, { 1.75, 1750, 1120 }, { 9.0, 1750, 1120 }, { 0.1, 700, 448 } })
    {
        e.setScale (scale);
        EXPECT_EQ (e.getWidth(), w);
        EXPECT_EQ (e.getHeight(), h);
        // The content keeps its 1000 × 640 units. At 0.7, the transform's diagonal is 700 / 1000 =
        // 0.7.
        EXPECT_EQ (e.content.getBounds(), juce::Rectangle<int> (0, 0, 1000, 640));
        EXPECT_FLOAT_EQ (e.content.getTransform().mat00, (float) w / 1000.0f);
        EXPECT_FLOAT_EQ (e.content.getTransform().mat11, (float) w / 1000.0f);
    }

    auto* limits = e.getConstrainer();
    ASSERT_NE (limits, nullptr);
    EXPECT_EQ (limits->getMinimumWidth(), 700);
    EXPECT_EQ (limits->getMinimumHeight(), 448);
    EXPECT_EQ (limits->getMaximumWidth(), 1750);
    EXPECT_EQ (limits->getMaximumHeight(), 1120);
    // The fixed ratio is 1000 / 640 = 1.5625.
    EXPECT_DOUBLE_EQ (limits->getFixedAspectRatio(), 1.5625);
    EXPECT_TRUE (e.isResizable());
}

TEST_F (EditorShellTest, SkyIsTheSameOnEveryRepaintWholeOrInPart)
{
    auto& e = open();
    e.setStatus ("MIDI  |  CUTOFF  <  CC 74, CHANNEL 1");
    // With the page hidden, only the sky and the header are left to compare.
    e.padPage.setVisible (false); // the bare sky
    const auto whole = paintImage (e);
    const auto again = paintImage (e);
    // Every third pixel in each direction is compared, which is enough to catch a sky that changes
    // between paints.
    for (int y = 0; y < whole.getHeight(); y += 3)
        for (int x = 0; x < whole.getWidth(); x += 3)
            ASSERT_EQ (whole.getPixelAt (x, y), again.getPixelAt (x, y)) << "at " << x << ", " << y;

    // A repaint of the meter, the status strip or a patch of sky alone draws exactly those
    // pixels again.
    for (auto area : { shell::header::meterArea(), shell::header::statusArea(), juce::Rectangle<int> (300, 200, 150, 150) })
    {
        // A fresh, cleared image, clipped to one area, so the editor paints that area alone.
        juce::Image part (juce::Image::ARGB, e.getWidth(), e.getHeight(), true, juce::SoftwareImageType());
        juce::Graphics g (part);
        g.reduceClipRegion (area);
        // The partial paint must match the whole one pixel for pixel inside the clip, so no
        // drawing may depend on the clip's extent.
        e.paintEntireComponent (g, true);
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                ASSERT_EQ (part.getPixelAt (x, y), whole.getPixelAt (x, y)) << "at " << x << ", " << y;
    }

    // The first star of the seeded field lands where its two draws put it, brighter than the sky.
    juce::Random stars (2026);
    // Capped just below 1, so that x stays below 1000 and y below 640.
    const int sx = (int) (std::min (stars.nextFloat(), 0.9999999f) * 1000.0f);
    const int sy = (int) (std::min (stars.nextFloat(), 0.9999999f) * 640.0f);
    const auto brightness = [&] (int x, int y) { return whole.getPixelAt (x, y).getPerceivedBrightness(); };
    // The star must outshine the sky 4 px diagonally away by more than 0.01.
    EXPECT_GT (brightness (sx, sy), brightness (sx + 4, sy + 4) + 0.01f);

    // The glow sits up and right; the VORN skin has none of the sky.
    EXPECT_GT (whole.getPixelAt (720, 128).getBlue(), whole.getPixelAt (150, 600).getBlue());
    e.applySkin (Skin::Vorn, false);
    const auto vorn = paintImage (e);
    // Under VORN, both the glow spot and the star spot are the plain background colour.
    EXPECT_EQ (vorn.getPixelAt (720, 130), getPalette (Skin::Vorn).background);
    EXPECT_EQ (vorn.getPixelAt (sx, sy), getPalette (Skin::Vorn).background);
}

TEST_F (EditorShellTest, StatusLineShowsForFourSecondsButWaitsForALearn)
{
    auto& e = open();
    // Counts the strongly green pixels in the status strip, used here as the sign that
    // accent-coloured text is showing.
    const auto accentPixels = [&e] {
        const auto image = paintImage (e);
        int n = 0;
        const auto area = shell::header::statusArea();
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                if (image.getPixelAt (x, y).getGreen() > 150)
                    ++n;
        return n;
    };
    EXPECT_EQ (accentPixels(), 0);

    // The processor's callback feeds the editor's status line directly.
    processor.onStatus ("MIDI  |  PROGRAM 5  |  SHIMMER STRINGS"); // the processor's own lines arrive here
    EXPECT_EQ (e.getStatus(), "MIDI  |  PROGRAM 5  |  SHIMMER STRINGS");
    EXPECT_GT (accentPixels(), 20);

    // A learn is now waiting for a controller.
    processor.midiMap->learnTarget = pid::filter_cutoff;
    // 4.3 seconds, past the four-second lifetime: the waiting learn keeps the line anyway, and the
    // MIDI button stays lit.
    pump (4300);
    EXPECT_FALSE (e.getStatus().isEmpty()) << "a waiting learn keeps the line";
    EXPECT_TRUE (e.midiButton.getToggleState());

    processor.midiMap->learnTarget = -1;
    // The four seconds are already gone, so 200 ms more is enough to clear the line once the learn
    // ends.
    pump (200);
    EXPECT_TRUE (e.getStatus().isEmpty());
    EXPECT_FALSE (e.midiButton.getToggleState());
    EXPECT_EQ (accentPixels(), 0);
}

TEST_F (EditorShellTest, SettingsThatCannotBeReadGiveDefaultsAndAreWrittenSanelyAfterAChange)
{
    // The file sits under the scoped home, so each case can overwrite it freely.
    const auto file = shell::EditorSettings::defaultFile();
    const auto xml = [] (const juce::String& values)
    { return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PROPERTIES>" + values + "</PROPERTIES>\n"; };
    struct Case
    {
        const char* what;
        juce::String content;
        Skin skin;
        int width;
    };
    // Each row is file content with the skin and width the editor must open with. Unreadable
    // content gives SPACE at 1000; a scale of 9 is clamped to 1750; "0" means VORN.
    const Case cases[] = {
        { "not XML", "this is not a settings file", Skin::Space, 1000 },
        { "binary", juce::String::fromUTF8 ("PROP\x7f\x7f\x7f\x7f"), Skin::Space, 1000 },
        { "a scale of 9", xml ("<VALUE name=\"scale\" val=\"9\"/>"), Skin::Space, 1750 },
        { "a scale of abc", xml ("<VALUE name=\"scale\" val=\"abc\"/>"), Skin::Space, 1000 },
        { "a scale of nan", xml ("<VALUE name=\"scale\" val=\"nan\"/>"), Skin::Space, 1000 },
        { "an unknown skin", xml ("<VALUE name=\"skin\" val=\"purple\"/>"), Skin::Space, 1000 },
        { "an instruction inside", xml ("<?x?><VALUE name=\"skin\" val=\"0\"/>"), Skin::Space, 1000 },
        { "VORN at 150 %", xml ("<VALUE name=\"skin\" val=\"0\"/><VALUE name=\"scale\" val=\"1.5\"/>"), Skin::Vorn, 1500 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Reset each time, because opening the editor sets the current skin from the file.
        currentSkin() = Skin::Space;
        ASSERT_TRUE (file.getParentDirectory().createDirectory());
        ASSERT_TRUE (file.replaceWithText (c.content));
        {
            auto& e = open();
            EXPECT_EQ (currentSkin(), c.skin);
            EXPECT_EQ (e.getWidth(), c.width);
            // Applies the skin with the flag set and closes the editor. The checks after the block
            // expect the file to have been rewritten as a well-formed PROPERTIES document.
            e.applySkin (currentSkin(), true);
            // Destroys the editor inside the block, so e is never used after it is gone.
            editor.reset();
        }

        const auto written = juce::parseXML (file);
        ASSERT_NE (written, nullptr) << file.loadFileAsString();
        EXPECT_EQ (written->getTagName(), "PROPERTIES");
        auto reread = shell::EditorSettings::openAt (file);
        EXPECT_EQ (reread->skin(), c.skin);
        // Only "0" or "1" may be written for the skin, whatever odd value was read.
        EXPECT_TRUE (reread->text ("skin") == "0" || reread->text ("skin") == "1") << reread->text ("skin");
        const auto scale = reread->text ("scale");
        // The scale may be absent. When it is present it must equal width / 1000, so a read of 9
        // is written back as 1.75.
        if (scale.isNotEmpty())
        {
            EXPECT_DOUBLE_EQ (scale.getDoubleValue(), c.width / 1000.0) << "the scale is written back as it was read";
        }
    }
}

TEST_F (EditorShellTest, WorksWithoutASettingsFile)
{
    const auto place = shell::EditorSettings::defaultFile();
    // A folder in place of the file, so the settings cannot be opened at all.
    ASSERT_TRUE (place.createDirectory()); // a folder where the file should be
    auto& e = open();
    // With no settings object, the editor still opens at the default 1000 px.
    EXPECT_EQ (e.getSettings(), nullptr);
    EXPECT_EQ (e.getWidth(), 1000);
    e.viewMenuChosen (shell::viewmenu::vornItem);
    // The fifth size item gives a width of 1300. The skin and size change even though nothing can
    // be stored.
    e.viewMenuChosen (shell::viewmenu::firstSizeItem + 4);
    EXPECT_EQ (currentSkin(), Skin::Vorn);
    EXPECT_EQ (e.getWidth(), 1300);
    EXPECT_TRUE (place.isDirectory());
}

TEST_F (EditorShellTest, ViewMenuTicksTheSkinAndTheNearestSizeAndStoresChoices)
{
    struct Case
    {
        Skin skin;
        int width;
        juce::StringArray ticked;
    };
    // Widths of 1000 and 1010 both tick 100 %, but 1025 ticks no size at all, so a size is ticked
    // only when the width lies within that margin of it.
    const Case cases[] = {
        { Skin::Space, 1000, { "SPACE", "100 %" } },
        { Skin::Space, 1010, { "SPACE", "100 %" } },
        { Skin::Space, 1025, { "SPACE" } },
        { Skin::Vorn, 700, { "VORN", "70 %" } },
        { Skin::Vorn, 1750, { "VORN", "175 %" } },
    };
    for (const auto& c : cases)
        EXPECT_EQ (tickedOf (shell::viewmenu::make (c.skin, c.width)), c.ticked) << c.width;

    const auto menu = shell::viewmenu::make (Skin::Space, 1000);
    EXPECT_EQ (headersOf (menu), juce::StringArray ({ "SKIN", "SIZE  (or drag the bottom-right corner)" }));
    EXPECT_EQ (itemsOf (menu).size(), 9u);

    auto& e = open();
    // The sixth size item is 150 %: 1500 × 960.
    e.viewMenuChosen (shell::viewmenu::firstSizeItem + 5); // 150 %
    EXPECT_EQ (e.getWidth(), 1500);
    EXPECT_EQ (e.getHeight(), 960);
    e.viewMenuChosen (shell::viewmenu::vornItem);
    EXPECT_EQ (currentSkin(), Skin::Vorn);
    // ID 0 is a dismissed menu, so it must leave everything as it was.
    e.viewMenuChosen (0); // dismissed
    // A corner resize; the stored scale still reads 1.5 afterwards, and the choices are already in
    // the file.
    e.setSize (1234, 790); // the corner
    EXPECT_EQ (e.getSettings()->text ("scale"), "1.5");
    EXPECT_EQ (e.getSettings()->text ("skin"), "0");
    EXPECT_FALSE (e.getSettings()->getFile().loadFileAsString().isEmpty()) << "saved at once";
}

TEST_F (EditorShellTest, PresetMenuListsTheFactoryByCategoryAndTheUserFolder)
{
    const auto& presets = getFactoryPresets();
    // Preset index 5 is menu ID 6, because menu IDs are the index plus 1. That is why only ID 6
    // should be ticked.
    processor.loadFactoryPreset (5);

    const auto check = [&] (const juce::PopupMenu& menu, const juce::Array<juce::File>& files)
    {
        // One counter per factory preset, so that a missing or duplicated entry shows.
        std::vector<int> seen (presets.size(), 0);
        juce::StringArray categories;
        const auto top = itemsOf (menu);
        for (const auto& item : top)
        {
            // A top-level item with no submenu must be an INIT preset.
            if (! item.hasSubMenu)
            {
                ASSERT_GE (item.id, 1);
                EXPECT_EQ (presets[(size_t) item.id - 1].category, "INIT") << item.text;
                ++seen[(size_t) item.id - 1];
                continue;
            }
            categories.add (item.text);
        }
        EXPECT_EQ (categories.joinIntoString (" "), "PAD LEAD KEYS PLUCK BASS FX ORBIT USER");

        for (juce::PopupMenu::MenuItemIterator it (menu, false); it.next();)
        {
            const auto& item = it.getItem();
            if (item.subMenu == nullptr)
                continue;
            for (const auto& sub : itemsOf (*item.subMenu))
            {
                if (item.text == "USER")
                {
                    // USER items are numbered from firstUserItem, indexing the given file list.
                    EXPECT_EQ (sub.text, files[sub.id - shell::presetmenu::firstUserItem].getFileNameWithoutExtension());
                    continue;
                }
                const auto& preset = presets[(size_t) sub.id - 1];
                EXPECT_EQ (preset.category, item.text);
                EXPECT_EQ (preset.name, sub.text);
                EXPECT_EQ (sub.ticked, sub.id == 6) << "only the current sound is ticked";
                ++seen[(size_t) sub.id - 1];
            }
            if (item.text == "USER")
            {
                // The USER submenu is enabled only when there are files to list.
                EXPECT_EQ (item.isEnabled, ! files.isEmpty());
            }
        }
        EXPECT_EQ (std::count (seen.begin(), seen.end(), 1), (long) presets.size()) << "every factory sound once";
    };

    check (shell::presetmenu::make (processor.presetName, {}), {});

    // These files need not exist: the menu is built from their names only.
    const juce::Array<juce::File> files { home.folder.getChildFile ("Dark.vornpoly"), home.folder.getChildFile ("Bright.vornpoly") };
    check (shell::presetmenu::make (processor.presetName, files), files);
}

TEST_F (EditorShellTest, UserPresetsLoadAsOneStepAndForeignFilesAreRefused)
{
    auto& e = open();
    const auto folder = VornPolyProcessor::getUserPresetFolder();
    ASSERT_TRUE (folder.createDirectory());

    // The normalised 0.8 is stored in the preset and compared below after conversion.
    processor.param (pid::filter_reso).setValueNotifyingHost (0.8f);
    // The name is given without an extension. The status shows it in capitals, and the file is
    // written as Dark.vornpoly.
    e.saveChosenFile (folder.getChildFile ("Dark"));
    EXPECT_EQ (e.getStatus(), "SAVED  |  DARK");
    EXPECT_EQ (processor.presetName, "Dark");
    ASSERT_TRUE (folder.getChildFile ("Dark.vornpoly").existsAsFile());

    folder.getChildFile ("Foreign.vornpoly").replaceWithText ("<OTHER_SYNTH/>");
    const char broken[] = "\xff\xfe not xml";
    folder.getChildFile ("Broken.vornpoly").replaceWithData (broken, sizeof (broken) - 1);
    // A folder carrying the preset extension must not be listed.
    folder.getChildFile ("Folder.vornpoly").createDirectory();
    const auto files = vorn::poly::state::listUserPresets();
    // Dark, Foreign and Broken: files are listed whether they read or not.
    ASSERT_EQ (files.size(), 3) << "folders are not presets";

    processor.loadFactoryPreset (0);
    // The history is emptied, so the count below holds only what the menu loads added.
    processor.undoManager.clearUndoHistory();
    for (int i = 0; i < files.size(); ++i)
    {
        const auto name = files[i].getFileNameWithoutExtension();
        SCOPED_TRACE (name);
        e.presetMenuChosen (shell::presetmenu::firstUserItem + i, files);
        if (name == "Dark")
        {
            EXPECT_EQ (processor.presetName, "Dark");
            EXPECT_EQ (undoLabels (processor)[0], "PRESET  Dark");
            // The parameter stores plain values, so the saved 0.8 is converted before comparing.
            EXPECT_NEAR (real (processor, pid::filter_reso), processor.param (pid::filter_reso).convertFrom0to1 (0.8f), 1e-4);
        }
        else
        {
            EXPECT_EQ (e.getStatus(), "PRESET  |  " + name.toUpperCase() + "  |  NOT A PRESET THIS SYNTH CAN READ");
        }
    }
    // Only the Dark load made a step; the refused files added none.
    EXPECT_EQ (undoLabels (processor).size(), 1);

    e.presetMenuChosen (shell::presetmenu::firstUserItem + 7, files); // beyond the list
    e.presetMenuChosen (0, files);                                     // dismissed
    // Factory menu ID 3 is program index 2.
    e.presetMenuChosen (3, files);
    EXPECT_EQ (processor.getCurrentProgram(), 2);
    EXPECT_EQ (undoLabels (processor)[0], "PRESET  " + getFactoryPresets()[2].name);
}

TEST_F (EditorShellTest, SavingWhereNothingCanBeWrittenSaysSoAndKeepsTheName)
{
    auto& e = open();
    // A plain file used as a parent folder, so that the save cannot create its file.
    const auto notAFolder = home.folder.getChildFile ("plain-file");
    ASSERT_TRUE (notAFolder.replaceWithText ("x"));
    e.saveChosenFile (notAFolder.getChildFile ("Dark.vornpoly"));
    EXPECT_EQ (e.getStatus(), "SAVE FAILED  |  DARK  |  THE FOLDER CANNOT BE WRITTEN");
    // A failed save keeps the old preset name and leaves the existing file untouched.
    EXPECT_EQ (processor.presetName, "INIT");
    EXPECT_EQ (notAFolder.loadFileAsString(), "x");
}

TEST_F (EditorShellTest, MidiMenuOfAControlOffersLearnForgetAndCancel)
{
    auto& map = *processor.midiMap;
    // Flattens a menu into its headers followed by "ID text" for each item.
    const auto texts = [] (const juce::PopupMenu& m)
    {
        juce::StringArray t = headersOf (m);
        for (const auto& item : itemsOf (m))
            t.add (juce::String (item.id) + " " + item.text);
        return t;
    };

    EXPECT_EQ (texts (shell::midimenu::makeControlMenu (processor, pid::filter_cutoff)),
               juce::StringArray ({ "CUTOFF  |  MIDI", "1 MIDI LEARN  -  then move a knob or fader on your controller" }));

    map.links[(size_t) (2 * 128 + 74)] = pid::filter_cutoff + 1; // CC 74 on channel 3
    // A second link to CUTOFF: CC 20 on channel 6. The FORGET item still names only CC 74 on
    // channel 3.
    map.links[(size_t) (5 * 128 + 20)] = pid::filter_cutoff + 1;
    // A learn waiting for another target is what adds CANCEL MIDI LEARN.
    map.learnTarget = 100001;
    EXPECT_EQ (texts (shell::midimenu::makeControlMenu (processor, pid::filter_cutoff)),
               juce::StringArray ({ "CUTOFF  |  MIDI", "1 MIDI LEARN  -  then move a knob or fader on your controller",
                                    "2 FORGET MIDI  (CC 74, channel 3)", "3 CANCEL MIDI LEARN" }));
    EXPECT_EQ (headersOf (shell::midimenu::makeControlMenu (processor, 100000))[0], "RANDOM  |  MIDI");

    const auto report = recorder();
    shell::midimenu::applyControlChoice (processor, pid::filter_cutoff, shell::midimenu::learnItem, report);
    // Choosing LEARN replaces the waiting target, 100001, with CUTOFF.
    EXPECT_EQ (map.learnTarget.load(), pid::filter_cutoff) << "arming replaces the waiting target";
    shell::midimenu::applyControlChoice (processor, pid::filter_cutoff, shell::midimenu::forgetItem, report);
    // FORGET removes both links to CUTOFF and saves the map to its file at once.
    EXPECT_TRUE (map.getLinks().empty());
    EXPECT_TRUE (map.defaultFile().existsAsFile()) << "saved at once";
    shell::midimenu::applyControlChoice (processor, pid::filter_cutoff, shell::midimenu::cancelItem, report);
    EXPECT_EQ (map.learnTarget.load(), -1);
    // A dismissed menu, ID 0, reports nothing: there are three reports, not four.
    shell::midimenu::applyControlChoice (processor, pid::filter_cutoff, 0, report);
    EXPECT_EQ (reported, juce::StringArray ({ "MIDI LEARN  |  CUTOFF  |  MOVE A KNOB OR FADER ON YOUR CONTROLLER",
                                              "MIDI  |  CUTOFF  |  FORGOTTEN", "MIDI LEARN  |  CANCELLED" }));
}

TEST_F (EditorShellTest, LinksOverviewListsFortyEightLinksAndForgetsAll)
{
    auto& map = *processor.midiMap;
    auto empty = itemsOf (shell::midimenu::makeLinksMenu (processor));
    // With no links, there are three rows, and the forget-all row is disabled.
    ASSERT_EQ (empty.size(), 3u);
    EXPECT_EQ (empty[0].text, "Nothing learned yet");
    EXPECT_EQ (empty[1].text, "PROGRAM CHANGE picks a factory preset");
    EXPECT_EQ (empty[2].text, "Forget all MIDI learn");
    EXPECT_FALSE (empty[2].enabled);

    // Sixty links, CC 0 to 59 on channel 1, each pointing at the parameter with that index.
    for (int cc = 0; cc < 60; ++cc)
        map.links[(size_t) cc] = cc + 1;
    map.learnTarget = 3;
    const auto menu = shell::midimenu::makeLinksMenu (processor);
    const auto items = itemsOf (menu);
    EXPECT_EQ (headersOf (menu)[0], "Right-click any knob, switch or button > MIDI LEARN");
    // 52 items: 48 link rows, the "... and 12 more" row (60 − 48), the PROGRAM CHANGE row, CANCEL
    // and FORGET ALL.
    ASSERT_EQ (items.size(), 52u);
    EXPECT_EQ (items[0].text, "CC 0  ch 1   >   " + processor.describeMidiTarget (0));
    EXPECT_EQ (items[48].text, "... and 12 more");
    // The first 50 rows only inform, so none of them can be chosen.
    for (size_t i = 0; i < 50; ++i)
        EXPECT_FALSE (items[i].enabled) << items[i].text;
    EXPECT_EQ (items[50].text, "CANCEL MIDI LEARN");
    EXPECT_EQ (items[51].id, shell::midimenu::forgetAllItem);
    EXPECT_TRUE (items[51].enabled);

    shell::midimenu::applyLinksChoice (processor, shell::midimenu::cancelLearnItem, recorder());
    shell::midimenu::applyLinksChoice (processor, shell::midimenu::forgetAllItem, recorder());
    EXPECT_TRUE (map.getLinks().empty());
    EXPECT_EQ (map.learnTarget.load(), -1);
    EXPECT_EQ (reported, juce::StringArray ({ "MIDI LEARN  |  CANCELLED", "MIDI LEARN  |  ALL LINKS FORGOTTEN" }));
}

TEST_F (EditorShellTest, ShortcutsUndoRedoAndEscapeInTheirOrder)
{
    auto& e = open();
    Window window (e);
    // Two steps are made, so there is one state to undo to and one further back, the default.
    ui::setAsStep (processor, pid::filter_reso, 0.5f);
    ui::setAsStep (processor, pid::filter_reso, 0.7f);

    struct Case
    {
        juce::KeyPress key;
        bool consumed;
        float reso;
    };
    const auto cmd = juce::ModifierKeys::commandModifier, shift = juce::ModifierKeys::shiftModifier;
    // Command-Z undoes whether the letter comes in lower or upper case. Command-shift-Z and
    // command-Y both redo. Command-Y with nothing to redo is still consumed, but a bare Z is not.
    const Case cases[] = {
        { juce::KeyPress ('z', cmd, 0), true, 0.5f },
        { juce::KeyPress ('Z', cmd, 0), true, processor.param (pid::filter_reso).convertFrom0to1 (processor.param (pid::filter_reso).getDefaultValue()) },
        { juce::KeyPress ('z', cmd | shift, 0), true, 0.5f },
        { juce::KeyPress ('y', cmd, 0), true, 0.7f },
        { juce::KeyPress ('y', cmd, 0), true, 0.7f }, // nothing left to redo
        { juce::KeyPress ('z', 0, 0), false, 0.7f },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.key.getTextDescription());
        EXPECT_EQ (window.key (c.key), c.consumed);
        EXPECT_NEAR (real (processor, pid::filter_reso), c.reso, 1e-5);
    }

    // Escape: a waiting learn first, then the page; with a modifier it is not ours.
    e.showPage (3);
    processor.midiMap->learnTarget = pid::filter_reso;
    // Escape with shift or command is passed on, and the waiting learn survives both presses.
    EXPECT_FALSE (window.key (juce::KeyPress (juce::KeyPress::escapeKey, shift, 0)));
    EXPECT_FALSE (window.key (juce::KeyPress (juce::KeyPress::escapeKey, cmd, 0)));
    EXPECT_EQ (processor.midiMap->learnTarget.load(), pid::filter_reso);

    // A plain Escape first cancels the learn and keeps page 3. The next Escape returns to page 0.
    EXPECT_TRUE (window.key (juce::KeyPress (juce::KeyPress::escapeKey)));
    EXPECT_EQ (processor.midiMap->learnTarget.load(), -1);
    EXPECT_EQ (e.getStatus(), "MIDI LEARN CANCELLED");
    EXPECT_EQ (e.getCurrentPage(), 3);
    EXPECT_TRUE (window.key (juce::KeyPress (juce::KeyPress::escapeKey)));
    EXPECT_EQ (e.getCurrentPage(), 0);
    EXPECT_TRUE (window.key (juce::KeyPress (juce::KeyPress::escapeKey))) << "consumed with nothing left to close";
}

TEST_F (EditorShellTest, GesturesAreNamedAfterWhatTheyChanged)
{
    auto& e = open();
    Window window (e);
    const juce::Point<float> spot (600.0f, 56.0f); // between the header and the page: nothing there
    // Sets a plain value through its normalised form, then takes a copy of the tree state so that
    // the change is seen.
    auto set = [this] (int index, float value)
    {
        auto& p = processor.param (index);
        p.setValueNotifyingHost (p.convertTo0to1 (value));
        processor.tree.copyState();
    };

    // A click that changes nothing records and names nothing.
    window.click (e.content, spot);
    // 350 ms is long enough for any late naming to happen, yet no step appears.
    pump (350);
    EXPECT_TRUE (undoLabels (processor).isEmpty());

    // Two quick clicks: the first one's late naming must not name the second gesture early.
    window.wait();
    window.click (e.content, spot);
    window.wait();
    window.press (e.content, spot);
    set (pid::filter_cutoff, 900.0f);
    // 400 ms passes inside the gesture, longer than the late naming of the earlier click. The step
    // must still wait for this gesture's release.
    pump (400);
    set (pid::filter_reso, 0.6f);
    window.release (e.content, spot);
    // The label names the first parameter changed and counts the others.
    EXPECT_EQ (undoLabels (processor)[0], "CUTOFF + 1 MORE");

    // Moved away and back within one gesture.
    window.wait();
    window.press (e.content, spot);
    const float reso = real (processor, pid::filter_reso);
    set (pid::filter_reso, 0.9f);
    set (pid::filter_reso, reso);
    window.release (e.content, spot);
    // The gesture ends where it began, so no parameter can be named and the step is called CHANGE.
    EXPECT_EQ (undoLabels (processor)[0], "CHANGE");

    // Steps that come with their own names keep them: an arrow's preset, a reset.
    window.wait();
    // The point (13, 13) is the centre of a 26 px arrow.
    window.click (e.nextButton, { 13.0f, 13.0f });
    EXPECT_EQ (undoLabels (processor)[0], "PRESET  " + getFactoryPresets()[1].name);
    window.wait();
    window.click (e.prevButton, { 13.0f, 13.0f });
    window.wait();
    window.click (e.prevButton, { 13.0f, 13.0f });
    // From preset 0, next gives 1, then two presses of prev give 0 and then the last preset.
    EXPECT_EQ (processor.getCurrentProgram(), (int) getFactoryPresets().size() - 1) << "the arrows wrap";

    window.wait();
    window.press (e.content, spot);
    set (pid::filter_cutoff, 500.0f);
    // A reset inside a gesture keeps its own name rather than taking the gesture's.
    processor.applyReset ({ "FILTER" });
    window.release (e.content, spot);
    pump (350);
    EXPECT_EQ (undoLabels (processor)[0], "RESET  FILTER");
}

TEST_F (EditorShellTest, MidiRandomRollsWhatTheDockLastTicked)
{
    const juce::StringArray defaults { "OSC", "FILTER", "ENV", "FX" };
    struct Case
    {
        juce::String stored;
        float amount;
        juce::StringArray parts;
    };
    // "" and "35 OSC" (no bar) give 0.6 with the defaults. "100|OSC" gives 1.0, and 250 is clamped
    // to 1.0 with the parts split on spaces. "-5|" gives 0 with no parts. "abc|ENV|X" gives amount
    // 0 and splits only at the first bar.
    const Case cases[] = {
        { "", 0.6f, defaults },
        { "35 OSC", 0.6f, defaults },
        { "100|OSC", 1.0f, { "OSC" } },
        { "250|OSC  FX ", 1.0f, { "OSC", "FX" } },
        { "-5|", 0.0f, {} },
        { "abc|ENV|X", 0.0f, { "ENV|X" } },
    };
    for (const auto& c : cases)
    {
        const auto choice = shell::parseRandomChoice (c.stored);
        EXPECT_FLOAT_EQ (choice.amount, c.amount) << c.stored;
        EXPECT_EQ (choice.parts, c.parts) << c.stored;
    }

    auto& e = open();
    // The roll reads what the dock stored last, here the full amount on OSC only.
    e.getSettings()->setText ("random", "100|OSC");
    const auto before = processor.currentValues();
    // Raised as an incoming MIDI trigger would raise it; the editor's timer takes it and lowers
    // it.
    processor.randomRequested = true;
    pump (200);
    EXPECT_FALSE (processor.randomRequested.load());
    EXPECT_EQ (undoLabels (processor)[0], "RANDOM  OSC");
    EXPECT_EQ (e.getStatus(), "RANDOM (MIDI)  |  OSC");

    const auto after = processor.currentValues();
    const auto& osc = getRandomParts()[0].params;
    bool oscMoved = false;
    // Every parameter that moved must belong to OSC, and at least one of them must have moved.
    for (int i = 0; i < numParams; ++i)
    {
        const bool changed = std::abs (after[(size_t) i] - before[(size_t) i]) > 1e-6f;
        const bool isOsc = std::find (osc.begin(), osc.end(), i) != osc.end();
        oscMoved |= changed && isOsc;
        EXPECT_TRUE (! changed || isOsc) << getParamSpec (i).id << " is not an OSC parameter";
    }
    EXPECT_TRUE (oscMoved);

    // With the dock open the roll is the dock's own, with what it shows ticked.
    e.toggleRandomDock();
    e.randomDock->pick ({ "FILTER" });
    processor.randomRequested = true;
    pump (200);
    EXPECT_EQ (undoLabels (processor)[0], "RANDOM  FILTER");
    EXPECT_EQ (e.randomDock->getStatus(), "FILTER");
    // A roll made through the dock shows its ORIGINAL switch.
    EXPECT_TRUE (e.randomDock->originalButton.isVisible());

    // A preset load forgets the rolls: the dock's ORIGINAL switch goes at the next tick.
    processor.loadFactoryPreset (3);
    pump (200);
    EXPECT_FALSE (e.randomDock->originalButton.isVisible());
}

TEST_F (EditorShellTest, DroppedFilesLoadTheFirstSampleThatReads)
{
    auto& e = open();
    const auto write = [this] (const juce::String& name, const juce::String& text)
    {
        const auto f = home.folder.getChildFile (name);
        f.replaceWithText (text);
        return f.getFullPathName();
    };
    const auto notes = write ("notes.txt", "hello");
    const auto fake = write ("fake.wav", "this is text, renamed");
    const auto empty = write ("empty.wav", "");
    const auto folder = home.folder.getChildFile ("folder.wav");
    folder.createDirectory();

    // Entering with any file highlights the texture display; leaving again clears the highlight.
    e.fileDragEnter ({ fake }, 10, 10);
    EXPECT_TRUE (e.synthPage.textureDisplay->isDropHighlighted());
    e.fileDragExit ({ fake });
    EXPECT_FALSE (e.synthPage.textureDisplay->isDropHighlighted()) << "dragged away again";

    EXPECT_FALSE (e.isInterestedInFileDrag ({ notes }));
    EXPECT_TRUE (e.isInterestedInFileDrag ({ notes, fake }));
    // The file does not exist, and its extension is upper case: interest is decided from the name
    // alone.
    EXPECT_TRUE (e.isInterestedInFileDrag ({ home.folder.getChildFile ("LOUD.FLAC").getFullPathName() }));

    // A real sample first, so the refusals below can be seen to keep it.
    juce::AudioBuffer<float> tone (1, 2000);
    for (int i = 0; i < 2000; ++i)
        tone.setSample (0, i, std::sin (0.1f * (float) i));
    const auto good = home.folder.getChildFile ("good.wav");
    {
        juce::WavAudioFormat wav;
        // The writer owns the stream. The enclosing block destroys it, so the file is complete
        // before the drop.
        std::unique_ptr<juce::AudioFormatWriter> w (wav.createWriterFor (new juce::FileOutputStream (good), 44100.0, 1, 16, {}, 0));
        w->writeFromAudioSampleBuffer (tone, 0, 2000);
    }

    e.filesDropped ({ notes, good.getFullPathName() }, 10, 10);
    EXPECT_EQ (processor.getTexturePath(), good.getFullPathName()) << "the text file is passed over";
    EXPECT_EQ (undoLabels (processor)[0], "TEXTURE  good") << "a drop is a step, as LOAD is";
    EXPECT_TRUE (e.getStatus().isEmpty());

    // A text file renamed to WAV, an empty file and a folder are each refused, each naming itself
    // in the status while the good sample stays loaded.
    for (const auto& bad : { fake, empty, folder.getFullPathName() })
    {
        SCOPED_TRACE (bad);
        e.filesDropped ({ bad }, 10, 10);
        EXPECT_EQ (processor.getTexturePath(), good.getFullPathName());
        EXPECT_EQ (e.getStatus(), "TEXTURE NOT LOADED  |  " + juce::File (bad).getFileName().toUpperCase());
    }

    // The sample is let go and the status cleared, so the last drop must load anew and report from
    // scratch.
    processor.retireTexture();
    e.setStatus ({});
    e.filesDropped ({ fake, good.getFullPathName() }, 10, 10);
    EXPECT_EQ (processor.getTexturePath(), good.getFullPathName()) << "the first that loads wins";
    EXPECT_TRUE (e.getStatus().isEmpty()) << "and the refusal before it is not reported";
}

TEST_F (EditorShellTest, TimerRepaintsOnlyWhatChanged)
{
    auto& e = open();
    PaintCounter counter;
    e.content.addAndMakeVisible (counter);
    // Covers the header only, since the pages repaint on their own and would fill the count.
    counter.setBounds (0, 0, 1000, 64); // the header: the pages poll and repaint on their own
    Window window (e);
    // The pointer goes outside the editor, so no hover state causes repaints.
    window.move (e, { -50.0f, -50.0f }); // the pointer away, so nothing hovers
    // 300 ms first, for any startup repaints to pass before counting.
    pump (300);

    counter.paints = 0;
    pump (600);
    EXPECT_EQ (counter.paints, 0) << "seven idle ticks repaint nothing";

    // A new link must show on the controls, so the next tick repaints.
    processor.midiMap->links[10] = pid::filter_cutoff + 1; // a link learned: controls show it
    pump (200);
    EXPECT_GT (counter.paints, 0);

    counter.paints = 0;
    // A new preset name is new header text, so the header repaints.
    processor.loadFactoryPreset (4);
    pump (200);
    EXPECT_EQ (e.presetButton.getButtonText(), getFactoryPresets()[4].name);
    EXPECT_GT (counter.paints, 0);
    e.content.removeChildComponent (&counter);
}

TEST_F (EditorShellTest, TitleSpotAnswersAReleaseInsideItOnly)
{
    auto& e = open();
    Window window (e);
    int clicks = 0;
    e.titleSpot.onClick = [&clicks] { ++clicks; };
    const auto inside = e.titleSpot.getLocalBounds().getCentre().toFloat();

    window.click (e.titleSpot, inside);
    EXPECT_EQ (clicks, 1);

    window.wait();
    // A right-button click opens a popup, so it is not counted as a click.
    window.click (e.titleSpot, inside, juce::ModifierKeys::rightButtonModifier);
    EXPECT_EQ (clicks, 1) << "a popup click is not a click";

    window.wait();
    window.press (e.titleSpot, inside);
    // Dragged 80 units below the spot and released there, outside it.
    window.drag (e.titleSpot, inside.translated (0.0f, 80.0f));
    window.release (e.titleSpot, inside.translated (0.0f, 80.0f));
    EXPECT_EQ (clicks, 1) << "released outside";
}

TEST_F (EditorShellTest, PanelsOpenInTheirPlacesAndOneDockAtATime)
{
    auto& e = open();
    e.toggleRandomDock();
    ASSERT_NE (e.randomDock, nullptr);
    // The dock sits in the content's units at the lower left of the page area.
    EXPECT_EQ (e.randomDock->getBounds(), juce::Rectangle<int> (24, 440, 560, 176));
    EXPECT_EQ (e.randomDock->getParentComponent(), &e.content);
    EXPECT_TRUE (e.randomKey.getToggleState());
    e.randomDock->pick ({ "OSC", "LFO" });

    // RESET replaces the dock, whose ticks are kept for its next opening.
    e.toggleResetPanel();
    EXPECT_EQ (e.randomDock, nullptr);
    EXPECT_FALSE (e.randomKey.getToggleState());
    ASSERT_NE (e.resetPanel, nullptr);
    EXPECT_TRUE (e.resetKey.getToggleState());
    EXPECT_EQ (e.resetPanel->getBounds(), juce::Rectangle<int> (24, 410, 560, 206)) << "17 parts: three rows of chips";
    EXPECT_TRUE (e.getSettings()->text ("random").endsWith ("|OSC LFO"));

    e.toggleRandomDock();
    EXPECT_EQ (e.resetPanel, nullptr);
    // Reopened, the dock ticks the stored keys again.
    EXPECT_EQ (e.randomDock->tickedKeys(), juce::StringArray ({ "OSC", "LFO" }));
    e.toggleRandomDock();
    EXPECT_EQ (e.randomDock, nullptr);

    e.toggleHistory();
    ASSERT_NE (e.historyPanel, nullptr);
    EXPECT_EQ (e.historyPanel->getBounds(), juce::Rectangle<int> (656, 64, 320, 400));
    EXPECT_TRUE (e.historyKey.getToggleState());
    // The panel's report goes to the editor's status line.
    e.historyPanel->onStatus ("UNDO  |  BACK 2 STEPS");
    EXPECT_EQ (e.getStatus(), "UNDO  |  BACK 2 STEPS") << "the panel reports on the status line";
    e.toggleHistory();
    EXPECT_EQ (e.historyPanel, nullptr);
    EXPECT_FALSE (e.historyKey.getToggleState());

    e.showCredits();
    EXPECT_TRUE (e.thanksPage.isVisible());
    // The credits cover the whole content.
    EXPECT_EQ (e.thanksPage.getBounds(), e.content.getLocalBounds());
}

TEST_F (EditorShellTest, EscapeClosesOneThingAtATimeInItsOrder)
{
    auto& e = open();
    Window window (e);
    const juce::KeyPress escape (juce::KeyPress::escapeKey);
    e.showPage (4);

    // The dock has the keyboard: a waiting learn is still cancelled first.
    e.toggleRandomDock();
    // Even while the dock holds the keyboard focus, Escape cancels the waiting learn first.
    ASSERT_TRUE (e.randomDock->hasKeyboardFocus (true));
    processor.midiMap->learnTarget = pid::filter_cutoff;
    EXPECT_TRUE (window.key (escape));
    EXPECT_EQ (processor.midiMap->learnTarget.load(), -1);
    EXPECT_EQ (e.getStatus(), "MIDI LEARN CANCELLED");
    // The panels close asynchronously, so the message loop is run before each check.
    pump();
    ASSERT_NE (e.randomDock, nullptr);
    EXPECT_TRUE (window.key (escape));
    pump();
    EXPECT_EQ (e.randomDock, nullptr);

    e.toggleResetPanel();
    EXPECT_TRUE (window.key (escape));
    pump();
    EXPECT_EQ (e.resetPanel, nullptr);

    e.toggleHistory();
    EXPECT_TRUE (window.key (escape));
    pump();
    EXPECT_EQ (e.historyPanel, nullptr);

    e.showCredits();
    processor.midiMap->learnTarget = pid::filter_reso;
    // With a learn waiting, the first Escape goes to the learn and the credits stay open.
    EXPECT_TRUE (window.key (escape));
    EXPECT_TRUE (e.thanksPage.isVisible()) << "the learn goes first here too";
    EXPECT_TRUE (window.key (escape));
    EXPECT_FALSE (e.thanksPage.isVisible());

    EXPECT_EQ (e.getCurrentPage(), 4);
    // With nothing else left open, Escape finally returns from page 4 to page 0.
    EXPECT_TRUE (window.key (escape));
    EXPECT_EQ (e.getCurrentPage(), 0);
}
