/*
 * Exercises PolyEngine's voices through EngineFixture, whose v holds the patch, with prepare
 * resetting the engine, render returning audio and run advancing by a span of seconds with timed
 * MIDI events. Tests read results either from rendered audio (pitch, onset, levels, differences
 * between renders) or from the voices' public state after a run (note, gate, pending, envelope
 * stage, gains, LFO phase). Tests change v and then render or run to apply it, and voices keep
 * their state across runs until the next prepare. The order of runs and prepares in each test
 * therefore carries meaning.
 */
#include "support/AllocationGuard.h"
#include "support/EngineFixture.h"
#include "support/Noise.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

using namespace vorn::poly;
using vorn::test::controller;
using vorn::test::noteOff;
using vorn::test::noteOn;

namespace
{
using vorn::test::EngineFixture;

// Positive when measured is sharp; e.g. 441 Hz against 440 Hz is about 3.9 cents.
double cents (double measured, double expected)
{
    return 1200.0 * std::log2 (measured / expected);
}
} // namespace

TEST_F (EngineFixture, Note69Sounds440HzAtEveryRate)
{
    sinePatch();
    for (double r : { 44100.0, 48000.0, 96000.0 })
    {
        SCOPED_TRACE (r);
        // Preparing at each rate checks that note 69 lands on 440 Hz whatever the rate.
        prepare (r);
        const auto out = render ((int) (r * 3.2), { noteOn (0, 69, 1.0f) });
        // The first 0.2 s are skipped before measuring, and the search is held to 400 .. 480 Hz.
        const double hz = pitchOf (out, 400.0, 480.0, (int) (0.2 * r));
        EXPECT_NEAR (cents (hz, 440.0), 0.0, 0.1) << "measured " << hz << " Hz";
    }
}

TEST_F (EngineFixture, BendAndRatioMoveThePitchAsSet)
{
    sinePatch();
    v[pid::bend_range] = 7.0f;
    const auto bent = render (48000 * 3, { { 0, juce::MidiMessage::pitchWheel (1, 16383) }, noteOn (0, 69, 1.0f) });
    // Full-up 16383 is 8191 steps above the centre 8192, so the bend reaches 8191 / 8192 of its 7
    // semitones, about 659 Hz.
    const double expected = 440.0 * std::exp2 (7.0 * (8191.0 / 8192.0) / 12.0);
    EXPECT_NEAR (cents (pitchOf (bent, 500.0, 700.0, 9600), expected), 0.0, 0.1);

    // B at ratio x2 stays an octave above A whatever A's tuning, plus B's own fine.
    prepare();
    // Starts again from defaults so nothing from the bend part stays in the patch; only B sounds,
    // A's level being 0.
    v = defaultParamValues();
    v[pid::drift] = 0.0f;
    v[pid::filter_cutoff] = 20000.0f;
    v[pid::filter_env] = 0.0f;
    v[pid::space_mix] = 0.0f;
    v[pid::osc_a_level] = 0.0f;
    v[pid::osc_b_on] = 1.0f;
    v[pid::osc_b_shape] = 0.0f;
    v[pid::osc_b_ratio] = 4.0f; // x2
    v[pid::osc_b_oct] = -2.0f;  // ignored with a ratio
    v[pid::osc_b_fine] = 0.0f;
    v[pid::osc_a_oct] = -1.0f;
    v[pid::osc_a_semi] = 3.0f;
    v[pid::osc_a_fine] = 20.0f;
    const auto ratio = render (48000 * 3, { noteOn (0, 69, 1.0f) });
    // A sits at 69 - 12 + 3 + 0.2 (20 cents) = 60.2, so B at x2 is expected at 72.2, about 529 Hz.
    const double pitchA = 69.0 - 12.0 + 3.0 + 0.2;
    EXPECT_NEAR (cents (pitchOf (ratio, 400.0, 700.0, 9600), 440.0 * std::exp2 ((pitchA + 12.0 - 69.0) / 12.0)), 0.0, 0.1);
}

