/*
 * Tests the per-block values derived from the parameters, the half-band decimator that halves the
 * internal rate, and PolyEngine's block processing. makeBlockValues gets a parameter vector and
 * its fields are compared. The decimator is checked by its taps, by tones sent through it and by
 * its delay. The engine is checked for silence without notes, finite output, no allocation in a
 * block, MIDI handling, its scope counter and chord memory. The Routing fixture plays a sine patch
 * through sends, echo, space, EQ, limiter and volume in 10 ms blocks, with settings that change on
 * block edges. Each result is measured against a plain render of the same patch.
 */
#include "engine/BlockValues.h"
#include "engine/HalfbandDecimator.h"
#include "engine/PolyEngine.h"
#include "support/AllocationGuard.h"
#include "support/EngineFixture.h"
#include "support/Render.h"
#include "support/Spectrum.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace vorn::poly;

TEST (BlockValues, LayerBIsSeparateOnlyWhenItsRoutingDiffers)
{
    struct Case
    {
        const char* what;
        int param;
        float value;
        bool separate;
    };

    // A param of -1 marks the defaults case, which changes nothing. The two echo cases bracket the
    // threshold: a gap of 0.00015 counts and 0.00005 does not. Send 1 amounts never separate layer
    // B.
    const Case cases[] = {
        { "defaults: LINK on, both FX on MASTER, equal sends", -1, 0.0f, false },
        { "LINK off", pid::layer_b_link, 0.0f, true },
        { "FX 1 on LAYER B (even with type OFF)", pid::fx1_target, 2.0f, true },
        { "FX 2 on LAYER A", pid::fx2_target, 1.0f, true },
        { "echo sends apart by more than 0.0001", pid::echo_send_b, 1.0f - 0.00015f, true },
        { "echo sends apart by less than 0.0001", pid::echo_send_b, 1.0f - 0.00005f, false },
        { "space sends apart", pid::space_send_a, 0.5f, true },
        { "send 1 amounts apart (left out by design)", pid::send1_send_b, 0.9f, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        auto v = defaultParamValues();
        // Only a non-negative param is written, so the defaults case reads the untouched vector.
        if (c.param >= 0)
            v[(size_t) c.param] = c.value;
        EXPECT_EQ (makeBlockValues (v).bSeparate, c.separate);
    }
}

TEST (BlockValues, MacrosFeedTheEffectsAndOutput)
{
    // All three macros at full; the figures below are what makeBlockValues must derive from them
    // on top of the defaults.
    auto v = defaultParamValues();
    v[pid::macro_grit] = 1.0f;
    v[pid::macro_air] = 1.0f;
    v[pid::macro_bloom] = 1.0f;
    const auto b = makeBlockValues (v);
    EXPECT_FLOAT_EQ (b.cut, 0.3f + 0.4f);
    EXPECT_FLOAT_EQ (b.tape, 0.4f);
    EXPECT_FLOAT_EQ (b.echoMix, 0.35f);
    EXPECT_FLOAT_EQ (b.spaceMix, 0.97f);
    EXPECT_FLOAT_EQ (b.spaceSize, 0.85f);
    EXPECT_FLOAT_EQ (b.spaceDecaySeconds, 9.0f);

    // A decay set to 30 s must come out as 30 s, the upper limit, rather than being scaled
    // further.
    v[pid::space_decay] = 30.0f;
    EXPECT_FLOAT_EQ (makeBlockValues (v).spaceDecaySeconds, 30.0f) << "limited to 30 s";
}

TEST (HalfbandDecimator, PassesTheAudioBandAndRejectsItsImage)
{
    // The checks index 62 - n, so the 63 taps are mirrored around index 31, the centre tap.
    const auto taps = HalfbandDecimator::designTaps();
    double sum = 0.0;
    for (int n = 0; n < HalfbandDecimator::numTaps; ++n)
    {
        sum += taps[(size_t) n];
        // Half-band rule: every tap an even, non-zero distance from the centre is exactly 0.
        // Mirrored taps give linear phase, and a sum of 1 gives unity gain at DC.
        const int offset = n - 31;
        if (offset != 0 && offset % 2 == 0)
        {
            EXPECT_DOUBLE_EQ (taps[(size_t) n], 0.0) << "even tap " << offset;
        }
        EXPECT_DOUBLE_EQ (taps[(size_t) n], taps[(size_t) (62 - n)]);
    }
    EXPECT_NEAR (sum, 1.0, 1e-12);

    // Internal rate 96 kHz down to 48 kHz: tones below 18 kHz pass flat, images above 30 kHz
    // (which would fold into the audio band) are gone.
    const double rate = 96000.0;
    struct Case
    {
        double hz;
        double minDb, maxDb;
    };
    const Case cases[] = { { 1000.0, -0.01, 0.01 }, { 10000.0, -0.01, 0.01 }, { 18000.0, -0.1, 0.05 },
                           { 30000.0, -400.0, -70.0 }, { 40000.0, -400.0, -80.0 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.hz);
        HalfbandDecimator d;
        // 32768 input samples at 96 kHz become 16384 outputs at 48 kHz.
        const int numOut = 16384;
        std::vector<float> in ((size_t) numOut * 2), out ((size_t) numOut);
        for (size_t i = 0; i < in.size(); ++i)
            in[i] = (float) std::sin (2.0 * juce::MathConstants<double>::pi * c.hz * (double) i / rate);
        d.process (in.data(), out.data(), numOut);

        const double outHz = c.hz < 24000.0 ? c.hz : rate - c.hz;
        // The first 256 outputs are skipped so the filter's start-up transient stays out of the
        // spectrum. The output rate is rate / 2.
        const vorn::test::Spectrum s (out.data() + 256, numOut - 256, rate / 2);
        const double db = s.levelDbAt (outHz);
        EXPECT_GE (db, c.minDb);
        EXPECT_LE (db, c.maxDb);
    }
}

TEST (HalfbandDecimator, DelaysByFifteenAndAHalfOutputSamples)
{
    HalfbandDecimator d;
    std::vector<float> in (256, 0.0f), out (128);
    // A unit impulse at input 0; 256 inputs give 128 outputs.
    in[0] = 1.0f;
    d.process (in.data(), out.data(), 128);

    // The impulse's centre lands half-way between outputs 15 and 16.
    const auto peak = std::max_element (out.begin(), out.end()) - out.begin();
    // The largest output is the centre tap's 0.5. The centre is 31 input samples late, which is
    // 15.5 output samples.
    EXPECT_EQ (peak, 15);
    EXPECT_NEAR (out[15], 0.5f, 1e-5f);
}

TEST (PolyEngine, BlocksAreFiniteAllocationFreeAndIgnoreForeignEvents)
{
    for (double rate : { 44100.0, 48000.0, 96000.0 })
    {
        SCOPED_TRACE (rate);
        PolyEngine engine;
        engine.prepare (rate, 512);

        juce::AudioBuffer<float> buffer (2, 512);
        juce::MidiBuffer none;
        buffer.clear();
        // An empty MIDI buffer and no notes must give exact silence.
        engine.process (buffer, none, {});
        EXPECT_EQ (vorn::test::peakOf (buffer), 0.0f) << "no note, no sound";

        juce::MidiBuffer midi;
        // A note on at 100, a program change, CC 7 and a short SysEx, then a second note on at
        // 900, which lies past the 512-sample block.
        midi.addEvent (juce::MidiMessage::noteOn (1, 60, 0.5f), 100);
        midi.addEvent (juce::MidiMessage::programChange (1, 5), 120);
        midi.addEvent (juce::MidiMessage::controllerEvent (1, 7, 30), 130);
        const juce::uint8 sysex[] = { 0x7e, 0x7f, 0x09, 0x01 };
        midi.addEvent (juce::MidiMessage::createSysExMessage (sysex, 4), 140);
        midi.addEvent (juce::MidiMessage::noteOn (1, 62, 0.5f), 900);

        buffer.clear();
        // The count is read right after the one process call.
        vorn::test::AllocationGuard guard;
        engine.process (buffer, midi, {});
        EXPECT_EQ (guard.count(), 0u);
        EXPECT_TRUE (vorn::test::allFinite (buffer));
        // Two notes at velocity 0.5 must stay below full scale.
        EXPECT_LT (vorn::test::peakOf (buffer), 1.0f);
        EXPECT_EQ (engine.getParameters(), defaultParamValues()) << "program change and CC 7 leave the patch alone";
        EXPECT_TRUE (engine.isKeyDisplayed (60));
        EXPECT_TRUE (engine.isKeyDisplayed (62)) << "an event past the block is still applied";
        // Both note-ons start voices, including the one stamped past the block end.
        EXPECT_EQ (engine.getSoundingVoices(), 2);
    }
}

TEST (PolyEngine, ScopeCounterAdvancesByEachBlockAndWraps)
{
    PolyEngine engine;
    engine.prepare (48000.0, 512);
    // Two blocks of 500 samples advance the counter to 1000.
    vorn::test::renderEngine (engine, 1000, {}, 500);
    EXPECT_EQ (engine.getScopeCounter(), 1000u);

    // Enough 512-sample blocks to pass scopeCounterWrap once, plus three more.
    const int blocks = (int) (PolyEngine::scopeCounterWrap / 512) + 3;
    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer none;
    for (int i = 0; i < blocks; ++i)
        engine.process (buffer, none, {});
    // The counter is the total sample count modulo scopeCounterWrap.
    EXPECT_EQ (engine.getScopeCounter(), (1000u + (std::uint32_t) blocks * 512u) % PolyEngine::scopeCounterWrap);
}

TEST (PolyEngine, ChordMemoryKeepsUpToEightNotes)
{
    PolyEngine engine;
    engine.setChord ({ 48, 55, 58, 62, 65 });
    EXPECT_EQ (engine.getChord(), (std::vector<int> { 48, 55, 58, 62, 65 }));
    // Ten notes are given and only eight are kept.
    engine.setChord ({ 1, 2, 3, 4, 5, 6, 7, 8, 9, 10 });
    EXPECT_EQ (engine.getChord().size(), 8u);
    engine.setChord ({});
    EXPECT_TRUE (engine.getChord().empty());
}

TEST (PolyEngine, LongSysExInTheBlockAllocatesNothing)
{
    PolyEngine engine;
    engine.prepare (48000.0, 512);
    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;
    // A 200-byte SysEx, longer than the one above.
    std::vector<juce::uint8> sysex (200, 0x11);
    midi.addEvent (juce::MidiMessage::createSysExMessage (sysex.data(), (int) sysex.size()), 10);
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, 0.5f), 20);
    midi.addEvent (juce::MidiMessage::pitchWheel (1, 16383), 30);

    buffer.clear();
    vorn::test::AllocationGuard guard;
    engine.process (buffer, midi, {});
    EXPECT_EQ (guard.count(), 0u);
    EXPECT_TRUE (engine.isKeyDisplayed (60));
    // Pitch wheel 16383 is the top of the 14-bit range: (16383 - 8192) / 8192 = 8191 / 8192.
    EXPECT_NEAR (engine.getBend(), 8191.0f / 8192.0f, 1e-6f);
}

