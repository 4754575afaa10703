#pragma once

#include "VornPolyProcessor.h"
#include "ui/Skin.h"

#include <functional>
#include <vector>

namespace vorn::poly::ui
{
/** What a picture of the whole editor shows, and what happened before it was taken. */
struct EditorScene
{
    int page = 0;              // 0 PAD .. 4 ORBIT
    int synthView = 0;         // the SYNTH page's LAYER A, LAYER B or TEXTURE
    juce::String panel;        // "random", "reset", "history", "credits" or none
    Skin skin = Skin::Space;
    double scale = 1.0;
    std::vector<int> learn;    // keys held and learned as the chord (LEARN), then let go
    std::vector<int> hold;     // keys held through the sound and in the picture
    double seconds = 0.0;      // sound run before the picture, every display following it
};

/** Opens the editor of `processor` offscreen as `scene` says, runs its sound with every
    timer of the window ticking on the rendered time (`eachBlock` runs after each block, for
    a host's transport to move on), and paints it with the software renderer. */
juce::Image paintEditorScene (VornPolyProcessor& processor, const EditorScene& scene,
                              const std::function<void()>& eachBlock = {});
} // namespace vorn::poly::ui
