#pragma once

#include "ui/controls/KeyboardFocus.h"

#include "VornPolyProcessor.h"

namespace vorn::poly::ui
{
/** A drop-down for a choice parameter: shows the current choice, a click opens the list.
    With the keyboard focus the arrow keys step through the choices and Space or Return
    opens the list. Every choice is one complete, named undo step. */
class Chip : public juce::Component,
             public juce::SettableTooltipClient
{
public:
    Chip (VornPolyProcessor& processor, int paramIndex);
    ~Chip() override;

    void paint (juce::Graphics& g) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    bool keyPressed (const juce::KeyPress& key) override;
    void focusGained (FocusChangeType cause) override;
    void focusLost (FocusChangeType cause) override;

    /** Opens the list of choices under the chip. */
    void showMenu();

    /** Sets choice `index` (clamped) as one undo step. */
    void choose (int index);

    /** The text of choice `selected`, empty when it is out of range. */
    juce::String selectedText() const;

    VornPolyProcessor& processor;
    const int paramIndex;
    juce::StringArray choices;
    int selected = 0;
    std::unique_ptr<juce::ParameterAttachment> attachment;

private:
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

    FocusRing focusRing;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Chip)
};
} // namespace vorn::poly::ui
