#pragma once

#include "VornPolyProcessor.h"

namespace vorn::poly::ui
{
/** Indices reaching the parameter table are clamped into 0 .. 193. */
int clampIndex (int index) noexcept;

/** The current real value of parameter `index`. */
float realValue (VornPolyProcessor& processor, int index);

/** The parameter's own text for a real value, at most 24 characters. */
juce::String valueText (VornPolyProcessor& processor, int index, float value);

/** The history label of a change to one parameter: "CUTOFF  6.00 kHz > 440 Hz". */
juce::String changeLabel (VornPolyProcessor& processor, int index, float before, float after);

/** Sets parameter `index` to `value` (real units, clamped into its range) as one complete
    host gesture that is one named undo step. Returns false, recording nothing, when the
    parameter already has that value. */
bool setAsStep (VornPolyProcessor& processor, int index, float value);
} // namespace vorn::poly::ui
