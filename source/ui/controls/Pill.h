#pragma once

#include "ui/controls/KeyboardFocus.h"
#include "ui/controls/Learnable.h"

#include "VornPolyProcessor.h"

namespace vorn::poly::ui
{
/** An on / off switch bound to a boolean parameter; "acid" draws it in the second accent.
    Space or Return presses it from the keyboard. */
class Pill : public Focusable<Learnable<juce::TextButton>>
{
public:
    Pill (VornPolyProcessor& processor, int paramIndex, const juce::String& caption, bool acid);
    ~Pill() override;

    bool keyPressed (const juce::KeyPress& key) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void paintOverChildren (juce::Graphics& g) override;

    VornPolyProcessor& processor;
    const int paramIndex;
    std::unique_ptr<juce::ButtonParameterAttachment> attachment;

    /** Called with the new state after the player switched it (mouse, keyboard or screen
        reader); never for changes from automation, undo or presets. */
    std::function<void (bool isOn)> onPressed;

private:
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;
    void press();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Pill)
};
} // namespace vorn::poly::ui
