/*
 * A history panel listing the undo manager's steps as rows. Rows below the undone count are
 * redoable steps, the rows after them are done steps, and one last OPENED row sits at the end. A
 * 200 ms timer calls reload, which rebuilds and scrolls the list only when either description list
 * changed. Clicking a row makes goTo redo or undo the number of steps between that row and the
 * current position, then report the move through onStatus.
 */
#include "ui/panels/HistoryPanel.h"

#include "patch/HistoryNames.h"
#include "ui/LookAndFeel.h"

namespace vorn::poly::ui
{
namespace
{
constexpr int pollMs = 200;
const juce::String nowPrefix = "NOW   ";

juce::String steps (int n)
{
    // 1 gives "1 STEP", 3 gives "3 STEPS".
    return juce::String (n) + (n == 1 ? " STEP" : " STEPS");
}
} // namespace

HistoryPanel::HistoryPanel (juce::UndoManager& manager) : undoManager (manager)
{
    setWantsKeyboardFocus (true);
    setTitle ("HISTORY");
    shadow.setOwner (this);

    list.setModel (this);
    list.setRowHeight (rowHeight);
    list.setColour (juce::ListBox::backgroundColourId, juce::Colours::transparentBlack);
    list.setColour (juce::ListBox::outlineColourId, juce::Colours::transparentBlack);
    // The panel keeps the keyboard, so Escape closes it whatever row was clicked.
    list.setWantsKeyboardFocus (false);
    list.setTitle ("HISTORY");
    addAndMakeVisible (list);

    closeButton.setTooltip ("Close HISTORY (ESC)");
    closeButton.getProperties().set ("style", "pill");
    closeButton.setWantsKeyboardFocus (false);
    closeButton.onClick = [this] {
        if (onClose)
            onClose();
    };
    addAndMakeVisible (closeButton);

    reload();
    startTimer (pollMs);
}

HistoryPanel::~HistoryPanel()
{
    // Detaches the model before members are torn down, so the list holds no pointer to this panel
    // while it goes.
    list.setModel (nullptr);
}

juce::String HistoryPanel::name (const juce::String& label)
{
    return historyName (label);
}

juce::String HistoryPanel::labelOf (const juce::String& stepName)
{
    return historyLabelOf (stepName);
}

void HistoryPanel::timerCallback()
{
    reload();
}

void HistoryPanel::reload()
{
    const auto nowDone = undoManager.getUndoDescriptions();
    const auto nowUndone = undoManager.getRedoDescriptions();
    // Returning early keeps each poll from scrolling the list back while the user scrolls it.
    if (nowDone == done && nowUndone == undone)
        return;

    done = nowDone;
    undone = nowUndone;
    list.updateContent();
    list.scrollToEnsureRowIsOnscreen (nowRow());
    list.repaint();
}

int HistoryPanel::getNumRows()
{
    // The extra row is OPENED, the state before any step.
    return done.size() + undone.size() + 1;
}

juce::String HistoryPanel::stepName (int row) const
{
    const int u = undone.size();
    if (row < 0)
        return {};
    // With two undone steps, row 0 reads undone[1], row 1 undone[0], and row 2 done[0].
    if (row < u)
        return undone[u - 1 - row];
    return done[row - u]; // empty for OPENED
}

juce::String HistoryPanel::rowText (int row) const
{
    const bool opened = row == done.size() + undone.size();
    const auto text = opened ? juce::String ("OPENED") : labelOf (stepName (row)).toUpperCase();
    return row == nowRow() ? nowPrefix + text : text;
}

juce::String HistoryPanel::rowTime (int row) const
{
    const auto stamp = historyTimeOf (stepName (row));
    // Rows without a stamp, OPENED among them, show no time.
    return stamp > 0 ? juce::Time (stamp).formatted ("%H:%M:%S") : juce::String();
}

void HistoryPanel::paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool)
{
    if (row < 0 || row >= getNumRows())
        return;

    const auto& p = palette();
    const bool now = row == nowRow();
    const bool redoable = row < nowRow();
    const float w = (float) width, h = (float) height;

    if (now)
    {
        g.setColour (withAlphaByte (p.accent, p.glow ? 0x29 : 0x38));
        g.fillRoundedRectangle (2.0f, 1.0f, w - 4.0f, h - 2.0f, 3.0f);
        g.setColour (p.accent);
        g.fillRect (2.0f, 5.0f, 2.0f, h - 10.0f);
    }

    g.setColour (now ? p.text : (redoable ? withAlphaByte (p.textDim, 0xb2) : withAlphaByte (p.text, 0xcc)));
    g.setFont (LookAndFeel::font (13.5f));
    // The label stops 88 px short of the right edge, which leaves room for the time drawn
    // right-aligned after it.
    g.drawText (rowText (row), 12, 1, std::max (0, width - 88), height - 2, juce::Justification::centredLeft, true);

    g.setColour (redoable ? withAlphaByte (p.textDim, 0x99) : p.textDim);
    g.setFont (LookAndFeel::font (12.0f));
    g.drawText (rowTime (row), 10, 1, std::max (0, width - 20), height - 2, juce::Justification::centredRight, false);
}

