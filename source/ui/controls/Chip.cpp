#include "ui/controls/Chip.h"

#include "ui/HelpTexts.h"
#include "ui/LookAndFeel.h"
#include "ui/controls/ControlAccessibility.h"
#include "ui/controls/Learnable.h"
#include "ui/controls/ParamChange.h"

namespace vorn::poly::ui
{
Chip::Chip (VornPolyProcessor& p, int index)
    : processor (p),
      paramIndex (clampIndex (index)),
      choices (getParamSpec (paramIndex).choices)
{
    getProperties().set ("midiTarget", paramIndex);
    getProperties().set ("vornParam", paramIndex);
    setTooltip (getHelp (paramIndex));
    setTitle (getParamSpec (paramIndex).name);
    setDescription (getHelp (paramIndex));
    setWantsKeyboardFocus (true);

    attachment = std::make_unique<juce::ParameterAttachment> (
        processor.param (paramIndex),
        [this] (float value)
        {
            selected = juce::roundToInt (value);
            repaint();
            announceValueChange (*this);
        },
        &p.undoManager);
    attachment->sendInitialUpdate();
}

Chip::~Chip() = default;

juce::String Chip::selectedText() const
{
    return juce::isPositiveAndBelow (selected, choices.size()) ? choices[selected] : juce::String();
}

void Chip::paint (juce::Graphics& g)
{
    const auto& p = palette();
    const float w = (float) getWidth(), h = (float) getHeight();
    LookAndFeel::drawField (g, { 0.5f, 0.5f, std::max (w - 1.0f, 0.0f), std::max (h - 1.0f, 0.0f) }, drawsHovered (*this));

    g.setColour (p.text);
    g.setFont (LookAndFeel::font (13.0f));
    g.drawText (selectedText(), juce::Rectangle<float> (10.0f, 0.0f, std::max (w - 30.0f, 0.0f), h),
                juce::Justification::centred, true);

    juce::Path arrow;
    arrow.addTriangle (w - 16.5f, h / 2.0f - 1.5f, w - 9.5f, h / 2.0f - 1.5f, w - 13.0f, h / 2.0f + 2.5f);
    g.setColour (p.textDim);
    g.fillPath (arrow);

    if (focusRing.isVisible (*this))
        LookAndFeel::drawFocusRing (g, getLocalBounds().toFloat(), p.glow ? 4.0f : h / 2.0f);
}

void Chip::showMenu()
{
    juce::PopupMenu menu;
    for (int i = 0; i < choices.size(); ++i)
        menu.addItem (i + 1, choices[i], true, i == selected);

    menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (this).withMinimumWidth (getWidth()),
                        [safe = juce::Component::SafePointer<Chip> (this)] (int result)
                        {
                            if (safe != nullptr && result > 0)
                                safe->choose (result - 1);
                        });
}

void Chip::choose (int index)
{
    setAsStep (processor, paramIndex, (float) juce::jlimit (0, std::max (0, choices.size() - 1), index));
}

void Chip::mouseDown (const juce::MouseEvent& e)
{
    focusRing.mouseUsed();
    if (! isPopupClick (e))
        showMenu();
}

void Chip::mouseEnter (const juce::MouseEvent&)
{
    repaint();
}

void Chip::mouseExit (const juce::MouseEvent&)
{
    repaint();
}

bool Chip::keyPressed (const juce::KeyPress& key)
{
    const int code = key.getKeyCode();
    if (key.getModifiers().isCommandDown() || key.getModifiers().isAltDown())
        return false;

    if (code == juce::KeyPress::downKey || code == juce::KeyPress::rightKey)
        choose (selected + 1);
    else if (code == juce::KeyPress::upKey || code == juce::KeyPress::leftKey)
        choose (selected - 1);
    else if (code == juce::KeyPress::homeKey)
        choose (0);
    else if (code == juce::KeyPress::endKey)
        choose (choices.size() - 1);
    else if (code == juce::KeyPress::spaceKey || code == juce::KeyPress::returnKey)
        showMenu();
    else
        return false;

    focusRing.keyUsed();
    repaint();
    return true;
}

void Chip::focusGained (FocusChangeType cause)
{
    focusRing.focusGained (cause);
    repaint();
}

void Chip::focusLost (FocusChangeType)
{
    repaint();
}

std::unique_ptr<juce::AccessibilityHandler> Chip::createAccessibilityHandler()
{
    auto actions = juce::AccessibilityActions()
                       .addAction (juce::AccessibilityActionType::press, [this] { showMenu(); })
                       .addAction (juce::AccessibilityActionType::showMenu, [this] { showMenu(); });
    return std::make_unique<ControlAccessibilityHandler> (
        *this, juce::AccessibilityRole::comboBox, std::move (actions),
        juce::AccessibilityHandler::Interfaces { std::make_unique<TextValue> (
            [this] { return selectedText(); },
            [this] (const juce::String& text)
            {
                if (const int i = choices.indexOf (text, true); i >= 0)
                    choose (i);
            }) });
}
} // namespace vorn::poly::ui
