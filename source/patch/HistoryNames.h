#pragma once

#include <juce_core/juce_core.h>

namespace vorn::poly
{
/** Names of undo steps: the label, U+001F, then the time of naming in milliseconds since
    1970. The stamp tells two steps with the same label apart in the history. */
juce::String historyName (const juce::String& label);

/** The label of a step name: the text before the first U+001F, or "CHANGE" when empty. */
juce::String historyLabelOf (const juce::String& name);

/** The time stamp of a step name in milliseconds since 1970; 0 when it has none. */
juce::int64 historyTimeOf (const juce::String& name);
} // namespace vorn::poly
