/*
 * Drives VornPolyProcessor to check how ORBIT shares incoming MIDI with the synth engine, that a
 * long run of blocks with ORBIT running allocates nothing inside processBlock, and that pattern
 * edits recorded with addPatternStep undo and redo word for word. A helper sets parameters in
 * plain units, and TestPlayHead stands in for the host transport, with its fields changed between
 * blocks. Each test builds its own processor, and the tests that play call prepareToPlay before
 * processBlock.
 */
#include "support/AllocationGuard.h"
#include "VornPolyProcessor.h"

#include <gtest/gtest.h>

using namespace vorn::poly;
using vorn::test::AllocationGuard;

namespace
{
void setParameter (VornPolyProcessor& p, int index, float value)
{
    // The value is given in the parameter's own units and mapped into the 0 to 1 range the host
    // sees, so tests can write 4.0f for a rate rather than a normalised fraction.
    auto& param = p.param (index);
    param.setValueNotifyingHost (param.convertTo0to1 (value));
}

/** A host transport a test moves by hand. */
struct TestPlayHead : juce::AudioPlayHead
{
    // Reports whatever the test last wrote into the three fields below, so a test moves the
    // transport by assigning them between blocks.
    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        info.setBpm (bpm);
        info.setPpqPosition (ppq);
        info.setIsPlaying (playing);
        return info;
    }

    double bpm = 120.0;
    double ppq = 0.0;
    bool playing = false;
};
} // namespace

TEST (OrbitProcessor, KeysModeTakesHeldNotesAwayFromTheEngine)
{
    // Both sources run through the same checks; only the two key assertions flip with the source.
    for (const bool keys : { true, false })
    {
        SCOPED_TRACE (keys ? "KEYS" : "SCALE");
        VornPolyProcessor p;
        p.prepareToPlay (48000.0, 512);
        p.orbit.fromString ("2,0,1"); // crosses at sample 0, degree 1
        setParameter (p, pid::orbit_run, 1.0f);
        setParameter (p, pid::orbit_source, keys ? 0.0f : 1.0f);

        juce::AudioBuffer<float> buffer (2, 512);
        juce::MidiBuffer midi;
        midi.addEvent (juce::MidiMessage::noteOn (1, 60, 0.8f), 10);
        // 12000 is above the wheel's centre of 8192, so the engine's bend must come out positive.
        midi.addEvent (juce::MidiMessage::pitchWheel (1, 12000), 20);
        midi.addEvent (juce::MidiMessage::controllerEvent (1, 1, 127), 30);
        p.processBlock (buffer, midi);

        EXPECT_EQ (p.engine.isKeyDisplayed (60), ! keys) << "the played key reaches the engine only with SCALE";
        // KEYS: degree 1 of one held key is that key an octave up; SCALE: MINOR's second step above C3.
        EXPECT_TRUE (p.engine.isKeyDisplayed (keys ? 72 : 50)) << "ORBIT's own note";
        EXPECT_GT (p.engine.getBend(), 0.0f) << "pitch bend still reaches the engine";
        EXPECT_GT (p.engine.getModWheel(), 0.99f) << "controllers still reach the engine";
    }
}

