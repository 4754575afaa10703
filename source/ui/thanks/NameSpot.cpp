/*
 * A clickable overlay that runs onClick on a left-button release inside its bounds, or on an
 * accessibility press.
 */
#include "ui/thanks/NameSpot.h"

namespace vorn::thanks
{
NameSpot::NameSpot()
{
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

NameSpot::~NameSpot() = default;

void NameSpot::mouseUp (const juce::MouseEvent& e)
{
    // A release after dragging outside the area, or a right-button or control-key click, does
    // nothing here.
    if (e.mods.isPopupMenu() || e.mods.isCtrlDown() || ! getLocalBounds().contains (e.getPosition()))
        return;
    if (onClick)
        onClick();
}

std::unique_ptr<juce::AccessibilityHandler> NameSpot::createAccessibilityHandler()
{
    // Screen readers see a button whose press action runs the same onClick as a mouse release.
    return std::make_unique<juce::AccessibilityHandler> (
        *this, juce::AccessibilityRole::button,
        juce::AccessibilityActions().addAction (juce::AccessibilityActionType::press, [this] {
            if (onClick)
                onClick();
        }));
}
} // namespace vorn::thanks
