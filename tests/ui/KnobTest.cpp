/*
 * Exercises the Knob control against a live processor: where the dial sits for a given size, the
 * properties and tooltip it carries, the double-click return, clicks that must not move it,
 * keyboard steps with their undo entries, when the focus ring and value caption show, and the
 * caption during MIDI learn. The fixture keeps one processor and one Host. add() parents each knob
 * to the host and keeps it in the fixture. set() writes a parameter and then empties the undo
 * history, so each test counts only the steps its own gestures record. Window drives mouse and key
 * events through the host.
 */
#include "UiTestSupport.h"

#include "ui/HelpTexts.h"
#include "ui/controls/Knob.h"
#include "ui/controls/ParamChange.h"

using namespace vorn::poly;
using namespace vorn::poly::test;
using vorn::poly::ui::Knob;

namespace
{
// Members are destroyed in reverse order, so the knobs, declared last, go before the Host they are
// children of and the processor they point at.
struct KnobTest : ::testing::Test
{
    ScopedLookAndFeel lookAndFeel;
    VornPolyProcessor processor;
    Host host { processor };

    // Each knob is held on the heap by a unique_ptr, so the returned reference stays valid when a
    // later add() makes the vector reallocate.
    Knob& add (int index, juce::Rectangle<int> bounds, const juce::String& label = "KNOB", bool big = false)
    {
        knobs.push_back (std::make_unique<Knob> (processor, index, label, big));
        host.addAndMakeVisible (*knobs.back());
        knobs.back()->setBounds (bounds);
        return *knobs.back();
    }

    void set (int index, float value)
    {
        auto& param = processor.param (index);
        // The real value is converted to the parameter's normalised 0..1 form before it is set, so
        // callers pass values in the parameter's own units, such as 7 for seven semitones.
        param.setValueNotifyingHost (param.convertTo0to1 (value));
        processor.tree.copyState();
        // This runs last so that whatever the write and the state copy recorded is dropped, and
        // undoLabels() later shows only the test's own steps.
        processor.undoManager.clearUndoHistory();
    }

    std::vector<std::unique_ptr<Knob>> knobs;
};
} // namespace

TEST_F (KnobTest, DialSitsInTheBoxItsSizeGives)
{
    struct Case
    {
        int w, h;
        bool big;
        juce::Rectangle<int> dial;
    };
    // Dial x is the centring offset (width − dial) / 2, truncated: (60 − 50) / 2 = 5, (153 − 96) /
    // 2 = 28.5 gives 28, (90 − 58) / 2 = 16, and (8 − 0) / 2 = 4.
    const Case cases[] = {
        { 60, 82, false, { 5, 7, 50, 50 } },     // the dial is narrower than the room above the label
        { 153, 160, true, { 28, 20, 96, 96 } },  // a big knob stops at 96
        { 90, 150, false, { 16, 37, 58, 58 } },  // a small one at 58
        { 8, 10, false, { 4, -4, 0, 0 } },       // no room at all: an empty dial, never a negative one
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.w) + " x " + juce::String (c.h));
        Knob knob (processor, pid::filter_cutoff, "CUTOFF", c.big);
        knob.setSize (c.w, c.h);
        EXPECT_EQ (knob.slider.getBounds(), c.dial);
    }
}

TEST_F (KnobTest, MarksItselfForLearnResetAndTheCentreArc)
{
    const std::pair<int, bool> bipolar[] = {
        { pid::macro_tone, true }, { pid::master_tilt, true }, { pid::filter_env, true }, // 0 .. 1 with a neutral middle, and a signed range
        { pid::osc_a_fine, true }, { pid::filter_cutoff, false }, { pid::macro_bloom, false },
    };
    for (const auto& [index, centred] : bipolar)
    {
        Knob knob (processor, index, "K", false);
        SCOPED_TRACE (getParamSpec (index).id);
        EXPECT_EQ ((bool) knob.slider.getProperties()["bipolar"], centred);
        // Every knob carries its index twice, under midiTarget and under vornParam, and uses the
        // help text for that index as its slider's tooltip.
        EXPECT_EQ ((int) knob.getProperties()["midiTarget"], index);
        EXPECT_EQ ((int) knob.getProperties()["vornParam"], index);
        EXPECT_EQ (knob.slider.getTooltip(), getHelp (index));
    }

    Knob outside (processor, 500, "K", false);
    EXPECT_EQ (outside.paramIndex, numParams - 1) << "indices beyond the table are clamped";
}

