/*
 * Drives the choice controls with clicks, keys and accessibility presses through the Window
 * helper. Each test then checks the parameter value, the control's own selection and the undo
 * history. The fixture hosts every control on one processor, and set gives a starting value
 * without leaving an undo step. That way undoLabels counts only what the test's input recorded.
 */
#include "UiTestSupport.h"

#include "ui/controls/Chip.h"
#include "ui/controls/Pill.h"
#include "ui/controls/Segmented.h"
#include "ui/controls/TargetPill.h"

using namespace vorn::poly;
using namespace vorn::poly::test;
using namespace vorn::poly::ui;

namespace
{
// Members are destroyed in reverse order, so owned goes first and each control is deleted while
// the host and processor it uses still exist. Keep owned declared last.
struct ChoiceTest : ::testing::Test
{
    ScopedLookAndFeel lookAndFeel;
    VornPolyProcessor processor;
    Host host { processor };

    // The processor is always the control's first constructor argument. The returned reference
    // stays valid because the vector owns the object through a unique_ptr.
    template <typename C, typename... Args>
    C& add (juce::Rectangle<int> bounds, Args&&... args)
    {
        auto c = std::make_unique<C> (processor, std::forward<Args> (args)...);
        auto& ref = *c;
        host.addAndMakeVisible (ref);
        ref.setBounds (bounds);
        owned.push_back (std::move (c));
        return ref;
    }

    void set (int index, float value)
    {
        auto& param = processor.param (index);
        // The value is given in real units and converted to the parameter's 0..1 range before the
        // host is notified.
        param.setValueNotifyingHost (param.convertTo0to1 (value));
        processor.tree.copyState();
        processor.undoManager.clearUndoHistory();
    }

    std::vector<std::unique_ptr<juce::Component>> owned;
};

/** Presses the item titled `text` in the open popup menu, as a screen reader would. */
bool pressMenuItem (const juce::String& text)
{
    // A std::function rather than auto, so the lambda can call itself while walking the
    // accessibility tree depth first. A matching item returns the result of its press action.
    std::function<bool (juce::AccessibilityHandler&)> find = [&] (juce::AccessibilityHandler& h)
    {
        if (h.getRole() == juce::AccessibilityRole::menuItem && h.getTitle() == text)
            return h.getActions().invoke (juce::AccessibilityActionType::press);
        for (auto* child : h.getChildren())
            if (find (*child))
                return true;
        return false;
    };

    auto& desktop = juce::Desktop::getInstance();
    // Desktop components are walked from the last index down, and only popup menus are searched.
    for (int i = desktop.getNumComponents(); --i >= 0;)
        if (auto* handler = desktop.getComponent (i)->getAccessibilityHandler())
            if (handler->getRole() == juce::AccessibilityRole::popupMenu && find (*handler))
                return true;
    return false;
}
} // namespace

TEST_F (ChoiceTest, SegmentedClickPicksTheSegmentUnderTheMouse)
{
    auto& bar = add<Segmented> ({ 10, 10, 200, 22 }, pid::echo_type); // four choices, 50 each
    Window window (host);

    // Each pair is an x inside the 200-pixel bar and the segment it should hit: 0..49 is 0 and
    // 50..99 is 1, so 49 and 50 sit on either side of the first edge.
    const std::pair<float, int> clicks[] = { { 199.0f, 3 }, { 0.0f, 0 }, { 50.0f, 1 }, { 149.0f, 2 }, { 49.0f, 0 } };
    for (const auto& [x, index] : clicks)
    {
        window.wait();
        window.click (bar, { x, 11.0f });
        EXPECT_EQ (juce::roundToInt (real (processor, pid::echo_type)), index) << "click at x = " << x;
        EXPECT_EQ (bar.selected, index);
    }
    EXPECT_EQ (bar.indexAt (-30), 0);
    EXPECT_EQ (bar.indexAt (900), 3);

    window.wait();
    window.click (bar, { 120.0f, 11.0f }, juce::ModifierKeys::rightButtonModifier);
    // The last left click was at 49, so selected stays 0 rather than 2, the segment under 120.
    EXPECT_EQ (bar.selected, 0) << "a popup click selects nothing";
}

TEST_F (ChoiceTest, ArrowKeysStepThroughChoicesOneUndoStepEach)
{
    auto& bar = add<Segmented> ({ 10, 10, 200, 22 }, pid::echo_type);
    auto& chip = add<Chip> ({ 10, 50, 100, 22 }, pid::space_type);
    Window window (host);

    ASSERT_TRUE (window.focus (bar));
    window.key (juce::KeyPress (juce::KeyPress::rightKey));
    window.key (juce::KeyPress (juce::KeyPress::endKey));
    // Right moves 0 to 1 and End moves 1 to 3, one step each. A third key at the last choice
    // changes nothing, so it adds no step.
    window.key (juce::KeyPress (juce::KeyPress::rightKey)); // already at the end: nothing to record
    EXPECT_EQ (bar.selected, 3);
    EXPECT_EQ (undoLabels (processor).size(), 2);

    ASSERT_TRUE (window.focus (chip));
    // Down, down, up moves the chip 0, 1, 2, 1, adding three steps for five in total. Index 0 is
    // expected to be the newest, a chip step.
    window.key (juce::KeyPress (juce::KeyPress::downKey));
    window.key (juce::KeyPress (juce::KeyPress::downKey));
    window.key (juce::KeyPress (juce::KeyPress::upKey));
    EXPECT_EQ (chip.selected, 1);
    EXPECT_EQ (chip.selectedText(), "ROOM");
    EXPECT_EQ (undoLabels (processor).size(), 5);
    EXPECT_TRUE (undoLabels (processor)[0].startsWith ("SPACE TYPE  ")) << undoLabels (processor)[0];
}

