/*
 * Builds and splits undo-step names; both readers stop at the first separator, so a label
 * containing it is cut there.
 */
#include "patch/HistoryNames.h"

#include <algorithm>

namespace vorn::poly
{
namespace
{
constexpr juce::juce_wchar separator = 0x1f;
}

juce::String historyName (const juce::String& label)
{
    return label + juce::String::charToString (separator) + juce::String (juce::Time::currentTimeMillis());
}

juce::String historyLabelOf (const juce::String& name)
{
    const auto label = name.upToFirstOccurrenceOf (juce::String::charToString (separator), false, false);
    return label.isEmpty() ? juce::String ("CHANGE") : label;
}

juce::int64 historyTimeOf (const juce::String& name)
{
    const int at = name.indexOfChar (separator);
    // Missing separator, unparsable stamp or negative stamp all give 0.
    return at < 0 ? 0 : std::max<juce::int64> (0, name.substring (at + 1).getLargeIntValue());
}
} // namespace vorn::poly
