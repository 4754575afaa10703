#include "engine/PolyEngine.h"
#include "support/AllocationGuard.h"
#include "support/Render.h"
#include "support/Spectrum.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace vorn::poly;
using vorn::test::noteOff;
using vorn::test::noteOn;

namespace
{
/** An engine with a clean patch: no drift, an open filter, no CUT, mono bass, echo or space. */
struct EngineFixture : ::testing::Test
{
    EngineFixture()
    {
        v[pid::drift] = 0.0f;
        v[pid::filter_cutoff] = 20000.0f;
        v[pid::filter_env] = 0.0f;
        v[pid::cut_amount] = 0.0f;
        v[pid::cut_mono_bass] = 0.0f;
        v[pid::space_mix] = 0.0f;
        prepare();
    }

    void prepare (double newRate = 48000.0, int block = 512)
    {
        rate = newRate;
        engine.prepare (rate, block);
        engine.setParameters (v);
    }

    juce::AudioBuffer<float> render (int numSamples, const std::vector<vorn::test::TimedMidi>& events = {},
                                     int block = 512, PolyEngine::Transport transport = {})
    {
        engine.setParameters (v);
        return vorn::test::renderEngine (engine, numSamples, events, block, transport);
    }

    /** Renders until `seconds` have passed, in small blocks so voice state can be read. */
    void run (double seconds, const std::vector<vorn::test::TimedMidi>& events = {})
    {
        render ((int) (seconds * rate), events, 64);
    }

    const Voice& voice (int i) const { return engine.getVoice (i); }

    /** A sine on A only, for pitch measurements. */
    void sinePatch()
    {
        v[pid::osc_a_shape] = 0.0f;
        v[pid::env1_attack] = 0.0f;
    }

    double pitchOf (const juce::AudioBuffer<float>& out, double lowHz, double highHz, int skip)
    {
        const vorn::test::Spectrum s (out.getReadPointer (0) + skip, out.getNumSamples() - skip, rate);
        return s.peakFrequency (lowHz, highHz);
    }

    ParamValues v = defaultParamValues();
    PolyEngine engine;
    double rate = 48000.0;
};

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
        prepare (r);
        const auto out = render ((int) (r * 3.2), { noteOn (0, 69, 1.0f) });
        const double hz = pitchOf (out, 400.0, 480.0, (int) (0.2 * r));
        EXPECT_NEAR (cents (hz, 440.0), 0.0, 0.1) << "measured " << hz << " Hz";
    }
}

TEST_F (EngineFixture, BendAndRatioMoveThePitchAsSet)
{
    sinePatch();
    v[pid::bend_range] = 7.0f;
    const auto bent = render (48000 * 3, { { 0, juce::MidiMessage::pitchWheel (1, 16383) }, noteOn (0, 69, 1.0f) });
    const double expected = 440.0 * std::exp2 (7.0 * (8191.0 / 8192.0) / 12.0);
    EXPECT_NEAR (cents (pitchOf (bent, 500.0, 700.0, 9600), expected), 0.0, 0.1);

    // B at ratio x2 stays an octave above A whatever A's tuning, plus B's own fine.
    prepare();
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

    auto onset = [this] (int sample) {
        prepare();
        const auto out = render (2048, { noteOn (sample, 60, 1.0f) });
        return vorn::test::firstSampleAbove (out, 0.05f);
    };

    const int atZero = onset (0);
    const int atHundred = onset (100);
    EXPECT_EQ (atHundred - atZero, 100);

    // Known delays: the limiter's 1.5 ms look-ahead and the decimator's 15 samples.
    const int latency = engine.getLatencySamples();
    EXPECT_GE (atHundred, 100 + latency - 4);
    EXPECT_LE (atHundred, 100 + latency + 2);
}

TEST_F (EngineFixture, EightVoicesWithUnisonFourStealReleasedThenQuietestNeverTheNewest)
{
    v[pid::voice_count] = 0.0f; // 8
    v[pid::unison] = 4.0f;
    run (0.05, { noteOn (0, 60), noteOn (480, 64) });
    for (int i = 0; i < 8; ++i)
        EXPECT_TRUE (voice (i).gate) << i;

    // All gated: the third key takes the quietest, never voice 7, the newest.
    run (0.001, { noteOn (0, 67) });
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE (voice (i).pending && voice (i).pendingNote.note == 67) << i;
    EXPECT_FALSE (voice (7).pending);

    // After the 3 ms fade the stolen voices play the new key.
    run (0.01);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ (voice (i).note, 67) << i;

    // Released voices go first, oldest release first.
    run (0.05, { noteOff (0, 64) });
    run (0.001, { noteOn (0, 72) });
    for (int i = 4; i < 8; ++i)
        EXPECT_TRUE (voice (i).pending && voice (i).pendingNote.note == 72) << i;
    EXPECT_EQ (voice (0).note, 67);
}

