#include "orbit/OrbitSequencer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <functional>
#include <random>
#include <vector>

using namespace vorn::poly;

namespace
{
/** One MIDI event ORBIT sent, at its sample position from the start of the run. */
struct Event
{
    long long sample;
    int note;
    int velocity;
    bool on;

    bool operator== (const Event&) const = default;
    auto operator<=> (const Event&) const = default;
};

std::ostream& operator<< (std::ostream& os, const Event& e)
{
    return os << (e.on ? "on " : "off ") << e.note << " v" << e.velocity << " @" << e.sample;
}

/** Drives a sequencer block by block as the processor does and records what it sends. */
struct OrbitRun
{
    explicit OrbitRun (const char* pattern, double sampleRate = 48000.0) : rate (sampleRate)
    {
        orbit.prepare (rate);
        orbit.fromString (pattern);
        values[pid::orbit_run] = 1.0f;
        out.ensureSize (8192);
    }

    /** One block; the transport is the host's (by default stopped). */
    std::vector<Event> block (int numSamples, PolyEngine::Transport transport = {})
    {
        out.clear();
        orbit.updateHeldList (values);
        orbit.process (out, numSamples, transport, values);

        std::vector<Event> events;
        for (const auto m : out)
        {
            const auto msg = m.getMessage();
            EXPECT_EQ (msg.getChannel(), 1);
            EXPECT_TRUE (m.samplePosition >= 0 && m.samplePosition < std::max (numSamples, 1)) << m.samplePosition;
            events.push_back ({ clock + m.samplePosition, msg.getNoteNumber(), msg.isNoteOn() ? msg.getVelocity() : 0,
                                msg.isNoteOn() });
        }
        clock += numSamples;
        return events;
    }

    /** `total` samples in blocks whose sizes `nextSize` picks. */
    std::vector<Event> play (long long total, const std::function<int()>& nextSize, bool hostPlaying = false, double bpm = 120.0)
    {
        std::vector<Event> all;
        for (long long done = 0; done < total;)
        {
            const int n = (int) std::min<long long> (nextSize(), total - done);
            PolyEngine::Transport t;
            t.bpm = bpm;
            t.playing = hostPlaying;
            t.ppq = (double) clock / rate * bpm / 60.0;
            const auto events = block (n, t);
            all.insert (all.end(), events.begin(), events.end());
            done += n;
        }
        return all;
    }

    std::vector<Event> play (long long total, int blockSize = 512)
    {
        return play (total, [blockSize] { return blockSize; });
    }

    void set (int index, float value) { values[(size_t) index] = value; }

    void hold (std::initializer_list<int> notes, bool held = true)
    {
        for (int n : notes)
            orbit.setKeyHeld (n, held);
    }

    double rate;
    OrbitSequencer orbit;
    ParamValues values = defaultParamValues();
    juce::MidiBuffer out;
    long long clock = 0;
};

std::vector<long long> onsetsOf (const std::vector<Event>& events, int note = -1)
{
    std::vector<long long> onsets;
    for (const auto& e : events)
        if (e.on && (note < 0 || e.note == note))
            onsets.push_back (e.sample);
    return onsets;
}

std::vector<Event> noteOns (const std::vector<Event>& events)
{
    std::vector<Event> ons;
    std::copy_if (events.begin(), events.end(), std::back_inserter (ons), [] (const Event& e) { return e.on; });
    return ons;
}
} // namespace

