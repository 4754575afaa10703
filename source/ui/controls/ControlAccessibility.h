#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace vorn::poly::ui
{
/** A kit control as screen readers see it: the component's title, its description (the help
    text) and a value read from the bound parameter. Toggles also report checked or not. */
class ControlAccessibilityHandler : public juce::AccessibilityHandler
{
public:
    ControlAccessibilityHandler (juce::Component& control, juce::AccessibilityRole role, juce::AccessibilityActions actions,
                                 Interfaces interfaces, std::function<bool()> isChecked = nullptr);

    juce::AccessibleState getCurrentState() const override;

private:
    std::function<bool()> isChecked;
};

/** A value spoken as text: the parameter's own text, settable by the reader when `set` is given. */
class TextValue : public juce::AccessibilityTextValueInterface
{
public:
    TextValue (std::function<juce::String()> get, std::function<void (const juce::String&)> set = nullptr);

    bool isReadOnly() const override { return set == nullptr; }
    juce::String getCurrentValueAsString() const override { return get(); }
    void setValueAsString (const juce::String& text) override;

private:
    std::function<juce::String()> get;
    std::function<void (const juce::String&)> set;
};

/** A push button as screen readers see it: pressing it runs `press`. */
std::unique_ptr<juce::AccessibilityHandler> pushButtonHandler (juce::Component& button, std::function<void()> press);

/** An on / off switch as screen readers see it: pressing or toggling it runs `press`, its
    value is `valueText` and it is checked while the button's toggle state is on. */
std::unique_ptr<juce::AccessibilityHandler> switchHandler (juce::Button& button, std::function<void()> press,
                                                          std::function<juce::String()> valueText);

/** Tells screen readers that the value of `c` changed. */
void announceValueChange (juce::Component& c);
} // namespace vorn::poly::ui