TEST_F (KnobTest, DoubleClickReturnsToneToItsCentre)
{
    set (pid::macro_tone, 0.9f);
    auto& tone = add (pid::macro_tone, { 20, 20, 60, 82 }, "TONE");
    Window window (host);

    // Two clicks at the same point with no wait between them count as a double-click. Later tests
    // call window.wait() when clicks must stay separate.
    window.click (tone.slider, tone.slider.getLocalBounds().toFloat().getCentre());
    window.click (tone.slider, tone.slider.getLocalBounds().toFloat().getCentre());

    EXPECT_FLOAT_EQ (real (processor, pid::macro_tone), 0.5f);
    EXPECT_EQ (undoLabels (processor).size(), 1) << "the return is one undo step";
}

TEST_F (KnobTest, PopupClickNeitherMovesNorDrags)
{
    set (pid::filter_reso, 0.3f);
    auto& reso = add (pid::filter_reso, { 20, 20, 60, 82 });
    Window window (host);
    HostSpy spy (processor);
    const auto centre = reso.slider.getLocalBounds().toFloat().getCentre();

    // Two ways of asking for the popup are tried: the right button alone, and the left button with
    // Ctrl held.
    for (const auto& [buttons, keys] : { std::pair { juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier), juce::ModifierKeys() },
                                         std::pair { juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier),
                                                     juce::ModifierKeys (juce::ModifierKeys::ctrlModifier) } })
    {
        // The modifier goes both into the global currentModifiers and into each event's flags, so
        // code reading either one sees it. It is reset right after, so later steps and tests see
        // no stray Ctrl.
        juce::ModifierKeys::currentModifiers = keys;
        window.press (reso.slider, centre, buttons.withFlags (keys.getRawFlags()));
        // These presses climb from the centre to 100 units above it in 20-unit steps, giving the
        // upward motion of a drag that would raise the value with the plain left button.
        for (int dy = 0; dy <= 100; dy += 20)
            window.press (reso.slider, centre.translated (0.0f, (float) -dy), buttons.withFlags (keys.getRawFlags()));
        window.release (reso.slider, centre.translated (0.0f, -100.0f));
        juce::ModifierKeys::currentModifiers = {};
        window.wait();
    }
    EXPECT_FLOAT_EQ (real (processor, pid::filter_reso), 0.3f);
    EXPECT_EQ (spy.begins, 0) << "no gesture was started";

    // The same drag with the plain left button moves it, so the events did arrive.
    window.press (reso.slider, centre);
    window.drag (reso.slider, centre.translated (0.0f, -60.0f));
    window.release (reso.slider, centre.translated (0.0f, -60.0f));
    EXPECT_GT (real (processor, pid::filter_reso), 0.4f);
}

TEST_F (KnobTest, KeysMoveAFocusedKnobOneUndoStepEach)
{
    set (pid::macro_bloom, 0.5f);
    auto& bloom = add (pid::macro_bloom, { 20, 20, 60, 82 }, "BLOOM");
    auto& semi = add (pid::osc_a_semi, { 100, 20, 60, 82 }, "SEMI");
    Window window (host);
    ASSERT_TRUE (window.focus (bloom));
    HostSpy spy (processor);

    struct Step
    {
        juce::KeyPress key;
        float expected;
    };
    // Up adds 0.01 and Left takes it back. Shift+Right adds 0.1, End and Home jump to the ends of
    // the range, and Delete returns to the spec's default.
    const Step steps[] = {
        { juce::KeyPress (juce::KeyPress::upKey), 0.51f },
        { juce::KeyPress (juce::KeyPress::leftKey), 0.5f },
        { juce::KeyPress (juce::KeyPress::rightKey, juce::ModifierKeys::shiftModifier, 0), 0.6f },
        { juce::KeyPress (juce::KeyPress::endKey), 1.0f },
        { juce::KeyPress (juce::KeyPress::homeKey), 0.0f },
        { juce::KeyPress (juce::KeyPress::deleteKey), getParamSpec (pid::macro_bloom).def },
    };
    int expectedSteps = 0;
    for (const auto& s : steps)
    {
        SCOPED_TRACE (s.key.getTextDescription());
        const float before = real (processor, pid::macro_bloom);
        EXPECT_TRUE (window.key (s.key));
        EXPECT_NEAR (real (processor, pid::macro_bloom), s.expected, 1.0e-4f);
        // A key that leaves the value where it was must record nothing, for example Delete when
        // the default already equals the current value. So only real changes raise the expected
        // count.
        if (std::abs (before - s.expected) > 1.0e-6f)
            ++expectedSteps;
        EXPECT_EQ (undoLabels (processor).size(), expectedSteps);
    }
    EXPECT_EQ (spy.begins, expectedSteps);
    EXPECT_EQ (spy.ends, expectedSteps);
    // undoLabels lists newest first, so index 0 is the latest recorded step. Its label starts with
    // the knob's caption followed by two spaces.
    EXPECT_TRUE (undoLabels (processor)[0].startsWith ("BLOOM  ")) << undoLabels (processor)[0];

    EXPECT_FALSE (window.key (juce::KeyPress ('z', juce::ModifierKeys::commandModifier, 0))) << "shortcuts pass to the editor";

    // Integer parameters step by whole units.
    ASSERT_TRUE (window.focus (semi));
    // Two Up presses end at 2 and one undo returns to 1. So each key on an integer parameter moves
    // it by one whole unit and makes its own undo step.
    window.key (juce::KeyPress (juce::KeyPress::upKey));
    window.key (juce::KeyPress (juce::KeyPress::upKey));
    EXPECT_FLOAT_EQ (real (processor, pid::osc_a_semi), 2.0f);

    processor.undoManager.undo();
    EXPECT_FLOAT_EQ (real (processor, pid::osc_a_semi), 1.0f) << "one key, one undo";
}