TEST (OrbitPlayback, OwnClockTimingToTheSample)
{
    struct Case
    {
        const char* pattern;
        int beams;
        long long firstOnset;
        long long period; // samples between crossings at 120 BPM, 48 kHz
        int note;
        long long gate;
        int rate = 2; // "1x"
    };

    // Ring 2 turns once a bar (2 s at 120 BPM); a planet a quarter lap past the beam reaches it
    // after three quarters of a lap, three beats. Ring 0 turns twice a bar, an octave up; ring 1
    // one and a half times; ring 3 once in two bars, an octave down. RATE multiplies every lap.
    for (const auto c : { Case { "2,0,0", 1, 0, 96000, 48, 48000 }, Case { "2,0,0", 2, 0, 48000, 48, 24000 },
                          Case { "0,0,0", 1, 0, 48000, 60, 24000 }, Case { "2,16,0", 1, 72000, 96000, 48, 48000 },
                          Case { "1,0,0", 1, 0, 64000, 48, 32000 }, Case { "3,0,0", 1, 0, 192000, 36, 96000 },
                          Case { "2,0,0", 1, 0, 384000, 48, 192000, 0 }, Case { "2,0,0", 1, 0, 192000, 48, 96000, 1 },
                          Case { "2,0,0", 1, 0, 48000, 48, 24000, 3 }, Case { "3,0,0", 1, 0, 48000, 36, 24000, 4 } })
    {
        SCOPED_TRACE (c.pattern + juce::String (" beams ") + juce::String (c.beams) + " rate " + juce::String (c.rate));
        OrbitRun run (c.pattern);
        run.set (pid::orbit_beams, (float) c.beams);
        run.set (pid::orbit_rate, (float) c.rate);
        const auto events = run.play (10 * 48000);

        std::vector<Event> expected;
        for (long long t = c.firstOnset, n = 0; t < 10 * 48000; t += c.period, ++n)
        {
            expected.push_back ({ t, c.note, n % c.beams == 0 ? 102 : 86, true }); // 0.8, or 0.85 of it off the first beam
            if (t + c.gate < 10 * 48000)
                expected.push_back ({ t + c.gate, c.note, 0, false });
        }
        std::sort (expected.begin(), expected.end(), [] (const Event& a, const Event& b) { return a.sample < b.sample; });
        EXPECT_EQ (events, expected);
    }
}

TEST (OrbitPlayback, EveryCrossingOnceWhateverTheBlockSize)
{
    struct Case
    {
        double sampleRate;
        double bpm;
        float rate;
        float beams;
        int largestBlock; // a larger block holds more crossings than the pending table
    };

    // Sixteen planets with swing and gates that run over block ends. 44.1 kHz at 133 BPM puts
    // crossings at fractional samples; 48 kHz at 120 BPM with four beams at 4x puts many
    // exactly half-way between two samples.
    const char* pattern = "0,0,0;0,5,1;0,17,2;0,33,3;1,1,4;1,9,5;1,21,6;1,43,7;"
                          "2,3,8;2,19,9;2,30,10;2,61,11;3,7,12;3,24,13;3,40,14;3,63,15";

    for (const auto c : { Case { 44100.0, 133.0, 3.0f, 3.0f, 1 << 15 }, Case { 48000.0, 120.0, 4.0f, 4.0f, 4096 } })
    {
        for (const bool hostPlaying : { false, true })
        {
            SCOPED_TRACE (juce::String (c.sampleRate) + (hostPlaying ? " host transport" : " own clock"));
            auto render = [&] (const std::function<int()>& nextSize)
            {
                OrbitRun run (pattern, c.sampleRate);
                run.set (pid::orbit_rate, c.rate);
                run.set (pid::orbit_beams, c.beams);
                run.set (pid::orbit_swing, 0.6f);
                run.set (pid::orbit_gate, 0.9f);
                auto events = run.play ((long long) (30 * c.sampleRate), nextSize, hostPlaying, c.bpm);
                // Events of different notes at one sample may come in either order.
                std::sort (events.begin(), events.end());
                return events;
            };

            const auto reference = render ([] { return 512; });
            EXPECT_GT (noteOns (reference).size(), 1000u);

            for (const int size : { 32, 4096, c.largestBlock })
            {
                SCOPED_TRACE (size);
                EXPECT_EQ (render ([size] { return size; }), reference);
            }

            std::mt19937 sizes (7);
            EXPECT_EQ (render ([&sizes] { return (int) (sizes() % 3000) + 1; }), reference) << "random block sizes";
        }
    }
}

