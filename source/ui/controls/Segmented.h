#pragma once

#include "ui/controls/ChoiceControl.h"

namespace vorn::poly::ui
{
/** A choice parameter as a bar of equal segments, one per choice; a click selects the
    segment under the mouse. With the keyboard focus the arrow keys step through the
    choices. Every choice is one complete, named undo step. */
class Segmented : public ChoiceControl
{
public:
    Segmented (VornPolyProcessor& processor, int paramIndex);
    ~Segmented() override;

    void paint (juce::Graphics& g) override;
    void mouseDown (const juce::MouseEvent& e) override;

    /** The segment under x (clamped to the bar). */
    int indexAt (int x) const;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Segmented)
};
} // namespace vorn::poly::ui
