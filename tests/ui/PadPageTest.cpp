/*
 * Checks the PAD page against a real, prepared processor. It covers the layout of the XY pad, six
 * macro knobs, button row and keyboard; LEARN turning held keys into a chord in one undo step; and
 * the keyboard playing that chord. It also covers puck drags, arrow keys, painting and the scope
 * trace. Tests feed MIDI through processBlock, then read parameters, undo labels and engine state
 * back, while Window delivers clicks, drags and keys to the page inside its PageHost.
 */
#include "PageTestSupport.h"

#include "ui/pages/PadPage.h"

using namespace vorn::poly;
using namespace vorn::poly::test;
using namespace vorn::poly::ui;

namespace
{
// True when red, green and blue each differ by at most tolerance; alpha is never compared, so a
// translucent pixel can still match.
bool near (juce::Colour a, juce::Colour b, int tolerance)
{
    return std::abs (a.getRed() - b.getRed()) <= tolerance && std::abs (a.getGreen() - b.getGreen()) <= tolerance
        && std::abs (a.getBlue() - b.getBlue()) <= tolerance;
}

// Fixture whose processor must be declared before view, because members are built in declaration
// order and the PageHost is built from the processor; the constructor prepares it at 48 kHz in
// 512-sample blocks.
struct PadPageTest : ::testing::Test
{
    PadPageTest() { prepare (processor); }

    /** Keys held on a MIDI keyboard, as the engine has seen them after one block. */
    void hold (std::initializer_list<int> keys)
    {
        // Every note-on sits at sample 0 on channel 1, so one silent 512-sample block is enough
        // for the engine to register all the keys; the rendered audio is thrown away.
        juce::MidiBuffer midi;
        for (const int key : keys)
            midi.addEvent (juce::MidiMessage::noteOn (1, key, 0.8f), 0);
        juce::AudioBuffer<float> buffer (2, 512);
        buffer.clear();
        processor.processBlock (buffer, midi);
    }

    // Converts normalised puck values into the pad's local mouse coordinates, so drag paths can be
    // written in macro units.
    juce::Point<float> padPoint (float x, float y) { return page().xyPad.pointFor (x, y); }

    PadPage& page() { return view.page; }

    VornPolyProcessor processor;
    PageHost<PadPage> view { processor };
};
} // namespace

