/*
 * Drives the processor's MIDI map through rendered blocks and direct calls, then checks parameter
 * values, status lines and link lists. The fixture empties the map, prepares the processor at 48
 * kHz with 256-sample blocks and gathers each status line it reports. Links are written straight
 * into the map's table, so a test needs no learning to bind a controller. Tests that read status
 * lines, presets or action flags call timerCallback after playing and before checking. The last
 * test runs a second thread to check that a cancel racing a controller ends in exactly one
 * outcome.
 */
#include "support/AllocationGuard.h"
#include "support/Render.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace vorn::poly;
using vorn::test::controller;

namespace
{
struct MidiMapFixture : ::testing::Test
{
    MidiMapFixture()
    {
        // Clears the map before anything else, so each test starts with no links whatever the
        // processor began with.
        processor.midiMap->forgetAll();
        processor.prepareToPlay (48000.0, 256);
        // Collects each reported line, so a test can count status reports as well as read them.
        processor.onStatus = [this] (const juce::String& s) { statusLines.add (s); };
    }

    void play (const std::vector<vorn::test::TimedMidi>& events)
    {
        vorn::test::renderProcessor (processor, 256, events, 256);
    }

    float real (int index) const
    {
        // Reads the stored normalised value and maps it back through the parameter's own range
        // into real units.
        auto& p = processor.param (index);
        return p.convertFrom0to1 (p.getValue());
    }

    void link (int channel, int cc, int target)
    {
        // Slot is (channel − 1) × 128 + cc, so channel 2, cc 74 lands in slot 202; the value
        // stored is target plus one.
        processor.midiMap->links[(size_t) ((channel - 1) * 128 + cc)].store (target + 1);
    }

    VornPolyProcessor processor;
    juce::StringArray statusLines;
};
} // namespace

TEST_F (MidiMapFixture, SwitchTogglesOnlyOnTheRisingEdge)
{
    const int cc = 65;
    link (1, cc, pid::pad_hold);

    struct Step
    {
        int value;
        float expected;
    };

    // A momentary pedal (127 then 0) toggles once per press; values that stay high do nothing.
    const Step steps[] = { { 127, 1.0f }, { 0, 1.0f }, { 127, 0.0f }, { 100, 0.0f }, { 0, 0.0f }, { 70, 1.0f }, { 90, 1.0f } };
    for (const auto& s : steps)
    {
        // These three-argument controller calls reach the channel-1 link made above.
        play ({ controller (10, cc, s.value) });
        EXPECT_FLOAT_EQ (real (pid::pad_hold), s.expected) << "after value " << s.value;
    }
}

TEST_F (MidiMapFixture, ContinuousParameterFollowsTheController)
{
    link (2, 74, pid::filter_reso);
    // 127 reaches the top of the 0 to 1 resonance range, 0 the bottom.
    play ({ controller (0, 74, 127, 2) });
    EXPECT_FLOAT_EQ (real (pid::filter_reso), 1.0f);
    play ({ controller (0, 74, 0, 2) });
    EXPECT_FLOAT_EQ (real (pid::filter_reso), 0.0f);
    play ({ controller (0, 74, 127, 3) });
    EXPECT_FLOAT_EQ (real (pid::filter_reso), 0.0f) << "the link is on channel 2 only";
}

TEST_F (MidiMapFixture, LearningKeepsOneLinkPerTargetAndReportsIt)
{
    processor.midiMap->learnTarget.store (pid::filter_cutoff);
    // Two learns for the same target before one timer tick: cc 74, then cc 21, both on channel 3.
    play ({ controller (0, 74, 10, 3) });
    processor.midiMap->learnTarget.store (pid::filter_cutoff);
    play ({ controller (0, 21, 10, 3) });
    processor.timerCallback();

    const auto links = processor.midiMap->getLinks();
    // Only the later controller survives, so one target never holds two links.
    ASSERT_EQ (links.size(), 1u);
    EXPECT_EQ (links[0].channel, 3);
    EXPECT_EQ (links[0].cc, 21);
    EXPECT_EQ (links[0].target, pid::filter_cutoff);
    EXPECT_EQ (processor.midiMap->learnTarget.load(), -1);
    // Two learns came before this single tick, yet only one line is reported.
    ASSERT_EQ (statusLines.size(), 1);
    EXPECT_EQ (statusLines[0], "MIDI  |  CUTOFF  <  CC 21, CHANNEL 3");
    EXPECT_TRUE (processor.midiMap->defaultFile().existsAsFile());
}

