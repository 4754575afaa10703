/*
 * Restyles JUCE's keyboard with the skin's palette. The base class keeps layout, mouse and note
 * state and calls the two draw overrides for each key. Background, separator and shadow colours
 * are made transparent, so only the keys are painted and the parent shows through the gaps.
 */
#include "ui/controls/Keyboard.h"

#include "ui/LookAndFeel.h"

namespace vorn::poly::ui
{
namespace
{
constexpr float corner = 3.0f;
constexpr float hiddenTop = 4.0f; // keys start above the top edge, so only their lower corners round
} // namespace

Keyboard::Keyboard (juce::MidiKeyboardState& keyboardState)
    : juce::MidiKeyboardComponent (keyboardState, juce::KeyboardComponentBase::horizontalKeyboard)
{
    // With middle C in octave 3, note 60 is labelled C3.
    setOctaveForMiddleC (3);
    // The keys draw everything; the gaps between them show what lies behind.
    for (const int id : { whiteNoteColourId, keySeparatorLineColourId, shadowColourId })
        setColour (id, juce::Colours::transparentBlack);
    setOpaque (false);
}

void Keyboard::drawWhiteNote (int note, juce::Graphics& g, juce::Rectangle<float> area, bool isDown, bool isOver,
                              juce::Colour, juce::Colour)
{
    const auto& p = palette();
    juce::Colour colour = p.raised.brighter (p.glow ? 0.16f : 0.12f);
    if (isDown)
        colour = p.accent;
    else if (isOver)
        colour = p.grid.darker (0.3f);

    // A one-pixel inset on each side leaves a two-pixel gap between white keys. The rectangle is
    // also raised by hiddenTop, so its top corners fall above the component and only the lower
    // corners show rounded.
    const juce::Rectangle<float> key (area.getX() + 1.0f, area.getY() - hiddenTop, area.getWidth() - 2.0f,
                                      area.getHeight() + hiddenTop);
    g.setColour (colour);
    g.fillRoundedRectangle (key, corner);

    // Only C keys get a label, hidden while the key is held.
    if (note % 12 == 0 && ! isDown)
    {
        const float h = std::min (getKeyWidth(), 16.0f);
        g.setColour (p.textDim);
        g.setFont (LookAndFeel::font (11.0f));
        g.drawText (getWhiteNoteText (note), area.withTop (area.getBottom() - h), juce::Justification::centred, false);
    }
}

void Keyboard::drawBlackNote (int, juce::Graphics& g, juce::Rectangle<float> area, bool isDown, bool isOver, juce::Colour)
{
    const auto& p = palette();
    // A wider shape in the background colour is drawn first, cutting a margin into the
    // neighbouring white keys.
    const juce::Rectangle<float> border (area.getX() - 1.5f, area.getY() - hiddenTop, area.getWidth() + 3.0f,
                                         area.getHeight() + hiddenTop);
    g.setColour (p.background);
    g.fillRoundedRectangle (border, corner);

    juce::Colour colour = p.well;
    if (isDown)
        colour = p.accent;
    else if (isOver)
        colour = p.well.brighter (0.15f);
    g.setColour (colour);
    g.fillRoundedRectangle (area.withTop (area.getY() - hiddenTop), corner);
}
} // namespace vorn::poly::ui