TEST_F (EngineFixture, QuietVoicesAreRetakenAtOnceLoudOnesFadeAndAnOffCancelsTheFade)
{
    v[pid::voice_count] = 0.0f;
    v[pid::unison] = 8.0f;

    // Released and decayed below 0.001: no fade.
    run (0.1, { noteOn (0, 60), noteOff (960, 60) });
    run (0.3);
    ASSERT_TRUE (voice (0).isActive());
    ASSERT_LT (voice (0).level(), 0.001f);
    run (0.002, { noteOn (0, 62) });
    for (int i = 0; i < 8; ++i)
        EXPECT_TRUE (! voice (i).pending && voice (i).note == 62 && voice (i).gate) << i;

    // Loud: a fade, and the note-off of the new key during the fade leaves silence.
    run (0.001, { noteOn (0, 64) });
    for (int i = 0; i < 8; ++i)
        EXPECT_TRUE (voice (i).pending) << i;
    run (0.001, { noteOff (0, 64) });
    run (0.01);
    EXPECT_EQ (engine.getSoundingVoices(), 0);
    // Nothing plays on; what the output's DC blocker held back of the notes' lowest content
    // drains away far below hearing, without a single audible wiggle.
    const auto tail = render (4800);
    float largestChange = 0.0f;
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 1; i < tail.getNumSamples(); ++i)
            largestChange = std::max (largestChange, std::abs (tail.getSample (ch, i) - tail.getSample (ch, i - 1)));
    EXPECT_LT (largestChange, 1.0e-6f) << "largest change between two samples of the tail";
    EXPECT_LT (vorn::test::peakOf (tail), 1.0e-3f);
}

TEST_F (EngineFixture, LegatoGlidesWithoutRetriggerAndReturnsToTheHeldKey)
{
    v[pid::voice_mode] = 2.0f;
    v[pid::glide] = 0.2f;
    run (0.2, { noteOn (0, 60, 0.5f) });
    ASSERT_EQ (voice (0).note, 60);
    const auto stageBefore = voice (0).ampA.getStage();

    run (0.05, { noteOn (0, 64, 1.0f) });
    EXPECT_EQ (voice (0).targetPitch, 64.0f);
    EXPECT_GT (voice (0).currentPitch, 60.5f);
    EXPECT_LT (voice (0).currentPitch, 63.5f) << "gliding";
    EXPECT_EQ (voice (0).ampA.getStage(), stageBefore) << "no retrigger";
    EXPECT_NEAR (voice (0).velocity, 0.5f, 0.01f) << "legato keeps the first velocity";

    run (1.0, { noteOff (0, 64) });
    EXPECT_EQ (voice (0).note, 60);
    EXPECT_TRUE (voice (0).gate);
    EXPECT_NEAR (voice (0).currentPitch, 60.0f, 0.01f);
}

TEST_F (EngineFixture, MonoIgnoresReleasingAKeyBelowTheTop)
{
    v[pid::voice_mode] = 1.0f;
    run (0.05, { noteOn (0, 60), noteOn (100, 64) });
    run (0.05, { noteOff (0, 60) });
    EXPECT_EQ (voice (0).note, 64);
    EXPECT_TRUE (voice (0).gate);
    EXPECT_FALSE (voice (0).ampA.isReleasing());
}

TEST_F (EngineFixture, GlideModeLegatoDoesNotGlideFromASingleKey)
{
    v[pid::glide] = 1.0f;
    v[pid::glide_mode] = 1.0f;
    run (0.1, { noteOn (0, 60), noteOff (2400, 60) });
    run (0.01, { noteOn (0, 72) });
    const auto& played = voice (1);
    EXPECT_EQ (played.note, 72);
    EXPECT_FLOAT_EQ (played.currentPitch, 72.0f);

    v[pid::glide_mode] = 0.0f;
    run (0.01, { noteOn (0, 48) });
    EXPECT_GT (engine.getVoice (2).currentPitch, 60.0f) << "ALWAYS glides from the last note";
}

TEST_F (EngineFixture, HoldKeepsAChordUntilANewOneReplacesIt)
{
    v[pid::pad_hold] = 1.0f;
    run (0.05, { noteOn (0, 60), noteOn (0, 64), noteOn (0, 67) });
    run (0.2, { noteOff (0, 60), noteOff (0, 64), noteOff (0, 67) });
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE (voice (i).held && ! voice (i).ampA.isReleasing()) << i;

    run (0.01, { noteOn (0, 62) });
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE (voice (i).ampA.isReleasing()) << "C-E-G released " << i;
    EXPECT_TRUE (voice (3).gate);

    v[pid::pad_hold] = 0.0f;
    run (0.01);
    EXPECT_FALSE (voice (3).ampA.isReleasing()) << "a gated key stays";
    run (0.01, { noteOff (0, 62) });
    EXPECT_TRUE (voice (3).ampA.isReleasing());
}

