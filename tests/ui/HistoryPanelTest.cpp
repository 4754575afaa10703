/*
 * Tests HistoryPanel, which lists an UndoManager's transactions as rows. The newest row is at the
 * top, OPENED is at the bottom, and NOW marks the current position. Clicking a row undoes or
 * redoes to that position in one go and reports it through onStatus. The panel also picks up
 * changes by polling, keeps NOW in view, closes on Escape or its button, and paints the NOW row in
 * the accent colour. The HistoryTest fixture owns the undo manager, the tree that step() changes,
 * a CountingPanel and its host. Tests must call show() before using clicks or windows.
 */
#include "UiTestSupport.h"

#include "ui/panels/HistoryPanel.h"

using namespace vorn::poly;
using namespace vorn::poly::test;
using namespace vorn::poly::ui;

namespace
{
/** Counts the rows it paints, to tell a repaint from none. */
struct CountingPanel : HistoryPanel
{
    using HistoryPanel::HistoryPanel;

    // Counts each row painted, then paints it as the base class does, so the test can tell a
    // repaint from none without changing what is drawn.
    void paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool selected) override
    {
        ++paintedRows;
        HistoryPanel::paintListBoxItem (row, g, width, height, selected);
    }

    // Tests set it back to 0 before measuring a quiet period.
    int paintedRows = 0;
};

/** A history of named steps on a small tree, and the panel at the editor's size. */
struct HistoryTest : ::testing::Test
{
    // The host is 340 by 420, which holds the panel placed at (10, 10, 320, 400) with a 10-pixel
    // margin on every side.
    HistoryTest() { host.setSize (340, 420); }

    // Each call opens one named transaction and changes the tree under it, so every step is
    // exactly one undo step. The stored value counts 1, 2, 3, so tree["step"] tells how far the
    // history currently reaches.
    void step (const juce::String& name)
    {
        undo.beginNewTransaction (name);
        tree.setProperty ("step", ++steps, &undo);
    }

    juce::StringArray rows()
    {
        juce::StringArray texts;
        for (int r = 0; r < panel.getNumRows(); ++r)
            texts.add (panel.rowText (r));
        return texts;
    }

    /** The centre of row `row` in the list, as the panel shows it now. */
    juce::Point<float> rowCentre (int row)
    {
        // The true flag asks for the position relative to the list, which is what clicks on
        // panel.list need.
        return panel.list.getRowPosition (row, true).getCentre().toFloat();
    }

    void show()
    {
        host.addAndMakeVisible (panel);
        panel.setBounds (10, 10, 320, 400);
        // Status texts are collected in order, so tests can check both their wording and their
        // count.
        panel.onStatus = [this] (const juce::String& s) { reports.add (s); };
        panel.onClose = [this] { ++closes; };
    }

    ScopedLookAndFeel lookAndFeel;
    juce::UndoManager undo;
    juce::ValueTree tree { "T" };
    int steps = 0;
    // Built from undo, so undo must be declared above it.
    CountingPanel panel { undo };
    juce::Component host;
    juce::StringArray reports;
    int closes = 0;
};
} // namespace

TEST_F (HistoryTest, AnEmptyHistoryIsOpenedAndNow)
{
    // With no transactions there is one row, "NOW" followed by three spaces and "OPENED", and it
    // has no time.
    EXPECT_EQ (rows(), juce::StringArray ("NOW   OPENED"));
    EXPECT_EQ (panel.nowRow(), 0);
    EXPECT_TRUE (panel.rowTime (0).isEmpty());
}

