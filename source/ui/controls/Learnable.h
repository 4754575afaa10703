#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace vorn::poly::ui
{
/** The click that opens a control's MIDI menu: the right button, or the control key. */
inline bool isPopupClick (const juce::MouseEvent& e) noexcept
{
    return e.mods.isRightButtonDown() || e.mods.isCtrlDown();
}

/** A control that MIDI learn can point at: the popup click never moves or presses it, so the
    editor's listener can open the MIDI menu instead. */
template <typename Base>
class Learnable : public Base
{
public:
    using Base::Base;

    void mouseDown (const juce::MouseEvent& e) override
    {
        if (! isPopupClick (e))
            Base::mouseDown (e);
    }

    void mouseDrag (const juce::MouseEvent& e) override
    {
        if (! isPopupClick (e))
            Base::mouseDrag (e);
    }

    void mouseUp (const juce::MouseEvent& e) override
    {
        if (! isPopupClick (e))
            Base::mouseUp (e);
    }
};
} // namespace vorn::poly::ui
