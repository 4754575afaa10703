/*
 * Tests a WaveDisplay built on a processor and a layer index (0 for A, 1 for B). They check the
 * caption and the super flag it reports, the number of cycles its traces show, and that it
 * repaints only when a parameter it reads changes. Each case sets parameters in real units through
 * convertTo0to1 before the display is built. Where refresh() must pick up changes made after
 * construction, the fixture's shared processor is used instead.
 */
#include "PageTestSupport.h"

#include "ui/pages/WaveDisplay.h"

#include <limits>

using namespace vorn::poly;
using namespace vorn::poly::test;
using namespace vorn::poly::ui;

namespace
{
struct WaveDisplayTest : ::testing::Test
{
    // Writes a real-unit value to the fixture's processor, normalised with that parameter's own
    // range, so the display sees it as a host-notified change.
    void set (int index, float value)
    {
        auto& param = processor.param (index);
        param.setValueNotifyingHost (param.convertTo0to1 (value));
    }

    /** Rising zero crossings of a trace: the cycles it shows. */
    static int cycles (const std::array<float, WaveSettings::steps>& v)
    {
        // Counts only steps from a negative sample to a non-negative one, so a trace that starts
        // at zero and rises does not count its first sample as a crossing.
        int n = 0;
        for (size_t i = 1; i < v.size(); ++i)
            if (v[i - 1] < 0.0f && v[i] >= 0.0f)
                ++n;
        return n;
    }

    VornPolyProcessor processor;
};
} // namespace

TEST_F (WaveDisplayTest, CaptionsNameWhatTheLayerPlays)
{
    using namespace pid;
    struct Case
    {
        int layer;
        std::vector<std::pair<int, float>> values;
        const char* caption;
    };
    // Each entry lists real-unit values for one layer and the exact caption expected, double
    // spaces included.
    const Case cases[] = {
        { 0, { { osc_a_shape, 0.35f } }, "TRI" },                            // s = 1.05 is within 0.08 of a triangle
        { 0, { { osc_a_shape, 0.5f } }, "TRI > SAW" },
        { 0, { { osc_a_shape, 1.0f }, { osc_a_pw, 0.7f } }, "SQUARE 70%" },
        { 0, { { osc_a_shape, 0.9f }, { osc_a_pw, 0.51f } }, "SAW > SQUARE" }, // a width this close to half says nothing
        { 0, { { osc_a_super, 1 } }, "SUPER  x7" },
        { 0, { { osc_a_super, 1 }, { fm_b_a, 0.4f } }, "SAW  FM B>A 40%" },
        { 0, { { osc_a_super, 1 }, { fm_feedback_a, 0.25f } }, "SAW  FB 25%" },
        { 0, { { osc_a_on, 0 } }, "OFF" },
        { 1, { { osc_b_on, 1 }, { osc_b_ratio, 3 } }, "SAW  x1.5" },
        { 1, { { osc_b_on, 1 }, { osc_b_ratio, 4 } }, "SAW  x2" },
        { 1, { { osc_b_on, 1 }, { osc_b_ratio, 1 } }, "SAW  x0.5" },
        { 1, { { osc_b_on, 1 }, { osc_b_sync, 1 }, { osc_b_oct, 1 }, { osc_b_fine, 50 } }, "SYNC  x2.06" },
        { 1, { { osc_b_on, 1 }, { osc_b_super, 1 }, { osc_b_fm, 0.5f }, { fm_feedback_b, 0.3f } }, "SAW  FM 50%  FB 30%" },
        { 1, { { osc_b_on, 1 }, { osc_b_super, 1 }, { fm_b_a, 0.5f } }, "SUPER  x7" }, // B > A bends A, not B
        { 1, {}, "OFF" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.caption);
        // A fresh processor per case keeps values from earlier cases out of this one and leaves
        // the fixture's processor untouched.
        VornPolyProcessor fresh;
        auto& p = fresh;
        for (const auto& [index, value] : c.values)
            p.param (index).setValueNotifyingHost (p.param (index).convertTo0to1 (value));
        WaveDisplay display (p, c.layer);
        EXPECT_EQ (display.getCaption(), c.caption);
        // showsSuper is expected to be true exactly when the caption is the super caption, so any
        // other caption must report false.
        EXPECT_EQ (display.showsSuper(), juce::String (c.caption) == "SUPER  x7");
    }
}

