/*
 * Wraps a rotary slider as the picture of one parameter and keeps focus, keys and accessibility on
 * the knob itself. Drags move the slider, which the SliderAttachment ties to the tree. Keys and
 * screen readers go through moveTo, an undo step that reaches the slider through that same
 * attachment. Each slider change repaints and announces the value. paint chooses between the learn
 * prompt, the value and the label.
 */
#include "ui/controls/Knob.h"

#include "ui/HelpTexts.h"
#include "ui/LookAndFeel.h"
#include "ui/controls/ControlAccessibility.h"
#include "ui/controls/ParamChange.h"

namespace vorn::poly::ui
{
namespace
{
// Measured clockwise from twelve o'clock, the sweep runs from lower left over the top to lower
// right, 270 degrees.
constexpr float sweepStart = juce::MathConstants<float>::pi * 1.25f;
constexpr float sweepEnd = juce::MathConstants<float>::pi * 2.75f;
constexpr float fineStep = 0.01f;  // of the travel, per arrow key
constexpr float coarseStep = 0.1f; // with shift, or page up / down

bool isDiscrete (const ParamSpec& spec) noexcept
{
    return spec.type != ParamType::Float;
}

/** The controller number MIDI learn linked to `paramIndex`, or -1. */
int linkedController (const vorn::MidiMap& map, int paramIndex)
{
    // A cell holding paramIndex + 1 links this parameter. The first such cell wins, and its index
    // modulo 128 is the controller shown.
    for (int cell = 0; cell < vorn::MidiMap::numCells; ++cell)
        if (map.links[(size_t) cell].load() == paramIndex + 1)
            return cell % 128;
    return -1;
}

/** The knob's position for screen readers: the travel 0 .. 1, spoken as the value text. */
class KnobValue : public juce::AccessibilityValueInterface
{
public:
    KnobValue (Knob& k, std::function<bool (float)> moveToValue)
        : knob (k),
          moveTo (std::move (moveToValue))
    {
    }

    bool isReadOnly() const override { return false; }
    // The normalised value, so the reader's 0 .. 1 range spans the whole travel.
    double getCurrentValue() const override { return knob.parameter.getValue(); }
    juce::String getCurrentValueAsString() const override { return knob.currentValueText(); }

    void setValue (double position) override
    {
        moveTo (knob.parameter.convertFrom0to1 ((float) juce::jlimit (0.0, 1.0, position)));
    }

    void setValueAsString (const juce::String& text) override
    {
        moveTo (knob.parameter.convertFrom0to1 (knob.parameter.getValueForText (text)));
    }

