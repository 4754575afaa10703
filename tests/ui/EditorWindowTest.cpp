// The editor as a player meets it: a real top-level window, mouse and key events through its
// peer, and a processor whose audio runs on its own thread as a host runs it.

#include "UiTestSupport.h"

#include "VornPolyEditor.h"
#include "ui/controls/Knob.h"
#include "ui/controls/ParamChange.h"
#include "patch/ResetParts.h"
#include "ui/controls/Pill.h"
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
    std::atomic<float> peak { 0.0f }; // the loudest sample since the test last set it to 0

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
            const float level = buffer.getMagnitude (0, blockSize);
            for (float old = peak.load(); level > old && ! peak.compare_exchange_weak (old, level);)
                ;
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

/** Lets the message loop run until `done` holds or `ms` have passed; whether it held. */
template <typename Condition>
bool waitFor (Condition&& done, int ms = 3000)
{
    for (int waited = 0; ! done() && waited < ms; waited += 10)
        pump (10);
    return done();
}

struct EditorWindowTest : ::testing::Test
{
    ScopedHome home;
    ScopedSkin skin { Skin::Space };
    VornPolyProcessor processor;
    AudioThread audio { processor };

    void click (Window& window, juce::Component& c)
    {
        window.wait();
        window.click (c, c.getLocalBounds().getCentre().toFloat());
        pump();
    }

