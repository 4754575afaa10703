#pragma once

#include "ui/controls/KeyboardFocus.h"

#include "VornPolyProcessor.h"

namespace vorn::poly::ui
{
/** A choice parameter as a bar of equal segments, one per choice; a click selects the
    segment under the mouse. With the keyboard focus the arrow keys step through the
    choices. Every choice is one complete, named undo step. */
class Segmented : public juce::Component,
                  public juce::SettableTooltipClient
{
public:
    Segmented (VornPolyProcessor& processor, int paramIndex);
    ~Segmented() override;

    void paint (juce::Graphics& g) override;
    void mouseDown (const juce::MouseEvent& e) override;
    bool keyPressed (const juce::KeyPress& key) override;
    void focusGained (FocusChangeType cause) override;
    void focusLost (FocusChangeType cause) override;

    /** The segment under x (clamped to the bar). */
    int indexAt (int x) const;

    /** Sets choice `index` (clamped) as one undo step. */
    void choose (int index);

    VornPolyProcessor& processor;
    const int paramIndex;
    juce::StringArray choices;
    int selected = 0;
    std::unique_ptr<juce::ParameterAttachment> attachment;

private:
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

    FocusRing focusRing;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Segmented)
};
} // namespace vorn::poly::ui