TEST (OrbitPlayback, TransportJumpReleasesEverySoundingNoteAtSampleZero)
{
    OrbitRun run ("2,0,0;0,0,2");
    run.set (pid::orbit_gate, 1.0f);

    PolyEngine::Transport t;
    t.playing = true;
    t.ppq = 8.0;
    const auto first = run.block (512, t);
    ASSERT_EQ (onsetsOf (first).size(), 2u) << "both planets cross beat 8";
    EXPECT_EQ (run.orbit.getNoteCount (48), 1);
    EXPECT_EQ (run.orbit.getNoteCount (63), 1);

    t.ppq = 8.0 + 512.0 / 24000.0;
    EXPECT_TRUE (run.block (512, t).empty()) << "a continuous block sends nothing";

    t.ppq = 0.0; // the host loops back
    const auto events = run.block (512, t);
    ASSERT_GE (events.size(), 4u);
    EXPECT_EQ (events[0], (Event { 1024, 48, 0, false }));
    EXPECT_EQ (events[1], (Event { 1024, 63, 0, false }));
    EXPECT_TRUE (events[2].on && events[3].on) << "then beat 0 plays afresh";
    EXPECT_EQ (run.orbit.getNoteCount (48), 1);
}

TEST (OrbitPlayback, OverlappingGatesOfOneNoteEndOnce)
{
    // Same note: one planet crosses at beat 0, the other at beat 1; each gate lasts 2 beats.
    OrbitRun run ("2,0,0;2,48,0");
    const auto events = run.play (90000);
    const std::vector<Event> expected { { 0, 48, 102, true }, { 24000, 48, 0, false }, { 24000, 48, 102, true },
                                        { 72000, 48, 0, false } };
    EXPECT_EQ (events, expected);
    EXPECT_EQ (run.orbit.getNoteCount (48), 0);
}

TEST (OrbitPlayback, KeysModeFollowsHeldKeysAndLatch)
{
    OrbitRun run ("2,0,4;2,32,0");
    run.set (pid::orbit_source, 0.0f); // KEYS
    run.set (pid::orbit_latch, 0.0f);

    EXPECT_TRUE (run.play (96000).empty()) << "no keys, no latch: planets cross silently";
    EXPECT_EQ (run.orbit.getHits (0) + run.orbit.getHits (1), 0u);

    run.hold ({ 67, 60, 64 });
    const auto chord = run.play (96000);
    // Degree 4 of three keys wraps an octave up: 64 + 12; degree 0 is the lowest key.
    EXPECT_EQ (onsetsOf (chord, 76), (std::vector<long long> { 96000 }));
    EXPECT_EQ (onsetsOf (chord, 60), (std::vector<long long> { 144000 }));
    EXPECT_EQ (run.orbit.getHits (0), 1u);
    EXPECT_EQ (run.orbit.getHits (1), 1u);

    run.hold ({ 60, 64, 67 }, false);
    EXPECT_TRUE (noteOns (run.play (96000)).empty()) << "keys let go without latch";

    run.set (pid::orbit_latch, 1.0f);
    run.hold ({ 50, 55 });
    run.play (512);
    run.hold ({ 50, 55 }, false);
    const auto latched = run.play (96000);
    EXPECT_EQ (onsetsOf (latched, 50 + 24).size(), 1u) << "latch keeps the last keys: degree 4 of two is 50 + 2 octaves";
    EXPECT_EQ (onsetsOf (latched, 50).size(), 1u);

    run.hold ({ 70 });
    const auto replaced = run.play (96000);
    EXPECT_EQ (onsetsOf (replaced).size(), onsetsOf (replaced, 70 + 48).size() + onsetsOf (replaced, 70).size());
    EXPECT_EQ (onsetsOf (replaced, 70).size(), 1u) << "new keys replace the latched list";
}

