/*
 * Checks the processor's fixed properties as a plugin: stereo-only output, name, MIDI flags, tail
 * and program bounds. It also checks the latency reported at each sample rate, that processBlock
 * does not allocate, the tempo and position read from a play head, and that splitting a large host
 * block keeps song-synced modulation exact. FakePlayHead returns whatever position a test stores
 * in it, so transportFrom and processBlock can be fed exact tempos and positions. The last test
 * shows that an echo slot gets its buffers only once timerCallback has run.
 */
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
    // Returns the stored optional as it is; an empty one stands for a host that reports no
    // position.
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
    // Indices below zero or past the last program give an empty name.
    EXPECT_EQ (p.getProgramName (-1), "");
    EXPECT_EQ (p.getProgramName (p.getNumPrograms()), "");
}

// Look-ahead samples are 1.5 ms rounded down: 44100 * 0.0015 = 66.15 gives 66, 88200 gives 132.3,
// so 132. The 15-sample decimator term is added only below 88200 Hz, where the voices are
// oversampled by 2.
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
    // A rate of 0 and an 8-sample block still leave the engine at 48000 Hz with a maximum block of
    // 32.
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
            // 24 notes, one every 30 samples from 0 to 690, each followed one and two samples
            // later by pitch-wheel and mod-wheel events. The pedal goes down at 500 and all notes
            // go off at 700.
            midi.addEvent (juce::MidiMessage::noteOn (1, 40 + i, 0.7f), i * 30);
            midi.addEvent (juce::MidiMessage::pitchWheel (1, 4000 + i * 100), i * 30 + 1);
            midi.addEvent (juce::MidiMessage::controllerEvent (1, 1, i * 5), i * 30 + 2);
        }
        midi.addEvent (juce::MidiMessage::controllerEvent (1, 64, 127), 500);
        midi.addEvent (juce::MidiMessage::allNotesOff (1), 700);

        // Both a block within the prepared size and one three times larger.
        const int length = round % 2 == 0 ? 256 : 768;
        // avoidReallocating keeps the 768-sample storage when the buffer shrinks to 256 and grows
        // back.
        buffer.setSize (2, length, false, false, true);

        // Only allocations made while processBlock runs are counted.
        AllocationGuard guard;
        p.processBlock (buffer, midi);
        EXPECT_EQ (guard.count(), 0u) << "allocations in a block of " << length;
        EXPECT_TRUE (vorn::test::allFinite (buffer));
        // processBlock empties the MIDI buffer it was given.
        EXPECT_TRUE (midi.isEmpty()) << "a synth hands no MIDI back";
    }
}

TEST (Processor, TransportFallsBackTo120BpmAtZero)
{
    EXPECT_DOUBLE_EQ (VornPolyProcessor::transportFrom (nullptr).bpm, 120.0);

    FakePlayHead head;
    // A play head whose getPosition returns an empty optional is treated like no play head.
    EXPECT_DOUBLE_EQ (VornPolyProcessor::transportFrom (&head).bpm, 120.0) << "a play head with no position";

    juce::AudioPlayHead::PositionInfo info;
    info.setIsPlaying (true);
    head.info = info;
    auto t = VornPolyProcessor::transportFrom (&head);
    // Without a BPM the tempo stays at 120 and ppq at 0, but the playing flag is still read from
    // the position.
    EXPECT_DOUBLE_EQ (t.bpm, 120.0) << "a position without a tempo";
    EXPECT_DOUBLE_EQ (t.ppq, 0.0);
    EXPECT_TRUE (t.playing);

    info.setBpm (93.0);
    info.setPpqPosition (17.25);
    head.info = info;
    t = VornPolyProcessor::transportFrom (&head);
    EXPECT_DOUBLE_EQ (t.bpm, 93.0);
    EXPECT_DOUBLE_EQ (t.ppq, 17.25);

    // Not simply 60 / bpm: that would be 6 s at 10 BPM, but beatSeconds gives 3 s.
    EXPECT_DOUBLE_EQ (beatSeconds (10.0), 3.0) << "a 10 BPM host gives synced effects a 3 s beat";
}

TEST (Processor, TimerPrepareRunsHousekeepingBeforeAudio)
{
    VornPolyProcessor p;
    p.prepareToPlay (44100.0, 512);
    const auto out = vorn::test::renderProcessor (p, 44100);
    EXPECT_TRUE (vorn::test::allFinite (out));
    EXPECT_FALSE (vorn::test::hasSubnormals (out));
    // The scope counter equals the 44100 samples rendered, one count per output sample.
    EXPECT_EQ (p.engine.getScopeCounter(), 44100u);
}