TEST_F (MidiMapFixture, ProgramChangesBeyondTheCatalogueAreIgnored)
{
    // Program 120 lies past the last factory program, 107 in the test below.
    play ({ { 0, juce::MidiMessage::programChange (1, 120) } });
    processor.timerCallback();
    EXPECT_TRUE (statusLines.isEmpty());
    EXPECT_EQ (processor.midiMap->pendingProgram.load(), -1) << "the hand-over is consumed";

    play ({ { 0, juce::MidiMessage::programChange (1, 0) } });
    processor.timerCallback();
    ASSERT_EQ (statusLines.size(), 1);
    EXPECT_EQ (statusLines[0], "MIDI  |  PROGRAM 0  |  INIT");
}

TEST_F (MidiMapFixture, ActionsAreHandedOverOnTheRisingEdge)
{
    // Both blocks send 127, so only the first is a rising edge.
    link (1, 20, vorn::MidiMap::actionBase + 0);
    play ({ controller (0, 20, 127) });
    play ({ controller (0, 20, 127) });
    processor.timerCallback();
    EXPECT_TRUE (processor.randomRequested.load());
    EXPECT_EQ (processor.describeMidiTarget (vorn::MidiMap::actionBase + 1), "NEXT PRESET");
    EXPECT_EQ (processor.describeMidiTarget (pid::master_volume), "VOLUME");
    // A code that is neither a parameter nor an action describes as empty text.
    EXPECT_EQ (processor.describeMidiTarget (555), "");
}

TEST_F (MidiMapFixture, TreeRoundTripClampsChannelsAndControllers)
{
    juce::ValueTree map ("MIDI_MAP");
    // Channel 0 is raised to 1 and cc 200 lowered to 127; the third link names no known parameter
    // and is dropped.
    map.appendChild (juce::ValueTree ("LINK", { { "channel", 0 }, { "cc", 200 }, { "param", "drift" } }), nullptr);
    map.appendChild (juce::ValueTree ("LINK", { { "channel", 16 }, { "cc", 1 }, { "action", 2 } }), nullptr);
    map.appendChild (juce::ValueTree ("LINK", { { "channel", 4 }, { "cc", 2 }, { "param", "no_such_param" } }), nullptr);
    processor.midiMap->fromTree (map, false);

    const auto links = processor.midiMap->getLinks();
    ASSERT_EQ (links.size(), 2u);
    EXPECT_EQ (links[0].channel, 1);
    EXPECT_EQ (links[0].cc, 127);
    EXPECT_EQ (links[0].target, pid::drift);
    // Channel 16 is kept and its "action" value becomes actionBase + 2.
    EXPECT_EQ (links[1].target, vorn::MidiMap::actionBase + 2);

    const auto tree = processor.midiMap->toTree();
    EXPECT_EQ (tree.getNumChildren(), 2);
    EXPECT_EQ (tree.getChild (0)["param"].toString(), "drift");

    // The map leaves its links unchanged when the tree has another type.
    processor.midiMap->fromTree (juce::ValueTree ("SOMETHING_ELSE"), false);
    EXPECT_EQ (processor.midiMap->getLinks().size(), 2u) << "a tree of another type changes nothing";
}

TEST_F (MidiMapFixture, ProgramChangeAndNextPresetLoadFactorySounds)
{
    play ({ { 0, juce::MidiMessage::programChange (1, 5) } });
    processor.timerCallback();
    EXPECT_EQ (processor.getCurrentProgram(), 5);
    ASSERT_EQ (statusLines.size(), 1);
    EXPECT_EQ (statusLines[0], "MIDI  |  PROGRAM 5  |  SHIMMER STRINGS");

    // 127, 127, 0, 127: two rising edges, two presets on.
    link (1, 22, vorn::MidiMap::actionBase + 1);
    // 127 rises (5 to 6), 127 holds, 0 falls, 127 rises again (6 to 7).
    for (int value : { 127, 127, 0, 127 })
    {
        play ({ controller (0, 22, value) });
        processor.timerCallback();
    }
    EXPECT_EQ (processor.getCurrentProgram(), 7);
    EXPECT_EQ (statusLines[statusLines.size() - 1], "MIDI  |  " + processor.presetName.toUpperCase());

    link (1, 23, vorn::MidiMap::actionBase + 2);
    // Previous from program 0 must wrap to the last factory program.
    processor.loadFactoryPreset (0);
    play ({ controller (0, 23, 127) });
    processor.timerCallback();
    EXPECT_EQ (processor.getCurrentProgram(), 107) << "previous wraps round";
}

