#pragma once

#include "patch/PolyParams.h"

#include <juce_core/juce_core.h>

namespace vorn::poly
{
/** Rolls a new sound from `values`.

    A complete, musically shaped random patch is drawn first (every parameter of every part
    has its own distribution). Then each parameter of the ticked `parts` (keys of
    getRandomParts(), exact text) moves toward it by `amount` (0 .. 1, clamped): a float
    parameter that far along its control travel, any other parameter jumps with chance
    `amount`. MOD writes up to three matrix slots. Osc A always ends up on and audible.

    `name` receives the ticked keys joined by " + " in table order. Pure apart from
    advancing `random`. */
ParamValues randomizeParts (ParamValues values,
                            const juce::StringArray& parts,
                            float amount,
                            juce::Random& random,
                            juce::String& name);
} // namespace vorn::poly
