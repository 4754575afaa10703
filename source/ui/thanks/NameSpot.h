#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace vorn::thanks
{
/** A clickable area laid over a name: a release inside it runs `onClick`. Popup clicks
    (right button or control key) are left to the editor's MIDI menu. */
class NameSpot : public juce::Component,
                 public juce::SettableTooltipClient
{
public:
    NameSpot();
    ~NameSpot() override;

    void mouseUp (const juce::MouseEvent& e) override;

    std::function<void()> onClick;

private:
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (NameSpot)
};
} // namespace vorn::thanks
