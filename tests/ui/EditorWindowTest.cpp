// The editor as a player meets it: a real top-level window, mouse and key events through its
// peer, and a processor whose audio runs on its own thread as a host runs it.

#include "UiTestSupport.h"

#include "VornPolyEditor.h"
#include "ui/controls/Knob.h"
#include "ui/controls/ParamChange.h"
#include "ui/shell/HeaderPaint.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <atomic>
#include <thread>

using namespace vorn::poly;
using namespace vorn::poly::test;

namespace
{
/** Calls processBlock from its own thread, block after block, until it is destroyed. */
class AudioThread
{
public:
    explicit AudioThread (VornPolyProcessor& p) : processor (p)
    {
        processor.setPlayConfigDetails (0, 2, 48000.0, blockSize);
        processor.prepareToPlay (48000.0, blockSize);
        thread = std::thread ([this] { run(); });
    }

    ~AudioThread()
    {
        running = false;
        thread.join();
    }

    std::atomic<int> blocks { 0 };
    std::atomic<bool> finite { true };

private:
    void run()
    {
        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;
        while (running)
        {
            midi.clear();
            processor.processBlock (buffer, midi);
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < blockSize; ++i)
                    if (! std::isfinite (buffer.getSample (ch, i)))
                        finite = false;
            ++blocks;
            std::this_thread::sleep_for (std::chrono::milliseconds (2));
        }
    }

    static constexpr int blockSize = 256;
    VornPolyProcessor& processor;
    std::atomic<bool> running { true };
    std::thread thread;
};

/** A short sine as a WAV file. */
juce::File writeWav (const juce::File& file, int frames)
{
    file.deleteFile();
    auto stream = std::make_unique<juce::FileOutputStream> (file);
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (stream.get(), 48000.0, 1, 16, {}, 0));
    stream.release();
    juce::AudioBuffer<float> sine (1, frames);
    for (int i = 0; i < frames; ++i)
        sine.setSample (0, i, 0.5f * std::sin (0.05f * (float) i));
    writer->writeFromAudioSampleBuffer (sine, 0, frames);
    return file;
}

struct EditorWindowTest : ::testing::Test
{
    ScopedHome home;
    ScopedSkin skin { Skin::Space };
    VornPolyProcessor processor;
    AudioThread audio { processor };
};
} // namespace

TEST_F (EditorWindowTest, APlayerTriesEverythingOnce)
{
    VornPolyEditor editor (processor);
    Window window (editor);

    // Every tab shows its page and lights itself alone.
    const std::array<juce::Component*, 5> pages { &editor.padPage, &editor.synthPage, &editor.modPage, &editor.fxPage, &editor.orbitPage };
    for (int i : { 1, 2, 3, 4, 0, 1 })
    {
        window.wait();
        window.click (editor.tabs[(size_t) i], { 28.0f, 18.0f });
        EXPECT_EQ (editor.getCurrentPage(), i);
        for (int j = 0; j < 5; ++j)
        {
            EXPECT_EQ (pages[(size_t) j]->isVisible(), i == j) << "tab " << i << ", page " << j;
            EXPECT_EQ (editor.tabs[(size_t) j].getToggleState(), i == j);
        }
    }

    // Dragging layer A's CUTOFF upwards moves it, and the release names the step after it.
    ui::Knob* found = nullptr;
    for (auto& knob : editor.synthPage.layers[0].sections[ui::SynthPage::Layer::filter]->knobs)
        if (knob->paramIndex == pid::filter_cutoff)
            found = knob.get();
    ASSERT_NE (found, nullptr);
    auto& cutoff = *found;
    ASSERT_TRUE (cutoff.isShowing());
    const float before = real (processor, pid::filter_cutoff);
    const auto centre = cutoff.slider.getLocalBounds().getCentre().toFloat();
    window.wait();
    window.press (cutoff.slider, centre);
    for (int dy = 5; dy <= 40; dy += 5)
        window.drag (cutoff.slider, centre.translated (0.0f, (float) -dy));
    window.release (cutoff.slider, centre.translated (0.0f, -40.0f));
    const float after = real (processor, pid::filter_cutoff);
    EXPECT_GT (after, before * 1.5f);
    ASSERT_FALSE (undoLabels (processor).isEmpty());
    EXPECT_EQ (undoLabels (processor)[0], "CUTOFF  " + ui::valueText (processor, pid::filter_cutoff, before) + " > "
                                              + ui::valueText (processor, pid::filter_cutoff, after));
    const int steps = undoLabels (processor).size();

    // A right-click opens the knob's MIDI menu and leaves the knob where it is.
    window.wait();
    window.click (cutoff.slider, centre, juce::ModifierKeys::rightButtonModifier);
    pump();
    const auto texts = openMenuTexts();
    ASSERT_GE (texts.size(), 2) << "the MIDI menu is open";
    EXPECT_EQ (texts[0], "CUTOFF  |  MIDI");
    EXPECT_EQ (texts[1], "MIDI LEARN  -  then move a knob or fader on your controller");
    EXPECT_FLOAT_EQ (real (processor, pid::filter_cutoff), after);
    EXPECT_EQ (undoLabels (processor).size(), steps);

    // Choosing MIDI LEARN with the menu's own keys arms it; Escape cancels it first.
    window.key (juce::KeyPress (juce::KeyPress::downKey));
    window.key (juce::KeyPress (juce::KeyPress::returnKey));
    pump();
    EXPECT_EQ (processor.midiMap->learnTarget.load(), pid::filter_cutoff);
    EXPECT_EQ (editor.getStatus(), "MIDI LEARN  |  CUTOFF  |  MOVE A KNOB OR FADER ON YOUR CONTROLLER");
    EXPECT_TRUE (window.key (juce::KeyPress (juce::KeyPress::escapeKey)));
    EXPECT_EQ (processor.midiMap->learnTarget.load(), -1);
    EXPECT_EQ (editor.getStatus(), "MIDI LEARN CANCELLED");
    EXPECT_EQ (editor.getCurrentPage(), 1) << "the first Escape only cancels the learn";

    // Command-Z takes the drag back.
    EXPECT_TRUE (window.key (juce::KeyPress ('z', juce::ModifierKeys::commandModifier, 0)));
    EXPECT_FLOAT_EQ (real (processor, pid::filter_cutoff), before);

    // Escape with a page open goes back to PAD.
    EXPECT_TRUE (window.key (juce::KeyPress (juce::KeyPress::escapeKey)));
    EXPECT_EQ (editor.getCurrentPage(), 0);

    // A sample dragged over the window shows SYNTH; dropped, it becomes the texture.
    const auto wav = writeWav (home.folder.getChildFile ("drop.wav"), 4800);
    juce::ComponentPeer::DragInfo drag;
    drag.files.add (wav.getFullPathName());
    drag.position = { 500, 300 };
    window.peer().handleDragMove (drag);
    EXPECT_EQ (editor.getCurrentPage(), 1);
    EXPECT_EQ (editor.synthPage.getView(), ui::SynthPage::texture);
    EXPECT_TRUE (editor.synthPage.textureDisplay->isShowing());
    EXPECT_TRUE (editor.synthPage.textureDisplay->isDropHighlighted());
    window.peer().handleDragDrop (drag);
    pump(); // the drop is handed over once the system's drag has finished
    EXPECT_FALSE (editor.synthPage.textureDisplay->isDropHighlighted());
    ASSERT_NE (processor.getTexture(), nullptr);
    EXPECT_EQ (processor.getTexturePath(), wav.getFullPathName());
    EXPECT_EQ (undoLabels (processor)[0], "TEXTURE  drop");

    EXPECT_GT (audio.blocks.load(), 10);
    EXPECT_TRUE (audio.finite.load());
}