TEST_F (EngineFixture, AllNotesOffReleasesOrKills)
{
    run (0.05, { noteOn (0, 60), noteOn (0, 64) });
    run (0.01, { vorn::test::controller (0, 123, 0) });
    EXPECT_TRUE (voice (0).ampA.isReleasing() && voice (1).ampA.isReleasing());
    EXPECT_EQ (engine.getSoundingVoices(), 2) << "releases ring";

    run (0.01, { vorn::test::controller (0, 120, 0) });
    EXPECT_EQ (engine.getSoundingVoices(), 0);
    EXPECT_FALSE (engine.isKeyDisplayed (60));
}

TEST_F (EngineFixture, SpreadAndUnisonPositions)
{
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
    EXPECT_FLOAT_EQ (voice (0).spreadPosition, 0.0f);

    prepare();
    v[pid::voice_mode] = 0.0f;
    v[pid::unison] = 2.0f;
    run (0.01, { noteOn (0, 60) });
    EXPECT_FLOAT_EQ (voice (0).unisonPosition, -1.0f);
    EXPECT_FLOAT_EQ (voice (1).unisonPosition, 1.0f);
    EXPECT_FLOAT_EQ (voice (1).unisonDetune, 12.0f);
}

TEST_F (EngineFixture, UnisonThreePansHardLeftCentreHardRight)
{
    v[pid::unison] = 3.0f;
    v[pid::unison_spread] = 1.0f;
    v[pid::voice_spread] = 0.0f;
    run (0.01, { noteOn (0, 60, 1.0f) });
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

    const float plain = 0.7f / 2.0f;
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

TEST_F (EngineFixture, VelocityLaw)
{
    struct Case
    {
        float velocity, ampVel, level;
    };
    const Case cases[] = { { 1.0f, 1.0f, 0.35f }, { 0.0f, 1.0f, 0.0f }, { 0.5f, 1.0f, 0.35f * 0.25f }, { 0.0f, 0.0f, 0.35f } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "velocity " << c.velocity << " amp_vel " << c.ampVel);
        prepare();
        v[pid::voice_spread] = 0.0f;
        v[pid::amp_vel] = c.ampVel;
        engine.setParameters (v);
        auto& target = const_cast<Voice&> (voice (0));
        engine.triggerVoice (target, 60, 60, 0, c.velocity, 0.0f, 0.0f, false);
        EXPECT_NEAR (target.gainL, c.level, 1e-6f);
    }
}

TEST_F (EngineFixture, LfoOneFadesInAndFollowsTheTempo)
{
    v[pid::lfo1_wave] = 3.0f; // SQUARE: the magnitude is the fade
    v[pid::lfo1_rate] = 0.01f;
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
    for (const auto c : { Case { 120.0, 2.0 }, Case { 10.0, 1.0 / 3.0 }, Case { 0.0, 1.0 / 3.0 } })
    {
        SCOPED_TRACE (c.bpm);
        prepare();
        v[pid::lfo1_sync] = 1.0f;
        v[pid::lfo1_div] = 8.0f; // 1/4
        PolyEngine::Transport t;
        t.bpm = c.bpm;
        render (4800, { noteOn (0, 60) }, 64, t); // 0.1 s from the retriggered phase 0
        EXPECT_NEAR (voice (0).lfo1Phase, 0.1 * c.hz, 0.002);
    }
}

TEST_F (EngineFixture, LfoTwoLandsOnTheSamePhaseForTheSameSongPosition)
{
    v[pid::lfo2_sync] = 1.0f;
    v[pid::lfo2_div] = 11.0f; // 1 BAR
    PolyEngine::Transport t;
    t.playing = true;
    t.bpm = 128.0;

    t.ppq = 3.0;
    render (512, {}, 512, t);
    const double first = engine.getLfo2Phase();

    // A different history, then the same song position.
    t.ppq = 17.5;
    render (48000, {}, 512, t);
    t.ppq = 3.0;
    render (512, {}, 512, t);
    EXPECT_NEAR (engine.getLfo2Phase(), first, 1e-9);

    // The last control block of the call sits 496 host samples in.
    const double expected = std::fmod ((496.0 / (0.46875 * 48000.0) + 3.0) / 4.0, 1.0);
    EXPECT_NEAR (first, expected, 1e-4);
}

TEST_F (EngineFixture, MacrosShapeTheVoice)
{
    v[pid::macro_bloom] = 1.0f;
    render (64);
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
    EXPECT_FALSE (engine.getBlockValues().bSeparate);

    prepare();
    v[pid::fx1_target] = 2.0f; // LAYER B, type OFF: B still gets its own bus
    run (0.05, { noteOn (0, 60) });
    EXPECT_TRUE (engine.getBlockValues().bSeparate);
    EXPECT_TRUE (voice (0).bHasSound);
    EXPECT_GT (vorn::test::peakOf (linked), 0.01f);
}
