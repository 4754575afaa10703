#pragma once

#include <juce_data_structures/juce_data_structures.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace vorn::poly::ui
{
/** The undo history as a column of named, time-stamped steps: steps that can be redone at
    the top, the present marked NOW, older steps below it and OPENED (the sound before the
    oldest step kept) at the bottom. Clicking a row undoes or redoes as many steps as it takes
    to get there. It follows the undo manager by polling every 200 ms and repaints only when
    the steps changed. */
class HistoryPanel : public juce::Component,
                     public juce::ListBoxModel,
                     private juce::Timer
{
public:
    static constexpr int rowHeight = 24;

    explicit HistoryPanel (juce::UndoManager& undoManager);
    ~HistoryPanel() override;

    /** A step name: `label`, U+001F and the time now in milliseconds since 1970. */
    static juce::String name (const juce::String& label);

    /** The label of a step name, or "CHANGE" when it is empty. */
    static juce::String labelOf (const juce::String& name);

    /** Reads the undo manager's steps again; changes nothing when they are the same. */
    void reload();

    /** The row marked NOW: the newest step done, or OPENED when none is. */
    int nowRow() const noexcept { return undone.size(); }

    /** What row `row` reads, as painted: "NOW   " for the present, the label, OPENED last. */
    juce::String rowText (int row) const;

    /** The time of the step on `row` as "%H:%M:%S" local time; empty without a stamp. */
    juce::String rowTime (int row) const;

    int getNumRows() override;
    void paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool selected) override;
    void listBoxItemClicked (int row, const juce::MouseEvent& e) override;

    /** What screen readers say for a row: its text and time. */
    juce::String getNameForRow (int row) override;

    /** The whole label of a row whose text is cut short. */
    juce::String getTooltipForRow (int row) override;

    /** Goes to the step on `row` and reports how far through onStatus. */
    void goTo (int row);

    void paint (juce::Graphics& g) override;
    void resized() override;
    bool keyPressed (const juce::KeyPress& key) override;

    std::function<void()> onClose;
    std::function<void (const juce::String&)> onStatus;

    juce::ListBox list;
    juce::TextButton closeButton { "CLOSE" };

private:
    void timerCallback() override;
    juce::String stepName (int row) const;

    juce::UndoManager& undoManager;
    juce::StringArray done;   // newest first
    juce::StringArray undone; // the next redo first

    // Lifts the panel off the page it floats over.
    juce::DropShadower shadow { juce::DropShadow (juce::Colours::black.withAlpha (0.7f), 20, { 0, 4 }) };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HistoryPanel)
};
} // namespace vorn::poly::ui
