#pragma once

#include "ui/panels/RandomDock.h"

#include "VornPolyProcessor.h"

#include <juce_data_structures/juce_data_structures.h>

#include <memory>

namespace vorn::poly::ui
{
/** The settings keys under which the two panels keep their ticks (and the dock its amount). */
inline const juce::String randomSettingsKey { "random" };
inline const juce::String resetSettingsKey { "reset" };

/** The RANDOM dock of `processor`: one chip per randomizer part, the quick selections SOUND,
    MOTION, FX and ALL, the ticks and amount stored under "random" in `settings` (when there
    are settings) or OSC, FILTER, ENV, FX at 60 %, and the ORIGINAL switch as the processor
    has it. ROLL rolls with `random` and applies the roll as one undo step; ORIGINAL switches
    between the sound before the rolls and the last roll. The owner sets onClose and passes
    the processor's flags to setOriginal on its timer. */
std::unique_ptr<RandomDock> makeRandomDock (VornPolyProcessor& processor, juce::PropertiesFile* settings, juce::Random& random);

/** The RESET panel of `processor`: one chip per reset part, the quick selections SOUND ONLY,
    ALL BUT NOTES + SAMPLE and EVERYTHING, the ticks stored under "reset" (SOUND ONLY when
    there are none). RESET resets what is ticked and shows the processor's report. The owner
    sets onClose. */
std::unique_ptr<RandomDock> makeResetPanel (VornPolyProcessor& processor, juce::PropertiesFile* settings);

/** Keeps the panel's ticks under `key` in `settings` and saves them; nothing without settings. */
void storeTicks (const RandomDock& panel, juce::PropertiesFile* settings, const juce::String& key);
} // namespace vorn::poly::ui