TEST_F (PadPageTest, LaysOutTheTableAt952By552)
{
    auto& p = page();
    EXPECT_EQ (p.xyPad.getBounds(), juce::Rectangle<int> (0, 0, 452, 452));

    const std::pair<int, const char*> macros[] = { { pid::macro_bloom, "BLOOM" }, { pid::macro_evolve, "EVOLVE" },
                                                   { pid::macro_width, "WIDTH" }, { pid::macro_tone, "TONE" },
                                                   { pid::macro_grit, "GRIT" },   { pid::macro_air, "AIR" } };
    ASSERT_EQ (p.knobs.size(), 6u);
    for (int i = 0; i < 6; ++i)
    {
        auto& knob = *p.knobs[(size_t) i];
        SCOPED_TRACE (knob.label);
        // Three columns of 153 px from x 482 and two rows 180 px apart: knob 4 (GRIT) lands at
        // (482 + 153, 18 + 180) = (635, 198).
        EXPECT_EQ (knob.getBounds(), juce::Rectangle<int> (482 + (i % 3) * 153, 18 + (i / 3) * 180, 153, 160));
        EXPECT_EQ (knob.paramIndex, macros[i].first);
        EXPECT_EQ (knob.label, macros[i].second);
        EXPECT_TRUE (knob.big);
    }

    const juce::Button* row[] = { &p.holdPill, &p.freezePill, &p.chordPill, &p.learnButton };
    const char* texts[] = { "HOLD", "FREEZE", "CHORD", "LEARN" };
    for (int j = 0; j < 4; ++j)
    {
        // Buttons 64 px wide placed every 70 px leave 6 px gaps, so LEARN starts at 488 + 3 * 70 =
        // 698.
        EXPECT_EQ (row[j]->getBounds(), juce::Rectangle<int> (488 + 70 * j, 409, 64, 26));
        EXPECT_EQ (row[j]->getButtonText(), texts[j]);
    }
    EXPECT_EQ (p.freezePill.getProperties()["style"].toString(), "acid");
    EXPECT_EQ (p.learnButton.getTooltip(), "Hold a chord on your keyboard, then press LEARN");

    auto& keys = p.keyboard;
    EXPECT_EQ (keys.getBounds(), juce::Rectangle<int> (0, 470, 952, 82));
    EXPECT_EQ (keys.getRangeStart(), 36);
    EXPECT_EQ (keys.getRangeEnd(), 96);
    // Keys 36 to 96 span five octaves plus the top C, which is 36 white keys, and 952 / 36 =
    // 26.444 px each.
    EXPECT_FLOAT_EQ (keys.getKeyWidth(), 26.444445f);
    EXPECT_NEAR (keys.getRectangleForKey (36).getX(), 0.0f, 0.01f) << "C1 starts at the left edge";
    EXPECT_NEAR (keys.getRectangleForKey (96).getRight(), 952.0f, 0.01f) << "C6 ends at the right edge";
    EXPECT_EQ (keys.getWhiteNoteText (36), "C1");
    // The octave number is note / 12 minus 2: 36 is C1 and 60 is C3.
    EXPECT_EQ (keys.getWhiteNoteText (60), "C3");
}

TEST_F (PadPageTest, LearnStoresTheLowestEightHeldKeysAndSwitchesChordOnAsOneStep)
{
    struct Case
    {
        std::initializer_list<int> held;
        std::vector<int> chord;
        const char* text;
    };
    // A lone key is too few to learn and leaves the hint. Keys are sorted, so 64, 57 becomes 57,
    // 64. Of ten keys only the lowest eight survive, which drops 67 and 72. Note names are joined
    // by two spaces.
    const Case cases[] = {
        { { 60 }, {}, "HOLD 2+ KEYS, THEN LEARN" },
        { { 64, 57 }, { 57, 64 }, "A2  E3" },
        { { 72, 40, 43, 47, 50, 53, 57, 60, 64, 67 }, { 40, 43, 47, 50, 53, 57, 60, 64 }, "E1  G1  B1  D2  F2  A2  C3  E3" },
    };

    Window window (view.host);
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        // Each case starts from the same state: no keys down, chord {50, 53}, CHORD off and an
        // empty undo history, so the undo labels show only this case's click.
        processor.engine.allNotesOff (true);
        processor.engine.setChord ({ 50, 53 });
        processor.param (pid::pad_chord).setValueNotifyingHost (0.0f);
        processor.tree.copyState();
        processor.undoManager.clearUndoHistory();
        hold (c.held);

        // (20, 13) lies inside the 64 x 26 LEARN button; the window is waited on before the text
        // is read.
        window.click (page().learnButton, { 20, 13 });
        window.wait();

        EXPECT_EQ (page().getChordText(), c.text);
        if (c.chord.empty())
        {
            EXPECT_EQ (processor.engine.getChord(), (std::vector<int> { 50, 53 })) << "the old chord stays";
            EXPECT_EQ (real (processor, pid::pad_chord), 0.0f) << "CHORD stays as it was";
            EXPECT_TRUE (undoLabels (processor).isEmpty());
            continue;
        }

        EXPECT_EQ (processor.engine.getChord(), c.chord);
        EXPECT_EQ (real (processor, pid::pad_chord), 1.0f);
        // The new chord and the CHORD switch land in a single undo transaction, labelled LEARN
        // followed by the note names.
        EXPECT_EQ (undoLabels (processor), juce::StringArray ("LEARN  " + juce::String (c.text)));

        // A single undo must restore both the engine's chord and the CHORD parameter.
        processor.undoManager.undo();
        EXPECT_EQ (processor.engine.getChord(), (std::vector<int> { 50, 53 })) << "one undo brings the old chord back";
        EXPECT_EQ (real (processor, pid::pad_chord), 0.0f) << "and CHORD as it was";
    }
}

