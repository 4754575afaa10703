#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace vorn::poly::ui
{
/** The editor's backdrop: the skin's background and, under SPACE, the sky with its glow, grid
    and stars. The sky never changes for a given size and skin, and its full-surface gradient
    is the dearest thing on screen, so it is drawn once at the display's real pixel size and
    copied after that. */
class SkyCache
{
public:
    /** Fills `area` (the whole editor, unscaled) with the backdrop of a surface scaled by
        `designScale`. */
    void paint (juce::Graphics& g, juce::Rectangle<int> area, float designScale);

    /** Lets go of the picture (it is made again when next needed). */
    void clear() { sky = {}; }

private:
    juce::Image sky;
    float madeForScale = 0.0f;
};
} // namespace vorn::poly::ui
