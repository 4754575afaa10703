/*
 * Names a gesture by comparing two parameter snapshots index by index, counting a value as changed
 * only when it moved by more than 1e-6.
 */
#include "ui/shell/GestureLabel.h"

#include "ui/controls/ParamChange.h"

namespace vorn::poly::ui
{
juce::String gestureLabel (VornPolyProcessor& processor, const ParamValues& before, const ParamValues& after)
{
    constexpr float tolerance = 1.0e-6f;
    int first = -1, count = 0;
    for (int i = 0; i < numParams; ++i)
    {
        if (std::abs (after[(size_t) i] - before[(size_t) i]) > tolerance)
        {
            if (first < 0)
                first = i;
            ++count;
        }
    }

    if (count == 0)
        return "CHANGE";
    if (count == 1)
        return changeLabel (processor, first, before[(size_t) first], after[(size_t) first]);
    // With three changes, the first one's upper-cased name leads: "<NAME> + 2 MORE".
    return getParamSpec (first).name.toUpperCase() + " + " + juce::String (count - 1) + " MORE";
}
} // namespace vorn::poly::ui