namespace
{
// The fixture supplies the members used below: v, engine, rate, sinePatch and prepare.
struct Routing : vorn::test::EngineFixture
{
};
} // namespace

TEST_F (Routing, SendsEchoSpaceDuckAndTheOutputOrder)
{
    // A 440 Hz sine; each case routes it somewhere and measures what comes out, in dB against
    // the plain sine's level (tone and loudness) or as a peak.
    enum Measure
    {
        toneDb,     // level at `hz`
        loudnessDb, // RMS of the mid signal
        peak        // largest output sample
    };

    struct Setting
    {
        double seconds; // when it takes effect (0 = from the start)
        int param;
        float value;
    };

    struct Case
    {
        const char* what;
        std::vector<Setting> settings;
        double noteSeconds;
        double from, to; // the window measured, in seconds
        Measure measure;
        double hz;
        double low, high; // expected range
    };

    // The ring modulator is set to 100 Hz, so a 440 Hz note gives sidebands at 340 and 540 Hz.
    // Each carries half the amplitude (-6 dB), and a return or send of 0.5 takes off another 6 dB
    // (-12).
    constexpr float ringAt100Hz = 0.349485f; // 20 * 100^a = 100
    constexpr float oneBeat = 8.0f;           // 0.5 s at 120 BPM
    // Worked figures: oneBeat puts the echo 0.5 s after a note that starts at 0, inside the 0.53
    // .. 0.58 s window. The dry duck is (1 - 0.3 * 0.5)(1 - 0.4 * 0.5) = 0.85 * 0.8 = 0.68, about
    // -3.35 dB. Tone cases are in dB against the plain 440 Hz amplitude, loudness cases in dB
    // against the plain RMS, and peaks are absolute.
    const Case cases[] = {
        { "send 1 RING returns its sidebands at half the send level",
          { { 0, pid::send1_type, 7 }, { 0, pid::send1_a, ringAt100Hz }, { 0, pid::send1_b, 0 }, { 0, pid::send1_send_a, 1 },
            { 0, pid::send1_return, 1 } },
          1.0, 0.3, 0.8, toneDb, 540.0, -6.5, -5.5 },
        { "send 1 return 0.5",
          { { 0, pid::send1_type, 7 }, { 0, pid::send1_a, ringAt100Hz }, { 0, pid::send1_b, 0 }, { 0, pid::send1_send_a, 1 },
            { 0, pid::send1_return, 0.5f } },
          1.0, 0.3, 0.8, toneDb, 540.0, -12.5, -11.5 },
        { "send 1 takes layer A by its own amount",
          { { 0, pid::send1_type, 7 }, { 0, pid::send1_a, ringAt100Hz }, { 0, pid::send1_b, 0 }, { 0, pid::send1_send_a, 0.5f },
            { 0, pid::send1_return, 1 } },
          1.0, 0.3, 0.8, toneDb, 540.0, -12.5, -11.5 },
        { "send 1 return 0 is skipped",
          { { 0, pid::send1_type, 7 }, { 0, pid::send1_a, ringAt100Hz }, { 0, pid::send1_send_a, 1 }, { 0, pid::send1_return, 0 } },
          1.0, 0.3, 0.8, toneDb, 540.0, -300.0, -80.0 },
        { "send 2 RING",
          { { 0, pid::send2_type, 7 }, { 0, pid::send2_a, ringAt100Hz }, { 0, pid::send2_b, 0 }, { 0, pid::send2_send_a, 1 },
            { 0, pid::send2_return, 1 } },
          1.0, 0.3, 0.8, toneDb, 340.0, -6.5, -5.5 },
        { "layer B on its own bus reaches send 2 by B's amount",
          { { 0, pid::layer_b_link, 0 }, { 0, pid::osc_a_on, 0 }, { 0, pid::osc_b_on, 1 }, { 0, pid::osc_b_shape, 0 }, { 0, pid::osc_b_fine, 0 },
            { 0, pid::osc_b_level, 0.8f }, { 0, pid::env1_b_attack, 0 }, { 0, pid::filter_b_cutoff, 20000 }, { 0, pid::filter_b_env, 0 },
            { 0, pid::send2_type, 7 }, { 0, pid::send2_a, ringAt100Hz }, { 0, pid::send2_b, 0 }, { 0, pid::send2_return, 1 },
            { 0, pid::send2_send_a, 0 }, { 0, pid::send2_send_b, 1 } },
          1.0, 0.3, 0.8, toneDb, 540.0, -6.5, -5.5 },
        { "layer B on its own bus is not sent by A's amount",
          { { 0, pid::layer_b_link, 0 }, { 0, pid::osc_a_on, 0 }, { 0, pid::osc_b_on, 1 }, { 0, pid::osc_b_shape, 0 }, { 0, pid::osc_b_fine, 0 },
            { 0, pid::osc_b_level, 0.8f }, { 0, pid::env1_b_attack, 0 }, { 0, pid::filter_b_cutoff, 20000 }, { 0, pid::filter_b_env, 0 },
            { 0, pid::send2_type, 7 }, { 0, pid::send2_a, ringAt100Hz }, { 0, pid::send2_b, 0 }, { 0, pid::send2_return, 1 },
            { 0, pid::send2_send_a, 1 }, { 0, pid::send2_send_b, 0 } },
          1.0, 0.3, 0.8, toneDb, 540.0, -300.0, -80.0 },
        { "echo send: the note comes back a beat later",
          { { 0, pid::echo_mix, 1 }, { 0, pid::echo_div, oneBeat }, { 0, pid::echo_feedback, 0 }, { 0, pid::echo_wow, 0 } },
          0.1, 0.53, 0.58, loudnessDb, 0.0, -20.0, 0.0 },
        { "no echo without the sends",
          { { 0, pid::echo_mix, 1 }, { 0, pid::echo_div, oneBeat }, { 0, pid::echo_send_a, 0 }, { 0, pid::echo_send_b, 0 } },
          0.1, 0.53, 0.58, loudnessDb, 0.0, -300.0, -80.0 },
        { "echo mix 0 pauses the echo: nothing while it is 0",
          { { 0, pid::echo_mix, 1 }, { 0, pid::echo_div, oneBeat }, { 0, pid::echo_feedback, 0 }, { 0, pid::echo_wow, 0 },
            { 0.2, pid::echo_mix, 0 }, { 1.2, pid::echo_mix, 1 } },
          0.1, 0.53, 0.58, loudnessDb, 0.0, -300.0, -80.0 },
        { "echo mix 0 pauses the echo: its line plays on when the mix returns",
          { { 0, pid::echo_mix, 1 }, { 0, pid::echo_div, oneBeat }, { 0, pid::echo_feedback, 0 }, { 0, pid::echo_wow, 0 },
            { 0.2, pid::echo_mix, 0 }, { 1.2, pid::echo_mix, 1 } },
          0.1, 1.53, 1.58, loudnessDb, 0.0, -20.0, 0.0 },
        { "space send: a tail after the note", { { 0, pid::space_mix, 1 } }, 0.1, 0.4, 0.6, loudnessDb, 0.0, -40.0, 0.0 },
        { "no space without the sends", { { 0, pid::space_mix, 1 }, { 0, pid::space_send_a, 0 }, { 0, pid::space_send_b, 0 } },
          0.1, 0.4, 0.6, loudnessDb, 0.0, -300.0, -80.0 },
        { "dry duck: (1 - 0.3 echo) (1 - 0.4 space)",
          { { 0, pid::echo_mix, 0.5f }, { 0, pid::space_mix, 0.5f }, { 0, pid::echo_send_a, 0 }, { 0, pid::echo_send_b, 0 },
            { 0, pid::space_send_a, 0 }, { 0, pid::space_send_b, 0 } },
          1.0, 0.3, 0.8, toneDb, 440.0, -3.45, -3.25 },
        // The note is still in the 250 ms pre-delay when FREEZE comes on at mix 0: only a reverb
        // that keeps running has it in the tank when the mix returns.
        { "FREEZE at space mix 0 keeps the reverb running",
          { { 0, pid::space_mix, 0.5f }, { 0, pid::space_pre, 250 }, { 0.06, pid::pad_freeze, 1 }, { 0.06, pid::space_mix, 0 },
            { 1.06, pid::space_mix, 0.5f } },
          0.05, 1.07, 1.17, loudnessDb, 0.0, -40.0, 0.0 },
        { "EQ before the limiter: a +15 dB boost is held at the ceiling",
          { { 0, pid::osc_a_level, 1 }, { 0, pid::amp_level, 1 }, { 0, pid::eq_low_mid, 15 } }, 1.0, 0.3, 0.8, peak, 0.0, 0.80, 0.845 },
        { "VOLUME after the limiter: 1.5 lifts the limited signal into the soft clip",
          { { 0, pid::osc_a_level, 1 }, { 0, pid::amp_level, 1 }, { 0, pid::eq_low_mid, 15 }, { 0, pid::master_volume, 1.5f } },
          1.0, 0.3, 0.8, peak, 0.0, 0.95, 1.0 },
    };

    // A 10 ms release and no voice spread keep the note's end and its stereo image predictable;
    // base is what every case starts from.
    sinePatch();
    v[pid::env1_release] = 0.01f;
    v[pid::voice_spread] = 0.0f;
    const auto base = v;
    constexpr int block = 480; // 10 ms, so every setting lands on a block edge

    auto play = [&] (const Case& c) {
        v = base;
        prepare();
        // Long enough for the later of the window's end and the note off, plus one spare block.
        const int total = (int) (std::max (c.to, c.noteSeconds) * rate) + block;
        juce::AudioBuffer<float> out (2, total);
        out.clear();

        for (int start = 0; start < total; start += block)
        {
            // Settings are cumulative: every setting whose time has passed is written again on
            // each block, in list order. So at 1.2 s the echo mix first goes to 0 (the 0.2 s
            // entry) and then back to 1. Times are rounded to samples, and only block starts are
            // checked.
            for (const auto& s : c.settings)
                if ((int) std::lround (s.seconds * rate) <= start)
                    v[(size_t) s.param] = s.value;
            // Parameters are only set at a block edge, which is why every setting time is a
            // multiple of 10 ms.
            engine.setParameters (v);

            juce::MidiBuffer midi;
            if (start == 0)
                midi.addEvent (juce::MidiMessage::noteOn (1, 69, 1.0f), 0);
            // A note off lands in the block that contains it, at its offset within that block.
            const int off = (int) (c.noteSeconds * rate);
            if (off >= start && off < start + block)
                midi.addEvent (juce::MidiMessage::noteOff (1, 69), off - start);

            // A view onto out's channels starting at sample start; the last block may be shorter
            // than 480.
            juce::AudioBuffer<float> view (out.getArrayOfWritePointers(), 2, start, std::min (block, total - start));
            engine.process (view, midi, {});
        }

        std::vector<float> mid ((size_t) total);
        for (int i = 0; i < total; ++i)
            mid[(size_t) i] = 0.5f * (out.getSample (0, i) + out.getSample (1, i));
        return std::make_pair (out, mid);
    };

    // Converts seconds to sample indices; to is exclusive.
    auto window = [this] (const std::vector<float>& x, double from, double to) {
        const int start = (int) (from * rate);
        return std::vector<float> (x.begin() + start, x.begin() + (int) (to * rate));
    };

    // The plain sine patch with no settings gives the reference amplitude at 440 Hz and the
    // reference RMS, both over 0.3 .. 0.8 s.
    const Case plain { "plain", {}, 1.0, 0.3, 0.8, toneDb, 440.0, 0, 0 };
    const auto reference = window (play (plain).second, 0.3, 0.8);
    const double referenceTone = vorn::test::Spectrum (reference.data(), (int) reference.size(), rate).amplitudeAt (440.0);
    const double referenceRms = vorn::test::rmsDb (reference.data(), (int) reference.size());

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto [out, mid] = play (c);
        const auto x = window (mid, c.from, c.to);
        double measured = 0.0;
        // Tone and loudness are relative to the plain reference; a peak is taken over the whole
        // stereo output, not just the window.
        if (c.measure == toneDb)
            measured = vorn::test::toDb (vorn::test::Spectrum (x.data(), (int) x.size(), rate).amplitudeAt (c.hz) / referenceTone);
        else if (c.measure == loudnessDb)
            measured = vorn::test::rmsDb (x.data(), (int) x.size()) - referenceRms;
        else
            measured = vorn::test::peakOf (out);

        EXPECT_GE (measured, c.low);
        EXPECT_LE (measured, c.high);
    }
}
