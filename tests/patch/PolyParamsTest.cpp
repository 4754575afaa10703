/*
 * Checks the parameter table's own functions, its lookup, skew conversions and value texts, and
 * then the host parameters the processor builds from it. Conversions are tested both ways: real
 * value to normalised and back, and text to value and back, including under a decimal-comma
 * locale. Processor tests check that the host parameters follow the table order and defaults and
 * that text the parser rejects leaves a knob unchanged.
 */
#include "patch/PolyParams.h"
#include "VornPolyProcessor.h"
#include "support/DecimalComma.h"

#include <gtest/gtest.h>

#include <set>

using namespace vorn::poly;

TEST (PolyParams, TableHoldsEveryRowOnceInIndexOrder)
{
    std::set<juce::String> ids;
    for (int i = 0; i < numParams; ++i)
    {
        const auto& spec = getParamSpec (i);
        SCOPED_TRACE (spec.id.toStdString());
        // set::insert reports false for an id already present, which flags the duplicate.
        EXPECT_TRUE (ids.insert (spec.id).second) << "duplicate id";
        EXPECT_LE (spec.min, spec.def);
        EXPECT_LE (spec.def, spec.max);
        if (spec.type == ParamType::Choice)
        {
            // A choice row's maximum must be its last index, so 5 filter types give a maximum of
            // 4.
            EXPECT_EQ ((int) spec.max, spec.choices.size() - 1);
        }
    }

    EXPECT_EQ (getParamSpec (pid::filter_cutoff).id, "filter_cutoff");
    EXPECT_EQ (getParamSpec (pid::orbit_run).id, "orbit_run");
    // Index 193 is the last row, the one the clamp test below expects for indices above the table.
    EXPECT_EQ (getParamSpec (193).id, "space_type");
}

TEST (PolyParams, LookupsAreClampedIntoTheTable)
{
    // Indices below 0 resolve to the first row and those past the end to the last, rather than
    // reading outside the table.
    EXPECT_EQ (getParamSpec (-5).id, "osc_a_on");
    EXPECT_EQ (getParamSpec (500).id, "space_type");
}

TEST (PolyParams, SharedListsKeepTheirStoredOrder)
{
    EXPECT_EQ (syncNames().size(), 14);
    EXPECT_EQ (syncNames()[8], "1/4");
    EXPECT_EQ (modSources().size(), 10);
    EXPECT_EQ (modDests().size(), 22);
    EXPECT_EQ (modDests()[21], "FEEDBACK");
    EXPECT_EQ (lfoWaves()[4], "S&H");
    EXPECT_EQ (getParamSpec (pid::fx1_type).choices[15], "DJ FILTER");
    EXPECT_EQ (getParamSpec (pid::voice_count).choices[2], "32");
}

TEST (PolyParams, SkewPutsTheCentreAtHalfTravel)
{
    const auto& cutoff = getParamSpec (pid::filter_cutoff);
    EXPECT_FLOAT_EQ (fromNormalised (cutoff, 0.5f), 1000.0f);
    EXPECT_FLOAT_EQ (fromNormalised (cutoff, 0.0f), 20.0f);
    EXPECT_FLOAT_EQ (fromNormalised (cutoff, 1.0f), 20000.0f);
    // A quarter of travel reads about 68 Hz, far below the 5015 Hz a linear knob would give; skew
    // puts the 20 to 1000 Hz span on the lower half.
    EXPECT_NEAR (fromNormalised (cutoff, 0.25f), 68.0f, 1.0f);
    EXPECT_NEAR (skewExponent (cutoff), 0.23, 0.005);

    // Every skewed row lands on its centre at half travel, and converts back.
    for (int i = 0; i < numParams; ++i)
    {
        const auto& spec = getParamSpec (i);
        SCOPED_TRACE (spec.id.toStdString());
        if (spec.centre > 0.0f)
        {
            EXPECT_NEAR (fromNormalised (spec, 0.5f), spec.centre, spec.centre * 1e-5f);
        }
        for (float p : { 0.0f, 0.1f, 0.37f, 0.5f, 0.9f, 1.0f })
            EXPECT_NEAR (toNormalised (spec, fromNormalised (spec, p)), p, 1e-5f);
    }

    const auto& shape = getParamSpec (pid::osc_a_shape);
    // A row with centre 0 has exponent 1, so a quarter of travel reads a quarter of the range.
    EXPECT_DOUBLE_EQ (skewExponent (shape), 1.0);
    EXPECT_FLOAT_EQ (fromNormalised (shape, 0.25f), 0.25f);
}

