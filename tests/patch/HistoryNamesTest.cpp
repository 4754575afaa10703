/*
 * Checks how history entry names are built from a label, the character 0x1f and a millisecond
 * timestamp of when naming happened, and how historyLabelOf and historyTimeOf read them back. The
 * second test lists odd names with the label and time each one must give.
 */
#include "patch/HistoryNames.h"

#include <gtest/gtest.h>

using namespace vorn::poly;

TEST (HistoryNames, NameIsLabelSeparatorAndTimeOfNaming)
{
    const auto before = juce::Time::currentTimeMillis();
    const auto name = historyName ("RANDOM  OSC + FILTER");
    const auto after = juce::Time::currentTimeMillis();

    EXPECT_TRUE (name.startsWith (juce::String ("RANDOM  OSC + FILTER") + juce::String::charToString (0x1f)));
    const auto stamp = name.fromFirstOccurrenceOf (juce::String::charToString (0x1f), false, false);
    EXPECT_TRUE (stamp.containsOnly ("0123456789")) << stamp;
    // The stamp must fall between the clock readings taken just before and just after naming.
    EXPECT_GE (historyTimeOf (name), before);
    EXPECT_LE (historyTimeOf (name), after);
    EXPECT_EQ (historyLabelOf (name), "RANDOM  OSC + FILTER");
}

TEST (HistoryNames, LabelAndTimeOfOddNames)
{
    const auto us = juce::String::charToString (0x1f);
    const struct
    {
        juce::String name, label;
        juce::int64 time;
    } cases[] {
        { "PLAIN NAME", "PLAIN NAME", 0 },
        { "", "CHANGE", 0 },
        { us + "1700000000000", "CHANGE", 1700000000000 },
        { historyName (""), "CHANGE", -1 },
        { "A" + us + "5" + us + "7", "A", 5 },
        { "B" + us + "soon", "B", 0 },
        { "C" + us + "-40", "C", 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name.replace (us, "|").toStdString());
        EXPECT_EQ (historyLabelOf (c.name), c.label);
        // A time of −1 marks a case whose stamp comes from the clock, so only a positive time is
        // required.
        if (c.time >= 0)
        {
            EXPECT_EQ (historyTimeOf (c.name), c.time);
        }
        else
        {
            EXPECT_GT (historyTimeOf (c.name), 0);
        }
    }
}
