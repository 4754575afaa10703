#pragma once

#include <juce_core/juce_core.h>

namespace vorn::poly
{
/** The one-line help of a parameter, in the player's words; empty outside 0 .. 193. */
juce::String getHelp (int index);

/** The help of a filter control: `position` in the filter block (type, cutoff, reso, drive,
    key, env, vel) and the name suffix ("" or " B"). */
juce::String filterHelp (int position, const juce::String& suffix);

/** The help of an envelope control: `position` in the envelope block (attack, decay, sustain,
    release, curve), whether it is a filter envelope, and the name suffix ("" or " B"). */
juce::String envHelp (int position, bool filterEnvelope, const juce::String& suffix);
} // namespace vorn::poly
