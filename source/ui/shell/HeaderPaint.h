#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace vorn::poly::ui
{
/** The header row of the editor's design surface: the SPACE sky, the title, the voice
    meter, the status line and the field behind the preset browser. All in design units. */
namespace header
{
constexpr int meterDots = 16;

/** What a change of the sounding-voice count repaints. */
juce::Rectangle<int> meterArea();

/** What a new or expired status line repaints. */
juce::Rectangle<int> statusArea();

/** Where the title's words sit, and the width the title spot takes over them. */
juce::Rectangle<int> titleArea();

/** The whole surface behind the header: background, then the sky when the skin glows. */
void paintBackdrop (juce::Graphics& g, juce::Rectangle<float> surface);

void paintTitle (juce::Graphics& g);

/** Sixteen dots, the first `voices` lit. */
void paintVoiceMeter (juce::Graphics& g, int voices);

void paintStatus (juce::Graphics& g, const juce::String& status);

/** The field that frames the arrows and the name, given the name button's bounds. */
void paintPresetField (juce::Graphics& g, juce::Rectangle<int> presetButton);
} // namespace header
} // namespace vorn::poly::ui
