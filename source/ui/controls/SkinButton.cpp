/*
 * A button painted as a 14-pixel circle outline with its right half filled, centred in whatever
 * bounds it gets. The Return or Space keys and the screen-reader press both call triggerClick, so
 * they reach the same click listeners as a mouse click.
 */
#include "ui/controls/SkinButton.h"

#include "ui/LookAndFeel.h"
#include "ui/controls/ControlAccessibility.h"

namespace vorn::poly::ui
{
SkinButton::SkinButton()
    : Focusable ("skin")
{
    setTitle ("SKIN");
}

SkinButton::~SkinButton() = default;

void SkinButton::paintButton (juce::Graphics& g, bool highlighted, bool)
{
    const auto& p = palette();
    const auto box = juce::Rectangle<float> (14.0f, 14.0f).withCentre (getLocalBounds().toFloat().getCentre());
    g.setColour (highlighted ? p.text : p.textDim);
    g.drawEllipse (box.reduced (0.65f), 1.3f);

    juce::Path half;
    // JUCE measures these angles clockwise from twelve o'clock, so 0 to pi fills the right half,
    // and an inner radius of 0 makes it a solid wedge.
    half.addPieSegment (box, 0.0f, juce::MathConstants<float>::pi, 0.0f);
    g.fillPath (half);

    paintFocusRing (g);
}

bool SkinButton::keyPressed (const juce::KeyPress& key)
{
    return pressOnKey (key, [this] { triggerClick(); });
}

std::unique_ptr<juce::AccessibilityHandler> SkinButton::createAccessibilityHandler()
{
    return pushButtonHandler (*this, [this] { triggerClick(); });
}
} // namespace vorn::poly::ui
