/*
 * Renders notes through a whole processor and checks the sound it produces. It covers four cases:
 * a host block larger than the prepared size must match smaller blocks sample for sample; a minute
 * of random MIDI and parameter changes must stay finite, below full scale, allocation-free in
 * processBlock and end with no voice sounding; on-screen keyboard notes must start and stop
 * voices; non-finite host values must still give a finite note. setReal feeds real-world values
 * through the host's normalised range, and deterministicPatch gives a fixed sound that two renders
 * can compare exactly.
 */
#include "support/AllocationGuard.h"
#include "support/Render.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>

using namespace vorn::poly;
using vorn::test::noteOff;
using vorn::test::noteOn;

namespace
{
// convertTo0to1 maps the real value into the parameter's 0..1 range, and setValueNotifyingHost
// applies it as a host change would, so the value goes through the same path as automation.
void setReal (VornPolyProcessor& p, int index, float value)
{
    auto& param = p.param (index);
    param.setValueNotifyingHost (param.convertTo0to1 (value));
}

/** A patch whose output depends only on timing: the sub square starts at phase 0. */
void deterministicPatch (VornPolyProcessor& p)
{
    // Oscillator A is off and drift is zero, so two renders of the same notes cannot differ
    // through the free-running oscillator or random drift.
    setReal (p, pid::osc_a_on, 0.0f);
    setReal (p, pid::sub_level, 1.0f);
    setReal (p, pid::sub_shape, 1.0f);
    setReal (p, pid::drift, 0.0f);
}
} // namespace

// Both processors are prepared for 256 samples and render 3072 samples (768 * 4) of the same note.
// One gets host blocks of 768, which the processor must cut into three 256-sample engine calls;
// the other gets 256-sample blocks.
TEST (Playing, ABlockThreeTimesThePreparedSizeMatchesThreePreparedBlocks)
{
    auto renderWith = [] (int hostBlock) {
        VornPolyProcessor p;
        deterministicPatch (p);
        p.prepareToPlay (48000.0, 256);
        // The note-off at 1700 falls inside the third 768 host block (1536..2303), so both events
        // land mid-block on the split path.
        return vorn::test::renderProcessor (p, 768 * 4, { noteOn (640, 60, 1.0f), noteOff (1700, 60) }, hostBlock);
    };

    const auto split = renderWith (768);
    const auto reference = renderWith (256);
    // A silent render would make the equality below prove nothing.
    ASSERT_GT (vorn::test::peakOf (split), 0.1f);

    // The note at 2.5 x the prepared size starts half-way into the third engine call.
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < split.getNumSamples(); ++i)
            ASSERT_EQ (split.getSample (ch, i), reference.getSample (ch, i)) << "sample " << i;

    // No sample above 0.05 may come before sample 640, so splitting must not move the note-on
    // earlier.
    EXPECT_GE (vorn::test::firstSampleAbove (split, 0.05f), 640);
}

