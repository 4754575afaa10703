#pragma once

#include <juce_audio_utils/juce_audio_utils.h>

namespace vorn::poly::ui
{
/** The on-screen keyboard: rounded keys in the skin's colours, pressed keys in the accent,
    each C named (middle C is C3). */
class Keyboard : public juce::MidiKeyboardComponent
{
public:
    explicit Keyboard (juce::MidiKeyboardState& keyboardState);

    void drawWhiteNote (int midiNoteNumber, juce::Graphics& g, juce::Rectangle<float> area, bool isDown, bool isOver,
                        juce::Colour lineColour, juce::Colour textColour) override;
    void drawBlackNote (int midiNoteNumber, juce::Graphics& g, juce::Rectangle<float> area, bool isDown, bool isOver,
                        juce::Colour noteFillColour) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Keyboard)
};
} // namespace vorn::poly::ui