TEST_F (PadPageTest, TheHintStaysUntilAChordExists)
{
    hold ({ 60 });
    // With one key held, learnChord fails just as a click would; the chord text only changes in
    // timerCallback, so every check calls it first.
    page().learnChord();
    page().timerCallback();
    EXPECT_EQ (page().getChordText(), "HOLD 2+ KEYS, THEN LEARN");

    processor.engine.setChord ({ 48, 52, 55, 70 });
    page().timerCallback();
    // 70 is 60 + 10, which is A# in octave 3.
    EXPECT_EQ (page().getChordText(), "C2  E2  G2  A#3") << "sharps, middle C in octave 3";

    processor.engine.setChord ({});
    page().timerCallback();
    EXPECT_EQ (page().getChordText(), "") << "a chord that is gone takes its names with it";
}

TEST_F (PadPageTest, TheKeyboardPlaysTheLearnedChord)
{
    Window window (view.host);
    hold ({ 48, 52, 55 });
    window.click (page().learnButton, { 20, 13 });
    // Silences the learned chord's voices; the 200 blocks let their tail fade, so the RMS below
    // comes only from the key press.
    processor.engine.allNotesOff (false);
    outputRms (processor, 200); // the held chord dies away

    auto& keys = page().keyboard;
    const auto key = keys.getRectangleForKey (60);
    // y 70 is near the bottom of the 82 px keyboard, inside the white key.
    window.press (keys, { key.getCentreX(), 70.0f });
    const float rms = outputRms (processor);
    EXPECT_TRUE (processor.engine.isKeyDisplayed (60));
    // The learned C2 E2 G2 is shifted so its lowest note falls on the pressed key: 48 to 60, 52 to
    // 64 and 55 to 67.
    EXPECT_EQ (processor.engine.getSoundingVoices(), 3) << "key 60 plays C3 E3 G3";
    EXPECT_GT (rms, 0.01f) << "and it is heard";

    window.release (keys, { key.getCentreX(), 70.0f });
    // One block lets the note-off reach the engine.
    outputRms (processor, 1);
    EXPECT_FALSE (processor.engine.isKeyDisplayed (60));
}

TEST_F (PadPageTest, DraggingThePuckMovesBothMacrosInOneGestureAndClampsAtTheEdges)
{
    Window window (view.host);
    auto& pad = page().xyPad;
    // Counts the gesture begin and end calls that reach the host.
    HostSpy spy (processor);
    processor.tree.copyState();
    processor.undoManager.clearUndoHistory();

    struct Case
    {
        juce::Point<float> mouse;
        float tone, evolve;
    };
    // Points outside the pad clamp: up and to the left gives tone 0 and evolve 1, so evolve rises
    // towards the top. On the 452 px pad, (9, 443) falls in the margin and reads as the
    // bottom-left corner.
    const Case path[] = {
        { padPoint (0.25f, 0.75f), 0.25f, 0.75f },
        { { -60.0f, -80.0f }, 0.0f, 1.0f },   // beyond the top-left corner
        { { 520.0f, 600.0f }, 1.0f, 0.0f },   // beyond the bottom-right
        { { 9.0f, 443.0f }, 0.0f, 0.0f },     // inside the margin counts as the edge
        { padPoint (0.5f, 0.5f), 0.5f, 0.5f },
    };

    // The press is made at the first point and the loop drags there again, so every step is
    // checked after a drag.
    window.press (pad, path[0].mouse);
    for (const auto& step : path)
    {
        SCOPED_TRACE (step.mouse.toString());
        window.drag (pad, step.mouse);
        EXPECT_NEAR (real (processor, pid::macro_tone), step.tone, 1.0e-3f);
        EXPECT_NEAR (real (processor, pid::macro_evolve), step.evolve, 1.0e-3f);
        EXPECT_NEAR (pad.xValue, step.tone, 1.0e-3f) << "the puck follows";
        EXPECT_NEAR (pad.yValue, step.evolve, 1.0e-3f);
    }
    window.release (pad, path[4].mouse);

    EXPECT_EQ (spy.begins, 2) << "one gesture on each macro";
    EXPECT_EQ (spy.ends, 2);
    EXPECT_EQ (undoLabels (processor).size(), 1) << "one undo step";
    // Undo reverts the whole drag to the values from before the press, tone 0.5 and evolve 0.
    processor.undoManager.undo();
    EXPECT_NEAR (real (processor, pid::macro_tone), 0.5f, 1.0e-3f);
    EXPECT_NEAR (real (processor, pid::macro_evolve), 0.0f, 1.0e-3f);
}

