#include "ui/controls/Segmented.h"

#include "ui/HelpTexts.h"
#include "ui/LookAndFeel.h"
#include "ui/controls/ControlAccessibility.h"
#include "ui/controls/Learnable.h"
#include "ui/controls/ParamChange.h"

namespace vorn::poly::ui
{
Segmented::Segmented (VornPolyProcessor& p, int index)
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

Segmented::~Segmented() = default;

int Segmented::indexAt (int x) const
{
    const int n = choices.size();
    return juce::jlimit (0, std::max (0, n - 1), n * x / std::max (getWidth(), 1));
}

void Segmented::choose (int index)
{
    setAsStep (processor, paramIndex, (float) juce::jlimit (0, std::max (0, choices.size() - 1), index));
}

void Segmented::paint (juce::Graphics& g)
{
    const auto& p = palette();
    const int n = choices.size();
    const juce::Rectangle<float> r (0.0f, 0.0f, std::max ((float) getWidth() - 1.0f, 0.0f),
                                    std::max ((float) getHeight() - 1.0f, 0.0f));
    const float segment = r.getWidth() / (float) std::max (n, 1);
    const auto chosen = juce::Rectangle<float> ((float) selected * segment + 0.5f, 0.5f, segment, r.getHeight());
    const bool hasChosen = juce::isPositiveAndBelow (selected, n);

    if (p.glow)
    {
        LookAndFeel::drawField (g, r.translated (0.5f, 0.5f), false);
        if (hasChosen)
        {
            g.setColour (withAlphaByte (p.accent, 0x2e));
            g.fillRoundedRectangle (chosen, 3.0f);
            g.setColour (p.accent);
            g.drawRoundedRectangle (chosen, 3.0f, 1.2f);
        }
    }
    else
    {
        g.setColour (p.raised);
        g.fillRoundedRectangle (r, r.getHeight() / 2.0f);
        if (hasChosen)
        {
            g.setColour (p.accent);
            g.fillRoundedRectangle (chosen, chosen.getHeight() / 2.0f);
        }
    }

    g.setFont (LookAndFeel::font (12.5f));
    for (int i = 0; i < n; ++i)
    {
        g.setColour (i == selected ? (p.glow ? p.accent : p.well) : p.textDim);
        g.drawText (choices[i], juce::Rectangle<float> ((float) i * segment, 0.0f, segment, (float) getHeight()),
                    juce::Justification::centred, true);
    }

    if (focusRing.isVisible (*this))
        LookAndFeel::drawFocusRing (g, getLocalBounds().toFloat(), p.glow ? 4.0f : (float) getHeight() / 2.0f);
}

void Segmented::mouseDown (const juce::MouseEvent& e)
{
    focusRing.mouseUsed();
    if (! isPopupClick (e))
        choose (indexAt (e.x));
}

bool Segmented::keyPressed (const juce::KeyPress& key)
{
    const int code = key.getKeyCode();
    if (key.getModifiers().isCommandDown() || key.getModifiers().isAltDown())
        return false;

    if (code == juce::KeyPress::rightKey || code == juce::KeyPress::downKey)
        choose (selected + 1);
    else if (code == juce::KeyPress::leftKey || code == juce::KeyPress::upKey)
        choose (selected - 1);
    else if (code == juce::KeyPress::homeKey)
        choose (0);
    else if (code == juce::KeyPress::endKey)
        choose (choices.size() - 1);
    else
        return false;

    focusRing.keyUsed();
    repaint();
    return true;
}

void Segmented::focusGained (FocusChangeType cause)
{
    focusRing.focusGained (cause);
    repaint();
}

void Segmented::focusLost (FocusChangeType)
{
    repaint();
}

std::unique_ptr<juce::AccessibilityHandler> Segmented::createAccessibilityHandler()
{
    return std::make_unique<ControlAccessibilityHandler> (
        *this, juce::AccessibilityRole::comboBox, juce::AccessibilityActions(),
        juce::AccessibilityHandler::Interfaces { std::make_unique<TextValue> (
            [this] { return juce::isPositiveAndBelow (selected, choices.size()) ? choices[selected] : juce::String(); },
            [this] (const juce::String& text)
            {
                if (const int i = choices.indexOf (text, true); i >= 0)
                    choose (i);
            }) });
}
} // namespace vorn::poly::ui