TEST_F (EngineFixture, NoteStartsAtItsSample)
{
    // The sub square starts at phase 0 on a fresh voice, so two renders differ only in timing.
    v[pid::osc_a_on] = 0.0f;
    v[pid::sub_level] = 1.0f;
    v[pid::sub_shape] = 1.0f;
    v[pid::env1_attack] = 0.0f;

    // Each onset prepares a fresh engine, so the sub square starts from the same phase and only
    // the note's sample offset moves it.
    auto onset = [this] (int sample) {
        prepare();
        const auto out = render (2048, { noteOn (sample, 60, 1.0f) });
        return vorn::test::firstSampleAbove (out, 0.05f);
    };

    const int atZero = onset (0);
    const int atHundred = onset (100);
    // The 100-sample offset must reach the output exactly, not rounded to a block or control step.
    EXPECT_EQ (atHundred - atZero, 100);

    // Known delays: the limiter's 1.5 ms look-ahead and the decimator's 15 samples.
    const int latency = engine.getLatencySamples();
    // The onset sits at 100 samples plus the reported latency, allowing 4 samples early for the
    // crossing of 0.05 and 2 late.
    EXPECT_GE (atHundred, 100 + latency - 4);
    EXPECT_LE (atHundred, 100 + latency + 2);
}

TEST_F (EngineFixture, StealingTakesReleasedVoicesOldestReleaseFirstThenTheQuietestNeverTheNewest)
{
    // A slow attack makes the newer voices the quieter ones, so age, level and index all point
    // at different voices.
    v[pid::voice_count] = 0.0f; // 8
    // A slow attack and a long release keep every voice audible and still rising, so the older
    // voices are the louder ones.
    v[pid::env1_attack] = 2.0f;
    v[pid::env1_release] = 10.0f;
    // Voice i gets note 60 + i, 10 ms after the one before.
    for (int i = 0; i < 8; ++i)
        run (0.01, { noteOn (0, 60 + i) });

    // The index of the voice that took note as its pending note, -1 if none did.
    auto stolenFor = [this] (int note) {
        for (int i = 0; i < 8; ++i)
            if (voice (i).pending && voice (i).pendingNote.note == note)
                return i;
        return -1;
    };

    // Every voice gated: the quietest, but never voice 7, the newest and quieter still.
    ASSERT_LT (voice (7).level(), voice (6).level());
    // With every voice gated the quietest is voice 7, so taking voice 6 shows the newest is
    // spared.
    run (0.001, { noteOn (0, 80) });
    EXPECT_EQ (stolenFor (80), 6);

    // Released voices go first, the earliest release first, though others are quieter and older.
    run (0.01, { noteOff (0, 64) });
    // Notes 64 and 61 (voices 4 and 1) are released in that order, 10 ms apart.
    run (0.01, { noteOff (0, 61) });
    // Voice 4 is louder than voice 7, so choosing it shows a released voice goes before a quieter
    // gated one.
    ASSERT_GT (voice (4).level(), voice (7).level());
    run (0.001, { noteOn (0, 81) });
    EXPECT_EQ (stolenFor (81), 4);
    run (0.001, { noteOn (0, 82) });
    // The second steal goes to the later release, voice 1.
    EXPECT_EQ (stolenFor (82), 1);

    // After the 3 ms fade the stolen voices play the new keys.
    run (0.01);
    // Each stolen voice ends up on the key that took it.
    EXPECT_EQ (voice (6).note, 80);
    EXPECT_EQ (voice (4).note, 81);
    EXPECT_EQ (voice (1).note, 82);
}

TEST_F (EngineFixture, QuietVoicesAreRetakenAtOnceLoudOnesFadeAndAnOffCancelsTheFade)
{
    v[pid::voice_count] = 0.0f;
    // One note with unison 8 takes all eight voices.
    v[pid::unison] = 8.0f;

    // Released and decayed below 0.001: no fade.
    run (0.1, { noteOn (0, 60), noteOff (960, 60) });
    // The note-off 960 samples in starts the release; 0.3 s more lets it decay while the voice
    // stays active.
    run (0.3);
    ASSERT_TRUE (voice (0).isActive());
    ASSERT_LT (voice (0).level(), 0.001f);
    // Below 0.001 the voices are taken at once: no pending fade, and the new note and gate are set
    // within 2 ms.
    run (0.002, { noteOn (0, 62) });
    for (int i = 0; i < 8; ++i)
        EXPECT_TRUE (! voice (i).pending && voice (i).note == 62 && voice (i).gate) << i;

    // Loud: a fade, and the note-off of the new key during the fade leaves silence.
    run (0.001, { noteOn (0, 64) });
    // These voices are loud, so they are marked pending and fade before playing 64.
    for (int i = 0; i < 8; ++i)
        EXPECT_TRUE (voice (i).pending) << i;
    run (0.001, { noteOff (0, 64) });
    run (0.01);
    // The note-off arrived while the voices were pending, so after the fade nothing sounds.
    EXPECT_EQ (engine.getSoundingVoices(), 0);
    // Nothing plays on; what the output's DC blocker held back of the notes' lowest content
    // drains away far below hearing, without a single audible wiggle.
    const auto tail = render (4800);
    // The largest step between neighbouring samples of the tail on either channel; below 1e-6 it
    // shows a slow drain, not a click.
    float largestChange = 0.0f;
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 1; i < tail.getNumSamples(); ++i)
            largestChange = std::max (largestChange, std::abs (tail.getSample (ch, i) - tail.getSample (ch, i - 1)));
    EXPECT_LT (largestChange, 1.0e-6f) << "largest change between two samples of the tail";
    EXPECT_LT (vorn::test::peakOf (tail), 1.0e-3f);
}