    /** Whether the output is heard (not near silence) within a few seconds from now. */
    bool heard()
    {
        audio.peak = 0.0f;
        return waitFor ([this] { return audio.peak.load() > 0.01f; });
    }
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

TEST_F (EditorWindowTest, PadPlaysAChordThePuckMovesTwoMacrosAndADropOpensTheTexture)
{
    VornPolyEditor editor (processor);
    Window window (editor);
    auto& pad = editor.padPage;

    // C E G held on a MIDI keyboard become the chord.
    for (int key : { 48, 52, 55 })
        processor.keyboardState.noteOn (1, key, 0.8f);
    ASSERT_TRUE (waitFor ([&] { return processor.engine.isKeyDisplayed (55); }));
    click (window, pad.learnButton);
    EXPECT_EQ (processor.engine.getChord(), (std::vector<int> { 48, 52, 55 }));
    EXPECT_EQ (undoLabels (processor)[0], "LEARN  C2  E2  G2");
    for (int key : { 48, 52, 55 })
        processor.keyboardState.noteOff (1, key, 0.0f);
    ASSERT_TRUE (waitFor ([&] { return processor.engine.getSoundingVoices() == 0; })) << "the chord dies away";

    // One key of the on-screen keyboard plays all three, and they are heard.
    const auto key = pad.keyboard.getRectangleForKey (60).getCentre().withY (70.0f);
    window.wait();
    window.press (pad.keyboard, key);
    EXPECT_TRUE (waitFor ([&] { return processor.engine.getSoundingVoices() == 3; })) << "C3 E3 G3";
    EXPECT_TRUE (heard());
    window.release (pad.keyboard, key);
    EXPECT_TRUE (waitFor ([&] { return ! processor.engine.isKeyDisplayed (60); }));

    // Dragging the puck moves TONE and EVOLVE together, as one step the editor names.
    const int steps = undoLabels (processor).size();
    const float tone = real (processor, pid::macro_tone), evolve = real (processor, pid::macro_evolve);
    window.wait();
    window.press (pad.xyPad, pad.xyPad.pointFor (0.2f, 0.9f));
    for (int i = 1; i <= 6; ++i)
        window.drag (pad.xyPad, pad.xyPad.pointFor (0.2f + 0.1f * (float) i, 0.9f - 0.1f * (float) i));
    window.release (pad.xyPad, pad.xyPad.pointFor (0.8f, 0.3f));
    EXPECT_NEAR (real (processor, pid::macro_tone), 0.8f, 1.0e-3f);
    EXPECT_NEAR (real (processor, pid::macro_evolve), 0.3f, 1.0e-3f);
    ASSERT_EQ (undoLabels (processor).size(), steps + 1) << undoLabels (processor).joinIntoString (" | ");
    EXPECT_EQ (undoLabels (processor)[0], "EVOLVE + 1 MORE");
    EXPECT_TRUE (window.key (juce::KeyPress ('z', juce::ModifierKeys::commandModifier, 0)));
    EXPECT_FLOAT_EQ (real (processor, pid::macro_tone), tone);
    EXPECT_FLOAT_EQ (real (processor, pid::macro_evolve), evolve);

    // SYNTH's tabs switch its view.
    click (window, editor.tabs[1]);
    auto& synth = editor.synthPage;
    for (const auto& [x, view] : { std::pair (151.0f, 1), std::pair (320.0f, 2), std::pair (10.0f, 0), std::pair (151.0f, 1) })
    {
        window.wait();
        window.click (synth.layerTabs, { x, 17.0f });
        EXPECT_EQ (synth.getView(), view) << x;
        EXPECT_EQ (synth.textureSection.isShowing(), view == ui::SynthPage::texture);
    }

    // A sample dragged in over MOD opens SYNTH on TEXTURE, lit while it is over the window.
    click (window, editor.tabs[2]);
    ASSERT_TRUE (editor.modPage.isShowing());
    juce::ComponentPeer::DragInfo drag;
    drag.files.add (writeWav (home.folder.getChildFile ("pluck.wav"), 4800).getFullPathName());
    drag.position = { 500, 300 };
    window.peer().handleDragMove (drag);
    EXPECT_EQ (editor.getCurrentPage(), 1);
    EXPECT_EQ (synth.getView(), ui::SynthPage::texture);
    EXPECT_TRUE (synth.textureDisplay->isShowing());
    EXPECT_TRUE (synth.textureDisplay->isDropHighlighted());
    window.peer().handleDragExit (drag);
    EXPECT_FALSE (synth.textureDisplay->isDropHighlighted()) << "taken away again";
    EXPECT_EQ (processor.getTexture(), nullptr);

    EXPECT_TRUE (audio.finite.load());
}

TEST_F (EditorWindowTest, APlanetAddedOnARingPlaysMovesAndIsUndoneWithTheEditorsKeys)
{
    VornPolyEditor editor (processor);
    Window window (editor);
    click (window, editor.tabs[4]);
    auto& page = editor.orbitPage;
    auto& orrery = page.orrery;
    auto& pattern = processor.orbit.pattern;

    click (window, page.clearButton);
    ASSERT_EQ (pattern.countPlanets(), 0);
    ui::Pill* run = nullptr;
    for (auto& item : page.orbitSection.header)
        if (auto* pill = dynamic_cast<ui::Pill*> (item.get()); pill != nullptr && pill->getButtonText() == "RUN")
            run = pill;
    ASSERT_NE (run, nullptr);
    click (window, *run);
    ASSERT_GE (real (processor, pid::orbit_run), 0.5f);

    // A click on the second ring adds a planet; within a lap it crosses the beam and sounds.
    window.wait();
    window.click (orrery, orrery.centre() + juce::Point<float> (orrery.ringRadius (2), 0.0f));
    ASSERT_EQ (pattern.countPlanets(), 1);
    audio.peak = 0.0f;
    EXPECT_TRUE (waitFor ([&] { return processor.orbit.getHits (0) > 0u && audio.peak.load() > 0.01f; }, 6000))
        << "the planet's note is heard";

    // Dragged to the inner ring from where the frame shows it (the frame holds still between
    // events); the editor leaves the page's own name on the step.
    const auto at = orrery.planetCentre (OrbitPattern::unpack (pattern.getWord (0)));
    window.wait();
    window.press (orrery, at);
    const auto inner = orrery.centre() + (at - orrery.centre()) * (orrery.ringRadius (0) / orrery.ringRadius (2));
    window.drag (orrery, inner);
    window.release (orrery, inner);
    EXPECT_EQ (OrbitPattern::unpack (pattern.getWord (0)).ring, 0);
    pump (400); // the editor's second look at the gesture's name
    EXPECT_EQ (undoLabels (processor)[0], "ORBIT  MOVE PLANET");

    // The editor's keys take both back, and bring the planet back again.
    EXPECT_TRUE (window.key (juce::KeyPress ('z', juce::ModifierKeys::commandModifier, 0)));
    EXPECT_EQ (OrbitPattern::unpack (pattern.getWord (0)).ring, 2);
    EXPECT_EQ (undoLabels (processor)[0], "ORBIT  ADD PLANET");
    EXPECT_TRUE (window.key (juce::KeyPress ('z', juce::ModifierKeys::commandModifier, 0)));
    EXPECT_EQ (pattern.countPlanets(), 0);
    EXPECT_TRUE (window.key (juce::KeyPress ('z', juce::ModifierKeys::commandModifier | juce::ModifierKeys::shiftModifier, 0)));
    EXPECT_EQ (pattern.countPlanets(), 1);
    EXPECT_TRUE (audio.finite.load());
}

TEST_F (EditorWindowTest, RollGoBackResetAPartAndWalkBackThroughTheHistory)
{
    VornPolyEditor editor (processor);
    Window window (editor);
    const auto opened = processor.currentValues();

    // The dice key opens the dock and lights; ROLL with everything ticked.
    click (window, editor.randomKey);
    ASSERT_NE (editor.randomDock, nullptr);
    EXPECT_TRUE (editor.randomDock->isShowing());
    EXPECT_TRUE (editor.randomKey.getToggleState());
    for (auto& quick : editor.randomDock->quicks)
        if (quick->getButtonText() == "ALL")
            click (window, *quick);
    click (window, editor.randomDock->rollButton);
    const auto rolled = processor.currentValues();
    EXPECT_NE (rolled, opened);
    EXPECT_TRUE (undoLabels (processor)[0].startsWith ("RANDOM  OSC + SUB + FILTER")) << undoLabels (processor)[0];

    // ORIGINAL shows the sound from before, BACK TO RANDOM the roll again.
    pump (200); // the editor's timer shows the switch
    auto& original = editor.randomDock->originalButton;
    ASSERT_TRUE (original.isShowing());
    click (window, original);
    EXPECT_EQ (processor.currentValues(), opened);
    EXPECT_EQ (original.getButtonText(), "BACK TO RANDOM");
    click (window, original);
    EXPECT_EQ (processor.currentValues(), rolled);
    EXPECT_EQ (original.getButtonText(), "ORIGINAL");

    // The reset key swaps the dock for the reset panel; FILTER goes back to its defaults alone.
    click (window, editor.resetKey);
    EXPECT_EQ (editor.randomDock, nullptr);
    EXPECT_FALSE (editor.randomKey.getToggleState());
    ASSERT_NE (editor.resetPanel, nullptr);
    editor.resetPanel->pick ({ "FILTER" });
    click (window, editor.resetPanel->rollButton);
    const auto reset = processor.currentValues();
    const auto& filter = std::find_if (getResetParts().begin(), getResetParts().end(), [] (auto& part) { return part.key == "FILTER"; })->params;
    for (int i = 0; i < numParams; ++i)
    {
        const bool inFilter = std::find (filter.begin(), filter.end(), i) != filter.end();
        EXPECT_FLOAT_EQ (reset[(size_t) i], inFilter ? getParamSpec (i).def : rolled[(size_t) i]) << getParamSpec (i).name;
    }
    EXPECT_EQ (undoLabels (processor)[0], "RESET  FILTER");

    // The history lists every step; a click on a row goes there, with the sound of that moment.
    click (window, editor.historyKey);
    ASSERT_NE (editor.historyPanel, nullptr);
    auto& history = *editor.historyPanel;
    juce::StringArray rows;
    for (int row = 0; row < history.getNumRows(); ++row)
        rows.add (history.rowText (row));
    EXPECT_EQ (rows, juce::StringArray ("NOW   RESET  FILTER", "BACK TO RANDOM", "ORIGINAL",
                                        "RANDOM  OSC + SUB + FILTER + ENV + LFO + MOD + PAD + FX + ECHO + SPACE", "OPENED"));

    struct Step
    {
        int row;
        ParamValues values;
        juce::String status;
    };
    const Step walk[] = {
        { 1, rolled, "UNDO  |  BACK 1 STEP" },
        { 2, opened, "UNDO  |  BACK 1 STEP" },
        { 3, rolled, "UNDO  |  BACK 1 STEP" },
        { 4, opened, "UNDO  |  BACK 1 STEP" },
        { 0, reset, "REDO  |  FORWARD 4 STEPS" },
    };
    for (const auto& step : walk)
    {
        SCOPED_TRACE (step.row);
        window.wait();
        window.click (history.list, history.list.getRowPosition (step.row, true).getCentre().toFloat());
        pump();
        EXPECT_EQ (processor.currentValues(), step.values);
        EXPECT_EQ (editor.getStatus(), step.status);
    }
    EXPECT_TRUE (audio.finite.load());
}