TEST_F (HistoryTest, ClickingARowGoesThereInOneGo)
{
    step (HistoryPanel::name ("FIRST"));
    step (HistoryPanel::name ("SECOND"));
    step (HistoryPanel::name ("THIRD"));
    undo.undo();
    panel.reload();
    // After one undo, NOW sits on the last applied step, SECOND, one row below the undone THIRD.
    EXPECT_EQ (rows(), juce::StringArray ("THIRD", "NOW   SECOND", "FIRST", "OPENED"));

    show();
    Window window (host);

    // From NOW at row 1 to OPENED at row 3 is two steps back. Undoing the first step removes the
    // property entirely, which is why tree["step"] is an empty var.
    window.click (panel.list, rowCentre (3));
    EXPECT_EQ (reports, juce::StringArray ("UNDO  |  BACK 2 STEPS"));
    EXPECT_EQ (tree["step"], juce::var()) << "back before the first step";
    EXPECT_EQ (rows(), juce::StringArray ("THIRD", "SECOND", "FIRST", "NOW   OPENED"));

    window.wait();
    window.click (panel.list, rowCentre (0));
    // From OPENED at row 3 to row 0 is three steps forward.
    EXPECT_EQ (reports[1], "REDO  |  FORWARD 3 STEPS") << "the top row redoes everything";
    EXPECT_EQ ((int) tree["step"], 3);
    EXPECT_EQ (rows(), juce::StringArray ("NOW   THIRD", "SECOND", "FIRST", "OPENED"));

    window.wait();
    window.click (panel.list, rowCentre (0));
    EXPECT_EQ (reports.size(), 2) << "a click on NOW changes and reports nothing";

    window.wait();
    window.click (panel.list, rowCentre (1));
    // One step uses the singular "STEP".
    EXPECT_EQ (reports[2], "UNDO  |  BACK 1 STEP");
    window.wait();
    window.click (panel.list, rowCentre (0));
    EXPECT_EQ (reports[3], "REDO  |  FORWARD 1 STEP");

    window.wait();
    // A right click on row 2 leaves both the history and the reports unchanged.
    window.click (panel.list, rowCentre (2), juce::ModifierKeys::rightButtonModifier);
    EXPECT_EQ (reports.size(), 4) << "a popup click never jumps through the history";
    EXPECT_EQ ((int) tree["step"], 3);
}

TEST_F (HistoryTest, RowsReadTheirLabelAndTime)
{
    const auto stamp = juce::Time (2026, 2, 14, 9, 5, 7).toMilliseconds();
    const juce::String sep = juce::String::charToString (0x1f);
    // Labels carry an optional millisecond stamp after the 0x1f separator character. The steps
    // cover five cases: a label with a stamp, no separator at all, an empty label with a stamp, a
    // stamp of "0", and a stamp that is not a number.
    step ("RESET  ECHO" + sep + juce::String (stamp));
    step ("no stamp at all");
    step (sep + juce::String (stamp));
    step ("STAMP ZERO" + sep + "0");
    step ("filter cutoff  1.00 kHz > 2.00 kHz" + sep + "oops");
    panel.reload();

    // Rows run newest first and show labels in upper case, as "KHZ" shows. An empty label reads
    // CHANGE. Only the two real stamps give a time, written as hours, minutes and seconds.
    const juce::String expected[] = { "NOW   FILTER CUTOFF  1.00 KHZ > 2.00 KHZ", "STAMP ZERO", "CHANGE", "NO STAMP AT ALL",
                                      "RESET  ECHO", "OPENED" };
    const juce::String times[] = { "", "", "09:05:07", "", "09:05:07", "" };
    ASSERT_EQ (panel.getNumRows(), 6);
    for (int r = 0; r < 6; ++r)
    {
        EXPECT_EQ (panel.rowText (r), expected[r]);
        EXPECT_EQ (panel.rowTime (r), times[r]) << panel.rowText (r);
    }
    // The accessible name is the label and the time joined by two spaces.
    EXPECT_EQ (panel.getNameForRow (2), "CHANGE  09:05:07") << "screen readers hear the time too";

    panel.setBounds (0, 0, 320, 400);
    // The long label below is wider than the 320-pixel panel, so it gets a tooltip. The tooltip
    // carries the full row text, NOW prefix included.
    EXPECT_TRUE (panel.getTooltipForRow (2).isEmpty()) << "a label that fits needs no tip";
    step (HistoryPanel::name ("RESET  OSC SUB FILTER ENV VOICE LFO MOD PAD TEXTURE FX ECHO SPACE OUTPUT ORBIT"));
    panel.reload();
    EXPECT_EQ (panel.getTooltipForRow (0), "NOW   RESET  OSC SUB FILTER ENV VOICE LFO MOD PAD TEXTURE FX ECHO SPACE OUTPUT ORBIT");

    // labelOf undoes name: a label that goes through name comes back unchanged, and an empty one
    // comes back as CHANGE.
    EXPECT_EQ (HistoryPanel::labelOf (HistoryPanel::name ("ROLL")), "ROLL");
    EXPECT_EQ (HistoryPanel::labelOf (HistoryPanel::name ("")), "CHANGE");
}

