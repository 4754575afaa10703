/*
 * Paints the random dock, the reset panel, the history panel and the thanks page over a PAD page
 * into PNG files, once for each skin, so they can be looked at by eye. The test skips unless
 * VORN_SHOT_DIR names a folder. Each block builds one panel on the shared gallery host, writes its
 * pictures, and lets the panel go out of scope before the next block, so a later picture does not
 * show an earlier panel. File names end in the skin's name, so both passes can write into one
 * folder.
 */
#include "UiTestSupport.h"

#include "patch/Randomizer.h"
#include "patch/ResetParts.h"
#include "ui/gallery/KitGallery.h"
#include "ui/pages/PadPage.h"
#include "ui/panels/DockRoles.h"
#include "ui/panels/HistoryPanel.h"
#include "ui/thanks/ThanksPage.h"

using namespace vorn::poly;
using namespace vorn::poly::test;
using namespace vorn::poly::ui;

namespace
{
/** Writes `c` painted at `scale` into `dir` as `name`.png. */
void write (juce::Component& c, const juce::File& dir, const juce::String& name, float scale)
{
    const auto file = dir.getChildFile (name + ".png");
    // A juce::FileOutputStream writes on from the end of a file that already exists, so the old
    // picture is deleted first; without this, a second run would append to the old PNG.
    file.deleteFile();
    juce::FileOutputStream out (file);
    juce::PNGImageFormat().writeImageToStream (paintImage (c, scale), out);
}

/** A few named steps, one of them undone, as a session leaves them. */
void makeHistory (VornPolyProcessor& processor)
{
    processor.loadFactoryPreset (3);
    auto values = processor.currentValues();
    juce::Random random (7);
    juce::String name;
    // The fixed seed and the 0.6 amount give the same roll on every run, so the history picture is
    // repeatable; randomizeParts fills `name`, which becomes the step's label.
    processor.applyRandom (randomizeParts (values, { "OSC", "FILTER", "ENV", "FX" }, 0.6f, random, name), name);
    values = processor.currentValues();
    values[(size_t) pid::filter_cutoff] = 2400.0f;
    processor.setValues (values, HistoryPanel::name ("FILTER CUTOFF  1.20 kHz > 2.40 kHz"));
    processor.applyReset ({ "ECHO", "SPACE" });
    processor.tree.copyState();
    // Undoing the last step, the reset of ECHO and SPACE, leaves one undone entry in the list for
    // the picture.
    processor.undoManager.undo();
}
} // namespace

// Pictures of the panels where the editor shows them, over the PAD page, in both skins, for
// looking at: run with VORN_SHOT_DIR set to a folder.
TEST (PanelPictures, WrittenWhenAskedFor)
{
    const auto dirName = juce::SystemStats::getEnvironmentVariable ("VORN_SHOT_DIR", {});
    if (dirName.isEmpty())
        GTEST_SKIP() << "set VORN_SHOT_DIR to a folder to get the panels' pictures";
    const juce::File dir (dirName);
    // If the folder cannot be made, the test stops before any file is written.
    ASSERT_TRUE (dir.createDirectory());

    for (const auto skin : { Skin::Space, Skin::Vorn })
    {
        ScopedSkin scoped (skin);
        const juce::String skinName = skin == Skin::Space ? "space" : "vorn";
        VornPolyProcessor processor;
        prepareShowcase (processor);
        ScopedLookAndFeel lookAndFeel;
        // The colours are applied after ScopedSkin has chosen the skin for this pass.
        lookAndFeel.lookAndFeel.applyColours();
        Host gallery (processor, 1000, 640);
        PadPage pad (processor);
        gallery.addAndMakeVisible (pad);
        pad.setBounds (24, 64, 952, 552);
        Window window (gallery); // on screen, so the panels cast their shadows
        // A fixed seed keeps the dock's roll, and so its picture, the same from run to run.
        juce::Random random (3);

        {
            auto dock = makeRandomDock (processor, nullptr, random);
            gallery.addAndMakeVisible (*dock);
            dock->setBounds (24, 440, 560, 176);
            dock->amount.setValue (35.0);
            write (gallery, dir, "random-fresh-" + skinName, 1.0f);
            dock->roll();
            write (gallery, dir, "random-" + skinName, 1.0f);
            dock->originalButton.triggerClick();
            // The click's effects are queued as messages, so they are pumped before the painting.
            pump();
            write (gallery, dir, "random-original-" + skinName, 1.5f);
        }
        {
            auto panel = makeResetPanel (processor, nullptr);
            const int n = (int) getResetParts().size();
            // `c` is 30 pixels for each row of reset chips, at up to six to a row: with n = 14,
            // (14 + 5) / 6 = 3 rows and c = 90, so the panel starts at y 410 and is 206 high. Its
            // bottom stays at 616 whatever n is.
            const int c = 30 * ((n + std::min (n, 6) - 1) / std::min (n, 6));
            gallery.addAndMakeVisible (*panel);
            panel->setBounds (24, 500 - c, 560, c + 116);
            write (gallery, dir, "reset-" + skinName, 1.0f);
            panel->roll();
            write (gallery, dir, "reset-done-" + skinName, 1.5f);
        }
        {
            makeHistory (processor);
            HistoryPanel history (processor.undoManager);
            gallery.addAndMakeVisible (history);
            history.setBounds (656, 64, 320, 400);
            write (gallery, dir, "history-" + skinName, 1.0f);
            write (gallery, dir, "history-zoom-" + skinName, 2.0f);
        }
        {
            vorn::thanks::Page page;
            page.open (gallery);
            // Setting `elapsed` directly picks the moment of the page's animation that is painted,
            // with no waiting: 10 for the settled page, 0.9 for the fading one.
            page.elapsed = 10.0f;
            write (gallery, dir, "credits-" + skinName, 1.0f);
            page.elapsed = 0.9f;
            write (gallery, dir, "credits-fading-" + skinName, 1.0f);
            page.elapsed = 10.0f;
            page.setBounds (0, 0, 1000, 1400);
            // The page is painted on its own at 1000 × 1400, so the whole tall page fits in one
            // picture rather than being clipped to the 640-high gallery.
            write (page, dir, "credits-tall-" + skinName, 1.0f);
            page.setVisible (false);
        }
    }
}