TEST (OrbitPlayback, ScaleNoteArithmetic)
{
    struct Case
    {
        const char* pattern;
        int scale;
        int root;
        int octave;
        int note; // -1: outside 0 .. 127, not played
    };

    constexpr int minorPenta = 7, chromatic = 11, minor = 1;
    for (const auto c : { Case { "1,0,7", minorPenta, 0, 0, 65 }, Case { "0,0,7", minorPenta, 0, 0, 77 },
                          Case { "3,0,7", minorPenta, 0, 0, 53 }, Case { "1,0,7", minorPenta, 2, 1, 79 },
                          Case { "2,0,13", chromatic, 0, -2, 37 }, Case { "2,0,6", minor, 11, 0, 69 },
                          Case { "0,0,15", minorPenta, 11, 2, -1 } })
    {
        SCOPED_TRACE (c.pattern);
        OrbitRun run (c.pattern);
        run.set (pid::orbit_scale, (float) c.scale);
        run.set (pid::orbit_root, (float) c.root);
        run.set (pid::orbit_octave, (float) c.octave);
        const auto ons = noteOns (run.block (512));
        if (c.note < 0)
        {
            EXPECT_TRUE (ons.empty());
            EXPECT_EQ (run.orbit.getHits (0), 0u) << "a note that is not played is no hit";
        }
        else
        {
            ASSERT_EQ (ons.size(), 1u);
            EXPECT_EQ (ons[0].note, c.note);
            EXPECT_EQ (run.orbit.getHits (0), 1u);
        }
    }
}

TEST (OrbitPlayback, SwingAccentsAndGravity)
{
    // Two beams on ring 2 at 120 BPM: crossings every 2 beats (48000 samples).
    OrbitRun swing ("2,0,0");
    swing.set (pid::orbit_beams, 2.0f);
    swing.set (pid::orbit_swing, 1.0f);
    const auto ons = noteOns (swing.play (4 * 48000));
    ASSERT_EQ (ons.size(), 4u);
    EXPECT_EQ (onsetsOf (ons), (std::vector<long long> { 0, 48000 + 15840, 96000, 144000 + 15840 }))
        << "odd crossings late by a third of the interval";
    EXPECT_EQ (ons[0].velocity, 102) << "first beam: full velocity 0.8";
    EXPECT_EQ (ons[1].velocity, 86) << "other beams: 0.85 of it";

    // Gravity draws from the 48-bit generator seeded 2839: a delay, then a velocity draw.
    OrbitRun gravity ("2,0,0");
    gravity.set (pid::orbit_gravity, 1.0f);
    const auto late = noteOns (gravity.play (512));
    ASSERT_EQ (late.size(), 1u);

    unsigned short xsubi[3] { 2839, 0, 0 };
    auto draw = [&xsubi] { return std::floor (erand48 (xsubi) * 0x1p32) * 0x1p-32; };
    const double x = draw(), x2 = draw();
    EXPECT_EQ (late[0].sample, (long long) (48000.0 * x * 0.015));
    EXPECT_EQ (late[0].velocity, (int) std::lround (0.8 * (1.0 - 0.35 * x2) * 127.0));
}

TEST (OrbitPlayback, MinimumGateIsEightSamples)
{
    // 400 BPM at 8 kHz, 4x, four beams, ring 0: a crossing every 150 samples, gate 7.5 samples.
    OrbitRun run ("0,0,0;0,3,1", 8000.0);
    run.set (pid::orbit_rate, 4.0f);
    run.set (pid::orbit_beams, 4.0f);
    run.set (pid::orbit_gate, 0.0f);

    std::vector<Event> events;
    for (int b = 0; b < 40; ++b)
    {
        PolyEngine::Transport t;
        t.bpm = 400.0;
        const auto block = run.block (64, t);
        events.insert (events.end(), block.begin(), block.end());
    }

    int offs = 0;
    std::array<long long, 128> lastOn {};
    for (const auto& e : events)
    {
        if (e.on)
        {
            lastOn[(size_t) e.note] = e.sample;
            continue;
        }
        ++offs;
        EXPECT_EQ (e.sample - lastOn[(size_t) e.note], 8) << e;
    }
    EXPECT_GT (offs, 20);
}