TEST_F (HistoryTest, PollingRepaintsOnlyWhenTheStepsChange)
{
    step (HistoryPanel::name ("FIRST"));
    show();
    Window window (host);
    // Waits up to 100 × 20 ms for the first paint, so the count below is not reset before the
    // window has drawn.
    for (int i = 0; i < 100 && panel.paintedRows == 0; ++i)
        pump (20); // the window's first paint
    pump (200);
    panel.paintedRows = 0;
    // A quiet stretch with no change to the history. The count must stay at 0.
    pump (700);
    EXPECT_EQ (panel.paintedRows, 0) << "three polls of an unchanged history paint nothing";

    // The step is made without calling reload, so only the panel's own polling can find it.
    step (HistoryPanel::name ("SECOND")); // made elsewhere: the panel finds it by itself
    pump (450);
    EXPECT_GT (panel.paintedRows, 0);
    EXPECT_EQ (rows(), juce::StringArray ("NOW   SECOND", "FIRST", "OPENED"));

    // Clearing the history also has to be found by polling, and leaves the single NOW OPENED row.
    undo.clearUndoHistory(); // a restored sound clears the history
    pump (450);
    EXPECT_EQ (rows(), juce::StringArray ("NOW   OPENED"));
}

TEST_F (HistoryTest, TheNowRowIsScrolledIntoView)
{
    for (int i = 0; i < 40; ++i)
        step (HistoryPanel::name ("STEP " + juce::String (i)));
    show();
    Window window (host);
    // Fewer than 20 visible rows, so NOW at row 30 is below the view and has to be scrolled to.
    const int visible = panel.list.getHeight() / HistoryPanel::rowHeight;
    ASSERT_LT (visible, 20);

    for (int i = 0; i < 30; ++i)
        undo.undo();
    panel.reload();
    // Row 0 holds STEP 39. After 30 undos the last applied step is STEP 9, which sits at row 39 -
    // 9 = 30.
    EXPECT_EQ (panel.nowRow(), 30);
    const int viewHeight = panel.list.getViewport()->getMaximumVisibleHeight();
    EXPECT_EQ (panel.list.getRowPosition (30, true).getBottom(), viewHeight) << "below the view, NOW becomes the last row shown";

    while (undo.redo()) {}
    panel.reload();
    // After redoing everything, NOW is back at row 0, and the list is scrolled to the very top.
    EXPECT_EQ (panel.list.getRowPosition (0, true).getY(), 0) << "above the view, NOW becomes the top row";
}

TEST_F (HistoryTest, EscapeClosesOnlyWithoutModifiers)
{
    show();
    Window window (host);
    ASSERT_TRUE (window.focus (panel));

    // key returns whether the press was handled. Escape with Shift or Alt is not handled and does
    // not close the panel.
    EXPECT_FALSE (window.key (juce::KeyPress (juce::KeyPress::escapeKey, juce::ModifierKeys::shiftModifier, 0)));
    EXPECT_FALSE (window.key (juce::KeyPress (juce::KeyPress::escapeKey, juce::ModifierKeys::altModifier, 0)));
    EXPECT_EQ (closes, 0);
    EXPECT_TRUE (window.key (juce::KeyPress (juce::KeyPress::escapeKey)));
    EXPECT_EQ (closes, 1);

    // The close button reports through the same onClose as Escape, so the count goes to 2.
    window.click (panel.closeButton, panel.closeButton.getLocalBounds().getCentre().toFloat());
    EXPECT_EQ (closes, 2);
}

TEST_F (HistoryTest, NowRowIsHighlightedInTheAccent)
{
    step (HistoryPanel::name ("FIRST"));
    step (HistoryPanel::name ("SECOND"));
    // After one undo the rows are SECOND, NOW FIRST, OPENED, so the highlight should be on row 1.
    undo.undo();
    panel.reload();
    panel.setBounds (0, 0, 320, 400);

    for (const auto skin : { Skin::Space, Skin::Vorn })
    {
        ScopedSkin scoped (skin);
        const auto image = paintImage (panel);
        const auto& p = getPalette (skin);
        // Samples one pixel per row at a fixed x, stepping down by rowHeight, so each sample falls
        // inside the marker bar of its row.
        const auto bar = [&] (int row) { return image.getPixelAt (12 + 3, 40 + row * HistoryPanel::rowHeight + 12); };
        EXPECT_EQ (bar (1).getARGB(), p.accent.getARGB()) << "the bar marks NOW";
        EXPECT_NE (bar (0).getARGB(), p.accent.getARGB());
        EXPECT_NE (bar (2).getARGB(), p.accent.getARGB());
    }
}
