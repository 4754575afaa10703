// Pictures of the pages for looking at, written only when VORN_SHOT_DIR names a folder: PAD and
// SYNTH with a preset, a learned chord, keys held, sound running and a texture loaded; MOD and FX
// with the busiest preset; ORBIT with a pattern running and stopped.

#include "PageTestSupport.h"

#include "ui/pages/FxPage.h"
#include "ui/pages/ModPage.h"
#include "ui/pages/OrbitPage.h"
#include "ui/pages/PadPage.h"
#include "ui/pages/SynthPage.h"

using namespace vorn::poly;
using namespace vorn::poly::test;
using namespace vorn::poly::ui;

namespace
{
// Returns an empty File when VORN_SHOT_DIR is unset or empty. Otherwise it returns the folder that
// variable names, resolved against the working directory. Both tests use the empty File as their
// signal to skip.
juce::File shotFolder()
{
    const auto dir = juce::SystemStats::getEnvironmentVariable ("VORN_SHOT_DIR", {});
    return dir.isEmpty() ? juce::File() : juce::File::getCurrentWorkingDirectory().getChildFile (dir);
}

// FileOutputStream appends to an existing file, so the old picture is deleted first to get a fresh
// PNG.
void save (const juce::Image& image, const juce::File& file)
{
    file.deleteFile();
    juce::FileOutputStream out (file);
    juce::PNGImageFormat().writeImageToStream (image, out);
}

const char* skinName (Skin skin)
{
    return skin == Skin::Space ? "space" : "vorn";
}
} // namespace

TEST (PageShots, WritesBothPagesInBothSkins)
{
    const auto folder = shotFolder();
    if (folder == juce::File())
        GTEST_SKIP() << "set VORN_SHOT_DIR to write the pictures";
    folder.createDirectory();
    TempFolder temp;
    // A 3.2 s bell sample at 44.1 kHz, written into a temporary folder that is removed when temp
    // goes out of scope.
    const auto sample = writeWav (temp.file ("Glass Bells.wav"), bells (44100.0, 3.2), 44100.0);

    for (const auto skin : { Skin::Space, Skin::Vorn })
    {
        ScopedSkin scoped (skin);
        const auto name = [skin] (const juce::String& page) { return page + "-" + skinName (skin) + ".png"; };

        // A fresh processor for each skin, so both skins' pictures start from the same preset,
        // texture and parameters.
        VornPolyProcessor processor;
        prepare (processor);
        processor.loadFactoryPreset (1);
        processor.loadTexture (sample);
        for (const auto& [index, value] : { std::pair { pid::tex_level, 0.5f }, { pid::osc_a_super, 1.0f }, { pid::osc_b_ratio, 4.0f } })
            processor.param (index).setValueNotifyingHost (processor.param (index).convertTo0to1 (value));

        // PAD: a chord learned from four held keys, one key of it held, the puck dragged.
        PageHost<PadPage> pad (processor);
        Window window (pad.host);
        // Learns a chord from four held keys, then releases every key but 60, so one key of the
        // chord stays down.
        holdNotes (processor, { 48, 55, 60, 64 }, 0.1);
        pad.page.learnChord();
        for (const int note : { 48, 55, 64 })
            processor.keyboardState.noteOff (1, note, 0.0f);
        auto& xy = pad.page.xyPad;
        window.press (xy, xy.pointFor (0.5f, 0.4f));
        // Twelve steps of 0.02 across and 0.018 up end at (0.74, 0.616), the point where the
        // release happens.
        for (int step = 1; step <= 12; ++step)
            window.drag (xy, xy.pointFor (0.5f + 0.02f * (float) step, 0.4f + 0.018f * (float) step));
        window.release (xy, xy.pointFor (0.74f, 0.616f));
        // 1.5 s of sound with the pad timer ticking fills the trace; the page timer then refreshes
        // the chord text.
        holdNotes (processor, { 60 }, 1.5, [&] { xy.timerCallback(); });
        pad.page.timerCallback();
        save (paintImage (pad.host), folder.getChildFile (name ("pad")));
        // A 1.75x picture is written only for the Space skin.
        if (skin == Skin::Space)
            save (paintImage (pad.host, 1.75f), folder.getChildFile ("pad-space-175.png"));

        // SYNTH: each view with the note still sounding; layer B linked to A.
        PageHost<SynthPage> synth (processor);
        const char* views[] = { "synth-a", "synth-b", "synth-texture" };
        for (const auto v : { 0, 1, 2 })
        {
            // Indices 0, 1 and 2 select the views named in views, one picture each.
            synth.page.showLayer (v);
            synth.page.timerCallback();
            // 0.6 s more sound, with the texture display's timer ticking, runs before each
            // picture.
            holdNotes (processor, { 60 }, 0.6, [&] { synth.page.textureDisplay->timerCallback(); });
            save (paintImage (synth.host), folder.getChildFile (name (views[v])));
        }

        // Files dragged over the editor with no sample loaded yet.
        VornPolyProcessor empty;
        PageHost<SynthPage> dropping (empty);
        dropping.page.showLayer (2);
        dropping.page.textureDisplay->setDropHighlight (true);
        save (paintImage (dropping.host), folder.getChildFile (name ("synth-drop")));
    }
}

