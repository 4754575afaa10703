/*
 * A choice control drawn as a field showing the selected entry, with a drop-down arrow. It opens a
 * popup of the choices on a plain click, Space or Return, or the accessibility press and showMenu
 * actions. The picked item comes back asynchronously and is passed to choose() with its zero-based
 * index.
 */
#include "ui/controls/Chip.h"

#include "ui/LookAndFeel.h"
#include "ui/controls/Learnable.h"

namespace vorn::poly::ui
{
Chip::Chip (VornPolyProcessor& p, int index)
    : ChoiceControl (p, index)
{
}

Chip::~Chip() = default;

void Chip::paint (juce::Graphics& g)
{
    const auto& p = palette();
    const float w = (float) getWidth(), h = (float) getHeight();
    LookAndFeel::drawField (g, { 0.5f, 0.5f, std::max (w - 1.0f, 0.0f), std::max (h - 1.0f, 0.0f) }, drawsHovered (*this));

    g.setColour (p.text);
    g.setFont (LookAndFeel::font (13.0f));
    // The text box leaves 10 px on the left and 20 px on the right, where the arrow is centred 13
    // px in from the edge.
    g.drawText (selectedText(), juce::Rectangle<float> (10.0f, 0.0f, std::max (w - 30.0f, 0.0f), h),
                juce::Justification::centred, true);

    juce::Path arrow;
    arrow.addTriangle (w - 16.5f, h / 2.0f - 1.5f, w - 9.5f, h / 2.0f - 1.5f, w - 13.0f, h / 2.0f + 2.5f);
    g.setColour (p.textDim);
    g.fillPath (arrow);

    paintFocusRing (g);
}

void Chip::showMenu()
{
    juce::PopupMenu menu;
    for (int i = 0; i < choices.size(); ++i)
        menu.addItem (i + 1, choices[i], true, i == selected);

    menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (this).withMinimumWidth (getWidth()),
                        [safe = juce::Component::SafePointer<Chip> (this)] (int result)
                        {
                            // The SafePointer covers the chip being deleted while the menu is
                            // open; a dismissed menu (result 0) changes nothing.
                            if (safe != nullptr && result > 0)
                                safe->choose (result - 1);
                        });
}

void Chip::mouseDown (const juce::MouseEvent& e)
{
    ChoiceControl::mouseDown (e);
    // The base handler sees every click first; the menu opens only when isPopupClick is false.
    if (! isPopupClick (e))
        showMenu();
}

void Chip::mouseEnter (const juce::MouseEvent&)
{
    // Repainting on enter and exit updates the hover-lit field.
    repaint();
}

void Chip::mouseExit (const juce::MouseEvent&)
{
    repaint();
}

bool Chip::keyPressed (const juce::KeyPress& key)
{
    const bool opens = key.isKeyCode (juce::KeyPress::spaceKey) || key.isKeyCode (juce::KeyPress::returnKey);
    // Other keys, and Space or Return held with Command or Alt, go to the base class unchanged.
    if (! opens || key.getModifiers().isCommandDown() || key.getModifiers().isAltDown())
        return ChoiceControl::keyPressed (key);

    showMenu();
    return keyUsed();
}

juce::AccessibilityActions Chip::accessibilityActions()
{
    return juce::AccessibilityActions()
        .addAction (juce::AccessibilityActionType::press, [this] { showMenu(); })
        .addAction (juce::AccessibilityActionType::showMenu, [this] { showMenu(); });
}
} // namespace vorn::poly::ui
