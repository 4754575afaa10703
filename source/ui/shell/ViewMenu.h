#pragma once

#include "ui/Skin.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <optional>

namespace vorn::poly::ui
{
/** The view menu of the skin key: the two skins, then the seven sizes. */
namespace viewmenu
{
constexpr int spaceItem = 1;
constexpr int vornItem = 2;
constexpr int firstSizeItem = 10;

/** The menu as it opens over an editor `editorWidth` wide: the current skin ticked, and the
    size within 0.02 of the editor's own. */
juce::PopupMenu make (Skin skin, int editorWidth);

/** The scale a SIZE item stands for; nothing for any other result. */
std::optional<double> scaleOf (int result);
} // namespace viewmenu
} // namespace vorn::poly::ui
