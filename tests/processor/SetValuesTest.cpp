/*
 * Checks setValues, which applies a full snapshot of parameter values as one named undo step. A
 * snapshot equal to the current values sends nothing to the host and leaves no step. Changed
 * values each send a gesture and a change notification, and one undo takes them all back. HostSpy
 * records the index of each reported change and counts gesture starts.
 */
#include "VornPolyProcessor.h"

#include <gtest/gtest.h>

using namespace vorn::poly;

namespace
{
/** Counts the host-side changes and gestures a processor reports. */
struct HostSpy : juce::AudioProcessorListener
{
    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float) override { changed.add (index); }
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int) override { ++gestures; }

    juce::Array<int> changed;
    int gestures = 0;
};
} // namespace

TEST (SetValues, UnchangedSnapshotTouchesNothing)
{
    VornPolyProcessor p;
    HostSpy spy;
    p.addListener (&spy);

    // A fresh processor already holds the default values, so nothing differs.
    p.setValues (defaultParamValues(), "SAME");
    for (int i : spy.changed)
        ADD_FAILURE() << getParamSpec (i).id << " was sent";
    EXPECT_FALSE (p.undoManager.canUndo()) << "the transaction stays empty";
    p.removeListener (&spy);
}

TEST (SetValues, ChangedValuesAreOneNamedUndoStep)
{
    VornPolyProcessor p;
    HostSpy spy;
    p.addListener (&spy);

    auto v = defaultParamValues();
    v[pid::filter_cutoff] = 440.0f;
    v[pid::voice_count] = 2.0f;    // a choice index: "32"
    v[pid::osc_b_on] = 1.0f;
    // The value is out of range and must be clamped, yet it is still counted as a change.
    v[pid::glide] = 99.0f;         // out of range: clamped to 5 s
    p.setValues (v, "PRESET  TEST");

    // The expected order differs from the order the values were written above, so notifications
    // follow the processor's own order.
    EXPECT_EQ (spy.changed, (juce::Array<int> { pid::osc_b_on, pid::filter_cutoff, pid::voice_count, pid::glide }));
    EXPECT_EQ (spy.gestures, 4);

    auto real = [&p] (int i) { return p.param (i).convertFrom0to1 (p.param (i).getValue()); };
    EXPECT_NEAR (real (pid::filter_cutoff), 440.0f, 0.01f);
    EXPECT_EQ (p.param (pid::voice_count).getCurrentValueAsText(), "32");
    EXPECT_FLOAT_EQ (real (pid::glide), 5.0f);

    ASSERT_TRUE (p.undoManager.canUndo());
    EXPECT_EQ (p.undoManager.getUndoDescription(), "PRESET  TEST");
    p.undoManager.undo();
    // One undo returns both the cutoff and the glide to their defaults, 6000 and 0.
    EXPECT_FLOAT_EQ (real (pid::filter_cutoff), 6000.0f);
    EXPECT_FLOAT_EQ (real (pid::glide), 0.0f);
    p.removeListener (&spy);
}
