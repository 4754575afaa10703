/*
 * Tests Section, a titled panel that lays out a header row of controls along its top right and a
 * row of knobs beside an optional side component. The tests cover the header spacing and widths,
 * the knob and side bounds, the order in which params() lists parameters, resetToDefaults as a
 * single named undo step, and the reset item in its popup menu. The fixture keeps one Section
 * inside a Host; buildFilter fills it as a filter panel.
 */
#include "UiTestSupport.h"

#include "ui/controls/Chip.h"
#include "ui/controls/ParamChange.h"
#include "ui/controls/Pill.h"
#include "ui/controls/Section.h"

using namespace vorn::poly;
using namespace vorn::poly::test;
using namespace vorn::poly::ui;

namespace
{
struct SectionTest : ::testing::Test
{
    ScopedLookAndFeel lookAndFeel;
    VornPolyProcessor processor;
    Host host { processor, 700, 300 };
    Section section;

    SectionTest()
    {
        host.addAndMakeVisible (section);
    }

    /** A filter panel: a header of a pill, a chip, an empty slot and a pill, and four knobs. */
    void buildFilter()
    {
        section.title = "FILTER";
        section.addHeader<Pill> (processor, pid::osc_a_on, "ON", false);
        section.addHeader<Chip> (processor, pid::filter_type).setSize (84, 22);
        // The empty slot takes up no component; the test below shows it widens one gap by 8.
        section.addHeaderGap();
        section.addHeader<Pill> (processor, pid::osc_a_super, "SUPER", false);
        for (const int index : { pid::filter_cutoff, pid::filter_reso, pid::filter_drive, pid::filter_env })
            section.addKnob (processor, index, "K");
    }
};
} // namespace

TEST_F (SectionTest, HeaderRunsRightToLeftWithAGapForTheEmptySlot)
{
    buildFilter();
    section.setBounds (0, 0, 400, 150);

    auto& on = *section.header[0];
    auto& chip = *section.header[1];
    auto& super = *section.header[3];
    // The header is laid out from the right: the last control ends at 400 − 12 = 388, and the
    // others follow leftward with 6-pixel gaps.
    EXPECT_EQ (super.getRight(), 388) << "the row ends 12 from the right edge";
    EXPECT_EQ (super.getX() - chip.getRight(), 6 + 8) << "the empty slot adds 8 to the spacing";
    EXPECT_EQ (chip.getX() - on.getRight(), 6);
    EXPECT_EQ (chip.getWidth(), 84) << "other components keep their own width";
    // A pill with a short caption gets the smallest width, 44; the chip keeps the 84 it was given.
    EXPECT_EQ (on.getWidth(), 44) << "short texts get the least width";
    EXPECT_GT (super.getWidth(), 44);
    for (auto* c : { &on, &chip, &super })
    {
        EXPECT_EQ (c->getY(), 10);
        EXPECT_EQ (c->getHeight(), 22);
    }
}

TEST_F (SectionTest, KnobsShareTheRowBesideTheSide)
{
    for (int i = 0; i < 8; ++i)
        section.addKnob (processor, pid::osc_a_shape + i, "K");
    juce::Component wave;
    section.addAndMakeVisible (wave);
    section.side = &wave;
    section.sideWidth = 150;
    section.setBounds (0, 0, 600, 170);

    // The side gets sideWidth minus 12 (138) at the 14/54 inset. The knobs start 6 pixels after it
    // (14 + 138 + 6 = 158), and each is 54 wide, so the eighth starts at 158 + 7 × 54.
    EXPECT_EQ (wave.getBounds(), juce::Rectangle<int> (14, 54, 138, 102));
    EXPECT_EQ (section.knobs.front()->getBounds(), juce::Rectangle<int> (158, 50, 54, 110));
    EXPECT_EQ (section.knobs.back()->getBounds(), juce::Rectangle<int> (158 + 7 * 54, 50, 54, 110));

    section.side = nullptr;
    // At this size the knob row has no room, and the check is only that no knob gets a negative
    // height.
    section.setBounds (0, 0, 100, 30); // too small for its knobs: nothing negative
    for (auto& k : section.knobs)
        EXPECT_GE (k->getHeight(), 0);
}

