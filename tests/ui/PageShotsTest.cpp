// Pictures of the PAD and SYNTH pages for looking at: written only when VORN_SHOT_DIR names a
// folder, with a preset, a learned chord, keys held, sound running and a texture loaded.

#include "PageTestSupport.h"

#include "ui/pages/PadPage.h"
#include "ui/pages/SynthPage.h"

using namespace vorn::poly;
using namespace vorn::poly::test;
using namespace vorn::poly::ui;

namespace
{
juce::File shotFolder()
{
    const auto dir = juce::SystemStats::getEnvironmentVariable ("VORN_SHOT_DIR", {});
    return dir.isEmpty() ? juce::File() : juce::File::getCurrentWorkingDirectory().getChildFile (dir);
}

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
    const auto sample = writeWav (temp.file ("Glass Bells.wav"), bells (44100.0, 3.2), 44100.0);

    for (const auto skin : { Skin::Space, Skin::Vorn })
    {
        ScopedSkin scoped (skin);
        VornPolyProcessor processor;
        prepare (processor);
        processor.loadFactoryPreset (1);
        processor.loadTexture (sample);
        processor.param (pid::tex_level).setValueNotifyingHost (processor.param (pid::tex_level).convertTo0to1 (0.5f));
        processor.param (pid::macro_tone).setValueNotifyingHost (0.7f);
        processor.param (pid::macro_evolve).setValueNotifyingHost (0.62f);
        processor.param (pid::osc_a_super).setValueNotifyingHost (1.0f);
        processor.param (pid::layer_b_link).setValueNotifyingHost (0.0f);

        PageHost<PadPage> pad (processor);
        holdNotes (processor, { 48, 55, 60, 64 }, 0.1);
        pad.page.learnChord();
        for (const int note : { 48, 55, 64 })
            processor.keyboardState.noteOff (1, note, 0.0f);
        for (const auto& at : { juce::Point<float> (300, 150), { 320, 140 }, { 340, 135 }, { 355, 134 }, { 366, 136 } })
        {
            pad.page.xyPad.mouseDown (juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), at, {}, 1.0f, 0, 0, 0, 0,
                                                        &pad.page.xyPad, &pad.page.xyPad, juce::Time(), at, juce::Time(), 1, false));
            pad.page.xyPad.mouseUp (juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), at, {}, 1.0f, 0, 0, 0, 0,
                                                      &pad.page.xyPad, &pad.page.xyPad, juce::Time(), at, juce::Time(), 1, false));
        }
        holdNotes (processor, { 60 }, 1.5, [&] { pad.page.xyPad.timerCallback(); });
        pad.page.timerCallback();
        save (paintImage (pad.host), folder.getChildFile (juce::String ("pad-") + skinName (skin) + ".png"));

        PageHost<SynthPage> synth (processor);
        for (const auto view : { 0, 1, 2 })
        {
            synth.page.showLayer (view);
            synth.page.timerCallback();
            holdNotes (processor, { 60 }, 0.6, [&] { synth.page.textureDisplay->timerCallback(); });
            const char* names[] = { "a", "b", "texture" };
            save (paintImage (synth.host), folder.getChildFile (juce::String ("synth-") + names[view] + "-" + skinName (skin) + ".png"));
        }
    }
}