TEST (OrbitPlayback, PendingTableOverflowDropsTheExcess)
{
    // Sixteen planets at 4x with four beams and full gates: a 65536-sample block at 400 BPM holds
    // over a thousand crossings, far more than the 128 pending slots.
    juce::StringArray planets;
    for (int i = 0; i < 16; ++i)
        planets.add ("0," + juce::String (i * 4) + "," + juce::String (i % 12));
    OrbitRun run (planets.joinIntoString (";").toRawUTF8());
    run.set (pid::orbit_rate, 4.0f);
    run.set (pid::orbit_beams, 4.0f);
    run.set (pid::orbit_gate, 1.0f);

    PolyEngine::Transport t;
    t.bpm = 400.0;
    const auto events = run.block (65536, t);
    EXPECT_LE (run.orbit.getPendingEvents(), OrbitNoteQueue::numSlots);
    EXPECT_EQ (noteOns (events).size(), 64u) << "each queued crossing holds two of the 128 slots";

    std::uint32_t hits = 0;
    for (int slot = 0; slot < OrbitPattern::numSlots; ++slot)
        hits += run.orbit.getHits (slot);
    EXPECT_EQ (hits, 64u) << "dropped crossings are no hits";

    // Playback goes on normally, and stopping releases everything that still sounds.
    for (int b = 0; b < 50; ++b)
    {
        t.ppq += 65536.0 * 400.0 / 60.0 / 48000.0 + b * 512.0 * 400.0 / 60.0 / 48000.0;
        run.block (512, t);
        EXPECT_LE (run.orbit.getPendingEvents(), OrbitNoteQueue::numSlots);
    }
    run.set (pid::orbit_run, 0.0f);
    run.block (512, t);
    for (int note = 0; note < 128; ++note)
        ASSERT_EQ (run.orbit.getNoteCount (note), 0);
    EXPECT_EQ (run.orbit.getPendingEvents(), 0);
}

TEST (OrbitPlayback, StopReleasesNotesAndFreezesTheClock)
{
    OrbitRun run ("2,0,0");
    run.set (pid::orbit_gate, 1.0f);
    EXPECT_EQ (noteOns (run.play (24000)).size(), 1u);

    run.set (pid::orbit_run, 0.0f);
    const auto stop = run.block (512);
    EXPECT_EQ (stop, (std::vector<Event> { { 24000, 48, 0, false } })) << "note-off at sample 0 of the stopping block";
    EXPECT_FALSE (run.orbit.isRunning());
    EXPECT_TRUE (run.play (48000).empty());

    // The own clock stood still at beat 1: the next crossing, beat 4, is three beats away.
    run.set (pid::orbit_run, 1.0f);
    const long long restart = run.clock;
    EXPECT_EQ (onsetsOf (run.play (96000)), (std::vector<long long> { restart + 72000 }));
}

TEST (OrbitPlayback, OwnClockCarriesOnFromWhereTheHostStopped)
{
    OrbitRun run ("2,0,0");
    PolyEngine::Transport t;
    t.playing = true;
    t.ppq = 7.0; // one beat before a crossing
    const auto played = run.block (24000, t);
    EXPECT_TRUE (played.empty());

    t.playing = false;
    t.ppq = 0.0; // a stopped host's position is not used
    const auto events = run.block (512, t);
    EXPECT_EQ (events, (std::vector<Event> { { 24000, 48, 102, true } })) << "beat 8 on the own clock, no release";
    EXPECT_DOUBLE_EQ (run.orbit.getLastStartBeat(), 8.0);
}

TEST (OrbitPlayback, HitCountersFollowTheirSlots)
{
    OrbitRun run ("");
    run.orbit.pattern.setWord (3, OrbitPattern::pack ({ 2, 0, 0 }));  // beat 0, 4, ...
    run.orbit.pattern.setWord (9, OrbitPattern::pack ({ 0, 16, 2 })); // beat 1.5, 3.5, ...
    run.play (4 * 24000);

    for (int slot = 0; slot < OrbitPattern::numSlots; ++slot)
        EXPECT_EQ (run.orbit.getHits (slot), slot == 3 ? 1u : slot == 9 ? 2u : 0u) << "slot " << slot;
}