    AccessibleValueRange getRange() const override
    {
        const auto& spec = getParamSpec (knob.paramIndex);
        // A discrete parameter reports one unit as its step, so a range 0 .. 4 gives 0.25. The max
        // with 1 keeps a one-value range from dividing by zero.
        const double interval = isDiscrete (spec) ? 1.0 / std::max (1.0, (double) (spec.max - spec.min)) : fineStep;
        return { { 0.0, 1.0 }, interval };
    }

private:
    Knob& knob;
    std::function<bool (float)> moveTo;
};
} // namespace

Knob::Knob (VornPolyProcessor& p, int index, const juce::String& labelText, bool isBig)
    : processor (p),
      paramIndex (clampIndex (index)),
      parameter (p.param (paramIndex)),
      label (labelText),
      big (isBig)
{
    const auto& spec = getParamSpec (paramIndex);

    slider.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
    slider.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    slider.setRotaryParameters (sweepStart, sweepEnd, true);
    slider.setMouseDragSensitivity (big ? 320 : 220);
    slider.setPopupDisplayEnabled (false, false, nullptr);
    slider.setTooltip (getHelp (paramIndex));
    // Tags the slider as bipolar for negative ranges and for the two named parameters.
    slider.getProperties().set ("bipolar", paramIndex == pid::macro_tone || paramIndex == pid::master_tilt || spec.min < 0.0f);
    // The Knob is the control screen readers and the keyboard see; the dial is its picture.
    slider.setWantsKeyboardFocus (false);
    slider.setAccessible (false);
    addAndMakeVisible (slider);

    getProperties().set ("midiTarget", paramIndex);
    getProperties().set ("vornParam", paramIndex);
    setTitle (spec.name);
    setDescription (getHelp (paramIndex));
    setWantsKeyboardFocus (true);

    attachment = std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment> (p.tree, spec.id, slider);
    slider.setDoubleClickReturnValue (true, spec.def);
    slider.onValueChange = [this]
    {
        repaint();
        announceValueChange (*this);
    };
    // Lets the knob receive the slider's enter, exit, down and up events so the caption repaints.
    // The listener is removed in the destructor.
    slider.addMouseListener (this, false);
}

Knob::~Knob()
{
    slider.removeMouseListener (this);
}

void Knob::resized()
{
    const int w = getWidth(), h = getHeight();
    // c is the height above the caption strip and d the dial size. A small knob 70 wide and 90
    // high gives c = 72 and d = min(66, 60, 58) = 58, placed at x 6, y 7.
    const int c = h - (big ? 24 : 18);
    const int d = std::max (0, std::min ({ c - 6, w - 10, big ? 96 : 58 }));
    slider.setBounds (w / 2 - d / 2, (c - d) / 2, d, d);
}

bool Knob::isHot() const
{
    return drawsHovered (slider);
}

juce::String Knob::currentValueText() const
{
    auto text = parameter.getCurrentValueAsText();
    if (getParamSpec (paramIndex).type == ParamType::Int)
        text << " " << parameter.getLabel();
    return text;
}

juce::String Knob::shownText() const
{
    // While MIDI learn waits on this parameter, the prompt replaces the caption.
    if (processor.midiMap->learnTarget.load() == paramIndex)
        return "MOVE A CONTROL";
    // Keyboard players see the value they are moving, as mouse players do while hovering.
    if (isHot() || focusRing.isVisible (*this))
        return currentValueText().trim();
    return label.trim();
}

void Knob::paint (juce::Graphics& g)
{
    const auto& p = palette();
    const bool learning = processor.midiMap->learnTarget.load() == paramIndex;
    const bool showingValue = isHot() || focusRing.isVisible (*this);

    juce::Colour colour = big ? withAlphaByte (p.text, 0xd9) : p.textDim;
    if (learning)
        colour = p.accent;
    else if (showingValue)
        colour = p.text;

    const auto dial = slider.getBounds();
    const juce::Rectangle<int> box (0, dial.getBottom() + 1 + (big ? 3 : 0), getWidth(), big ? 22 : 16);
    g.setColour (colour);
    g.setFont (LookAndFeel::font (big ? 17.0f : 13.0f));
    g.drawFittedText (shownText(), box, juce::Justification::centredTop, 1, 0.8f);

    if (const int cc = linkedController (*processor.midiMap, paramIndex); cc >= 0)
    {
        // The CC badge sits 4 pixels above the dial, or at the top when the dial is within 5
        // pixels of it. Its x keeps the 34-pixel badge inside the knob.
        const int y = dial.getY() < 5 ? 0 : std::max (0, dial.getY() - 4);
        g.setColour (withAlphaByte (p.accent, 0xcc));
        g.setFont (LookAndFeel::font (10.0f));
        g.drawText ("CC" + juce::String (cc), std::min (getWidth() - 34, dial.getRight() - 4), y, 34, 12,
                    juce::Justification::centredLeft, false);
    }
}

void Knob::paintOverChildren (juce::Graphics& g)
{
    if (focusRing.isVisible (*this))
    {
        // The ring hugs the dial, 2 pixels outside it, and is drawn over the slider child.
        const auto ring = slider.getBounds().toFloat().expanded (2.0f);
        LookAndFeel::drawFocusRing (g, ring, ring.getWidth() / 2.0f);
    }
}

bool Knob::moveTo (float value)
{
    return setAsStep (processor, paramIndex, value);
}

bool Knob::step (int direction, bool coarse)
{
    const auto& spec = getParamSpec (paramIndex);
    const float current = realValue (processor, paramIndex);
    if (isDiscrete (spec))
    {
        // A coarse discrete step is a tenth of the range, rounded, but at least one unit: 0 .. 24
        // steps by 2, and 0 .. 3 by 1. The current value is rounded first, so the step lands on a
        // whole unit.
        const float units = coarse ? std::max (1.0f, std::round ((spec.max - spec.min) * coarseStep)) : 1.0f;
        return moveTo (std::round (current) + (float) direction * units);
    }
    // Float parameters step by a share of the normalised travel. From 0.95, a coarse step gives
    // 1.05, which is clamped to 1.
    const float position = toNormalised (spec, current) + (float) direction * (coarse ? coarseStep : fineStep);
    return moveTo (fromNormalised (spec, juce::jlimit (0.0f, 1.0f, position)));
}

bool Knob::keyPressed (const juce::KeyPress& key)
{
    const auto mods = key.getModifiers();
    // Returning false leaves keys with Command, Ctrl or Alt for other handlers.
    if (mods.isCommandDown() || mods.isCtrlDown() || mods.isAltDown())
        return false;

    const auto& spec = getParamSpec (paramIndex);
    const int code = key.getKeyCode();
    const bool shift = mods.isShiftDown();

    if (code == juce::KeyPress::upKey || code == juce::KeyPress::rightKey)
        step (1, shift);
    else if (code == juce::KeyPress::downKey || code == juce::KeyPress::leftKey)
        step (-1, shift);
    else if (code == juce::KeyPress::pageUpKey)
        step (1, true);
    else if (code == juce::KeyPress::pageDownKey)
        step (-1, true);
    else if (code == juce::KeyPress::homeKey)
        moveTo (spec.min);
    else if (code == juce::KeyPress::endKey)
        moveTo (spec.max);
    else if (code == juce::KeyPress::deleteKey || code == juce::KeyPress::backspaceKey)
        moveTo (spec.def);
    else
        return false;

    return keyUsed();
}

void Knob::mouseEnter (const juce::MouseEvent&)
{
    repaint();
}

void Knob::mouseExit (const juce::MouseEvent&)
{
    repaint();
}

void Knob::mouseDown (const juce::MouseEvent& e)
{
    // The base call comes first so a mouse press hides the focus ring.
    Focusable::mouseDown (e);
    repaint();
}

void Knob::mouseUp (const juce::MouseEvent&)
{
    repaint();
}

std::unique_ptr<juce::AccessibilityHandler> Knob::createAccessibilityHandler()
{
    return std::make_unique<ControlAccessibilityHandler> (
        *this, juce::AccessibilityRole::slider, juce::AccessibilityActions(),
        juce::AccessibilityHandler::Interfaces { std::make_unique<KnobValue> (*this, [this] (float v) { return moveTo (v); }) });
}
} // namespace vorn::poly::ui
