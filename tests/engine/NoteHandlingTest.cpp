#include "support/EngineFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>

using namespace vorn::poly;
using vorn::test::noteOff;
using vorn::test::noteOn;

namespace
{
struct NoteHandling : vorn::test::EngineFixture
{
    /** A voice that sounds as a note: running and not on its way out. */
    static bool holdsItsNote (const Voice& voice)
    {
        const bool a = voice.ampA.isRunning() && ! voice.ampA.isReleasing();
        const bool b = voice.ampB.isRunning() && ! voice.ampB.isReleasing();
        return (a || b) && voice.fadeCounter == 0;
    }

    int voicesHoldingANote() const
    {
        int count = 0;
        for (int i = 0; i < PolyEngine::numVoices; ++i)
            count += holdsItsNote (voice (i)) ? 1 : 0;
        return count;
    }
};

constexpr int vuzo = 0, mono = 1;
} // namespace

TEST_F (NoteHandling, ANewNoteOnAVoiceWhoseStealWasCancelledStartsUnattenuated)
{
    // Eight voices all on one key, with a release so short that it ends inside a steal fade.
    v[pid::voice_count] = 0.0f;
    v[pid::unison] = 8.0f;
    v[pid::env1_attack] = 0.0f;
    v[pid::env1_release] = 0.001f;
    // The sub square starts at phase 0 on a fresh voice, so both renders of 64 match.
    v[pid::osc_a_on] = 0.0f;
    v[pid::sub_level] = 1.0f;
    v[pid::sub_shape] = 1.0f;

    const auto reference = run (0.05, { noteOn (0, 64, 1.0f) });
    const float fullLevel = vorn::test::peakOf (reference);
    ASSERT_GT (fullLevel, 0.1f);

    prepare();
    run (0.05, { noteOn (0, 60, 1.0f) });
    // 62 steals every released voice, and is let go before the fade ends.
    run (0.001, { noteOff (0, 60), noteOn (0, 62, 1.0f), noteOff (1, 62) });
    run (0.01);
    ASSERT_EQ (engine.getSoundingVoices(), 0);

    const auto played = run (0.05, { noteOn (0, 64, 1.0f) });
    for (int i = 0; i < 8; ++i)
        EXPECT_TRUE (voice (i).gate && voice (i).isActive() && voice (i).fadeCounter == 0) << "voice " << i;
    EXPECT_NEAR (vorn::test::peakOf (played), fullLevel, 0.05f * fullLevel) << "the new note plays at full level";
}

TEST_F (NoteHandling, VoiceModeChangesLeaveNoHangingOrPhantomNotes)
{
    struct Step
    {
        int mode; // voice_mode for this step
        std::vector<vorn::test::TimedMidi> events;
    };

    struct Case
    {
        const char* what;
        std::vector<Step> steps;
    };

    const Case cases[] = {
        { "VUZO to MONO with keys held, then the keys let go",
          { { vuzo, { noteOn (0, 60), noteOn (0, 64) } }, { mono, { noteOff (0, 60), noteOff (0, 64) } } } },
        { "MONO to VUZO to MONO: keys let go in VUZO must not come back",
          { { mono, { noteOn (0, 60), noteOn (0, 64) } },
            { vuzo, { noteOff (0, 60), noteOff (0, 64) } },
            { mono, { noteOn (0, 67) } },
            { mono, { noteOff (0, 67) } } } },
    };

    v[pid::voice_count] = 0.0f;
    v[pid::env1_release] = 0.05f;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        prepare();
        for (const auto& step : c.steps)
        {
            v[pid::voice_mode] = (float) step.mode;
            run (0.1, step.events);
        }

        EXPECT_EQ (voicesHoldingANote(), 0) << "every key is up";
        run (0.5);
        EXPECT_EQ (engine.getSoundingVoices(), 0);
        EXPECT_LT (vorn::test::peakOf (run (0.05)), 1.0e-4f);
    }
}

TEST_F (NoteHandling, MonoTakingOverAVoiceInAStealFadePlaysItsOwnNoteAlone)
{
    // Eight keys held in VUZO; a ninth steals the quietest voice, the oldest.
    v[pid::voice_count] = 0.0f;
    std::vector<vorn::test::TimedMidi> chord;
    for (int i = 0; i < 8; ++i)
        chord.push_back (noteOn (0, 60 + i));
    run (0.1, chord);
    run (0.001, { noteOn (0, 72) });
    ASSERT_TRUE (voice (0).pending && voice (0).pendingNote.note == 72);

    // MONO takes over while the fade still runs.
    v[pid::voice_mode] = (float) mono;
    run (0.02, { noteOn (0, 48) });
    EXPECT_TRUE (voice (0).note == 48 && voice (0).gate && voice (0).isActive() && voice (0).fadeCounter == 0);
    for (int i = 0; i < PolyEngine::numVoices; ++i)
        EXPECT_FALSE (holdsItsNote (voice (i)) && voice (i).note != 48) << "voice " << i << " still sounds " << voice (i).note;
}