TEST (Processor, SubBlocksCarryTheTransportOnLikeTheHostsOwnBlocks)
{
    // LFO 2 locked to the song position bends the pitch: one host block of four times the
    // prepared size must sound exactly like four prepared blocks with the host's positions.
    auto renderWith = [] (int hostBlock) {
        VornPolyProcessor p;
        // Sets a parameter by its real value, the same way as setReal in the playing tests.
        auto set = [&p] (int index, float value) { p.param (index).setValueNotifyingHost (p.param (index).convertTo0to1 (value)); };
        set (pid::osc_a_on, 0.0f);
        set (pid::sub_level, 1.0f);
        set (pid::drift, 0.0f);
        set (pid::lfo2_sync, 1.0f);
        set (pid::lfo2_div, 2.0f); // 1/16
        set (pid::mod1_src, 2.0f); // LFO 2
        set (pid::mod1_dst, 1.0f); // PITCH
        set (pid::mod1_amt, 0.5f);

        FakePlayHead head;
        p.setPlayHead (&head);
        p.prepareToPlay (48000.0, 256);
        // Both renders use the same engine seed, so only the block split differs between them.
        p.engine.setRandomSeed (3);

        juce::AudioBuffer<float> out (2, 4096), block (2, hostBlock);
        juce::MidiBuffer midi;
        for (int start = 0; start < 4096; start += hostBlock)
        {
            juce::AudioPlayHead::PositionInfo info;
            info.setIsPlaying (true);
            info.setBpm (120.0);
            // At 120 BPM and 48000 Hz a quarter note is 24000 samples, so a block starting at 1024
            // reports ppq 3.0 + 1024 / 24000 ≈ 3.0427.
            info.setPpqPosition (3.0 + start / 24000.0);
            head.info = info;

            midi.clear();
            if (start == 0)
                midi.addEvent (juce::MidiMessage::noteOn (1, 60, 1.0f), 0);
            block.clear();
            p.processBlock (block, midi);
            for (int ch = 0; ch < 2; ++ch)
                out.copyFrom (ch, start, block, ch, 0, hostBlock);
        }
        // The processor keeps only a pointer to the play head, which dies with this lambda, so it
        // is detached first.
        p.setPlayHead (nullptr);
        return std::make_pair (out, p.engine.getLfo2Phase());
    };

    const auto [split, splitPhase] = renderWith (1024);
    const auto [reference, referencePhase] = renderWith (256);
    ASSERT_GT (vorn::test::peakOf (reference), 0.1f);
    // The LFO 2 phase left after the render must also agree, not only the audio.
    EXPECT_NEAR (splitPhase, referencePhase, 1.0e-9);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < 4096; ++i)
            ASSERT_NEAR (split.getSample (ch, i), reference.getSample (ch, i), 1.0e-6f) << "sample " << i;
}

TEST (Processor, TheTimerGivesAnEchoSlotItsBuffers)
{
    VornPolyProcessor p;
    p.prepareToPlay (48000.0, 480);
    auto set = [&p] (int index, float value) { p.param (index).setValueNotifyingHost (p.param (index).convertTo0to1 (value)); };
    set (pid::space_mix, 0.0f);
    set (pid::fx1_type, 12.0f); // ECHO
    set (pid::fx1_mix, 1.0f);
    set (pid::fx1_a, 0.625f); // one beat: 0.5 s at 120 BPM
    set (pid::fx1_b, 0.0f);
    set (pid::env1_release, 0.01f);

    // A 100 ms note, then where its echo would be, 0.5 s on.
    auto echoLevel = [&p] {
        const auto out = vorn::test::renderProcessor (p, 36000, { vorn::test::noteOn (0, 60), vorn::test::noteOff (4800, 60) }, 480);
        // RMS over 24480..29280, half a second after the note's start at 480, divided by the
        // note's own RMS over 480..5280.
        return out.getRMSLevel (0, 24480, 4800) / out.getRMSLevel (0, 480, 4800);
    };

    // Until timerCallback runs, the echo slot has no buffers, so the window where the echo would
    // land stays near silent.
    EXPECT_LT (echoLevel(), 1.0e-4) << "no echo before the slot has its buffers";
    // Called directly so the test does not wait on a real timer.
    p.timerCallback();
    EXPECT_GT (echoLevel(), 0.1) << "the timer's tick made them";
}