TEST_F (PadPageTest, PuckTrailAndBackgroundAreDrawnWhereTheyBelong)
{
    for (const auto skin : { Skin::Space, Skin::Vorn })
    {
        ScopedSkin scoped (skin);
        const auto& colours = getPalette (skin);
        processor.param (pid::macro_tone).setValueNotifyingHost (0.25f);
        processor.param (pid::macro_evolve).setValueNotifyingHost (0.75f);
        auto& pad = page().xyPad;
        // xValue and yValue are set directly, so the paint does not wait for the pad's timer to
        // pick up the parameters.
        pad.xValue = 0.25f;
        pad.yValue = 0.75f;

        // Painted at 4x; at maps a logical pad point to its pixel in that image.
        const auto image = paintImage (pad, 4.0f);
        const auto at = [] (juce::Point<float> p) { return (p * 4.0f).toInt(); };
        const auto puck = at (pad.pointFor (0.25f, 0.75f));
        EXPECT_EQ (image.getPixelAt (puck.x, puck.y).getARGB(), colours.accent.getARGB()) << "the puck's core";
        // 48 image px is 12 logical px to the right of the puck centre.
        EXPECT_NE (image.getPixelAt (puck.x + 48, puck.y).getARGB(), colours.accent.getARGB()) << "its halo is faint";

        // Skins without glow draw a grid of dots, and skins with glow draw a ring target.
        if (! colours.glow)
        {
            const auto dot = at (pad.pointFor (0.5f, 0.125f));
            EXPECT_TRUE (near (image.getPixelAt (dot.x, dot.y), colours.track, 2)) << "the grid of dots";
            // 16 image px is 4 logical px to the right, between dots, where the well colour shows
            // through.
            EXPECT_EQ (image.getPixelAt (dot.x + 16, dot.y).getARGB(), colours.well.getARGB());
        }
        else
        {
            // The second ring of the target, 45 degrees up and right of the centre.
            const auto on = at (pad.pointFor (0.5f, 0.5f) + juce::Point<float> (1.0f, -1.0f) * (104.0f / std::sqrt (2.0f)));
            // off sits about 17 image px (12 times the square root of 2) further out on the same
            // diagonal, beyond the ring's line, so it must be darker than on.
            const auto off = on + juce::Point<int> (12, -12);
            EXPECT_GT (image.getPixelAt (on.x, on.y).getBrightness(), image.getPixelAt (off.x, off.y).getBrightness())
                << "a ring of the target";
        }
    }
}