TEST_F (EngineFixture, LegatoGlidesWithoutRetriggerAndReturnsToTheHeldKey)
{
    // Legato with a 0.2 glide; the first note is played at velocity 0.5 so the velocity kept can
    // be checked.
    v[pid::voice_mode] = 2.0f;
    v[pid::glide] = 0.2f;
    run (0.2, { noteOn (0, 60, 0.5f) });
    ASSERT_EQ (voice (0).note, 60);
    const auto stageBefore = voice (0).ampA.getStage();

    run (0.05, { noteOn (0, 64, 1.0f) });
    EXPECT_EQ (voice (0).targetPitch, 64.0f);
    // 50 ms into the glide the pitch sits well between the two keys.
    EXPECT_GT (voice (0).currentPitch, 60.5f);
    EXPECT_LT (voice (0).currentPitch, 63.5f) << "gliding";
    EXPECT_EQ (voice (0).ampA.getStage(), stageBefore) << "no retrigger";
    EXPECT_NEAR (voice (0).velocity, 0.5f, 0.01f) << "legato keeps the first velocity";

    // Letting go of 64 while 60 is down returns the voice to 60 with the gate still on, and a
    // second of glide brings it within 0.01 semitone.
    run (1.0, { noteOff (0, 64) });
    EXPECT_EQ (voice (0).note, 60);
    EXPECT_TRUE (voice (0).gate);
    EXPECT_NEAR (voice (0).currentPitch, 60.0f, 0.01f);
}

TEST_F (EngineFixture, MonoIgnoresReleasingAKeyBelowTheTop)
{
    // Mono: the second key is pressed 100 samples after the first.
    v[pid::voice_mode] = 1.0f;
    run (0.05, { noteOn (0, 60), noteOn (100, 64) });
    run (0.05, { noteOff (0, 60) });
    // Releasing a key below the top key changes neither the note nor the envelope.
    EXPECT_EQ (voice (0).note, 64);
    EXPECT_TRUE (voice (0).gate);
    EXPECT_FALSE (voice (0).ampA.isReleasing());
}

TEST_F (EngineFixture, GlideModeLegatoDoesNotGlideFromASingleKey)
{
    v[pid::glide] = 1.0f;
    // Glide mode LEGATO glides only when a key is still down.
    v[pid::glide_mode] = 1.0f;
    // The first key is let go after 50 ms, before 72 arrives.
    run (0.1, { noteOn (0, 60), noteOff (2400, 60) });
    run (0.01, { noteOn (0, 72) });
    // The new key lands on the next voice, which starts right on 72.
    const auto& played = voice (1);
    EXPECT_EQ (played.note, 72);
    EXPECT_FLOAT_EQ (played.currentPitch, 72.0f);

    v[pid::glide_mode] = 0.0f;
    run (0.01, { noteOn (0, 48) });
    // In ALWAYS mode a new key glides from the last note even with no key down; gliding from 72 to
    // 48, the pitch is still above 60 after 10 ms.
    EXPECT_GT (engine.getVoice (2).currentPitch, 60.0f) << "ALWAYS glides from the last note";
}

TEST_F (EngineFixture, HoldKeepsAChordUntilANewOneReplacesIt)
{
    v[pid::pad_hold] = 1.0f;
    run (0.05, { noteOn (0, 60), noteOn (0, 64), noteOn (0, 67) });
    // With HOLD on, letting go of the chord keeps all three voices held and out of release.
    run (0.2, { noteOff (0, 60), noteOff (0, 64), noteOff (0, 67) });
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE (voice (i).held && ! voice (i).ampA.isReleasing()) << i;

    // The first key after the chord is let go releases the held chord and plays on a new voice.
    run (0.01, { noteOn (0, 62) });
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE (voice (i).ampA.isReleasing()) << "C-E-G released " << i;
    EXPECT_TRUE (voice (3).gate && ! voice (3).ampA.isReleasing());
}