TEST (Playing, StressKeepsEveryVoiceFiniteBoundedAllocationFreeAndUnstuck)
{
    auto owned = std::make_unique<VornPolyProcessor>();
    auto& p = *owned;
    p.prepareToPlay (44100.0, 512);
    // The fixed seed makes each run play the same events and parameter values.
    juce::Random random (20261212);

    // Parameters that change how notes are handled and modulated.
    const int wild[] = { pid::voice_mode, pid::voice_count, pid::unison, pid::pad_hold, pid::pad_chord, pid::glide,
                         pid::glide_mode, pid::osc_b_on, pid::osc_b_sync, pid::osc_b_fm, pid::fm_b_a, pid::fm_feedback_a,
                         pid::fm_feedback_b, pid::osc_a_super, pid::osc_b_super, pid::layer_b_link, pid::filter_type,
                         pid::filter_b_type, pid::filter_reso, pid::filter_b_reso, pid::filter_drive, pid::filter_cutoff,
                         pid::noise_level, pid::sub_level, pid::macro_bloom, pid::macro_grit, pid::macro_width,
                         pid::macro_evolve, pid::env1_curve, pid::env2_curve, pid::lfo1_rate, pid::lfo1_wave,
                         pid::lfo2_sync, pid::amp_level, pid::fx1_target, pid::echo_send_b, pid::osc_b_ratio };

    p.engine.setChord ({ 48, 55, 58, 62, 65 });
    const int block = 512;
    juce::AudioBuffer<float> buffer (2, block);
    juce::MidiBuffer midi;
    // Reserved up front so adding up to five events per block does not grow the buffer during the
    // loop.
    midi.ensureSize (8192);
    bool clean = true;
    float peak = 0.0f;
    std::size_t allocations = 0;
    // Tracks which keys are down at the end of each block, so the final release lifts exactly
    // those keys.
    std::array<bool, 128> held {};

    // 60 s at 44100 Hz in 512-sample blocks: 2646000 / 512 gives 5167 blocks after integer
    // division.
    const int blocks = 60 * 44100 / block;
    for (int b = 0; b < blocks; ++b)
    {
        midi.clear();
        // nextInt (6) gives 0 to 5 events per block, each at a random sample inside it; keys run
        // from 24 to 103.
        for (int e = random.nextInt (6); --e >= 0;)
        {
            const int pos = random.nextInt (block);
            const int key = 24 + random.nextInt (80);
            // A ten-way draw: four in ten are note-ons with velocity 1..127 and three in ten are
            // note-offs. One each goes to sustain pedal (CC 64) up or down, pitch wheel over its
            // full 0..16383 range, and mod wheel (CC 1).
            switch (random.nextInt (10))
            {
                case 0: case 1: case 2: case 3: midi.addEvent (juce::MidiMessage::noteOn (1, key, (juce::uint8) (1 + random.nextInt (127))), pos); break;
                case 4: case 5: case 6: midi.addEvent (juce::MidiMessage::noteOff (1, key), pos); break;
                case 7: midi.addEvent (juce::MidiMessage::controllerEvent (1, 64, random.nextBool() ? 127 : 0), pos); break;
                case 8: midi.addEvent (juce::MidiMessage::pitchWheel (1, random.nextInt (16384)), pos); break;
                default: midi.addEvent (juce::MidiMessage::controllerEvent (1, 1, random.nextInt (128)), pos); break;
            }
        }

        // Every 40th block, about 0.46 s at 44100 Hz, all eight modulation slots and every wild
        // parameter get new random values.
        if (b % 40 == 0)
        {
            for (int slot = 0; slot < 8; ++slot)
            {
                // Slot parameters come in threes from mod1_src (source, destination, amount), so
                // slot n's source is at mod1_src + 3 * n.
                setReal (p, pid::mod1_src + 3 * slot, (float) random.nextInt (10));
                setReal (p, pid::mod1_dst + 3 * slot, (float) random.nextInt (22));
                setReal (p, pid::mod1_amt + 3 * slot, random.nextFloat() * 2.0f - 1.0f);
            }
            for (int id : wild)
            {
                const auto& spec = getParamSpec (id);
                // Drawn uniformly between the spec's min and max, so each parameter is pushed
                // across its whole range.
                setReal (p, id, spec.min + random.nextFloat() * (spec.max - spec.min));
            }
        }

        // The MidiBuffer iterates in sample order, so the last note event for a key in the block
        // decides whether it counts as held.
        for (const auto metadata : midi)
        {
            const auto m = metadata.getMessage();
            if (m.isNoteOnOrOff())
                held[(size_t) m.getNoteNumber()] = m.isNoteOn();
        }

        buffer.clear();
        {
            // The guard spans only processBlock; the parameter writes and MIDI building above may
            // allocate without counting.
            vorn::test::AllocationGuard guard;
            p.processBlock (buffer, midi);
            allocations += guard.count();
        }
        // Latches: once one block has a non-finite sample, clean stays false.
        clean = clean && vorn::test::allFinite (buffer);
        peak = std::max (peak, vorn::test::peakOf (buffer));
    }

    EXPECT_TRUE (clean);
    EXPECT_LT (peak, 1.0f);
    EXPECT_EQ (allocations, 0u);

    // Everything let go as a player would, with no all-notes-off to hide a hanging note: the
    // held keys up, pedal up, HOLD off, then the longest release.
    setReal (p, pid::pad_hold, 0.0f);
    setReal (p, pid::macro_bloom, 0.0f);
    midi.clear();
    for (int key = 0; key < 128; ++key)
        if (held[(size_t) key])
            midi.addEvent (juce::MidiMessage::noteOff (1, key), 0);
    // The pedal goes up at sample 1, after the note-offs at sample 0, so notes the pedal was
    // sustaining are let go too.
    midi.addEvent (juce::MidiMessage::controllerEvent (1, 64, 0), 1);
    buffer.clear();
    p.processBlock (buffer, midi);
    // Three more seconds with no events give every release tail time to end before the voices are
    // counted.
    vorn::test::renderProcessor (p, 44100 * 3);
    EXPECT_EQ (p.engine.getSoundingVoices(), 0);
}

