#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace vorn::poly::ui
{
/** The preset menu: the factory sounds by category, then the user's own files. */
namespace presetmenu
{
/** Factory items are the preset's index + 1; user files start here. */
constexpr int firstUserItem = 1000;

/** INIT's sounds at the top level, every other category a submenu in catalogue order, the
    sound named `presetName` ticked; then USER with `userFiles`, disabled when there are none. */
juce::PopupMenu make (const juce::String& presetName, const juce::Array<juce::File>& userFiles);
} // namespace presetmenu
} // namespace vorn::poly::ui