TEST_F (EngineFixture, PedalAndHoldKeepNotesUntilTheirOwnReleaseAndHoldOffLetsGoOfBoth)
{
    // G stays down throughout; C is let go under HOLD, E under HOLD and the pedal.
    v[pid::pad_hold] = 1.0f;
    run (0.05, { noteOn (0, 67), noteOn (0, 60) });
    // C is let go under HOLD alone; then the pedal goes down and E is pressed and let go one
    // sample later.
    run (0.05, { noteOff (0, 60), controller (0, 64, 127), noteOn (1, 64), noteOff (2, 64) });
    // G, C and E took voices 0, 1 and 2 in order of note-on.
    const Voice& g = voice (0);
    const Voice& c = voice (1);
    const Voice& e = voice (2);
    EXPECT_TRUE (c.held && ! c.ampA.isReleasing());
    // With both the pedal and HOLD on, E is kept by the pedal and not marked held.
    EXPECT_TRUE (e.sustained && ! e.held && ! e.ampA.isReleasing()) << "the pedal takes a note first";

    // Pedal up releases what it kept; HOLD keeps its own.
    run (0.05, { controller (0, 64, 0) });
    // Pedal up releases only what the pedal kept; C stays held by HOLD.
    EXPECT_TRUE (e.ampA.isReleasing());
    EXPECT_TRUE (c.held && ! c.ampA.isReleasing());

    // Turning HOLD off releases held and pedal-kept notes, even with the pedal down, but not a
    // key still held.
    run (0.05, { controller (0, 64, 127), noteOn (1, 65), noteOff (2, 65) });
    // F, pressed and let go with the pedal down, is pedal-kept on voice 3.
    const Voice& f = voice (3);
    ASSERT_TRUE (f.sustained && ! f.ampA.isReleasing());
    // HOLD goes off while the pedal is still down; the next run applies it.
    v[pid::pad_hold] = 0.0f;
    run (0.01);
    EXPECT_TRUE (c.ampA.isReleasing());
    EXPECT_TRUE (f.ampA.isReleasing());
    // G's key is still down, so it keeps its gate.
    EXPECT_TRUE (g.gate && ! g.ampA.isReleasing());

    // With HOLD off the pedal alone keeps G after its key, until it goes up.
    run (0.05, { noteOff (0, 67) });
    // HOLD is now off, so letting go of G under the pedal only sustains it.
    EXPECT_TRUE (g.sustained && ! g.ampA.isReleasing());
    run (0.01, { controller (0, 64, 0) });
    EXPECT_TRUE (g.ampA.isReleasing());
}

TEST_F (EngineFixture, AllNotesOffReleasesOrKills)
{
    run (0.05, { noteOn (0, 60), noteOn (0, 64) });
    // CC 123, all notes off, releases the notes, and their releases still count as sounding.
    run (0.01, { controller (0, 123, 0) });
    EXPECT_TRUE (voice (0).ampA.isReleasing() && voice (1).ampA.isReleasing());
    EXPECT_EQ (engine.getSoundingVoices(), 2) << "releases ring";

    // CC 120, all sound off, silences both at once and clears the key display.
    run (0.01, { controller (0, 120, 0) });
    EXPECT_EQ (engine.getSoundingVoices(), 0);
    EXPECT_FALSE (engine.isKeyDisplayed (60));
}

TEST_F (EngineFixture, SpreadAndUnisonPositions)
{
    // The spread positions the first five voices take, in order of allocation.
    const float pattern[] = { 0.0f, -0.6f, 0.6f, -0.3f, 0.3f };
    for (int i = 0; i < 5; ++i)
        run (0.01, { noteOn (0, 50 + i) });
    for (int i = 0; i < 5; ++i)
    {
        EXPECT_FLOAT_EQ (voice (i).spreadPosition, pattern[i]) << i;
        EXPECT_FLOAT_EQ (voice (i).unisonPosition, 0.0f);
    }

    // An audible voice taken again keeps its place.
    v[pid::voice_mode] = 1.0f;
    run (0.01, { noteOn (0, 70) });
    // Mono retakes voice 0 while it still sounds, and it keeps position 0.
    EXPECT_FLOAT_EQ (voice (0).spreadPosition, 0.0f);

    prepare();
    v[pid::voice_mode] = 0.0f;
    // Unison 2 places the pair at -1 and +1, the second voice with an unisonDetune of 12.
    v[pid::unison] = 2.0f;
    run (0.01, { noteOn (0, 60) });
    EXPECT_FLOAT_EQ (voice (0).unisonPosition, -1.0f);
    EXPECT_FLOAT_EQ (voice (1).unisonPosition, 1.0f);
    EXPECT_FLOAT_EQ (voice (1).unisonDetune, 12.0f);
}