TEST_F (MidiMapFixture, OverviewShowsFortyEightLinksThenACount)
{
    auto describe = [this] (int code) { return processor.describeMidiTarget (code); };
    EXPECT_EQ (processor.midiMap->overviewLines (describe), juce::StringArray ("Nothing learned yet"));

    // Sixty links on channel 1, cc 0 to 59; cc 0 is then relinked to cutoff, which the first line
    // must show.
    for (int cc = 0; cc < 60; ++cc)
        link (1, cc, pid::drift);
    link (1, 0, pid::filter_cutoff);
    const auto lines = processor.midiMap->overviewLines (describe);
    // 48 link lines plus one summary; 60 − 48 leaves the 12 counted in the last line.
    ASSERT_EQ (lines.size(), 49);
    EXPECT_EQ (lines[0], "CC 0  ch 1   >   CUTOFF");
    EXPECT_EQ (lines[48], "... and 12 more");
}

TEST_F (MidiMapFixture, LearningAndBoundControllersAllocateNothing)
{
    link (1, 1, pid::filter_cutoff);
    link (1, 2, pid::pad_hold);
    juce::AudioBuffer<float> buffer (2, 256);
    juce::MidiBuffer midi;
    // Reserved up front, and events are added outside the guard, so only processBlock is counted.
    midi.ensureSize (4096);

    std::size_t allocations = 0;
    for (int block = 0; block < 50; ++block)
    {
        // Learning is armed on blocks 0, 10, 20, 30 and 40, so the learning path is measured as
        // well as bound controllers.
        if (block % 10 == 0)
            processor.midiMap->learnTarget.store (pid::drift);

        midi.clear();
        for (int i = 0; i < 8; ++i)
            midi.addEvent (juce::MidiMessage::controllerEvent (1, 1 + i % 3, (block * 13 + i * 17) % 128), i * 30);
        buffer.clear();

        vorn::test::AllocationGuard guard;
        processor.processBlock (buffer, midi);
        allocations += guard.count();
    }
    EXPECT_EQ (allocations, 0u);
}

TEST (MidiLearn, ACancelAndALearnedControllerNeverBothHappen)
{
    // The audio thread serves a stream of controllers while the message thread arms learning
    // and cancels it at once: each arm ends either learned or cancelled, never both or neither.
    vorn::MidiMap map ({}, "VORN VUZO");
    std::atomic<bool> stop { false };
    std::atomic<int> served { 0 };
    std::thread audio ([&] {
        for (int value = 0; ! stop.load(); ++value)
        {
            // Values run 0 to 127 and wrap, so each pass hands the map a steady flow of cc 20
            // messages.
            map.handleController (0, 20, value & 127);
            served.fetch_add (1);
        }
    });

    int both = 0, neither = 0;
    for (int round = 0; round < 3000; ++round)
    {
        // Arms learning for a different parameter each round, cycling through all indices.
        map.learnTarget.store (round % numParams);
        // A spin of 0 to 96 fences moves the cancel to a different point in the audio thread's
        // call each round.
        for (int spin = 0; spin < round % 97; ++spin)
            std::atomic_signal_fence (std::memory_order_seq_cst);
        const bool cancelled = map.cancelLearning();

        // A controller that took the target just before the cancel finishes its learning.
        const int seen = served.load();
        // The counter grows only after handleController returns, so two more counts mean any call
        // in flight at the cancel has finished.
        while (served.load() < seen + 2)
            std::this_thread::yield();

        // Reads and clears the flag in one step, so a learn from this round can't spill into the
        // next.
        const bool learned = map.learned.exchange (0) != 0;
        both += cancelled && learned ? 1 : 0;
        neither += ! cancelled && ! learned ? 1 : 0;
    }

    stop = true;
    audio.join();
    EXPECT_EQ (both, 0) << "a cancel lost to a controller that learned anyway";
    EXPECT_EQ (neither, 0);
}