TEST (OrbitProcessor, PlaysWithoutAllocating)
{
    VornPolyProcessor p;
    TestPlayHead head;
    p.setPlayHead (&head);
    p.prepareToPlay (48000.0, 512);

    // Each planet string is built from the loop index; for i = 5 it reads "1,20,5". The sixteen
    // strings are joined with ';' into one pattern.
    juce::StringArray planets;
    for (int i = 0; i < 16; ++i)
        planets.add (juce::String (i % 4) + "," + juce::String (i * 4) + "," + juce::String (i % 12));
    p.orbit.fromString (planets.joinIntoString (";"));

    setParameter (p, pid::orbit_run, 1.0f);
    setParameter (p, pid::orbit_rate, 4.0f);
    setParameter (p, pid::orbit_beams, 4.0f);
    setParameter (p, pid::orbit_gate, 1.0f);
    setParameter (p, pid::orbit_swing, 0.5f);
    setParameter (p, pid::orbit_gravity, 0.5f);

    juce::AudioBuffer<float> buffer (2, 1536);
    juce::MidiBuffer midi;
    // Reserves MIDI storage before the loop, so events are added into space that already exists.
    midi.ensureSize (4096);
    std::uint32_t hits = 0;

    for (int b = 0; b < 200; ++b)
    {
        // Own clock, then the host playing, a loop jump, KEYS with held keys, a stop and a
        // block three times the prepared size.
        head.playing = b >= 40;
        // At 48 kHz and 120 BPM, a 512-sample block lasts 512 / 48000 s, which is 2 × 512 / 48000
        // = 512 / 24000 ≈ 0.0213 beats, so ppq advances as a host's would. Block 120 sends it back
        // to 0.
        head.ppq = b == 120 ? 0.0 : head.ppq + 512.0 / 24000.0;
        if (b == 80)
            setParameter (p, pid::orbit_source, 0.0f);
        setParameter (p, pid::orbit_run, b >= 160 && b < 170 ? 0.0f : 1.0f);

        midi.clear();
        if (b == 90)
            midi.addEvent (juce::MidiMessage::noteOn (1, 64, 0.8f), 0);
        const int length = b == 150 ? 1536 : 512;
        // The buffer was created at 1536 samples and is resized with avoidReallocating set, so
        // moving between 512 and 1536 reuses its storage.
        buffer.setSize (2, length, false, false, true);

        // The guard covers only processBlock, so the parameter and MIDI setup above it is not
        // counted.
        AllocationGuard guard;
        p.processBlock (buffer, midi);
        ASSERT_EQ (guard.count(), 0u) << "allocations in block " << b;
    }

    // At least 200 hits summed over every slot shows ORBIT kept playing through all the changes
    // above.
    for (int slot = 0; slot < OrbitPattern::numSlots; ++slot)
        hits += p.orbit.getHits (slot);
    EXPECT_GT (hits, 200u) << "ORBIT played";
    // head is destroyed before p, so the processor must drop its pointer to it first.
    p.setPlayHead (nullptr);
}

TEST (OrbitProcessor, PatternStepsUndoToTheExactSlots)
{
    VornPolyProcessor p;
    // Clearing the pattern and the undo history first means the two undos below reach an empty
    // pattern and nothing earlier.
    p.orbit.pattern.clear();
    p.undoManager.clearUndoHistory();

    // A first planet into an empty pattern, then one in slot 5 with slots 1-4 empty.
    auto before = p.orbit.pattern.getWords();
    p.orbit.pattern.addPlanet ({ 1, 8, 3 });
    // addPatternStep takes the words from before the edit and records the change to the current
    // words under the given name.
    p.addPatternStep (before, "ADD");
    const auto one = p.orbit.pattern.getWords();
    p.orbit.pattern.setWord (5, OrbitPattern::pack ({ 3, 60, 15 }));
    p.addPatternStep (one, "SLOT 5");
    const auto two = p.orbit.pattern.getWords();

    p.addPatternStep (two, "NOTHING");
    // Descriptions are listed newest first.
    ASSERT_EQ (p.undoManager.getUndoDescriptions(), juce::StringArray ({ "SLOT 5", "ADD" })) << "an edit that changed nothing is no step";

    ASSERT_TRUE (p.undoManager.undo());
    EXPECT_EQ (p.orbit.pattern.getWords(), one);
    ASSERT_TRUE (p.undoManager.undo());
    EXPECT_EQ (p.orbit.pattern.countPlanets(), 0) << "undo of the first planet leaves no planet at all";
    ASSERT_TRUE (p.undoManager.redo());
    ASSERT_TRUE (p.undoManager.redo());
    EXPECT_EQ (p.orbit.pattern.getWords(), two) << "redo puts the planet back into slot 5, not slot 1";
}