TEST_F (EngineFixture, UnisonThreePansHardLeftCentreHardRight)
{
    v[pid::unison] = 3.0f;
    // Full unison spread and no voice spread, so the three positions are exactly left, centre and
    // right.
    v[pid::unison_spread] = 1.0f;
    v[pid::voice_spread] = 0.0f;
    run (0.01, { noteOn (0, 60, 1.0f) });
    // A zero gain on one side puts the outer voices hard left and right; equal gains put the
    // middle one in the centre.
    EXPECT_NEAR (voice (0).gainR, 0.0f, 1e-6f);
    EXPECT_NEAR (voice (1).gainL, voice (1).gainR, 1e-6f);
    EXPECT_NEAR (voice (2).gainL, 0.0f, 1e-6f);
}

TEST_F (EngineFixture, MatrixSlotsOffDoNothingAndSlotsAdd)
{
    struct Case
    {
        const char* what;
        float src1, dst1, amt1, src2, dst2, amt2;
        float expectedLevel; // voice level after AMP modulation, velocity 1
    };

    // The unmodulated left gain at velocity 1 with no spread, the reference every case scales.
    const float plain = 0.7f / 2.0f;
    // AMP gives a gain of 1 plus the summed amounts: -1 gives 0, two slots of -0.25 give 0.5, and
    // +1 gives 2, i.e. 0.7.
    const Case cases[] = {
        { "source OFF", 0, 14, -1.0f, 0, 0, 0.0f, plain },
        { "destination OFF", 4, 0, -1.0f, 0, 0, 0.0f, plain },
        { "AMP -1 silences", 4, 14, -1.0f, 0, 0, 0.0f, 0.0f },
        { "two slots add", 4, 14, -0.25f, 4, 14, -0.25f, plain * 0.5f },
        { "AMP +1 doubles up to the clamp", 4, 14, 1.0f, 0, 0, 0.0f, 0.7f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Each case starts from a fresh engine; v is reused, so each case sets every slot field
        // again.
        prepare();
        v[pid::voice_spread] = 0.0f;
        v[pid::mod1_src] = c.src1;
        v[pid::mod1_dst] = c.dst1;
        v[pid::mod1_amt] = c.amt1;
        v[pid::mod2_src] = c.src2;
        v[pid::mod2_dst] = c.dst2;
        v[pid::mod2_amt] = c.amt2;
        run (0.01, { noteOn (0, 60, 1.0f) });
        EXPECT_NEAR (voice (0).gainL, c.expectedLevel, 1e-5f);
    }
}

TEST_F (EngineFixture, EveryMatrixDestinationMovesItsTargetByItsScale)
{
    // The mod wheel at 127 is a source of exactly 1, so a slot of amount m must sound the same
    // as the knobs its destination stands for, moved by m times the destination's scale.
    enum Probe
    {
        sound,     // the rendered audio matches the moved knobs
        lfoPhase,  // LFO 1's phase matches the moved rate
        panLaw     // right / left level follows the equal-power law at position m
    };

    struct Knob
    {
        int param;
        float value;
    };

    struct Case
    {
        const char* what;
        int destination;
        float amount;
        std::vector<Knob> setup; // for all three renders
        std::vector<Knob> moved; // what the slot stands for
        int noteShift = 0;
        Probe probe = sound;
    };

    const float shape = 2.0f / 3.0f, cutA = 2000.0f, cutB = 3000.0f;
    // At a 5-octave scale -0.2 is -1 octave, so both cutoffs are expected at half their base.
    const float half = std::exp2 (-1.0f); // 5 x -0.2 octaves
    // Each moved knob is the setup value plus amount times the destination's scale, e.g. PITCH
    // 0.25 at 12 semitones is 3, played as a 3-semitone note shift; B PITCH adds 3 to B's 7; LFO
    // rate 0.25 gives 2^1, moving 2 to 4.
    const Case cases[] = {
        { "PITCH: 12 semitones on A, B and the sub", 1, 0.25f, {}, {}, 3 },
        { "A PITCH", 2, 0.25f, {}, { { pid::osc_a_semi, 3.0f } } },
        { "B PITCH", 3, 0.25f, {}, { { pid::osc_b_semi, 10.0f } } },
        { "A SHAPE", 4, -0.3f, {}, { { pid::osc_a_shape, shape - 0.3f } } },
        { "B SHAPE", 5, -0.3f, {}, { { pid::osc_b_shape, shape - 0.3f } } },
        { "PW: 0.45 on both", 6, 0.2f, { { pid::osc_a_shape, 1.0f }, { pid::osc_b_shape, 1.0f } },
          { { pid::osc_a_pw, 0.59f }, { pid::osc_b_pw, 0.59f } } },
        { "FM A>B", 7, 0.3f, {}, { { pid::osc_b_fm, 0.3f } } },
        { "B LEVEL", 8, -0.3f, {}, { { pid::osc_b_level, 0.4f } } },
        { "DETUNE on both SUPER stacks", 9, 0.3f, { { pid::osc_a_super, 1.0f }, { pid::osc_b_super, 1.0f } },
          { { pid::osc_a_detune, 0.65f }, { pid::osc_b_detune, 0.65f } } },
        { "NOISE", 10, 0.3f, {}, { { pid::noise_level, 0.3f } } },
        { "CUTOFF: 5 octaves on both", 11, -0.2f, {}, { { pid::filter_cutoff, cutA * half }, { pid::filter_b_cutoff, cutB * half } } },
        { "RESO on both", 12, 0.3f, {}, { { pid::filter_reso, 0.45f }, { pid::filter_b_reso, 0.45f } } },
        { "DRIVE on both", 13, 0.3f, {}, { { pid::filter_drive, 0.3f }, { pid::filter_b_drive, 0.3f } } },
        { "AMP: a gain of 1 + m", 14, -0.5f, {}, { { pid::amp_level, 0.35f } } },
        { "PAN", 15, 0.5f, {}, {}, 0, panLaw },
        { "LFO 1 RATE: 2^(4m)", 16, 0.25f, { { pid::lfo1_rate, 2.0f } }, { { pid::lfo1_rate, 4.0f } }, 0, lfoPhase },
        { "A CUTOFF", 17, -0.2f, {}, { { pid::filter_cutoff, cutA * half } } },
        { "B CUTOFF", 18, -0.2f, {}, { { pid::filter_b_cutoff, cutB * half } } },
        { "TEX POSITION: 0.5", 19, 0.2f, { { pid::tex_spray, 0.0f } }, { { pid::tex_position, 0.4f } } },
        { "FM B>A", 20, 0.3f, {}, { { pid::fm_b_a, 0.3f } } },
        { "FEEDBACK on both", 21, 0.3f, {}, { { pid::fm_feedback_a, 0.3f }, { pid::fm_feedback_b, 0.3f } } },
    };

    // Both layers on their own paths, a sub, filters that are heard, nothing keyed to the note.
    const auto base = [this, cutA, cutB] {
        // Layer B is unlinked and tuned 7 semitones up, with key tracking and spread off, so a
        // note shift or a slot moves only what the case names.
        auto b = v;
        b[pid::layer_b_link] = 0.0f;
        b[pid::osc_b_on] = 1.0f;
        b[pid::osc_b_semi] = 7.0f;
        b[pid::osc_b_fine] = 0.0f;
        b[pid::sub_level] = 0.3f;
        b[pid::filter_cutoff] = cutA;
        b[pid::filter_b_cutoff] = cutB;
        b[pid::filter_b_env] = 0.0f;
        b[pid::filter_key] = 0.0f;
        b[pid::filter_b_key] = 0.0f;
        b[pid::voice_spread] = 0.0f;
        return b;
    }();

    // One second of noise, loaded only for TEX POSITION so the grains have material whose position
    // shows in the sound.
    vorn::poly::TextureSample texture;
    texture.sampleRate = 48000.0;
    vorn::test::Noise noise;
    for (int i = 0; i < 48000; ++i)
        texture.data.push_back (noise.next());

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);

        // Each play resets v to base, applies the setup, then either the moved knobs or a
        // mod-wheel slot, and renders 7200 samples from a fresh engine with the same random seed,
        // so only those settings differ between renders.
        auto play = [&] (bool slot, bool moved) {
            v = base;
            for (const auto& k : c.setup)
                v[(size_t) k.param] = k.value;
            if (moved)
                for (const auto& k : c.moved)
                    v[(size_t) k.param] = k.value;
            if (slot)
            {
                v[pid::mod1_src] = 7.0f; // MOD WHEEL
                v[pid::mod1_dst] = (float) c.destination;
                v[pid::mod1_amt] = c.amount;
            }
            prepare();
            engine.setTexture (c.destination == 19 ? &texture : nullptr);
            engine.setRandomSeed (11);
            // The wheel goes to 127 at sample 0, with the note, so the slot's source is 1 from the
            // start.
            return render (7200, { controller (0, 1, 127), noteOn (0, 60 + (moved ? c.noteShift : 0), 1.0f) }, 64);
        };

        const auto plain = play (false, false);
        // The phase is read right after each render, before the next play prepares the engine
        // again.
        const float plainPhase = voice (0).lfo1Phase;
        const auto modulated = play (true, false);
        const float modulatedPhase = voice (0).lfo1Phase;

        if (c.probe == panLaw)
        {
            const double ratio = modulated.getRMSLevel (1, 0, 7200) / modulated.getRMSLevel (0, 0, 7200);
            // Equal-power pan: right over left is tan((m + 1) pi / 4), about 2.41 at m = 0.5.
            EXPECT_NEAR (ratio, std::tan ((c.amount + 1.0) * std::numbers::pi / 4.0), 0.01);
            continue;
        }

        const auto moved = play (false, true);
        if (c.probe == lfoPhase)
        {
            // The first update after a trigger still runs at the voice's previous rate modulation.
            EXPECT_NEAR (modulatedPhase, voice (0).lfo1Phase, 2.0e-3f);
            // The modulated phase must also differ from the plain one, or the check above would
            // pass with the slot doing nothing.
            EXPECT_GT (std::abs (modulatedPhase - plainPhase), 0.1f);
            continue;
        }

        // same is the largest gap to the moved-knob render, changed the largest gap to the plain
        // one, both across both channels.
        float same = 0.0f, changed = 0.0f;
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < moved.getNumSamples(); ++i)
            {
                same = std::max (same, std::abs (modulated.getSample (ch, i) - moved.getSample (ch, i)));
                changed = std::max (changed, std::abs (modulated.getSample (ch, i) - plain.getSample (ch, i)));
            }
        const float peak = vorn::test::peakOf (moved);
        // Within 0.2% of the peak counts as the same sound; the slot must also move the sound by
        // more than 5% of the peak.
        EXPECT_LT (same, 2.0e-3f * peak) << "sounds like the moved knobs";
        EXPECT_GT (changed, 0.05f * peak) << "and unlike the unmodulated sound";
    }
}