TEST_F (WaveDisplayTest, TracesFollowPitchSyncAndCoupling)
{
    using namespace pid;
    struct Case
    {
        const char* name;
        int layer;
        std::vector<std::pair<int, float>> values;
        int cycles;
    };
    // Per the caption table, osc_b_ratio 4 gives x2, so B follows A and shows four cycles where A
    // shows two.
    const Case cases[] = {
        { "A sine", 0, { { osc_a_shape, 0.0f } }, 2 },
        { "B free an octave up still shows its own two cycles", 1, { { osc_b_shape, 0.0f }, { osc_b_oct, 1 } }, 2 },
        { "B at x2 follows A", 1, { { osc_b_shape, 0.0f }, { osc_b_ratio, 4 } }, 4 },
        { "B synced a fifth up restarts with every cycle of A", 1, { { osc_b_shape, 0.0f }, { osc_b_sync, 1 }, { osc_b_semi, 7 } }, 4 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        VornPolyProcessor p;
        for (const auto& [index, value] : c.values)
            p.param (index).setValueNotifyingHost (p.param (index).convertTo0to1 (value));
        WaveDisplay display (p, c.layer);
        std::array<float, WaveSettings::steps> v;
        // The trace is taken for the case's own layer, the same one the display was built for.
        display.getSettings().trace (c.layer, v);
        EXPECT_EQ (cycles (v), c.cycles);
    }

    // A plain sine is the sine itself; FM and feedback bend it.
    WaveDisplay a (processor, 0);
    // This display was built before the shape was set, so refresh() is what makes it re-read the
    // settings.
    set (osc_a_shape, 0.0f);
    a.refresh();
    std::array<float, WaveSettings::steps> plain, bent;
    a.getSettings().trace (0, plain);
    for (int i = 0; i < WaveSettings::steps; i += 50)
        EXPECT_NEAR (plain[(size_t) i], std::sin (2.0f * juce::MathConstants<float>::pi * 2.0f * (float) i / 1200.0f), 1.0e-4f);
    for (const auto index : { fm_b_a, fm_feedback_a })
    {
        // Each coupling is tried alone at 0.6 and reset to 0 afterwards, so the second index is
        // measured without the first. At 0.6, some sample must move more than 0.2 away from the
        // plain sine.
        set (index, 0.6f);
        a.refresh();
        a.getSettings().trace (0, bent);
        float most = 0.0f;
        for (size_t i = 0; i < plain.size(); ++i)
            most = std::max (most, std::abs (bent[i] - plain[i]));
        EXPECT_GT (most, 0.2f) << getParamSpec (index).id;
        set (index, 0.0f);
    }
}

TEST_F (WaveDisplayTest, RepaintsOnlyWhenWhatItDrawsChanges)
{
    PaintCounter parent;
    WaveDisplay display (processor, 1);
    parent.setSize (138, 102);
    parent.addAndMakeVisible (display);
    display.setBounds (parent.getLocalBounds());
    // The window and settle() let the first paints finish before any counting starts.
    Window window (parent);
    parent.settle();

    const auto paintsAfter = [&] (int index, float value)
    {
        set (index, value);
        const int before = parent.paints;
        // The timer callback is called directly so the check runs at once rather than on the
        // timer's schedule.
        display.timerCallback();
        // A loaded machine may take a while to deliver a repaint: wait for it, up to a second.
        for (int waited = 0; waited < 1000 && parent.paints == before; waited += 20)
            pump (20);
        return parent.paints - before;
    };

    // A stray expose from the X server can land in any wait, a repaint of the display's own
    // lands on every try: the fewest paints over three tries tell them apart.
    const auto fewestPaints = [&] (int index, std::initializer_list<float> values)
    {
        int fewest = std::numeric_limits<int>::max();
        for (const float value : values)
            fewest = std::min (fewest, paintsAfter (index, value));
        return fewest;
    };
    // filter_cutoff is not among the display's settings, so no change to it may cause a repaint.
    EXPECT_EQ (fewestPaints (pid::filter_cutoff, { 500.0f, 700.0f, 900.0f }), 0) << "not one of its settings";
    // The same value is set three times, and the expectation treats it as osc_b_shape's present
    // value, so not one try may repaint.
    EXPECT_EQ (fewestPaints (pid::osc_b_shape, { 2.0f / 3.0f, 2.0f / 3.0f, 2.0f / 3.0f }), 0) << "already so";
    // After those timer callbacks nothing the display reads has changed, so refresh() reports no
    // change.
    EXPECT_FALSE (display.refresh());
    for (const int index : WaveSettings::params())
    {
        const auto& spec = getParamSpec (index);
        // Picks the far end of the range (max, or min when the normalised value is already 1), so
        // every setting really changes.
        const float other = juce::approximatelyEqual (processor.param (index).getValue(), 1.0f) ? spec.min : spec.max;
        EXPECT_GT (paintsAfter (index, other), 0) << spec.id;
    }
    parent.removeChildComponent (&display);
}
