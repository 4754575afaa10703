#pragma once

#include "ui/controls/KeyboardFocus.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace vorn::poly::ui
{
/** The header key of the view menu: a circle half filled, for the two skins. */
class SkinButton : public Focusable<juce::Button>
{
public:
    SkinButton();
    ~SkinButton() override;

    void paintButton (juce::Graphics& g, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
    bool keyPressed (const juce::KeyPress& key) override;

private:
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SkinButton)
};
} // namespace vorn::poly::ui
