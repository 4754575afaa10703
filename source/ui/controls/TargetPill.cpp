/*
 * A switch on a parameter whose value names where an insert sits: 0 for the master and layer + 1
 * for this layer. A ParameterAttachment mirrors the value into the toggle state without
 * notification. A click, key press or screen-reader press writes the new value through setAsStep
 * as one named undo step, and the toggle only follows when the attachment reports the value back.
 */
#include "ui/controls/TargetPill.h"

#include "ui/LookAndFeel.h"
#include "ui/controls/ControlAccessibility.h"
#include "ui/controls/ParamChange.h"

namespace vorn::poly::ui
{
TargetPill::TargetPill (VornPolyProcessor& p, int index, int layerIndex, const juce::String& caption)
    : processor (p),
      paramIndex (clampIndex (index)),
      layer (juce::jlimit (0, 1, layerIndex))
{
    const auto& spec = getParamSpec (paramIndex);
    const auto help = juce::String ("Put this insert on layer ") + (layer == 0 ? "A" : "B") + " (off = on the master)";
    setButtonText (caption);
    getProperties().set ("style", "pill");
    getProperties().set ("midiTarget", paramIndex);
    getProperties().set ("vornParam", paramIndex);
    setTooltip (help);
    setTitle (spec.name);
    setDescription (help);

    attachment = std::make_unique<juce::ParameterAttachment> (
        processor.param (paramIndex),
        [this] (float value) { setToggleState (juce::roundToInt (value) == layer + 1, juce::dontSendNotification); },
        &p.undoManager);
    // Without this initial push the toggle would show off until the parameter next changed.
    attachment->sendInitialUpdate();
}

TargetPill::~TargetPill() = default;

void TargetPill::clicked()
{
    // On moves the effect back to the master; off takes it onto this layer, whichever
    // layer had it before.
    setAsStep (processor, paramIndex, getToggleState() ? 0.0f : (float) (layer + 1));
}

bool TargetPill::keyPressed (const juce::KeyPress& key)
{
    return pressOnKey (key, [this] { clicked(); });
}

void TargetPill::paintOverChildren (juce::Graphics& g)
{
    paintFocusRing (g);
}

std::unique_ptr<juce::AccessibilityHandler> TargetPill::createAccessibilityHandler()
{
    return switchHandler (*this, [this] { clicked(); },
                          [this] { return processor.param (paramIndex).getCurrentValueAsText(); });
}
} // namespace vorn::poly::ui