TEST (Playing, NotesFromTheOnScreenKeyboardSoundAndStop)
{
    VornPolyProcessor p;
    deterministicPatch (p);
    // A short release and no space effect let the tail die well inside the 24000-sample release
    // render.
    setReal (p, pid::env1_release, 0.05f);
    setReal (p, pid::space_mix, 0.0f);
    p.prepareToPlay (48000.0, 512);

    // The on-screen keyboard state supplies the note; renderProcessor here is given no MIDI
    // events.
    p.keyboardState.noteOn (1, 60, 0.8f);
    const auto held = vorn::test::renderProcessor (p, 4800);
    EXPECT_TRUE (p.engine.isKeyDisplayed (60));
    EXPECT_EQ (p.engine.getSoundingVoices(), 1);
    // RMS over samples 2400..4800, the second half of the held render, past the attack.
    EXPECT_GT (held.getRMSLevel (0, 2400, 2400), 0.05f);

    p.keyboardState.noteOff (1, 60, 0.0f);
    const auto released = vorn::test::renderProcessor (p, 24000);
    EXPECT_FALSE (p.engine.isKeyDisplayed (60));
    EXPECT_EQ (p.engine.getSoundingVoices(), 0);
    // Measured over the last 0.1 s (19200..24000) of the half-second after the key is released.
    EXPECT_LT (released.getRMSLevel (0, 19200, 4800), 1.0e-5f);
}

TEST (Playing, NonFiniteHostValuesPlayAsTheDefault)
{
    // A host may deliver NaN or infinity as a normalised value; every parameter must still
    // sound as a finite signal: the engine sees a finite value in its place.
    for (const float bad : { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity() })
    {
        VornPolyProcessor p;
        p.prepareToPlay (48000.0, 512);
        // The non-finite value is written straight as the normalised value, without convertTo0to1.
        for (int i = 0; i < numParams; ++i)
            p.param (i).setValueNotifyingHost (bad);

        // Note-on at 0 and note-off at 30000 of 48000 samples, rendered in 512-sample blocks.
        const auto out = vorn::test::renderProcessor (p, 48000, { noteOn (0, 60, 1.0f), noteOff (30000, 60) }, 512);
        for (int ch = 0; ch < 2; ++ch)
            for (int s = 0; s < out.getNumSamples(); ++s)
                ASSERT_TRUE (std::isfinite (out.getSample (ch, s))) << "sample " << s;
        // The snapshot the engine reads must hold finite numbers for all parameters, not only give
        // finite output.
        for (int i = 0; i < numParams; ++i)
            EXPECT_TRUE (std::isfinite (p.getSnapshot()[(size_t) i])) << getParamSpec (i).id;
        // Guards against bad values being replaced by something that mutes the note.
        EXPECT_GT (vorn::test::peakOf (out), 0.001f) << "the note still sounds";
        EXPECT_LT (vorn::test::peakOf (out), 1.0f);
    }
}
