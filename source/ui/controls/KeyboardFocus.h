#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace vorn::poly::ui
{
/** Whether a control shows its focus ring: only while it has the keyboard focus and the
    player reached or used it with the keyboard, so mouse players never see a ring. */
class FocusRing
{
public:
    void focusGained (juce::Component::FocusChangeType cause) noexcept
    {
        fromKeyboard = cause == juce::Component::focusChangedByTabKey;
    }

    void keyUsed() noexcept { fromKeyboard = true; }
    void mouseUsed() noexcept { fromKeyboard = false; }

    bool isVisible (const juce::Component& c) const
    {
        return (fromKeyboard && c.hasKeyboardFocus (false)) || (bool) c.getProperties()["focus"];
    }

private:
    bool fromKeyboard = false;
};
} // namespace vorn::poly::ui