TEST_F (PadPageTest, TheTraceLocksToARisingZeroCrossingAndRestsInSilence)
{
    // The pad is moved under a counting parent, so each pad repaint shows up as a parent paint.
    PaintCounter parent;
    auto& pad = page().xyPad;
    parent.setSize (452, 452);
    parent.addAndMakeVisible (pad);
    Window window (parent);
    parent.settle();
    // Paints counted after settle are the baseline; 200 ms of silence must add none to it.
    const int quiet = parent.paints;
    pump (200);
    EXPECT_EQ (parent.paints, quiet) << "silence costs no repaints";

    // A plain sine: layer A only, the filter wide open, no drift and no reverb.
    for (const auto& [index, value] : { std::pair { pid::osc_a_shape, 0.0f }, { pid::filter_cutoff, 20000.0f }, { pid::filter_env, 0.0f },
                                        { pid::drift, 0.0f }, { pid::space_mix, 0.0f } })
        processor.param (index).setValueNotifyingHost (processor.param (index).convertTo0to1 (value));
    // Holds note 57 for two seconds and ticks the pad's timer after each block, so the pad builds
    // its trace from the sound.
    holdNotes (processor, { 57 }, 2.0, [&] { pad.timerCallback(); });

    // trace is a reference into the pad, so it shows later updates; before is a copy taken from
    // it.
    const auto& trace = pad.getScope();
    EXPECT_NEAR (trace[0], 0.0f, 0.05f) << "the trace starts at a zero crossing";
    EXPECT_GT (trace[4], trace[0]) << "on its way up";
    float peak = 0.0f;
    for (const float v : trace)
        peak = std::max (peak, std::abs (v));
    EXPECT_GT (peak, 0.05f);

    const auto before = trace;
    holdNotes (processor, { 57 }, 0.1, [&] { pad.timerCallback(); });
    float moved = 0.0f;
    for (size_t i = 0; i < before.size(); ++i)
        moved = std::max (moved, std::abs (trace[i] - before[i]));
    // After 0.1 s more of the same note, no sample has moved by a tenth of the peak, so the trace
    // keeps locking to the same phase.
    EXPECT_LT (moved, 0.1f * peak) << "a steady tone stands still";

    pump (100);
    EXPECT_GT (parent.paints, quiet) << "sound repaints";
    // Detaches the pad before the local parent goes out of scope.
    parent.removeChildComponent (&pad);
}

TEST_F (PadPageTest, ArrowKeysMoveThePuckOneStepEach)
{
    Window window (view.host);
    auto& pad = page().xyPad;
    processor.param (pid::macro_tone).setValueNotifyingHost (0.5f);
    // Evolve starts 0.05 below the top, so the shift step overshoots and has to clamp.
    processor.param (pid::macro_evolve).setValueNotifyingHost (0.95f);
    processor.tree.copyState();
    processor.undoManager.clearUndoHistory();
    ASSERT_TRUE (window.focus (pad));

    EXPECT_TRUE (window.key (juce::KeyPress (juce::KeyPress::rightKey)));
    EXPECT_TRUE (window.key (juce::KeyPress (juce::KeyPress::rightKey)));
    EXPECT_TRUE (window.key (juce::KeyPress (juce::KeyPress::upKey, juce::ModifierKeys::shiftModifier, 0)));
    EXPECT_FALSE (window.key (juce::KeyPress ('x'))) << "other keys pass on";

    // Two plain steps of 0.01 take tone from 0.5 to 0.52.
    EXPECT_NEAR (real (processor, pid::macro_tone), 0.52f, 1.0e-4f);
    EXPECT_NEAR (real (processor, pid::macro_evolve), 1.0f, 1.0e-6f) << "a big step stops at the top";
    const auto labels = undoLabels (processor);
    // Each accepted key is its own undo step, and the newest label comes first: the EVOLVE move is
    // at index 0 and the first TONE move at index 2.
    ASSERT_EQ (labels.size(), 3);
    EXPECT_TRUE (labels[0].startsWith ("EVOLVE  ")) << labels[0];
    EXPECT_TRUE (labels[2].startsWith ("TONE  ")) << labels[2];
}
