/*
 * Tests the random dock and the reset panel that makeRandomDock and makeResetPanel build. It
 * covers their chips and quick selections, Return and Escape, the "amount|keys" state text and its
 * parsing, keeping the ticks in a properties file, the amount words and slider, rolling with the
 * ORIGINAL / BACK TO RANDOM switch, resetting, and the layout at several widths. The DockTest
 * fixture shows each panel inside an editor-sized Host. Its helpers find chips and quick buttons
 * by their captions, click through a real Window, and set parameters without leaving undo steps.
 * Most checks count steps through undoLabels.
 */
#include "UiTestSupport.h"

#include "patch/RandomParts.h"
#include "patch/ResetParts.h"
#include "ui/panels/DockRoles.h"

using namespace vorn::poly;
using namespace vorn::poly::test;
using namespace vorn::poly::ui;

namespace
{
/** The dock or the reset panel inside an editor of the processor, at the editor's sizes. */
struct DockTest : ::testing::Test
{
    ScopedLookAndFeel lookAndFeel;
    VornPolyProcessor processor;
    // At 620 × 260 the host holds a 560-wide panel placed at x 24 with room to spare.
    Host host { processor, 620, 260 };
    // A fixed seed makes every roll in these tests repeatable.
    juce::Random random { 11 };

    // 176 is the random dock's height; the reset panel test passes 206, which gives room for its
    // extra row of chips.
    void show (RandomDock& panel, int height = 176)
    {
        host.addAndMakeVisible (panel);
        panel.setBounds (24, 20, 560, height);
    }

    void set (int index, float value)
    {
        auto& param = processor.param (index);
        // The value is in the parameter's own units, such as hertz for the cutoff, and is
        // converted to the 0..1 range that setValueNotifyingHost takes.
        param.setValueNotifyingHost (param.convertTo0to1 (value));
        processor.tree.copyState();
        // Clearing the history after each set keeps the preparation out of the undo list, so the
        // tests' step counts start at zero.
        processor.undoManager.clearUndoHistory();
    }

    static RandomDock::ChipButton& chip (RandomDock& panel, const juce::String& key)
    {
        for (auto& c : panel.chips)
            if (c->getButtonText() == key)
                return *c;
        // Throwing makes a caption missing from the panel fail the test with the key named, rather
        // than returning a reference to nothing.
        throw std::runtime_error ("no chip " + key.toStdString());
    }

    static juce::TextButton& quick (RandomDock& panel, const juce::String& name)
    {
        for (auto& q : panel.quicks)
            if (q->getButtonText() == name)
                return *q;
        throw std::runtime_error ("no quick " + name.toStdString());
    }

    void click (Window& window, juce::Component& c)
    {
        // Waiting first keeps back-to-back calls of this helper as separate clicks; the slider
        // test leaves the wait out between two clicks to make a double-click.
        window.wait();
        window.click (c, c.getLocalBounds().getCentre().toFloat());
        // Pumping runs the messages the click queued before the caller checks the result.
        pump();
    }

    /** A settings file of its own in the test home, empty at the start. */
    std::unique_ptr<juce::PropertiesFile> settings()
    {
        juce::PropertiesFile::Options options;
        options.applicationName = "dock-test";
        options.filenameSuffix = "settings";
        options.folderName = "dock-test";
        options.storageFormat = juce::PropertiesFile::storeAsXML;
        auto file = std::make_unique<juce::PropertiesFile> (options);
        // The file sits at a fixed name in the test home, so it is cleared to give every test an
        // empty start.
        file->clear();
        return file;
    }
};
} // namespace