juce::String HistoryPanel::getNameForRow (int row)
{
    return (rowText (row) + "  " + rowTime (row)).trim();
}

juce::String HistoryPanel::getTooltipForRow (int row)
{
    const auto text = rowText (row);
    const float room = (float) (list.getVisibleRowWidth() - 88);
    // A tooltip appears only when the label, measured in the font it is painted with, does not fit
    // beside the time.
    return LookAndFeel::font (13.5f).getStringWidthFloat (text) > room ? text : juce::String();
}

void HistoryPanel::listBoxItemClicked (int row, const juce::MouseEvent& e)
{
    // A popup click is the MIDI menu's gesture, never a jump through the history.
    if (e.mods.isPopupMenu())
        return;
    goTo (row);
}

void HistoryPanel::goTo (int row)
{
    const int u = undone.size();
    // Clamping includes the OPENED row. With 2 undone and 3 done, row 0 redoes twice ("FORWARD 2
    // STEPS") and row 5 undoes three times ("BACK 3 STEPS"). Row 2 moves nothing and reports
    // nothing.
    row = juce::jlimit (0, u + done.size(), row);

    juce::String report;
    if (row < u)
    {
        for (int i = 0; i < u - row; ++i)
            undoManager.redo();
        report = "REDO  |  FORWARD " + steps (u - row);
    }
    else if (row > u)
    {
        for (int i = 0; i < row - u; ++i)
            undoManager.undo();
        report = "UNDO  |  BACK " + steps (row - u);
    }

    list.deselectAllRows();
    // Reloading at once shows the new position without waiting for the next poll.
    reload();
    if (report.isNotEmpty() && onStatus)
        onStatus (report);
}

void HistoryPanel::paint (juce::Graphics& g)
{
    const auto& p = palette();
    const auto bounds = getLocalBounds().toFloat();
    g.setColour (withAlphaByte (p.background, 0xf5));
    g.fillRoundedRectangle (bounds, 3.0f);
    LookAndFeel::drawPanel (g, bounds, 3.0f, "HISTORY");

    g.setColour (p.textDim);
    g.setFont (LookAndFeel::font (12.0f));
    g.drawText ("CLICK A STEP TO GO THERE", 16, getHeight() - 36, std::max (0, getWidth() - 120), 24,
                juce::Justification::centredLeft, true);

    // The scroll bar follows the skin, which may change while the panel is open.
    auto& bar = list.getVerticalScrollBar();
    const auto thumb = withAlphaByte (p.textDim, 0x80);
    // Setting the colour only when it differs keeps paint from touching the bar on every frame.
    if (bar.findColour (juce::ScrollBar::thumbColourId) != thumb)
        bar.setColour (juce::ScrollBar::thumbColourId, thumb);
}

void HistoryPanel::resized()
{
    // Leaves 40 px at the top for the title and 44 px at the bottom for the hint and the close
    // button.
    list.setBounds (12, 40, std::max (0, getWidth() - 24), std::max (0, getHeight() - 84));
    closeButton.setBounds (getWidth() - 92, getHeight() - 36, 76, 24);
}

bool HistoryPanel::keyPressed (const juce::KeyPress& key)
{
    if (key == juce::KeyPress (juce::KeyPress::escapeKey))
    {
        if (onClose)
            onClose();
        return true;
    }
    // Other keys return false so they reach the components above.
    return false;
}
} // namespace vorn::poly::ui