TEST (PageShots, WritesModFxAndOrbitInBothSkins)
{
    const auto folder = shotFolder();
    if (folder == juce::File())
        GTEST_SKIP() << "set VORN_SHOT_DIR to write the pictures";
    folder.createDirectory();
    const auto writePng = [&folder] (const juce::Image& image, const juce::String& name) {
        save (image, folder.getChildFile (name + ".png"));
    };

    for (const auto skin : { Skin::Space, Skin::Vorn })
    {
        ScopedSkin scoped (skin);
        // These pages are built without a PageHost, so the look and feel and its colours are set
        // up here.
        ScopedLookAndFeel lookAndFeel;
        lookAndFeel.lookAndFeel.applyColours();
        const juce::String suffix = skin == Skin::Space ? "-space" : "-vorn";

        VornPolyProcessor busy;
        // The factory preset with the most effect and matrix slots in use; LFO 2 sync is switched
        // on as well.
        busy.loadFactoryPreset (busiestPreset());
        setReal (busy, pid::lfo2_sync, 1.0f);
        {
            ModPage mod (busy);
            mod.setSize (pageWidth, pageHeight);
            writePng (paintPage (mod), "mod" + suffix);
            FxPage fx (busy);
            fx.setSize (pageWidth, pageHeight);
            writePng (paintPage (fx), "fx" + suffix);
        }

        VornPolyProcessor p;
        // Prepared at the 48 kHz and 512-sample blocks that play renders, with pattern 2 loaded,
        // running and on four beams.
        p.prepareToPlay (48000.0, 512);
        p.orbit.loadPattern (2);
        setReal (p, pid::orbit_run, 1.0f);
        setReal (p, pid::orbit_beams, 4.0f);
        OrbitPage orbit (p);
        orbit.setSize (pageWidth, pageHeight);
        // 2.3 s of audio with the orrery timer ticking after each block.
        play (p, 2.3, [&] (auto&) { orbit.orrery.timerCallback(); });
        writePng (paintPage (orbit), "orbit" + suffix);
        writePng (paintPage (orbit.orrery, 1.75f), "orrery-175" + suffix);

        // Stops the pattern and sets the source to 0, renders 0.1 s, then one timer tick draws the
        // stopped state.
        setReal (p, pid::orbit_run, 0.0f);
        setReal (p, pid::orbit_source, 0.0f);
        play (p, 0.1, [] (auto&) {});
        orbit.orrery.timerCallback();
        writePng (paintPage (orbit), "orbit-stopped" + suffix);
    }
}