TEST (PolyParams, ValueTexts)
{
    struct Case
    {
        int index;
        float value;
        const char* text;
    };

    const Case cases[] = {
        { pid::master_volume, 1.0f, "100%" },
        { pid::master_volume, 1.5f, "150%" },
        { pid::env1_sustain, 0.85f, "85%" },
        { pid::eq_low, 2.5f, "+2.5 dB" },
        { pid::eq_low, -3.0f, "-3.0 dB" },
        { pid::eq_low, 0.0f, "0.0 dB" },
        { pid::osc_b_fine, 7.0f, "+7.0 ct" },
        { pid::env1_attack, 0.004f, "4 ms" },
        { pid::space_decay, 3.0f, "3.00 s" },
        { pid::space_pre, 20.0f, "20 ms" },
        { pid::filter_cutoff, 6000.0f, "6.00 kHz" },
        { pid::filter_cutoff, 440.4f, "440 Hz" },
        { pid::filter_cutoff, 999.6f, "1000 Hz" },
        { pid::filter_cutoff, 1000.0f, "1.00 kHz" },
        { pid::filter_env, 0.25f, "+25%" },
        { pid::filter_env, -1.0f, "-100%" },
        { pid::tex_pitch, 12.0f, "+12.0 st" },
        { pid::lfo1_rate, 0.5f, "0.50 Hz" },
        { pid::lfo2_rate, 0.01f, "0.01 Hz" },
        { pid::lfo1_rate, 2.25f, "2.25 Hz" },
        { pid::lfo1_rate, 10.0f, "10 Hz" },
        { pid::lfo2_rate, 39.6f, "40 Hz" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (getParamSpec (c.index).id.toStdString() + " at " + std::to_string (c.value));
        EXPECT_EQ (valueToText (getParamSpec (c.index), c.value), c.text);
    }
}

TEST (PolyParams, TextsReadBackIntoRealUnits)
{
    struct Case
    {
        int index;
        const char* text;
        float value;
    };

    const Case cases[] = {
        { pid::filter_cutoff, "6.00 kHz", 6000.0f },
        { pid::env1_attack, "4 ms", 0.004f },
        { pid::master_volume, "150%", 1.5f },
        { pid::master_volume, "900%", 1.5f },
        { pid::lfo1_rate, "0.50 Hz", 0.5f },
        { pid::lfo2_rate, "2.25 Hz", 2.25f },
        { pid::eq_low, " -3.0 dB", -3.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        const auto value = textToValue (getParamSpec (c.index), c.text);
        ASSERT_TRUE (value.has_value());
        EXPECT_FLOAT_EQ (*value, c.value);
    }

    // Words, not-a-number, infinities, empty text and a sign split from its digits all yield no
    // value.
    for (const char* text : { "nan", "-nan", "inf", "-infinity", "", "loud", "- 3" })
        EXPECT_FALSE (textToValue (getParamSpec (pid::master_volume), text).has_value()) << "'" << text << "'";
}

TEST (PolyParams, TextsKeepTheirPointUnderADecimalComma)
{
    vorn::test::DecimalComma locale;
    // Skips rather than fails where the system offers no decimal-comma locale.
    if (! locale.active)
        GTEST_SKIP() << vorn::test::DecimalComma::missing;

    EXPECT_EQ (valueToText (getParamSpec (pid::lfo1_rate), 0.5f), "0.50 Hz");
    EXPECT_EQ (valueToText (getParamSpec (pid::filter_cutoff), 6000.0f), "6.00 kHz");
    EXPECT_EQ (valueToText (getParamSpec (pid::eq_low), 2.5f), "+2.5 dB");
    EXPECT_EQ (valueToText (getParamSpec (pid::space_decay), 3.0f), "3.00 s");
    EXPECT_EQ (textToValue (getParamSpec (pid::lfo1_rate), "0.50 Hz"), 0.5f);
}

TEST (PolyParams, TypedTextThatIsNoNumberLeavesTheKnobWhereItIs)
{
    VornPolyProcessor processor;
    auto& volume = processor.param (pid::master_volume);
    volume.setValueNotifyingHost (volume.convertTo0to1 (0.8f));

    // Text the parser rejects returns the current value, so typing it leaves the knob where it is.
    for (const char* text : { "nan", "inf", "loud" })
        EXPECT_FLOAT_EQ (volume.getValueForText (text), volume.getValue()) << text;
    EXPECT_FLOAT_EQ (volume.convertFrom0to1 (volume.getValueForText ("50%")), 0.5f);

    auto& rate = processor.param (pid::lfo1_rate);
    rate.setValueNotifyingHost (rate.getValueForText ("0.50 Hz"));
    EXPECT_EQ (rate.getCurrentValueAsText(), "0.50 Hz");
}

TEST (PolyParams, LayoutMakesHostParametersInTableOrder)
{
    VornPolyProcessor processor;
    const auto& hostParams = processor.getParameters();
    ASSERT_EQ (hostParams.size(), numParams);

    for (int i = 0; i < numParams; ++i)
    {
        const auto& spec = getParamSpec (i);
        auto* p = dynamic_cast<juce::RangedAudioParameter*> (hostParams[i]);
        ASSERT_NE (p, nullptr);
        SCOPED_TRACE (spec.id.toStdString());
        EXPECT_EQ (p->getParameterID(), spec.id);
        EXPECT_EQ (p->getName (100), spec.name);
        // Each host parameter carries version hint 1.
        EXPECT_EQ (p->getVersionHint(), 1);
        EXPECT_NEAR (p->convertFrom0to1 (p->getDefaultValue()), spec.def, 1e-4f * std::max (1.0f, std::abs (spec.def)));
        // The processor's snapshot starts at every table default in real units.
        EXPECT_FLOAT_EQ (processor.getSnapshot()[(size_t) i], spec.def);
    }

    auto& cutoff = processor.param (pid::filter_cutoff);
    EXPECT_FLOAT_EQ (cutoff.convertFrom0to1 (0.5f), 1000.0f);
    EXPECT_EQ (cutoff.getCurrentValueAsText(), "6.00 kHz");
    EXPECT_EQ (processor.param (pid::voice_count).getCurrentValueAsText(), "16");
    EXPECT_EQ (processor.param (pid::unison).getNumSteps(), 8);
}
