#pragma once

#include "ui/controls/KeyboardFocus.h"
#include "ui/controls/Learnable.h"

#include "VornPolyProcessor.h"

namespace vorn::poly::ui
{
/** The rotary control of every page: a dial bound to one parameter with its caption under it.
    Hovering shows the value; double-click (or alt-click) returns to the default. With the
    keyboard focus the arrow keys move it by a fine step (shift: coarse), Home / End go to
    the ends and Delete or Backspace back to the default, each as one named undo step. */
class Knob : public Focusable<juce::Component>
{
public:
    Knob (VornPolyProcessor& processor, int paramIndex, const juce::String& label, bool big);
    ~Knob() override;

    void resized() override;
    void paint (juce::Graphics& g) override;
    void paintOverChildren (juce::Graphics& g) override;

    bool keyPressed (const juce::KeyPress& key) override;
    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent&) override;

    /** The caption while hovered: the parameter's value text (integers with their unit). */
    juce::String currentValueText() const;

    /** The text under the dial as it is drawn now. */
    juce::String shownText() const;

    VornPolyProcessor& processor;
    const int paramIndex;
    juce::RangedAudioParameter& parameter;
    juce::String label;
    const bool big;
    Learnable<juce::Slider> slider;
    std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment> attachment;

private:
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;
    bool isHot() const;
    bool moveTo (float value);
    bool step (int direction, bool coarse);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Knob)
};
} // namespace vorn::poly::ui
