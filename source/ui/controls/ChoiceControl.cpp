/*
 * Binds one choice parameter to a component. The attachment's callback keeps `selected` in step
 * with the parameter. Keys and screen readers change it only through choose, which writes the
 * parameter as an undo step, so the change comes back through that same callback.
 */
#include "ui/controls/ChoiceControl.h"

#include "ui/HelpTexts.h"
#include "ui/controls/ControlAccessibility.h"
#include "ui/controls/ParamChange.h"

namespace vorn::poly::ui
{
ChoiceControl::ChoiceControl (VornPolyProcessor& p, int index)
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
            // Parameter values arrive as floats, so rounding turns 2.0, or 1.9999, into choice
            // index 2.
            selected = juce::roundToInt (value);
            repaint();
            announceValueChange (*this);
        },
        &p.undoManager);
    // Runs the callback once now so `selected` matches the parameter before the first paint.
    attachment->sendInitialUpdate();
}

ChoiceControl::~ChoiceControl() = default;

juce::String ChoiceControl::selectedText() const
{
    return juce::isPositiveAndBelow (selected, choices.size()) ? choices[selected] : juce::String();
}

void ChoiceControl::choose (int index)
{
    // The max keeps the upper limit at 0 for an empty list, so the range never runs backwards.
    // With 4 choices, 7 becomes 3 and -1 becomes 0.
    setAsStep (processor, paramIndex, (float) juce::jlimit (0, std::max (0, choices.size() - 1), index));
}

bool ChoiceControl::keyPressed (const juce::KeyPress& key)
{
    const int code = key.getKeyCode();
    if (key.getModifiers().isCommandDown() || key.getModifiers().isAltDown())
        return false;

    // Stepping past either end relies on choose clamping: Right on the last choice sets that same
    // choice again.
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

    return keyUsed();
}

std::unique_ptr<juce::AccessibilityHandler> ChoiceControl::createAccessibilityHandler()
{
    return std::make_unique<ControlAccessibilityHandler> (
        *this, juce::AccessibilityRole::comboBox, accessibilityActions(),
        juce::AccessibilityHandler::Interfaces { std::make_unique<TextValue> (
            [this] { return selectedText(); },
            [this] (const juce::String& text)
            {
                // Matching ignores case; text that names no choice is dropped.
                if (const int i = choices.indexOf (text, true); i >= 0)
                    choose (i);
            }) });
}
} // namespace vorn::poly::ui