TEST_F (DockTest, RandomDockOffersEveryPartWithItsQuickSelections)
{
    auto dock = makeRandomDock (processor, nullptr, random);
    show (*dock);

    ASSERT_EQ (dock->chips.size(), getRandomParts().size());
    for (size_t i = 0; i < dock->chips.size(); ++i)
    {
        EXPECT_EQ (dock->chips[i]->getButtonText(), getRandomParts()[i].key);
        EXPECT_EQ (dock->chips[i]->getTooltip(), getRandomParts()[i].description);
    }
    EXPECT_EQ (dock->tickedKeys(), juce::StringArray ({ "OSC", "FILTER", "ENV", "FX" }));
    // The state text is the amount in whole percent, a "|", and then the ticked keys separated by
    // spaces, in chip order.
    EXPECT_EQ (dock->getState(), "60|OSC FILTER ENV FX");
    EXPECT_FALSE (dock->originalButton.isVisible()) << "no roll to go back from yet";
    EXPECT_TRUE (dock->amount.isVisible());

    Window window (host);
    const std::pair<const char*, juce::StringArray> quicks[] = {
        { "SOUND", { "OSC", "SUB", "FILTER", "ENV", "PAD" } },
        { "MOTION", { "LFO", "MOD" } },
        { "FX", { "FX", "ECHO", "SPACE" } },
        { "ALL", { "OSC", "SUB", "FILTER", "ENV", "LFO", "MOD", "PAD", "FX", "ECHO", "SPACE" } },
    };
    // Each quick selection replaces the ticks rather than adding to them: after SOUND, MOTION
    // leaves only LFO and MOD.
    for (const auto& [name, keys] : quicks)
    {
        click (window, quick (*dock, name));
        EXPECT_EQ (dock->tickedKeys(), keys) << name;
    }
    EXPECT_EQ (quick (*dock, "MOTION").getTooltip(), "Tick LFO, MOD");
    EXPECT_EQ (quick (*dock, "ALL").getTooltip(), "Tick everything");
}

TEST_F (DockTest, NothingTickedDisablesTheActionAndReturnDoesNothing)
{
    auto dock = makeRandomDock (processor, nullptr, random);
    show (*dock);
    Window window (host);
    // The dock needs keyboard focus for the key presses below to reach it.
    ASSERT_TRUE (window.focus (*dock));

    // These four are the default ticks, so clicking each one unticks everything.
    for (const auto* key : { "OSC", "FILTER", "ENV", "FX" })
        click (window, chip (*dock, key));
    EXPECT_TRUE (dock->tickedKeys().isEmpty());
    EXPECT_FALSE (dock->rollButton.isEnabled());
    EXPECT_TRUE (dock->hasKeyboardFocus (false)) << "clicks leave the keys with the dock";

    EXPECT_TRUE (window.key (juce::KeyPress (juce::KeyPress::returnKey))) << "Return is the dock's, even unticked";
    click (window, dock->rollButton);
    EXPECT_TRUE (undoLabels (processor).isEmpty());
    EXPECT_TRUE (dock->getStatus().isEmpty());
    EXPECT_FALSE (processor.hasRandomOriginal()) << "no roll was made";
    EXPECT_FALSE (dock->originalButton.isVisible());

    click (window, chip (*dock, "PAD"));
    EXPECT_TRUE (dock->rollButton.isEnabled());
    EXPECT_TRUE (window.key (juce::KeyPress (juce::KeyPress::returnKey)));
    EXPECT_EQ (undoLabels (processor), juce::StringArray ("RANDOM  PAD"));
    EXPECT_EQ (dock->getStatus(), "PAD");

    auto panel = makeResetPanel (processor, nullptr);
    // An empty pick disables RESET, and calling roll() anyway adds no step, so the list still
    // holds only "RANDOM  PAD".
    panel->pick ({});
    EXPECT_FALSE (panel->rollButton.isEnabled());
    panel->roll();
    EXPECT_EQ (undoLabels (processor).size(), 1);
}

TEST_F (DockTest, ReturnRollsAndEscapeClosesOnlyWithoutModifiers)
{
    auto dock = makeRandomDock (processor, nullptr, random);
    show (*dock);
    int rolls = 0, closes = 0;
    dock->onRoll = [&] (const juce::StringArray&, float) { ++rolls; };
    dock->onClose = [&] { ++closes; };
    Window window (host);
    ASSERT_TRUE (window.focus (*dock));

    // Keys with modifiers, and plain letters, are refused (false) so that they pass on to the
    // window; neither callback runs.
    EXPECT_FALSE (window.key (juce::KeyPress (juce::KeyPress::returnKey, juce::ModifierKeys::shiftModifier, 0)));
    EXPECT_FALSE (window.key (juce::KeyPress (juce::KeyPress::escapeKey, juce::ModifierKeys::commandModifier, 0)));
    EXPECT_FALSE (window.key (juce::KeyPress ('r')));
    EXPECT_EQ (rolls + closes, 0);

    EXPECT_TRUE (window.key (juce::KeyPress (juce::KeyPress::returnKey)));
    EXPECT_TRUE (window.key (juce::KeyPress (juce::KeyPress::escapeKey)));
    EXPECT_EQ (rolls, 1);
    EXPECT_EQ (closes, 1);

    click (window, dock->closeButton);
    EXPECT_EQ (closes, 2);
}