TEST_F (EditorWindowTest, MeterLightsOneDotPerSoundingVoice)
{
    VornPolyEditor editor (processor);
    Window window (editor);
    for (int key : { 60, 64, 67 })
        processor.keyboardState.noteOn (1, key, 0.8f);

    for (int i = 0; i < 40 && processor.engine.getSoundingVoices() != 3; ++i)
        pump (20);
    ASSERT_EQ (processor.engine.getSoundingVoices(), 3);
    pump (200); // the editor's timer sees it

    const auto image = paintImage (editor);
    const auto& p = palette();
    for (int i = 0; i < ui::header::meterDots; ++i)
    {
        const auto colour = image.getPixelAt (28 + 7 * i, 48);
        const auto want = i < 3 ? p.accent : p.track;
        EXPECT_NEAR (colour.getGreen(), want.getGreen(), 24) << "dot " << i;
        EXPECT_NEAR (colour.getBlue(), want.getBlue(), 24) << "dot " << i;
    }
    processor.keyboardState.allNotesOff (1);
}

TEST_F (EditorWindowTest, OpensAndClosesAHundredTimesWhileAudioRuns)
{
    const int desktopComponents = juce::Desktop::getInstance().getNumComponents();
    for (int i = 0; i < 100; ++i)
    {
        std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditorIfNeeded());
        ASSERT_NE (dynamic_cast<VornPolyEditor*> (editor.get()), nullptr);
        editor->addToDesktop (0);
        editor->setVisible (true);
        pump (i % 10 == 0 ? 100 : 5); // now and then long enough for the timer to run
        EXPECT_EQ (processor.getActiveEditor(), editor.get());
        processor.editorBeingDeleted (editor.get()); // what a host's wrapper does first
        editor.reset();
    }

    EXPECT_EQ (processor.getActiveEditor(), nullptr);
    EXPECT_FALSE ((bool) processor.onStatus);
    EXPECT_EQ (dynamic_cast<LookAndFeel*> (&juce::LookAndFeel::getDefaultLookAndFeel()), nullptr)
        << "the editor's look is no longer the desktop's";
    EXPECT_EQ (juce::Desktop::getInstance().getNumComponents(), desktopComponents);
    EXPECT_TRUE (audio.finite.load());
}

TEST_F (EditorWindowTest, TipsOpenOnTheSurfaceAndStayInsideIt)
{
    VornPolyEditor editor (processor);
    editor.setScale (1.3);
    Window window (editor);
    editor.toFront (true); // tips show only in the application that has the focus
    pump (100);
    for (auto* target : { (juce::Component*) &editor.skinButton, (juce::Component*) &editor.tabs[4] })
    {
        // Tips are placed at the system's pointer: it goes where the events say it is.
        juce::Desktop::setMousePosition (target->localPointToGlobal (juce::Point<int> (10, 10)));
        window.move (*target, { 10.0f, 10.0f });
        pump (1200);
        ASSERT_TRUE (editor.tooltipWindow.isVisible());
        EXPECT_EQ (editor.tooltipWindow.getParentComponent(), &editor.content) << "drawn in design units, scaled with the rest";
        EXPECT_TRUE (editor.content.getLocalBounds().contains (editor.tooltipWindow.getBounds()));
        const auto pointer = editor.content.getLocalPoint (target, juce::Point<int> (10, 10));
        EXPECT_TRUE (editor.tooltipWindow.getBounds().expanded (30).contains (pointer)) << "next to the pointer";
        window.move (editor.padPage, { 400.0f, 400.0f });
        pump (100);
    }
}
