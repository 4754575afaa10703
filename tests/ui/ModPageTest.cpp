/*
 * Checks ModPage hosted at its standard size: where the two LFO sections, the voice section, the
 * matrix area and the eight slots land, and which parameters each slot drives. It also checks how
 * LFO sync swaps a rate knob for a division chip, how the third slot's amount slider resets and
 * shows its value pop-up, and that the matrix arrows take each skin's colour. popup() reads slot
 * 2's pop-up and fails the test if one opens under any parent other than the page.
 */
#include "PageTestSupport.h"

#include "ui/pages/ModPage.h"

using namespace vorn::poly;
using namespace vorn::poly::test;
using namespace vorn::poly::ui;

namespace
{
struct ModPageTest : ::testing::Test
{
    VornPolyProcessor processor;
    PageHost<ModPage> view { processor };
    ModPage& page = view.page;

    juce::Component* popup()
    {
        auto* shown = page.slots[2].amount.getCurrentPopupDisplay();
        EXPECT_TRUE (shown == nullptr || shown->getParentComponent() == &page) << "pop-ups open inside the page";
        return shown;
    }
};
} // namespace

TEST_F (ModPageTest, SectionsAndTheEightMatrixRowsSitWhereTheLayoutPutsThem)
{
    EXPECT_EQ (page.lfo1Section.getBounds(), juce::Rectangle<int> (0, 0, 310, 176));
    EXPECT_EQ (page.lfo2Section.getBounds(), juce::Rectangle<int> (322, 0, 250, 176));
    EXPECT_EQ (page.voiceSection.getBounds(), juce::Rectangle<int> (584, 0, 368, 176));
    EXPECT_EQ (page.matrixArea, juce::Rectangle<int> (0, 188, 952, 364));

    // Slots 0–3 fill the left column and slots 4–7 the right, with rows 74 units apart. For
    // example, slot 5 sits at x 496, y 342.
    const int rows[] = { 268, 342, 416, 490 };
    for (int k = 0; k < ModPage::numSlots; ++k)
    {
        SCOPED_TRACE ("slot " + juce::String (k + 1));
        auto& slot = page.slots[(size_t) k];
        const int x = k < 4 ? 20 : 496;
        const int y = rows[k % 4];
        // Within a row the destination starts at x + 134 (a 104-wide source plus a 30 gap), and
        // the amount starts at x + 264 (134 + 110 + 20).
        EXPECT_EQ (slot.source->getBounds(), juce::Rectangle<int> (x, y, 104, 26));
        EXPECT_EQ (slot.destination->getBounds(), juce::Rectangle<int> (x + 134, y, 110, 26));
        EXPECT_EQ (slot.amount.getBounds(), juce::Rectangle<int> (x + 264, y, 172, 26));

        // Each slot owns three consecutive parameters, so slot k's source is mod1_src + 3k. Slot
        // 2's amount is therefore the mod3_amt used below.
        EXPECT_EQ (slot.source->paramIndex, pid::mod1_src + 3 * k);
        EXPECT_EQ (slot.destination->paramIndex, pid::mod1_dst + 3 * k);
        EXPECT_EQ ((int) slot.amount.getProperties()["midiTarget"], pid::mod1_amt + 3 * k);
        EXPECT_FALSE (slot.amount.getProperties().contains ("vornParam")) << "the matrix is left out of section resets";
        for (juce::Component* c : { (juce::Component*) slot.source.get(), (juce::Component*) slot.destination.get(), (juce::Component*) &slot.amount })
            EXPECT_EQ (c->getParentComponent(), &page);
    }
    // Slot 4 is checked as a sample: its menus must list the full source and destination sets.
    EXPECT_EQ (page.slots[4].source->choices, modSources());
    EXPECT_EQ (page.slots[4].destination->choices, modDests());

    page.setSize (60, 100); // far too small: nothing negative, nothing thrown
    for (auto& slot : page.slots)
        EXPECT_GE (slot.amount.getWidth(), 0);
}