TEST_F (DockTest, StoredTicksAreReadAsTheyWereWritten)
{
    const juce::String defaultTicks = "60|OSC FILTER ENV FX";
    // From these cases: the amount is the leading decimal digits before the first "|", clamped to
    // 0..100, and the words after it are kept only when one is exactly a part's key. Text with no
    // "|" leaves the defaults. For example, "150|OSC BOGUS" clamps to 100 and drops BOGUS, and
    // "70|LFO|MOD SPACE" splits at the first "|", so the keys are "LFO|MOD" and "SPACE" and only
    // SPACE matches.
    const std::pair<const char*, const char*> cases[] = {
        { "150|OSC BOGUS", "100|OSC" },
        { "35|LFO MOD", "35|LFO MOD" },
        { "", defaultTicks.toRawUTF8() },              // no text: nothing changes
        { "OSC SUB", defaultTicks.toRawUTF8() },       // no "|": nothing changes
        { "|FILTER", "0|FILTER" },                     // no digits: amount 0
        { "-20|SUB", "0|SUB" },                        // a sign is no digit
        { "45abc|ECHO", "45|ECHO" },                   // the leading digits only
        { "99999999999999999999|PAD", "100|PAD" },     // clamped, never overflowing
        { "4294967296|PAD", "100|PAD" },               // 2^32, which a wrapping int reads as 0
        { "70|", "70|" },                              // nothing ticked
        { "70|LFO|MOD SPACE", "70|SPACE" },            // the first "|" splits
        { "80|osc  FX", "80|FX" },                     // exact words only
    };
    for (const auto& [stored, expected] : cases)
    {
        auto dock = makeRandomDock (processor, nullptr, random);
        dock->setState (stored);
        EXPECT_EQ (dock->getState(), juce::String (expected)) << "stored: " << stored;
        // Whatever text was read, the roll button is enabled exactly when something ended up
        // ticked.
        EXPECT_EQ (dock->rollButton.isEnabled(), ! dock->tickedKeys().isEmpty()) << "stored: " << stored;
    }
}

TEST_F (DockTest, TicksAndAmountSurviveClosingAndReopening)
{
    auto file = settings();
    {
        auto dock = makeRandomDock (processor, file.get(), random);
        EXPECT_EQ (dock->getState(), "60|OSC FILTER ENV FX") << "an empty settings file keeps the defaults";
        show (*dock);
        Window window (host);
        click (window, quick (*dock, "MOTION"));
        click (window, chip (*dock, "SPACE"));
        dock->amount.setValue (83.0);
        // storeTicks writes the dock's state under its key; the next two checks show the entry and
        // that the file was written to disk at once.
        storeTicks (*dock, file.get(), randomSettingsKey);
    }
    EXPECT_EQ (file->getValue ("random"), "83|LFO MOD SPACE");
    EXPECT_TRUE (file->getFile().existsAsFile()) << "saved at once";

    auto reopened = makeRandomDock (processor, file.get(), random);
    EXPECT_EQ (reopened->getState(), "83|LFO MOD SPACE");

    // The reset panel keeps its own ticks beside the dock's.
    auto panel = makeResetPanel (processor, file.get());
    // With no stored entry of its own, the reset panel starts from the "SOUND ONLY" selection.
    EXPECT_EQ (panel->tickedKeys(), resetSelection ("SOUND ONLY"));
    panel->pick ({ "PLANETS", "CHORD" });
    storeTicks (*panel, file.get(), resetSettingsKey);
    EXPECT_EQ (makeResetPanel (processor, file.get())->tickedKeys(), juce::StringArray ({ "PLANETS", "CHORD" }));
    // Storing the reset panel's ticks leaves the dock's entry in the same file as it was.
    EXPECT_EQ (makeRandomDock (processor, file.get(), random)->getState(), "83|LFO MOD SPACE");

    storeTicks (*panel, nullptr, resetSettingsKey); // without settings nothing is kept, nothing breaks
}

