/*
 * Builds the accessibility handlers the controls return: a handler that can also report a
 * checkable state, a text value read and set through callbacks, and ready-made handlers for push
 * buttons and switches. Controls call announceValueChange after their value moves, so screen
 * readers fetch the new value.
 */
#include "ui/controls/ControlAccessibility.h"

namespace vorn::poly::ui
{
ControlAccessibilityHandler::ControlAccessibilityHandler (juce::Component& control, juce::AccessibilityRole controlRole,
                                                          juce::AccessibilityActions controlActions, Interfaces controlInterfaces,
                                                          std::function<bool()> checked)
    : juce::AccessibilityHandler (control, controlRole, std::move (controlActions), std::move (controlInterfaces)),
      isChecked (std::move (checked))
{
}

juce::AccessibleState ControlAccessibilityHandler::getCurrentState() const
{
    auto state = juce::AccessibilityHandler::getCurrentState();
    // Without an isChecked callback the control is not reported as checkable at all, rather than
    // as unchecked.
    if (isChecked != nullptr)
    {
        state = state.withCheckable();
        if (isChecked())
            state = state.withChecked();
    }
    return state;
}

TextValue::TextValue (std::function<juce::String()> getter, std::function<void (const juce::String&)> setter)
    : get (std::move (getter)),
      set (std::move (setter))
{
}

void TextValue::setValueAsString (const juce::String& text)
{
    // Agrees with isReadOnly: with no setter, text from a reader is ignored.
    if (set != nullptr)
        set (text);
}

std::unique_ptr<juce::AccessibilityHandler> pushButtonHandler (juce::Component& button, std::function<void()> press)
{
    return std::make_unique<ControlAccessibilityHandler> (
        button, juce::AccessibilityRole::button,
        juce::AccessibilityActions().addAction (juce::AccessibilityActionType::press, std::move (press)),
        juce::AccessibilityHandler::Interfaces {});
}

std::unique_ptr<juce::AccessibilityHandler> switchHandler (juce::Button& button, std::function<void()> press,
                                                          std::function<juce::String()> valueText)
{
    // Press and toggle run the same callback, so a reader offering either action flips the switch.
    auto actions = juce::AccessibilityActions()
                       .addAction (juce::AccessibilityActionType::press, press)
                       .addAction (juce::AccessibilityActionType::toggle, press);
    return std::make_unique<ControlAccessibilityHandler> (
        button, juce::AccessibilityRole::toggleButton, std::move (actions),
        juce::AccessibilityHandler::Interfaces { std::make_unique<TextValue> (std::move (valueText)) },
        [&button] { return button.getToggleState(); });
}

void announceValueChange (juce::Component& c)
{
    // Does nothing when the component yields no handler.
    if (auto* handler = c.getAccessibilityHandler())
        handler->notifyAccessibilityEvent (juce::AccessibilityEvent::valueChanged);
}
} // namespace vorn::poly::ui