TEST_F (EngineFixture, VelocityLaw)
{
    struct Case
    {
        float velocity, ampVel, level;
    };
    // With AMP VEL 1 the level follows the square of velocity (0.5 gives a quarter of 0.35); with
    // AMP VEL 0 even velocity 0 plays at full level.
    const Case cases[] = { { 1.0f, 1.0f, 0.35f }, { 0.0f, 1.0f, 0.0f }, { 0.5f, 1.0f, 0.35f * 0.25f }, { 0.0f, 0.0f, 0.35f } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "velocity " << c.velocity << " amp_vel " << c.ampVel);
        prepare();
        v[pid::voice_spread] = 0.0f;
        v[pid::amp_vel] = c.ampVel;
        engine.setParameters (v);
        // voice() gives a const reference, while triggerVoice needs the voice itself.
        auto& target = const_cast<Voice&> (voice (0));
        // Triggering the voice directly tests the gain law without going through MIDI.
        engine.triggerVoice (target, 60, 60, 0, c.velocity, 0.0f, 0.0f, false);
        EXPECT_NEAR (target.gainL, c.level, 1e-6f);
    }
}

TEST_F (EngineFixture, LfoOneFadesInAndFollowsTheTempo)
{
    v[pid::lfo1_wave] = 3.0f; // SQUARE: the magnitude is the fade
    v[pid::lfo1_rate] = 0.01f;
    // A 2 s fade on a square wave: the magnitude is 0.25 at 0.5 s and 0.5 at 1 s, a straight ramp,
    // and full once the fade is over.
    v[pid::lfo1_fade] = 2.0f;
    run (0.5, { noteOn (0, 60) });
    EXPECT_NEAR (std::abs (voice (0).lfo1Value), 0.25f, 0.01f);
    run (0.5);
    EXPECT_NEAR (std::abs (voice (0).lfo1Value), 0.5f, 0.01f);
    run (1.5);
    EXPECT_FLOAT_EQ (std::abs (voice (0).lfo1Value), 1.0f);

    struct Case
    {
        double bpm;
        double hz;
    };
    // A quarter at 120 BPM is 2 Hz; 10 BPM and 0 BPM both run as at 20 BPM, a quarter at 1/3 Hz.
    for (const auto c : { Case { 120.0, 2.0 }, Case { 10.0, 1.0 / 3.0 }, Case { 0.0, 1.0 / 3.0 } })
    {
        SCOPED_TRACE (c.bpm);
        prepare();
        v[pid::lfo1_sync] = 1.0f;
        v[pid::lfo1_div] = 8.0f; // 1/4
        PolyEngine::Transport t;
        t.bpm = c.bpm;
        render (4800, { noteOn (0, 60) }, 64, t); // 0.1 s from the retriggered phase 0
        // 0.1 s after the retrigger the phase is 0.1 times the rate, e.g. 0.2 at 120 BPM.
        EXPECT_NEAR (voice (0).lfo1Phase, 0.1 * c.hz, 0.002);
    }
}