TEST_F (KnobTest, RingAndValueShowOnlyForKeyboardFocus)
{
    ScopedSkin skin (Skin::Vorn); // a knob at its minimum draws no accent in VORN but its ring
    set (pid::macro_bloom, 0.0f);
    set (pid::macro_width, 0.0f);
    auto& bloom = add (pid::macro_bloom, { 20, 20, 60, 82 }, "BLOOM");
    auto& width = add (pid::macro_width, { 100, 20, 60, 82 }, "WIDTH");
    Window window (host);

    // Counts opaque pixels (alpha over 128) whose red and green lie within 40 of a fixed accent
    // colour and whose blue stays below 0x60. At the minimum the dial itself draws none of that
    // colour, so any count comes from the focus ring.
    auto accentPixels = [] (Knob& k)
    {
        const auto image = paintImage (k);
        int n = 0;
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                if (const auto c = image.getPixelAt (x, y); c.getAlpha() > 128 && std::abs (c.getRed() - 0xe5) < 40
                                                            && std::abs (c.getGreen() - 0x5c) < 40 && c.getBlue() < 0x60)
                    ++n;
        return n;
    };

    window.click (bloom.slider, bloom.slider.getLocalBounds().toFloat().getCentre());
    ASSERT_TRUE (bloom.hasKeyboardFocus (false)) << "a click focuses the knob";
    EXPECT_EQ (accentPixels (bloom), 0) << "no ring for the mouse";
    // Moving the pointer off the knob stops hover from deciding the caption, so the shown text
    // reflects focus alone.
    window.move (host, { 300.0f, 150.0f });
    EXPECT_EQ (bloom.shownText(), "BLOOM");

    window.key (juce::KeyPress (juce::KeyPress::tabKey));
    ASSERT_TRUE (width.hasKeyboardFocus (false)) << "Tab moves on to the next knob";
    EXPECT_GT (accentPixels (width), 20) << "the ring shows";
    EXPECT_EQ (width.shownText(), width.currentValueText()) << "keyboard players see the value";

    window.click (width.slider, width.slider.getLocalBounds().toFloat().getCentre());
    window.move (host, { 300.0f, 150.0f });
    EXPECT_EQ (accentPixels (width), 0) << "a click hides the ring again";
}

TEST_F (KnobTest, CaptionFollowsHoverAndMidiLearn)
{
    set (pid::osc_a_semi, 7.0f);
    auto& semi = add (pid::osc_a_semi, { 20, 20, 60, 82 }, "SEMI");
    Window window (host);

    EXPECT_EQ (semi.shownText(), "SEMI");
    window.move (semi.slider, semi.slider.getLocalBounds().toFloat().getCentre());
    EXPECT_EQ (semi.shownText(), "7 st") << "integers show their unit";

    // Storing the knob's own index as the learn target switches the caption to the prompt at once,
    // with no event from the test. Storing −1 at the end clears the target.
    processor.midiMap->learnTarget.store (pid::osc_a_semi);
    EXPECT_EQ (semi.shownText(), "MOVE A CONTROL");
    window.move (host, { 300.0f, 150.0f });
    EXPECT_EQ (semi.shownText(), "MOVE A CONTROL") << "hovered or not";
    processor.midiMap->learnTarget.store (-1);
}
