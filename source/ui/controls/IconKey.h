#pragma once

#include "ui/controls/KeyboardFocus.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace vorn::poly::ui
{
/** A header key drawn as an icon: 0 RANDOM (a die), 1 UNDO, 2 REDO, 3 HISTORY (a clock),
    4 RESET, 5 MIDI (a socket). Its name is its tooltip; the words before the first colon
    or bracket are what screen readers call it. */
class IconKey : public Focusable<juce::Button>
{
public:
    IconKey (int kind, const juce::String& tooltip);
    ~IconKey() override;

    void paintButton (juce::Graphics& g, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
    bool keyPressed (const juce::KeyPress& key) override;

    /** Draws icon `kind` in the 14 x 14 box `box`. */
    static void drawIcon (juce::Graphics& g, int kind, juce::Rectangle<float> box);

    /** The key's short name: its tooltip up to the first colon or bracket. */
    juce::String shortName() const;

    const int kind;

private:
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (IconKey)
};
} // namespace vorn::poly::ui