TEST_F (EngineFixture, LfoTwoLandsOnTheSamePhaseForTheSameSongPosition)
{
    v[pid::lfo2_sync] = 1.0f;
    // One bar is four quarters, so the phase is the song position in quarters over 4, wrapped.
    v[pid::lfo2_div] = 11.0f; // 1 BAR
    PolyEngine::Transport t;
    t.playing = true;
    t.bpm = 128.0;

    t.ppq = 3.0;
    render (512, {}, 512, t);
    const double first = engine.getLfo2Phase();

    // A different history, then the same song position.
    t.ppq = 17.5;
    // A second of rendering from another song position gives the LFO a different history.
    render (48000, {}, 512, t);
    t.ppq = 3.0;
    render (512, {}, 512, t);
    // The phase depends only on the song position, not on what was rendered before.
    EXPECT_NEAR (engine.getLfo2Phase(), first, 1e-9);

    // The last control block of the call sits 496 host samples in.
    const double expected = std::fmod ((496.0 / (0.46875 * 48000.0) + 3.0) / 4.0, 1.0);
    // At 128 BPM a quarter is 0.46875 s, 22500 samples at 48 kHz; 496 samples add about 0.022
    // quarters, so 3.022 / 4 gives about 0.7555.
    EXPECT_NEAR (first, expected, 1e-4);
}

