/*
 * Holds the process-wide skin choice and the two fixed palettes. Each palette is a function-local
 * static built on the first getPalette call, so the returned references stay valid for the rest of
 * the program.
 */
#include "ui/Skin.h"

namespace vorn::poly
{
namespace
{
Palette makePalette (std::initializer_list<juce::uint32> argb, bool glow)
{
    // The values are read by position in Palette field order, background first and accent2
    // eleventh.
    const auto* c = argb.begin();
    Palette p;
    p.background = juce::Colour (c[0]);
    p.panel = juce::Colour (c[1]);
    p.outline = juce::Colour (c[2]);
    p.well = juce::Colour (c[3]);
    p.raised = juce::Colour (c[4]);
    p.grid = juce::Colour (c[5]);
    p.track = juce::Colour (c[6]);
    p.textDim = juce::Colour (c[7]);
    p.text = juce::Colour (c[8]);
    p.accent = juce::Colour (c[9]);
    p.accent2 = juce::Colour (c[10]);
    p.glow = glow;
    return p;
}
} // namespace

Skin& currentSkin()
{
    // Returned by reference: assigning through currentSkin() changes what every later palette()
    // call returns.
    static Skin skin = Skin::Space;
    return skin;
}

const Palette& getPalette (Skin skin)
{
    // Dark blue-black with a cyan accent and an acid violet.
    static const Palette spacePalette = makePalette ({ 0xff05070b, 0xff0a0e15, 0xff1b2b38, 0xff03050a, 0xff0f1620, 0xff2a3c4e,
                                                       0xff1a2633, 0xff5f7a8f, 0xffdcf4ff, 0xff3ee6ff, 0xffb06cff },
                                                     true);
    // Warm charcoal with an orange accent and an acid lime.
    static const Palette vornPalette = makePalette ({ 0xff1a1917, 0xff201f1c, 0xff2c2b27, 0xff131211, 0xff242320, 0xff504f49,
                                                      0xff3a3934, 0xff77756b, 0xffefeee9, 0xffe55c2b, 0xffc8db45 },
                                                    false);
    // Any value other than Vorn maps to the SPACE palette, including an out-of-range number cast
    // from storage.
    return skin == Skin::Vorn ? vornPalette : spacePalette;
}
} // namespace vorn::poly
