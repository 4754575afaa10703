#pragma once

#include "VornPolyProcessor.h"

namespace vorn::poly::ui
{
/** The history label of a mouse gesture that took the parameters from `before` to `after`:
    one change "CUTOFF  6.00 kHz > 440 Hz", several "CUTOFF + 2 MORE" (the first in table
    order), none "CHANGE". */
juce::String gestureLabel (VornPolyProcessor& processor, const ParamValues& before, const ParamValues& after);
} // namespace vorn::poly::ui
