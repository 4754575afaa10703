#pragma once

#include "VornPolyProcessor.h"

#include <functional>
#include <vector>

namespace vorn::poly::ui
{
/** Holds `notes` down on the processor's keyboard, as the on-screen keyboard does, and renders
    `seconds` of sound block by block, calling `eachBlock` after each (displays follow the
    engine there). Afterwards the scope, the key display and the grain ring show what a player
    would see, and the keys are still down (keys already down are not struck again). Prepares the processor at 48 kHz if nobody has. */
void holdNotes (VornPolyProcessor& processor, const std::vector<int>& notes, double seconds,
                const std::function<void()>& eachBlock = {});
} // namespace vorn::poly::ui
