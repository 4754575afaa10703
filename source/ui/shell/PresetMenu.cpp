/*
 * Builds the preset menu from the factory catalogue and the user's files. Categories keep the
 * order in which they first appear, INIT's sounds sit at the top level, every other category
 * becomes a submenu, and the user files follow under a USER submenu.
 */
#include "ui/shell/PresetMenu.h"

#include "patch/FactoryPresets.h"

namespace vorn::poly::ui::presetmenu
{
juce::PopupMenu make (const juce::String& presetName, const juce::Array<juce::File>& userFiles)
{
    const auto& presets = getFactoryPresets();

    // Categories are collected in order of first appearance, so the catalogue's order decides the
    // menu's order.
    juce::StringArray categories;
    for (const auto& preset : presets)
        categories.addIfNotAlreadyThere (preset.category);

    juce::PopupMenu menu;
    for (const auto& category : categories)
    {
        juce::PopupMenu sub;
        // INIT's sounds go straight into the top-level menu; every other category fills a submenu
        // that is added once its loop ends.
        const bool topLevel = category == "INIT";
        // Item ids are the catalogue index plus one, because JUCE reserves 0 for a dismissed menu;
        // index 0 becomes id 1.
        for (size_t i = 0; i < presets.size(); ++i)
            if (presets[i].category == category)
                (topLevel ? menu : sub).addItem ((int) i + 1, presets[i].name, true, presets[i].name == presetName);
        if (! topLevel)
            menu.addSubMenu (category, sub);
    }

    menu.addSeparator();
    juce::PopupMenu user;
    for (int i = 0; i < userFiles.size(); ++i)
        user.addItem (firstUserItem + i, userFiles[i].getFileNameWithoutExtension());
    // The USER submenu is always added but is disabled when no user files are given.
    menu.addSubMenu ("USER", user, ! userFiles.isEmpty());
    return menu;
}
} // namespace vorn::poly::ui::presetmenu