TEST_F (ModPageTest, SyncSwapsTheRateKnobForTheDivisionChipWithinATimerTick)
{
    struct Lfo
    {
        int sync;
        Knob* rate;
        Chip* division;
        juce::Rectangle<int> chip;
    };
    // LFO 1's RATE knob is (8, 50, 147, 116), LFO 2's (8, 50, 234, 116): the chip is centred
    // on each and lifted 10 units.
    const Lfo lfos[] = { { pid::lfo1_sync, page.lfo1Rate, page.lfo1Division, { 37, 85, 88, 26 } },
                         { pid::lfo2_sync, page.lfo2Rate, page.lfo2Division, { 81, 85, 88, 26 } } };

    // Each chip's x is the knob's centre less half the chip's width: 8 + 147 / 2 − 88 / 2 = 37.5,
    // kept as 37. Its y is the knob's mid-height of 108, less 13 for half the chip and 10 for the
    // lift, giving 85.
    for (const auto& lfo : lfos)
    {
        SCOPED_TRACE (getParamSpec (lfo.sync).id);
        EXPECT_TRUE (lfo.rate->isVisible());
        EXPECT_FALSE (lfo.division->isVisible());

        setReal (processor, lfo.sync, 1.0f);
        // The swap waits on the page's timer, so 140 ms of message-loop time must pass before
        // visibility is checked.
        pump (140);
        EXPECT_FALSE (lfo.rate->isVisible());
        EXPECT_TRUE (lfo.division->isVisible());
        EXPECT_EQ (lfo.division->getBounds(), lfo.chip);

        setReal (processor, lfo.sync, 0.0f);
        pump (140);
        EXPECT_TRUE (lfo.rate->isVisible());
        EXPECT_FALSE (lfo.division->isVisible());
    }
}

TEST_F (ModPageTest, AmountReturnsToZeroAndShowsItsValueInAPopup)
{
    Window window (view.host);
    auto& amount = page.slots[2].amount;
    const auto centre = amount.getLocalBounds().getCentre().toFloat();

    setReal (processor, pid::mod3_amt, 0.6f);
    // Two clicks 40 units right of centre form a double-click, which returns 0.6 to zero no matter
    // where on the slider it lands.
    window.click (amount, centre.translated (40, 0));
    window.click (amount, centre.translated (40, 0));
    EXPECT_FLOAT_EQ (real (processor, pid::mod3_amt), 0.0f) << "double-click";

    setReal (processor, pid::mod3_amt, -0.4f);
    // The wait keeps the alt-click from pairing with the earlier clicks as another double-click.
    window.wait();
    window.click (amount, centre.translated (-30, 0), juce::ModifierKeys::leftButtonModifier, juce::ModifierKeys::altModifier);
    EXPECT_FLOAT_EQ (real (processor, pid::mod3_amt), 0.0f) << "alt-click";

    // The slider asks the system where the pointer is, so hovering moves the real one too.
    auto hover = [&window] (juce::Component& c, juce::Point<float> p)
    {
        juce::Desktop::setMousePosition (c.localPointToGlobal (p).roundToInt());
        window.move (c, p);
    };
    window.wait();
    hover (page, { 10.0f, 220.0f });
    EXPECT_EQ (popup(), nullptr);
    pump (500); // the click's pop-up closes after 200 ms, and one that just closed stays away for 250
    hover (amount, centre);
    hover (amount, centre.translated (2, 0));
    ASSERT_NE (popup(), nullptr) << "hovering shows the value";
    EXPECT_TRUE (amount.getBounds().intersects (popup()->getBounds().expanded (0, 30))) << "next to the slider";
    hover (page, { 10.0f, 220.0f });
    EXPECT_EQ (popup(), nullptr) << "and leaving hides it";

    window.wait();
    window.press (amount, centre);
    window.drag (amount, centre.translated (43, 0));
    EXPECT_NE (popup(), nullptr) << "dragging shows the value too";
    window.release (amount, centre.translated (43, 0));
    EXPECT_GT (real (processor, pid::mod3_amt), 0.3f) << "a drag to the right of the centre is a positive amount";
}

TEST_F (ModPageTest, ArrowsPointFromSourceToDestinationInTheSkinsColour)
{
    for (const auto skin : { Skin::Vorn, Skin::Space })
    {
        SCOPED_TRACE (skin == Skin::Vorn ? "VORN" : "SPACE");
        ScopedSkin scoped (skin);
        const auto& p = palette();
        const auto image = paintImage (page);

        for (const auto& slot : page.slots)
        {
            // y is the row's middle, 13 below the top of the 26-high controls. The tip is the
            // destination's left edge.
            const int y = slot.source->getY() + 13;
            const int tip = slot.destination->getX();
            // Inside the arrowhead near its base the pixel is wholly covered; 6 units above is panel.
            const auto head = image.getPixelAt (tip - 11, y);
            const auto panel = image.getPixelAt (tip - 11, y - 6);
            // Glow skins draw the head as the accent at alpha 0x59 over the panel sampled just
            // above it, while other skins use the flat track colour. Each channel may differ from
            // the expected value by up to 3.
            const auto expected = p.glow ? panel.overlaidWith (withAlphaByte (p.accent, 0x59)) : p.track;
            EXPECT_NEAR (head.getRed(), expected.getRed(), 3);
            EXPECT_NEAR (head.getGreen(), expected.getGreen(), 3);
            EXPECT_NEAR (head.getBlue(), expected.getBlue(), 3);

            // The shaft starts 6 after the source.
            EXPECT_NE (image.getPixelAt (slot.source->getRight() + 9, y), image.getPixelAt (slot.source->getRight() + 3, y));
        }
    }
}
