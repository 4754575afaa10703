#pragma once

#include "VornPolyProcessor.h"

#include <functional>

namespace vorn::poly::ui
{
/** Where the menus' results are reported: the editor's status line. */
using StatusReporter = std::function<void (const juce::String&)>;

/** The MIDI menu every learnable control offers on a popup click, and the links overview of
    the MIDI key. Each choice is saved to the MIDI map file at once. */
namespace midimenu
{
constexpr int learnItem = 1, forgetItem = 2, cancelItem = 3;
constexpr int forgetAllItem = 1, cancelLearnItem = 2;

/** The menu of the control with target `code`: learn, forget its link, cancel a waiting learn. */
juce::PopupMenu makeControlMenu (VornPolyProcessor& processor, int code);
void applyControlChoice (VornPolyProcessor& processor, int code, int result, const StatusReporter& report);

/** Every link, what program changes do, and forgetting them all. */
juce::PopupMenu makeLinksMenu (VornPolyProcessor& processor);
void applyLinksChoice (VornPolyProcessor& processor, int result, const StatusReporter& report);
} // namespace midimenu
} // namespace vorn::poly::ui
