#pragma once

#include "UiTestSupport.h"

#include "patch/FactoryPresets.h"

namespace vorn::poly::test
{
/** A page at the editor's standard page size. */
constexpr int pageWidth = 952;
constexpr int pageHeight = 552;

/** Sets a parameter in real units, as the host would. */
inline void setReal (VornPolyProcessor& p, int index, float value)
{
    auto& param = p.param (index);
    param.setValueNotifyingHost (param.convertTo0to1 (value));
}

/** The page painted standalone on the skin's background, as it sits in the editor. */
inline juce::Image paintPage (juce::Component& page, float scale = 1.0f)
{
    juce::Image image (juce::Image::ARGB, juce::roundToInt ((float) page.getWidth() * scale),
                       juce::roundToInt ((float) page.getHeight() * scale), true, juce::SoftwareImageType());
    juce::Graphics g (image);
    g.fillAll (palette().background);
    g.addTransform (juce::AffineTransform::scale (scale));
    page.paintEntireComponent (g, true);
    return image;
}

/** The factory preset that uses the most effect slots and matrix slots. */
inline int busiestPreset()
{
    const auto& presets = getFactoryPresets();
    int best = 0, bestScore = -1;
    for (size_t i = 0; i < presets.size(); ++i)
    {
        int score = 0;
        for (const auto& [param, value] : presets[i].values)
        {
            const bool effect = param == pid::fx1_type || param == pid::fx2_type || param == pid::send1_type || param == pid::send2_type;
            const bool matrix = param >= pid::mod1_amt && param <= pid::mod8_amt && (param - pid::mod1_amt) % 3 == 0;
            score += (effect && value > 0.5f) || (matrix && std::abs (value) > 0.0f) ? 1 : 0;
        }
        if (score > bestScore)
        {
            best = (int) i;
            bestScore = score;
        }
    }
    return best;
}

/** Runs the processor's audio for `seconds` in host blocks of 512 at 48 kHz, calling `tick`
    after every block (a 16 ms timer sees about every second block). */
template <typename Tick>
void play (VornPolyProcessor& p, double seconds, Tick&& tick)
{
    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;
    const int blocks = (int) std::ceil (seconds * 48000.0 / 512.0);
    for (int i = 0; i < blocks; ++i)
    {
        buffer.clear();
        midi.clear();
        p.processBlock (buffer, midi);
        tick (buffer);
    }
}
} // namespace vorn::poly::test