TEST_F (SectionTest, ResetIsOneNamedUndoStepAndNoneWhenNothingChanges)
{
    buildFilter();
    section.setBounds (0, 0, 400, 150);

    const std::vector<int> expected { pid::osc_a_on, pid::filter_type, pid::osc_a_super, pid::filter_cutoff,
                                      pid::filter_reso, pid::filter_drive, pid::filter_env };
    // Header controls come first and knobs after them, because params() walks the children depth
    // first in child order.
    EXPECT_EQ (section.params(), expected) << "depth first in child order";

    section.resetToDefaults (processor);
    // When every parameter is already at its default, the reset adds no undo step.
    EXPECT_FALSE (processor.undoManager.canUndo()) << "everything already at its default";

    setAsStep (processor, pid::filter_cutoff, 440.0f);
    setAsStep (processor, pid::filter_type, 3.0f);
    setAsStep (processor, pid::amp_level, 0.2f); // not in the section
    section.resetToDefaults (processor);

    const auto labels = undoLabels (processor);
    // The three setAsStep calls are one step each and the reset is the fourth; labels are newest
    // first, so the reset is labels[0].
    ASSERT_EQ (labels.size(), 4);
    EXPECT_EQ (labels[0], "RESET  FILTER");
    EXPECT_FLOAT_EQ (real (processor, pid::filter_cutoff), getParamSpec (pid::filter_cutoff).def);
    EXPECT_FLOAT_EQ (real (processor, pid::filter_type), getParamSpec (pid::filter_type).def);
    EXPECT_FLOAT_EQ (real (processor, pid::amp_level), 0.2f) << "what lies outside stays";

    processor.undoManager.undo();
    // The cutoff goes back only to within 0.5 Hz, because its value goes through the normalised
    // range.
    EXPECT_NEAR (real (processor, pid::filter_cutoff), 440.0f, 0.5f);
    EXPECT_FLOAT_EQ (real (processor, pid::filter_type), 3.0f);
}

TEST_F (SectionTest, PopupClickOnItsOwnAreaOffersTheReset)
{
    buildFilter();
    section.setBounds (0, 0, 400, 150);
    setAsStep (processor, pid::filter_reso, 0.9f);
    Window window (host);

    window.click (*section.knobs[0], { 20.0f, 20.0f }, juce::ModifierKeys::rightButtonModifier);
    pump();
    // dismissAllActiveMenus returns true only if it closed a menu, so false here shows that the
    // right-click on the knob opened no section menu.
    EXPECT_FALSE (juce::PopupMenu::dismissAllActiveMenus()) << "a popup click on a knob is the knob's";

    window.click (section, { 200.0f, 140.0f }, juce::ModifierKeys::rightButtonModifier);
    pump();
    // The popup menu is a separate top-level window, so every desktop component's accessibility
    // tree is searched for the menu item by its role and the start of its title.
    std::function<juce::AccessibilityHandler* (juce::AccessibilityHandler&)> findItem = [&] (juce::AccessibilityHandler& h)
    {
        if (h.getRole() == juce::AccessibilityRole::menuItem && h.getTitle().startsWith ("RESET FILTER  (everything"))
            return &h;
        for (auto* child : h.getChildren())
            if (auto* found = findItem (*child))
                return found;
        return (juce::AccessibilityHandler*) nullptr;
    };
    juce::AccessibilityHandler* item = nullptr;
    for (int i = 0; i < juce::Desktop::getInstance().getNumComponents() && item == nullptr; ++i)
        if (auto* h = juce::Desktop::getInstance().getComponent (i)->getAccessibilityHandler())
            item = findItem (*h);
    ASSERT_NE (item, nullptr) << "the menu offers RESET FILTER";
    // Pressing the item through its accessibility action runs the reset without placing a click on
    // the menu.
    item->getActions().invoke (juce::AccessibilityActionType::press);
    pump();
    EXPECT_FLOAT_EQ (real (processor, pid::filter_reso), getParamSpec (pid::filter_reso).def);

    // With the title cleared, a right-click on the section's own area opens no menu.
    section.title = {};
    window.wait();
    window.click (section, { 200.0f, 140.0f }, juce::ModifierKeys::rightButtonModifier);
    pump();
    EXPECT_FALSE (juce::PopupMenu::dismissAllActiveMenus()) << "no title, no menu";
}
