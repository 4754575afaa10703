#pragma once

#include "ui/LookAndFeel.h"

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

/** A control the keyboard can reach: it keeps a FocusRing up to date and repaints when the
    focus comes or goes. A control that overrides mouseDown calls this one first; one that acts
    on a key returns keyUsed(). */
template <typename Base>
class Focusable : public Base
{
public:
    using Base::Base;

    void focusGained (juce::Component::FocusChangeType cause) override
    {
        focusRing.focusGained (cause);
        Base::focusGained (cause);
        this->repaint();
    }

    void focusLost (juce::Component::FocusChangeType cause) override
    {
        Base::focusLost (cause);
        this->repaint();
    }

    void mouseDown (const juce::MouseEvent& e) override
    {
        focusRing.mouseUsed();
        Base::mouseDown (e);
    }

protected:
    /** Space or Return act as a click: `press` runs while the control is enabled. */
    template <typename Press>
    bool pressOnKey (const juce::KeyPress& key, Press&& press)
    {
        if (! key.isKeyCode (juce::KeyPress::spaceKey) && ! key.isKeyCode (juce::KeyPress::returnKey))
            return false;
        if (this->isEnabled())
            press();
        return keyUsed();
    }

    /** After a key the control acted on: the ring shows from now on. True, for keyPressed. */
    bool keyUsed()
    {
        focusRing.keyUsed();
        this->repaint();
        return true;
    }

    /** The ring round the whole control while it shows: a pill, or a rounded box when the
        skin glows. */
    void paintFocusRing (juce::Graphics& g) const
    {
        if (! focusRing.isVisible (*this))
            return;
        const auto r = this->getLocalBounds().toFloat();
        LookAndFeel::drawFocusRing (g, r, palette().glow ? 4.0f : r.getHeight() / 2.0f);
    }

    FocusRing focusRing;
};
} // namespace vorn::poly::ui
