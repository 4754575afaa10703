/*
 * Builds the right-click MIDI menu for one control and the overview menu of all links, then acts
 * on the item id each returns. Both menus read the processor's MIDI map and add a cancel item only
 * while learning is in progress; status text goes out through the given reporter.
 */
#include "ui/shell/MidiMenus.h"

namespace vorn::poly::ui::midimenu
{
namespace
{
// Ids of the disabled overview lines start here and count up, one per line.
constexpr int firstInfoItem = 100;

/** The first cell linked to `code`, or -1. */
int firstCellOf (const vorn::MidiMap& map, int code)
{
    for (int cell = 0; cell < vorn::MidiMap::numCells; ++cell)
        if (map.links[(size_t) cell].load() == code + 1)
            return cell;
    return -1;
}

bool isLearning (const VornPolyProcessor& processor)
{
    // A negative learn target means no learning is in progress.
    return processor.midiMap->learnTarget.load() >= 0;
}

void cancelLearn (VornPolyProcessor& processor, const StatusReporter& report)
{
    // A controller may have completed the learning a moment ago: then there is nothing to cancel.
    if (processor.midiMap->cancelLearning())
        report ("MIDI LEARN  |  CANCELLED");
}
} // namespace

juce::PopupMenu makeControlMenu (VornPolyProcessor& processor, int code)
{
    juce::PopupMenu menu;
    menu.addSectionHeader (processor.describeMidiTarget (code) + "  |  MIDI");
    menu.addItem (learnItem, "MIDI LEARN  -  then move a knob or fader on your controller");

    if (const int cell = firstCellOf (*processor.midiMap, code); cell >= 0)
        menu.addItem (forgetItem, "FORGET MIDI  (CC " + juce::String (cell % 128) + ", channel " + juce::String (cell / 128 + 1) + ")");

    if (isLearning (processor))
        menu.addItem (cancelItem, "CANCEL MIDI LEARN");
    return menu;
}

void applyControlChoice (VornPolyProcessor& processor, int code, int result, const StatusReporter& report)
{
    const auto name = processor.describeMidiTarget (code);
    if (result == learnItem)
    {
        // Setting the learn target to this code is what starts learning for it.
        processor.midiMap->learnTarget.exchange (code);
        report ("MIDI LEARN  |  " + name + "  |  MOVE A KNOB OR FADER ON YOUR CONTROLLER");
    }
    else if (result == forgetItem)
    {
        processor.midiMap->forget (code);
        report ("MIDI  |  " + name + "  |  FORGOTTEN");
    }
    else if (result == cancelItem)
    {
        cancelLearn (processor, report);
    }
}

juce::PopupMenu makeLinksMenu (VornPolyProcessor& processor)
{
    juce::PopupMenu menu;
    menu.addSectionHeader ("Right-click any knob, switch or button > MIDI LEARN");
    // Lines that only inform are disabled; their ids are never returned.
    int infoId = firstInfoItem;
    for (const auto& line : processor.midiMap->overviewLines ([&processor] (int code) { return processor.describeMidiTarget (code); }))
        menu.addItem (infoId++, line, false);

    menu.addSeparator();
    // Takes the id after the last overview line and is disabled as well.
    menu.addItem (infoId, "PROGRAM CHANGE picks a factory preset", false);
    if (isLearning (processor))
        menu.addItem (cancelLearnItem, "CANCEL MIDI LEARN");
    // Enabled only while at least one link exists.
    menu.addItem (forgetAllItem, "Forget all MIDI learn", ! processor.midiMap->getLinks().empty());
    return menu;
}

// Any other result does nothing.
void applyLinksChoice (VornPolyProcessor& processor, int result, const StatusReporter& report)
{
    if (result == forgetAllItem)
    {
        processor.midiMap->forgetAll();
        report ("MIDI LEARN  |  ALL LINKS FORGOTTEN");
    }
    else if (result == cancelLearnItem)
    {
        cancelLearn (processor, report);
    }
}
} // namespace vorn::poly::ui::midimenu
