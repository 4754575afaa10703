/*
 * A toggle button bound to a boolean parameter through a ButtonParameterAttachment that shares the
 * processor's undo manager. A mouse click toggles the button itself and the attachment passes the
 * change on. Keyboard and screen-reader presses go through setAsStep as one named undo step. On
 * either path onPressed fires only when the state really changed.
 */
#include "ui/controls/Pill.h"

#include "ui/HelpTexts.h"
#include "ui/LookAndFeel.h"
#include "ui/controls/ControlAccessibility.h"
#include "ui/controls/ParamChange.h"

namespace vorn::poly::ui
{
Pill::Pill (VornPolyProcessor& p, int index, const juce::String& caption, bool acid)
    : processor (p),
      paramIndex (clampIndex (index))
{
    const auto& spec = getParamSpec (paramIndex);
    setButtonText (caption);
    setClickingTogglesState (true);
    // Both properties carry the clamped index; Section::params finds the control by "vornParam".
    getProperties().set ("midiTarget", paramIndex);
    getProperties().set ("vornParam", paramIndex);
    getProperties().set ("style", acid ? "acid" : "pill");
    setTooltip (getHelp (paramIndex));
    setTitle (spec.name);
    setDescription (getHelp (paramIndex));
    attachment = std::make_unique<juce::ButtonParameterAttachment> (*p.tree.getParameter (spec.id), *this, &p.undoManager);
}

Pill::~Pill() = default;

void Pill::press()
{
    // The target is the opposite of the current state: on writes 0, off writes 1. onPressed runs
    // only when setAsStep reports a change and is passed the toggle state read afterwards.
    if (setAsStep (processor, paramIndex, getToggleState() ? 0.0f : 1.0f) && onPressed)
        onPressed (getToggleState());
}

bool Pill::keyPressed (const juce::KeyPress& key)
{
    return pressOnKey (key, [this] { press(); });
}

void Pill::mouseUp (const juce::MouseEvent& e)
{
    // The state is sampled before the base handler toggles it. A popup click is swallowed by
    // Learnable, leaves the state as it was and so never reaches onPressed.
    const bool before = getToggleState();
    Learnable<juce::TextButton>::mouseUp (e);
    if (getToggleState() != before && onPressed)
        onPressed (getToggleState());
}

void Pill::paintOverChildren (juce::Graphics& g)
{
    paintFocusRing (g);
}

std::unique_ptr<juce::AccessibilityHandler> Pill::createAccessibilityHandler()
{
    return switchHandler (*this, [this] { press(); },
                          [this] { return processor.param (paramIndex).getCurrentValueAsText(); });
}
} // namespace vorn::poly::ui
