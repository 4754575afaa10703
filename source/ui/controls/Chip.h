#pragma once

#include "ui/controls/ChoiceControl.h"

namespace vorn::poly::ui
{
/** A drop-down for a choice parameter: shows the current choice, a click opens the list.
    With the keyboard focus the arrow keys step through the choices and Space or Return
    opens the list. Every choice is one complete, named undo step. */
class Chip : public ChoiceControl
{
public:
    Chip (VornPolyProcessor& processor, int paramIndex);
    ~Chip() override;

    void paint (juce::Graphics& g) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    bool keyPressed (const juce::KeyPress& key) override;

    /** Opens the list of choices under the chip. */
    void showMenu();

private:
    juce::AccessibilityActions accessibilityActions() override;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Chip)
};
} // namespace vorn::poly::ui
