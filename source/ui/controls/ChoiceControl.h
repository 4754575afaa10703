#pragma once

#include "ui/controls/KeyboardFocus.h"

#include "VornPolyProcessor.h"

namespace vorn::poly::ui
{
/** What the drop-down and the segment bar share: a choice parameter followed through an
    attachment, chosen as one named undo step, stepped with the arrow keys (Home / End go to
    the ends) and spoken to screen readers as the text of the current choice. */
class ChoiceControl : public Focusable<juce::Component>,
                      public juce::SettableTooltipClient
{
public:
    ChoiceControl (VornPolyProcessor& processor, int paramIndex);
    ~ChoiceControl() override;

    bool keyPressed (const juce::KeyPress& key) override;

    /** Sets choice `index` (clamped) as one undo step. */
    void choose (int index);

    /** The text of choice `selected`, empty when it is out of range. */
    juce::String selectedText() const;

    VornPolyProcessor& processor;
    const int paramIndex;
    juce::StringArray choices;
    int selected = 0;
    std::unique_ptr<juce::ParameterAttachment> attachment;

protected:
    /** What a screen reader may do besides setting the value. */
    virtual juce::AccessibilityActions accessibilityActions() { return {}; }

private:
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ChoiceControl)
};
} // namespace vorn::poly::ui