TEST_F (EngineFixture, MacrosShapeTheVoice)
{
    v[pid::macro_bloom] = 1.0f;
    render (64);
    // BLOOM at 1 adds 4 to A's attack of 0.004 and 6 to its release of 0.3.
    EXPECT_FLOAT_EQ (engine.getVoiceControls().ampAttackA, 0.004f + 4.0f);
    EXPECT_FLOAT_EQ (engine.getVoiceControls().ampReleaseA, 0.3f + 6.0f);

    struct Case
    {
        float tone, octaves;
    };
    for (const auto c : { Case { 0.0f, -3.0f }, Case { 1.0f, 3.0f } })
    {
        SCOPED_TRACE (c.tone);
        prepare();
        v = defaultParamValues();
        v[pid::macro_tone] = 0.5f;
        run (0.01, { noteOn (0, 60, 1.0f) });
        // The cutoff at TONE 0.5 is the reference; TONE 0 moves it 3 octaves down and TONE 1 three
        // up.
        const float neutral = voice (0).cutoffOctavesA;
        prepare();
        v[pid::macro_tone] = c.tone;
        run (0.01, { noteOn (0, 60, 1.0f) });
        EXPECT_NEAR (voice (0).cutoffOctavesA - neutral, c.octaves, 1e-4f);
    }
}

TEST_F (EngineFixture, LinkedLayerBSharesLayerAsPathUnlessRoutedApart)
{
    v[pid::osc_b_on] = 1.0f;
    const auto linked = render (4800, { noteOn (0, 60) });
    // Linked by default: B shares A's path, with no separate bus.
    EXPECT_FALSE (engine.getBlockValues().bSeparate);

    prepare();
    // Targeting FX 1 at LAYER B gives B its own bus even with the effect type OFF.
    v[pid::fx1_target] = 2.0f; // LAYER B, type OFF: B still gets its own bus
    run (0.05, { noteOn (0, 60) });
    EXPECT_TRUE (engine.getBlockValues().bSeparate);
    EXPECT_TRUE (voice (0).bHasSound);
    // The linked render is checked last to show the linked patch still makes sound.
    EXPECT_GT (vorn::test::peakOf (linked), 0.01f);
}
