#pragma once

#include "ui/LookAndFeel.h"

#include <benchmark/benchmark.h>

namespace vorn::poly::benchkit
{
/** JUCE, and the editor's look and feel as the desktop default in the skin of range(0)
    (0 VORN, else SPACE); JUCE's own look and the SPACE skin again afterwards. */
struct EditorLook
{
    explicit EditorLook (const benchmark::State& state)
    {
        currentSkin() = state.range (0) == 0 ? Skin::Vorn : Skin::Space;
        lookAndFeel.applyColours();
        juce::LookAndFeel::setDefaultLookAndFeel (&lookAndFeel);
    }

    ~EditorLook()
    {
        juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
        currentSkin() = Skin::Space;
    }

    juce::ScopedJuceInitialiser_GUI gui;
    LookAndFeel lookAndFeel;
};

/** Names the skin of range(0) in the results. */
inline void skinLabel (benchmark::State& state)
{
    state.SetLabel (state.range (0) == 0 ? "VORN" : "SPACE");
}

/** An empty image the size of `c`, for the software renderer. */
inline juce::Image canvas (const juce::Component& c)
{
    return { juce::Image::ARGB, c.getWidth(), c.getHeight(), true, juce::SoftwareImageType() };
}

/** Paints `c` into `image` as a repaint of the whole component does. The image is not
    cleared in between: what lies behind belongs to the parent's paint, and blending costs
    the same whatever the pixels hold. */
inline void paintWhole (juce::Component& c, juce::Image& image)
{
    juce::Graphics g (image);
    c.paintEntireComponent (g, false);
}
} // namespace vorn::poly::benchkit