TEST_F (NoteHandling, RandomModeSwitchesPedalHoldAndKeysMatchAModelOfHeldKeys)
{
    // Whatever the order of mode changes, pedal, HOLD and key events: a gated voice belongs to
    // a held key, a voice holding its note without a gate is kept by the pedal or HOLD, and
    // once every key, the pedal and HOLD are up, nothing sounds.
    v[pid::env1_release] = 0.05f;
    engine.setChord ({ 48, 52, 55 });
    engine.setRandomSeed (7);
    juce::Random random (20240611);

    std::array<bool, 128> held {};
    bool pedal = false;
    std::string log;
    const int block = 64;

    auto send = [&] (juce::MidiBuffer& midi, const juce::MidiMessage& m, int pos) {
        midi.addEvent (m, pos);
        log += m.getDescription().toStdString() + " @" + std::to_string (pos) + "; ";
    };

    for (int b = 0; b < 4000; ++b)
    {
        juce::MidiBuffer midi;
        if (random.nextInt (6) == 0)
        {
            const int which = random.nextInt (5);
            if (which == 0)
                v[pid::voice_mode] = (float) random.nextInt (3);
            else if (which == 1)
                v[pid::pad_hold] = random.nextBool() ? 1.0f : 0.0f;
            else if (which == 2)
                v[pid::unison] = (float) (1 + random.nextInt (3));
            else if (which == 3)
                v[pid::voice_count] = (float) random.nextInt (3);
            else
                v[pid::pad_chord] = random.nextBool() ? 1.0f : 0.0f;
            log += "mode " + std::to_string ((int) v[pid::voice_mode]) + " hold " + std::to_string ((int) v[pid::pad_hold])
                   + " unison " + std::to_string ((int) v[pid::unison]) + " count " + std::to_string ((int) v[pid::voice_count])
                   + " chord " + std::to_string ((int) v[pid::pad_chord]) + "; ";
        }

        // Events in time order, so the model sees them as the engine does.
        std::array<int, 3> positions {};
        for (auto& pos : positions)
            pos = random.nextInt (block);
        std::sort (positions.begin(), positions.end());
        const int numEvents = random.nextInt (4);

        for (int e = 0; e < numEvents; ++e)
        {
            const int pos = positions[(size_t) e];
            if (random.nextInt (8) == 0)
            {
                pedal = ! pedal;
                send (midi, juce::MidiMessage::controllerEvent (1, 64, pedal ? 127 : 0), pos);
            }
            else
            {
                const int key = 60 + random.nextInt (8);
                held[(size_t) key] = ! held[(size_t) key];
                send (midi, held[(size_t) key] ? juce::MidiMessage::noteOn (1, key, 0.8f) : juce::MidiMessage::noteOff (1, key), pos);
            }
        }

        engine.setParameters (v);
        juce::AudioBuffer<float> buffer (2, block);
        buffer.clear();
        engine.process (buffer, midi, {});

        const bool hold = v[pid::pad_hold] >= 0.5f;
        for (int i = 0; i < PolyEngine::numVoices; ++i)
        {
            const auto& voice = engine.getVoice (i);
            ASSERT_TRUE (! voice.gate || held[(size_t) voice.key]) << "voice " << i << " gated by key " << voice.key << " after " << log;
            ASSERT_TRUE (! voice.pending || held[(size_t) voice.pendingNote.key])
                << "voice " << i << " waits for key " << voice.pendingNote.key << " after " << log;
            ASSERT_TRUE (voice.gate || ! holdsItsNote (voice) || (voice.sustained && pedal) || (voice.held && hold))
                << "voice " << i << " sounds key " << voice.key << " after " << log;
        }
    }

    juce::MidiBuffer letGo;
    for (int key = 0; key < 128; ++key)
        if (held[(size_t) key])
            letGo.addEvent (juce::MidiMessage::noteOff (1, key), 0);
    letGo.addEvent (juce::MidiMessage::controllerEvent (1, 64, 0), 0);
    v[pid::pad_hold] = 0.0f;
    engine.setParameters (v);
    juce::AudioBuffer<float> buffer (2, block);
    buffer.clear();
    engine.process (buffer, letGo, {});

    EXPECT_EQ (voicesHoldingANote(), 0) << log;
    run (0.5);
    EXPECT_EQ (engine.getSoundingVoices(), 0) << log;
}

TEST_F (NoteHandling, ChordMemoryPlaysTheChordFromTheKeyPressed)
{
    sinePatch();
    engine.setChord ({ 48, 55, 52 });
    v[pid::pad_chord] = 1.0f;

    // The chord keeps its intervals from its first note, in its own order.
    const auto out = run (1.0, { noteOn (0, 69, 1.0f) });
    EXPECT_EQ (voice (0).note, 69);
    EXPECT_EQ (voice (1).note, 76);
    EXPECT_EQ (voice (2).note, 73);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ (voice (i).key, 69);

    const vorn::test::Spectrum s (out.getReadPointer (0) + 9600, out.getNumSamples() - 9600, rate);
    for (const double hz : { 440.0, 554.37, 659.26 })
        EXPECT_GT (s.levelDbAt (hz), s.levelDbAt (500.0) + 40.0) << hz << " Hz sounds";

    // Notes pushed past 127 are dropped; the key lets go of every chord note.
    run (0.1, { noteOff (0, 69), noteOn (0, 122) });
    EXPECT_EQ (voice (3).note, 122);
    EXPECT_EQ (voice (4).note, 126);
    EXPECT_FALSE (voice (5).isBusy()) << "122 + 7 is out of range";
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE (voice (i).ampA.isReleasing()) << i;

    // Chord off plays the key alone.
    v[pid::pad_chord] = 0.0f;
    run (0.1, { noteOn (0, 50) });
    EXPECT_EQ (voice (5).note, 50);
    EXPECT_FALSE (voice (6).isBusy());
}
