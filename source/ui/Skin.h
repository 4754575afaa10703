#pragma once

#include <juce_graphics/juce_graphics.h>

namespace vorn::poly
{
/** The editor's two looks. The number is what the settings file stores. */
enum class Skin : int
{
    Vorn = 0,
    Space = 1
};

/** Every colour the editor draws with. `glow` selects the SPACE look: glowing outlines,
    3 px corners and the display face for headings. */
struct Palette
{
    juce::Colour background;
    juce::Colour panel;
    juce::Colour outline;
    juce::Colour well;
    juce::Colour raised;
    juce::Colour grid;
    juce::Colour track;
    juce::Colour textDim;
    juce::Colour text;
    juce::Colour accent;
    juce::Colour accent2;
    bool glow = false;
};

/** The process-wide skin, SPACE until the editor shell reads the stored one. */
Skin& currentSkin();

/** The immutable palette of a skin. */
const Palette& getPalette (Skin skin);

/** The palette of the current skin: what every paint call draws with. */
inline const Palette& palette() { return getPalette (currentSkin()); }

/** `colour` with its alpha byte replaced. */
inline juce::Colour withAlphaByte (juce::Colour colour, juce::uint8 alpha)
{
    return juce::Colour (colour.getRed(), colour.getGreen(), colour.getBlue(), alpha);
}
} // namespace vorn::poly