TEST_F (DockTest, AmountWordFollowsTheSlider)
{
    auto dock = makeRandomDock (processor, nullptr, random);
    // The thresholds: under 25 is SUBTLE, 25–49 is MILD, 50–79 is BOLD and 80 or more is WILD.
    const std::pair<int, const char*> words[] = { { 0, "SUBTLE" }, { 24, "SUBTLE" }, { 25, "MILD" }, { 49, "MILD" },
                                                  { 50, "BOLD" },  { 79, "BOLD" },   { 80, "WILD" }, { 100, "WILD" } };
    for (const auto& [percent, word] : words)
        EXPECT_EQ (RandomDock::amountWord (percent), word) << percent << "%";

    // Dragging the slider moves the amount in whole percent; a double-click goes back to 60.
    show (*dock);
    Window window (host);
    auto& slider = dock->amount;
    const float y = (float) slider.getHeight() / 2.0f;
    // A drag from near the left end to the right end sets the amount to exactly 100.
    window.press (slider, { 2.0f, y });
    window.drag (slider, { (float) slider.getWidth() - 1.0f, y });
    window.release (slider, { (float) slider.getWidth() - 1.0f, y });
    EXPECT_EQ (dock->getState(), "100|OSC FILTER ENV FX");
    // One wait, then two clicks with no wait between them, makes a double-click.
    window.wait();
    window.click (slider, { 20.0f, y });
    window.click (slider, { 20.0f, y });
    EXPECT_EQ (dock->getState(), "60|OSC FILTER ENV FX");
}

TEST_F (DockTest, RollOriginalAndBackToRandomEachMakeOneStep)
{
    // Moving two values away from their defaults makes sure the roll and the return to ORIGINAL
    // can be told apart.
    set (pid::filter_cutoff, 1500.0f);
    set (pid::macro_air, 0.1f);
    const auto before = processor.currentValues();

    auto dock = makeRandomDock (processor, nullptr, random);
    show (*dock);
    Window window (host);
    click (window, quick (*dock, "ALL"));
    dock->amount.setValue (100.0);

    click (window, dock->rollButton);
    const auto rolled = processor.currentValues();
    EXPECT_NE (rolled, before);
    // The roll's name joins the ticked keys with " + " in chip order, and its undo label puts
    // "RANDOM  " (two spaces) in front.
    const auto rollName = "OSC + SUB + FILTER + ENV + LFO + MOD + PAD + FX + ECHO + SPACE";
    EXPECT_EQ (undoLabels (processor), juce::StringArray (juce::String ("RANDOM  ") + rollName));
    EXPECT_EQ (dock->getStatus(), rollName);
    ASSERT_TRUE (dock->originalButton.isVisible());
    EXPECT_EQ (dock->originalButton.getButtonText(), "ORIGINAL");

    // ORIGINAL puts back exactly the values from before the roll and is itself an undo step, as is
    // the switch back.
    click (window, dock->originalButton);
    EXPECT_EQ (processor.currentValues(), before);
    EXPECT_EQ (dock->originalButton.getButtonText(), "BACK TO RANDOM");
    EXPECT_TRUE (dock->originalButton.getToggleState());
    EXPECT_EQ (dock->getStatus(), "ORIGINAL: WHAT YOU HAD BEFORE YOU ROLLED");
    EXPECT_EQ (dock->originalButton.getWidth(), 128) << "the longer caption gets the wider button";

    click (window, dock->originalButton);
    EXPECT_EQ (processor.currentValues(), rolled);
    EXPECT_EQ (dock->originalButton.getButtonText(), "ORIGINAL");
    EXPECT_EQ (dock->getStatus(), "BACK TO THE ROLL");
    // The labels run newest first: the roll, then ORIGINAL, then BACK TO RANDOM, three steps in
    // all.
    EXPECT_EQ (undoLabels (processor), juce::StringArray ("BACK TO RANDOM", "ORIGINAL", juce::String ("RANDOM  ") + rollName));

    // A preset load forgets the rolls; the owner's timer passes that on and the switch hides.
    processor.loadFactoryPreset (2);
    // The test calls setOriginal itself with the processor's flags, as the owner's timer does.
    dock->setOriginal (processor.hasRandomOriginal(), processor.isShowingRandomOriginal());
    EXPECT_FALSE (dock->originalButton.isVisible());

    // A dock opened after a roll shows the switch at once.
    dock->roll();
    auto reopened = makeRandomDock (processor, nullptr, random);
    // A newly made dock reads hasRandomOriginal when it is built, so it shows the switch without
    // waiting for setOriginal.
    EXPECT_TRUE (reopened->originalButton.isVisible());
}

