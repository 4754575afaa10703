/*
 * Free functions that read, format and change one parameter by index, with every index clamped
 * into the parameter table before it reaches processor.param. setAsStep snaps the requested real
 * value to one the parameter can hold and compares it with the current value. When they differ, it
 * names an undo transaction from changeLabel's before and after texts and sends the value to the
 * host as one begin, set, end gesture, with value-tree flushes on both sides.
 */
#include "ui/controls/ParamChange.h"

#include "patch/HistoryNames.h"

namespace vorn::poly::ui
{
int clampIndex (int index) noexcept
{
    // Out-of-range indices land on the nearest end: -3 becomes 0 and anything past the table
    // becomes its last index.
    return juce::jlimit (0, numParams - 1, index);
}

float realValue (VornPolyProcessor& processor, int index)
{
    auto& param = processor.param (clampIndex (index));
    return param.convertFrom0to1 (param.getValue());
}

juce::String valueText (VornPolyProcessor& processor, int index, float value)
{
    auto& param = processor.param (clampIndex (index));
    // getText is asked for 24 characters, and the substring cut holds that limit even if the
    // returned text is longer; trim then drops the padding around it.
    return param.getText (param.convertTo0to1 (value), 24).substring (0, 24).trim();
}

juce::String changeLabel (VornPolyProcessor& processor, int index, float before, float after)
{
    return getParamSpec (index).name.toUpperCase() + "  " + valueText (processor, index, before) + " > "
         + valueText (processor, index, after);
}

bool setAsStep (VornPolyProcessor& processor, int index, float value)
{
    index = clampIndex (index);
    auto& param = processor.param (index);
    const auto& spec = getParamSpec (index);
    // Clamping into the spec range and then converting to 0..1 and back snaps the value to one the
    // parameter can store, so the comparison and the label both use the value that will really be
    // set.
    const float target = param.convertFrom0to1 (param.convertTo0to1 (juce::jlimit (spec.min, spec.max, value)));
    const float before = realValue (processor, index);
    // The comparison is done in normalised units; an equal value returns before any transaction
    // begins, so no empty undo step is recorded.
    if (juce::approximatelyEqual (param.convertTo0to1 (target), param.getValue()))
        return false;

    // The value tree follows the parameters on a timer: flushing it before and after keeps
    // earlier edits out of this step and puts this one in at once.
    processor.tree.copyState();
    // The transaction is opened before the gesture so that the host change is recorded under this
    // label.
    processor.undoManager.beginNewTransaction (historyName (changeLabel (processor, index, before, target)));
    param.beginChangeGesture();
    param.setValueNotifyingHost (param.convertTo0to1 (target));
    param.endChangeGesture();
    processor.tree.copyState();
    return true;
}
} // namespace vorn::poly::ui