TEST_F (ChoiceTest, ChipChoiceIsOneCompleteGestureAndOneStep)
{
    auto& chip = add<Chip> ({ 10, 10, 100, 22 }, pid::space_type);
    Window window (host);
    HostSpy spy (processor);

    window.click (chip, { 50.0f, 11.0f });
    pump();
    ASSERT_TRUE (pressMenuItem ("SHIMMER")) << "the click opened the list";
    pump();

    EXPECT_EQ (chip.selectedText(), "SHIMMER");
    // SHIMMER is choice 4. The history must hold exactly one step, from HALL, recorded inside one
    // begin/end gesture pair.
    EXPECT_EQ (juce::roundToInt (real (processor, pid::space_type)), 4);
    EXPECT_EQ (spy.begins, 1);
    EXPECT_EQ (spy.ends, 1);
    EXPECT_EQ (undoLabels (processor), juce::StringArray ("SPACE TYPE  HALL > SHIMMER"));

    window.wait();
    window.click (chip, { 50.0f, 11.0f }, juce::ModifierKeys::rightButtonModifier);
    pump();
    EXPECT_FALSE (juce::PopupMenu::dismissAllActiveMenus()) << "a popup click leaves the list closed";

    chip.selected = 17;
    EXPECT_EQ (chip.selectedText(), "") << "a choice out of range shows nothing";
}

TEST_F (ChoiceTest, TargetPillMovesTheInsertBetweenItsLayerAndMaster)
{
    // Value 1 is LAYER A. pillA stands for layer index 0 and pillB for index 1, both on the same
    // parameter.
    set (pid::fx1_target, 1.0f); // LAYER A
    auto& pillA = add<TargetPill> ({ 10, 10, 60, 22 }, pid::fx1_target, 0, "FX 1");
    auto& pillB = add<TargetPill> ({ 80, 10, 60, 22 }, pid::fx1_target, 1, "FX 1");
    Window window (host);
    EXPECT_TRUE (pillA.getToggleState());
    EXPECT_FALSE (pillB.getToggleState());

    window.click (pillB, { 30.0f, 11.0f });
    EXPECT_EQ (processor.param (pid::fx1_target).getCurrentValueAsText(), "LAYER B");
    EXPECT_FALSE (pillA.getToggleState());
    EXPECT_TRUE (pillB.getToggleState());

    window.wait();
    // Clicking the pill of the layer already selected turns it off, which moves the insert to
    // MASTER. The two clicks are the only steps, since set cleared its own.
    window.click (pillB, { 30.0f, 11.0f });
    EXPECT_EQ (processor.param (pid::fx1_target).getCurrentValueAsText(), "MASTER");
    EXPECT_FALSE (pillB.getToggleState());
    EXPECT_EQ (undoLabels (processor).size(), 2);
    EXPECT_EQ (pillB.getTooltip(), "Put this insert on layer B (off = on the master)");
}

TEST_F (ChoiceTest, PillTogglesOnlyForAPlainClickOrKey)
{
    auto& hold = add<Pill> ({ 10, 10, 64, 26 }, pid::pad_hold, "HOLD", false);
    Window window (host);

    window.click (hold, { 30.0f, 13.0f }, juce::ModifierKeys::rightButtonModifier);
    EXPECT_FLOAT_EQ (real (processor, pid::pad_hold), 0.0f) << "a right-click never presses it";
    window.wait();
    window.click (hold, { 30.0f, 13.0f }, juce::ModifierKeys::leftButtonModifier, juce::ModifierKeys::ctrlModifier);
    EXPECT_FLOAT_EQ (real (processor, pid::pad_hold), 0.0f) << "nor does a control-click";

    window.wait();
    window.click (hold, { 30.0f, 13.0f });
    EXPECT_FLOAT_EQ (real (processor, pid::pad_hold), 1.0f);
    EXPECT_TRUE (hold.getToggleState());

    ASSERT_TRUE (window.focus (hold));
    // The history is cleared so only the two key presses are counted, each under the HOLD name,
    // newest first.
    processor.tree.copyState();
    processor.undoManager.clearUndoHistory();
    EXPECT_TRUE (window.key (juce::KeyPress (juce::KeyPress::spaceKey)));
    EXPECT_FLOAT_EQ (real (processor, pid::pad_hold), 0.0f);
    EXPECT_TRUE (window.key (juce::KeyPress (juce::KeyPress::returnKey)));
    EXPECT_FLOAT_EQ (real (processor, pid::pad_hold), 1.0f);
    EXPECT_EQ (undoLabels (processor), juce::StringArray ({ "HOLD  Off > On", "HOLD  On > Off" })) << "one named step per key";
}
