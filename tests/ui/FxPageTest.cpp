/*
 * Tests the FX page's section layout, its knob captions, and the FREEZE toggle it shares with the
 * PAD page. Each test gets a new processor and an FxPage bound to it through the FxPageTest
 * fixture. Tests change parameters on the processor, pump the message loop, and then read back
 * what the page shows. The captions helper turns a section's knobs into comparable text.
 */
#include "PageTestSupport.h"

#include "ui/controls/Pill.h"
#include "ui/pages/FxPage.h"

using namespace vorn::poly;
using namespace vorn::poly::test;
using namespace vorn::poly::ui;

namespace
{
struct FxPageTest : ::testing::Test
{
    // Declared before view because view is built from it, and members are initialised in
    // declaration order.
    VornPolyProcessor processor;
    PageHost<FxPage> view { processor };
    // A reference into view, so it has to come after view. Tests reach the sections through it
    // without naming the host.
    FxPage& page = view.page;

    // Collects each knob's shown text in the section's own order. Comparing the StringArray checks
    // the order of the knobs as well as their names.
    juce::StringArray captions (Section& s)
    {
        juce::StringArray texts;
        for (auto& knob : s.knobs)
            texts.add (knob->shownText());
        return texts;
    }
};
} // namespace

TEST_F (FxPageTest, NineSectionsInTwoColumnsAndABottomRow)
{
    // The layout is two columns 470 wide with a 12-pixel gutter (482 = 470 + 12). Rows are 129
    // high on a 141 pitch: 0, 141, 282, 423. The bottom row is 220 + 12 + 400 + 12 + 308, so the
    // master section ends at 952. That is the same right edge as the right column (482 + 470).
    const std::pair<Section*, juce::Rectangle<int>> expected[] = {
        { &page.insert1Section, { 0, 0, 470, 129 } },   { &page.insert2Section, { 482, 0, 470, 129 } },
        { &page.echoSection, { 0, 141, 470, 129 } },    { &page.spaceSection, { 482, 141, 470, 129 } },
        { &page.send1Section, { 0, 282, 470, 129 } },   { &page.send2Section, { 482, 282, 470, 129 } },
        { &page.cutSection, { 0, 423, 220, 129 } },     { &page.eqSection, { 232, 423, 400, 129 } },
        { &page.masterSection, { 644, 423, 308, 129 } },
    };
    for (const auto& [section, bounds] : expected)
        EXPECT_EQ (section->getBounds(), bounds) << section->title;

    // Only the fixed-name sections are checked here. The slot sections change their captions with
    // the chosen effect, so the next test covers them.
    EXPECT_EQ (captions (page.echoSection), juce::StringArray ({ "MIX", "FEEDBACK", "TONE", "WOW" }));
    EXPECT_EQ (captions (page.spaceSection), juce::StringArray ({ "MIX", "SIZE", "DECAY", "DAMP", "PRE" }));
    EXPECT_EQ (captions (page.eqSection), juce::StringArray ({ "LOW", "LO MID", "HI MID", "HIGH", "LOW CUT" }));
    EXPECT_EQ (captions (page.masterSection), juce::StringArray ({ "GLUE", "TAPE", "TILT", "VOLUME" }));
}

TEST_F (FxPageTest, SlotKnobsAreNamedAfterTheEffectAndGreyWhileOff)
{
    // One slot state to check. typeParam is the slot's type parameter, type is the value written
    // to it, and captions are the three knob names the section should then show.
    struct Case
    {
        Section* section;
        int typeParam;
        float type;
        juce::StringArray captions;
    };
    // A type of 0 gives the generic A, B labels. A non-zero type names the knobs after the effect.
    // The last knob stays MIX on insert slots and RETURN on send slots in every case.
    const Case cases[] = {
        { &page.insert1Section, pid::fx1_type, 0.0f, { "A", "B", "MIX" } },
        { &page.insert1Section, pid::fx1_type, 15.0f, { "LP <> HP", "RESO", "MIX" } },
        { &page.insert2Section, pid::fx2_type, 3.0f, { "BITS", "RATE", "MIX" } },
        { &page.send1Section, pid::send1_type, 12.0f, { "TIME", "FEEDBK", "RETURN" } },
        { &page.send2Section, pid::send2_type, 13.0f, { "SIZE", "DECAY", "RETURN" } },
        { &page.send2Section, pid::send2_type, 0.0f, { "A", "B", "RETURN" } },
    };

    for (const auto& c : cases)
    {
        // The trace adds the section and type to any failure, because each section appears under
        // more than one type.
        SCOPED_TRACE (c.section->title + " type " + juce::String (c.type));
        setReal (processor, c.typeParam, c.type);
        // The page reads the new value through the message loop, so captions are checked only
        // after pumping.
        pump (190);
        EXPECT_EQ (captions (*c.section), c.captions);
        // The threshold 0.5 splits type 0 from every type of 1 and up. With type 0 all three knobs
        // are disabled, including MIX and RETURN.
        for (auto& knob : c.section->knobs)
            EXPECT_EQ (knob->isEnabled(), c.type > 0.5f);
    }
}

TEST_F (FxPageTest, FreezeIsThePadPagesFreeze)
{
    // Wrapping the host in a Window lets the click below be delivered as a real mouse event.
    Window window (view.host);
    Pill* freeze = nullptr;
    // The pill is found among the space section's header items by class and button text. If more
    // than one matches, the last one wins.
    for (auto& item : page.spaceSection.header)
        if (auto* pill = dynamic_cast<Pill*> (item.get()); pill != nullptr && pill->getButtonText() == "FREEZE")
            freeze = pill;
    ASSERT_NE (freeze, nullptr);
    EXPECT_EQ (freeze->getProperties()["style"].toString(), "acid");

    // A second pill bound to the same parameter. The test then checks that the two follow each
    // other through pad_freeze and not through any direct link.
    Pill padFreeze (processor, pid::pad_freeze, "FREEZE", true); // as the PAD page binds it
    // Clicking the FX page's pill writes the parameter at once. The other pill only updates its
    // toggle after the pump that follows.
    window.click (*freeze, freeze->getLocalBounds().getCentre().toFloat());
    EXPECT_FLOAT_EQ (real (processor, pid::pad_freeze), 1.0f);
    pump();
    EXPECT_TRUE (padFreeze.getToggleState());

    // The reverse direction: the synchronous notification writes 0 to pad_freeze, and the pump
    // lets the FX page's pill pick it up.
    padFreeze.setToggleState (false, juce::sendNotificationSync);
    pump();
    EXPECT_FLOAT_EQ (real (processor, pid::pad_freeze), 0.0f);
    EXPECT_FALSE (freeze->getToggleState());
}
