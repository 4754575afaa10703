/*
 * Builds the view menu of skins and sizes, and maps a chosen size item back to its scale factor.
 */
#include "ui/shell/ViewMenu.h"

namespace vorn::poly::ui::viewmenu
{
namespace
{
// The seven offered scales, in the order the size items appear.
constexpr double sizes[] = { 0.70, 0.85, 1.00, 1.15, 1.30, 1.50, 1.75 };
constexpr int numSizes = (int) std::size (sizes);
constexpr double tickTolerance = 0.02;
// Scale is measured against a 1000-pixel design width.
constexpr double designWidth = 1000.0;
} // namespace

juce::PopupMenu make (Skin skin, int editorWidth)
{
    juce::PopupMenu menu;
    menu.addSectionHeader ("SKIN");
    menu.addItem (spaceItem, "SPACE", true, skin == Skin::Space);
    menu.addItem (vornItem, "VORN", true, skin == Skin::Vorn);

    menu.addSectionHeader ("SIZE  (or drag the bottom-right corner)");
    // An editor 1150 wide gives scale 1.15, which ticks the "115 %" item because it lies within
    // 0.02 of that size.
    const double scale = editorWidth / designWidth;
    for (int i = 0; i < numSizes; ++i)
        menu.addItem (firstSizeItem + i, juce::String (juce::roundToInt (sizes[i] * 100.0)) + " %", true,
                      std::abs (scale - sizes[i]) < tickTolerance);
    return menu;
}

std::optional<double> scaleOf (int result)
{
    // For example, result 12 gives index 2 and scale 1.00, while result 1 or 2 (a skin item) falls
    // outside the range and yields nothing.
    const int i = result - firstSizeItem;
    if (i < 0 || i >= numSizes)
        return std::nullopt;
    return sizes[i];
}
} // namespace vorn::poly::ui::viewmenu