TEST_F (DockTest, ResetPanelResetsWhatIsTickedAndReportsIt)
{
    set (pid::filter_cutoff, 900.0f);
    set (pid::echo_mix, 0.7f);

    auto panel = makeResetPanel (processor, nullptr);
    show (*panel, 206);
    Window window (host);

    EXPECT_EQ (panel->chips.size(), getResetParts().size());
    // As a reset panel, the dock hides the amount slider and captions its buttons RESET and
    // CANCEL.
    EXPECT_FALSE (panel->amount.isVisible());
    EXPECT_EQ (panel->rollButton.getButtonText(), "RESET");
    EXPECT_EQ (panel->closeButton.getButtonText(), "CANCEL");

    panel->pick ({ "FILTER" });
    click (window, panel->rollButton);
    EXPECT_FLOAT_EQ (real (processor, pid::filter_cutoff), getParamSpec (pid::filter_cutoff).def);
    EXPECT_FLOAT_EQ (real (processor, pid::echo_mix), 0.7f) << "what is not ticked stays";
    EXPECT_EQ (panel->getStatus(), "RESET  FILTER  (UNDO takes it back)");
    EXPECT_EQ (undoLabels (processor), juce::StringArray ("RESET  FILTER"));

    panel->pick ({ "PLANETS" });
    // With the pattern cleared, the ticked PLANETS part has nothing to reset; Return then only
    // reports it, and the count of steps stays at one.
    processor.orbit.pattern.clear();
    ASSERT_TRUE (window.focus (*panel));
    window.key (juce::KeyPress (juce::KeyPress::returnKey));
    EXPECT_EQ (panel->getStatus(), "NOTHING TO RESET: NO PLANETS, NO CHORD, NO SAMPLE");
    EXPECT_EQ (undoLabels (processor).size(), 1);
}

TEST_F (DockTest, LayoutFollowsThePanelWidth)
{
    auto dock = makeRandomDock (processor, nullptr, random);
    show (*dock);

    // Six columns of 83 at 560 wide: 16 + 6 x 83 + 5 x 6 + 16.
    EXPECT_EQ (dock->chips[0]->getBounds(), juce::Rectangle<int> (16, 38, 83, 24));
    EXPECT_EQ (dock->chips[5]->getBounds(), juce::Rectangle<int> (461, 38, 83, 24));
    EXPECT_EQ (dock->chips[6]->getBounds(), juce::Rectangle<int> (16, 68, 83, 24)) << "the seventh starts row two";
    EXPECT_EQ (dock->quicks[0]->getY(), 96);
    // The gap of 70 leaves room for the AMOUNT caption at widths of 540 or more; narrower docks
    // use a gap of 4, as the loop below checks.
    EXPECT_EQ (dock->amount.getX(), dock->quicks.back()->getRight() + 70) << "room for the AMOUNT caption";
    EXPECT_EQ (dock->amount.getWidth(), 160);
    EXPECT_EQ (dock->rollButton.getBounds(), juce::Rectangle<int> (456, 140, 88, 24));
    // The buttons run right to left with 6-pixel gaps: CANCEL ends at 450 = 456 − 6, and the
    // ORIGINAL button below ends at 368 = 374 − 6.
    EXPECT_EQ (dock->closeButton.getBounds(), juce::Rectangle<int> (374, 140, 76, 24));
    for (size_t i = 1; i < dock->quicks.size(); ++i)
        EXPECT_EQ (dock->quicks[i]->getX(), dock->quicks[i - 1]->getRight() + 6);

    dock->setOriginal (true, false);
    EXPECT_EQ (dock->originalButton.getBounds(), juce::Rectangle<int> (276, 140, 92, 24));

    // The counts match columns of at least 72 pixels plus a 6-pixel gap inside the 16-pixel
    // margins. At 416 wide, 384 + 6 = 390 = 5 × 78, and one pixel less drops to 4. At 1000 the
    // count stops at the ten chips, and at 60 there is still one column.
    const std::pair<int, int> columns[] = { { 200, 2 }, { 300, 3 }, { 416, 5 }, { 415, 4 }, { 1000, 10 }, { 60, 1 } };
    for (const auto& [width, count] : columns)
    {
        dock->setSize (width, 240);
        int inFirstRow = 0;
        for (auto& c : dock->chips)
            inFirstRow += c->getY() == 38 ? 1 : 0;
        EXPECT_EQ (inFirstRow, count) << width << " wide";
        EXPECT_EQ (dock->amount.getX(), dock->quicks.back()->getRight() + (width >= 540 ? 70 : 4)) << width << " wide";
    }
}
