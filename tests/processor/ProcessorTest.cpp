#include "support/AllocationGuard.h"
#include "support/Render.h"
#include "engine/Tempo.h"

#include <gtest/gtest.h>

using namespace vorn::poly;
using vorn::test::AllocationGuard;

namespace
{
/** A play head that reports only what a test gives it. */
struct FakePlayHead : juce::AudioPlayHead
{
    juce::Optional<PositionInfo> getPosition() const override { return info; }
    juce::Optional<PositionInfo> info;
};
} // namespace

TEST (Processor, AcceptsOnlyAStereoOutput)
{
    VornPolyProcessor p;
    juce::AudioProcessor::BusesLayout stereo, mono, surround;
    stereo.outputBuses.add (juce::AudioChannelSet::stereo());
    mono.outputBuses.add (juce::AudioChannelSet::mono());
    surround.outputBuses.add (juce::AudioChannelSet::create5point1());

    EXPECT_TRUE (p.isBusesLayoutSupported (stereo));
    EXPECT_FALSE (p.isBusesLayoutSupported (mono));
    EXPECT_FALSE (p.isBusesLayoutSupported (surround));
    EXPECT_EQ (p.getTotalNumInputChannels(), 0);
    EXPECT_EQ (p.getTotalNumOutputChannels(), 2);
    EXPECT_EQ (p.getBus (false, 0)->getName(), "Output");
}

TEST (Processor, IdentityAndTail)
{
    VornPolyProcessor p;
    EXPECT_EQ (p.getName(), "VORN VUZO");
    EXPECT_TRUE (p.acceptsMidi());
    EXPECT_FALSE (p.producesMidi());
    EXPECT_FALSE (p.isMidiEffect());
    EXPECT_DOUBLE_EQ (p.getTailLengthSeconds(), 8.0);
    EXPECT_EQ (p.presetName, "INIT");
    EXPECT_EQ (p.getCurrentProgram(), 0);
    EXPECT_EQ (p.getProgramName (-1), "");
    EXPECT_EQ (p.getProgramName (p.getNumPrograms()), "");
}

TEST (Processor, LatencyIsTheLimiterLookaheadPlusTheDecimator)
{
    struct Case
    {
        double rate;
        int latency;
    };

    // 1.5 ms of look-ahead, plus 15 samples while the voices run at twice the host rate.
    for (const auto c : { Case { 44100.0, 66 + 15 }, Case { 48000.0, 72 + 15 }, Case { 96000.0, 144 }, Case { 88200.0, 132 } })
    {
        SCOPED_TRACE (c.rate);
        VornPolyProcessor p;
        p.prepareToPlay (c.rate, 256);
        EXPECT_EQ (p.getLatencySamples(), c.latency);
        EXPECT_EQ (p.engine.getOversampling(), c.rate < 88200.0 ? 2 : 1);
    }

    VornPolyProcessor p;
    p.prepareToPlay (0.0, 8);
    EXPECT_DOUBLE_EQ (p.engine.getHostRate(), 48000.0);
    EXPECT_EQ (p.engine.getMaxBlockSize(), 32);
}

TEST (Processor, ProcessBlockNeverAllocatesOnceReady)
{
    VornPolyProcessor p;
    p.prepareToPlay (48000.0, 256);

    juce::AudioBuffer<float> buffer (2, 768);
    juce::MidiBuffer midi;
    midi.ensureSize (4096);

    for (int round = 0; round < 4; ++round)
    {
        midi.clear();
        for (int i = 0; i < 24; ++i)
        {
            midi.addEvent (juce::MidiMessage::noteOn (1, 40 + i, 0.7f), i * 30);
            midi.addEvent (juce::MidiMessage::pitchWheel (1, 4000 + i * 100), i * 30 + 1);
            midi.addEvent (juce::MidiMessage::controllerEvent (1, 1, i * 5), i * 30 + 2);
        }
        midi.addEvent (juce::MidiMessage::controllerEvent (1, 64, 127), 500);
        midi.addEvent (juce::MidiMessage::allNotesOff (1), 700);

        // Both a block within the prepared size and one three times larger.
        const int length = round % 2 == 0 ? 256 : 768;
        buffer.setSize (2, length, false, false, true);

        AllocationGuard guard;
        p.processBlock (buffer, midi);
        EXPECT_EQ (guard.count(), 0u) << "allocations in a block of " << length;
        EXPECT_TRUE (vorn::test::allFinite (buffer));
        EXPECT_TRUE (midi.isEmpty()) << "a synth hands no MIDI back";
    }
}

TEST (Processor, TransportFallsBackTo120BpmAtZero)
{
    EXPECT_DOUBLE_EQ (VornPolyProcessor::transportFrom (nullptr).bpm, 120.0);

    FakePlayHead head;
    EXPECT_DOUBLE_EQ (VornPolyProcessor::transportFrom (&head).bpm, 120.0) << "a play head with no position";

    juce::AudioPlayHead::PositionInfo info;
    info.setIsPlaying (true);
    head.info = info;
    auto t = VornPolyProcessor::transportFrom (&head);
    EXPECT_DOUBLE_EQ (t.bpm, 120.0) << "a position without a tempo";
    EXPECT_DOUBLE_EQ (t.ppq, 0.0);
    EXPECT_TRUE (t.playing);

    info.setBpm (93.0);
    info.setPpqPosition (17.25);
    head.info = info;
    t = VornPolyProcessor::transportFrom (&head);
    EXPECT_DOUBLE_EQ (t.bpm, 93.0);
    EXPECT_DOUBLE_EQ (t.ppq, 17.25);

    EXPECT_DOUBLE_EQ (beatSeconds (10.0), 3.0) << "a 10 BPM host gives synced effects a 3 s beat";
}

TEST (Processor, TimerPrepareRunsHousekeepingBeforeAudio)
{
    VornPolyProcessor p;
    p.prepareToPlay (44100.0, 512);
    const auto out = vorn::test::renderProcessor (p, 44100);
    EXPECT_TRUE (vorn::test::allFinite (out));
    EXPECT_FALSE (vorn::test::hasSubnormals (out));
    EXPECT_EQ (p.engine.getScopeCounter(), 44100u);
}
