#include "orbit/OrbitSequencer.h"

#include "engine/BlockValues.h"

#include <algorithm>
#include <cmath>

namespace vorn::poly
{
namespace
{
constexpr std::array<double, 4> ringLaps { 2.0, 1.5, 1.0, 0.5 }; // laps per 4/4 bar
constexpr std::array<int, 4> ringOctaves { 1, 0, 0, -1 };
constexpr std::array<double, 5> rates { 0.25, 0.5, 1.0, 2.0, 4.0 }; // "1/4x" .. "4x"

struct Scale
{
    std::array<int, 12> steps;
    int count;
};

// In the order of the ORBIT scale choice: MAJOR, MINOR, DORIAN, PHRYGIAN, LYDIAN, MIXOLYDIAN,
// HARMONIC MINOR, MINOR PENTA, MAJOR PENTA, BLUES, WHOLE TONE, CHROMATIC.
constexpr std::array<Scale, 12> scales { {
    { { 0, 2, 4, 5, 7, 9, 11 }, 7 },
    { { 0, 2, 3, 5, 7, 8, 10 }, 7 },
    { { 0, 2, 3, 5, 7, 9, 10 }, 7 },
    { { 0, 1, 3, 5, 7, 8, 10 }, 7 },
    { { 0, 2, 4, 6, 7, 9, 11 }, 7 },
    { { 0, 2, 4, 5, 7, 9, 10 }, 7 },
    { { 0, 2, 3, 5, 7, 8, 11 }, 7 },
    { { 0, 3, 5, 7, 10 }, 5 },
    { { 0, 2, 4, 7, 9 }, 5 },
    { { 0, 3, 5, 6, 7, 10 }, 6 },
    { { 0, 2, 4, 6, 8, 10 }, 6 },
    { { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11 }, 12 },
} };

constexpr double beatsPerLapUnit = 0.25; // four beats to the bar, whatever the host's metre
constexpr double jumpBeats = 0.05;       // a larger gap between blocks is a transport jump
constexpr double swingShare = 0.33;      // full swing delays odd crossings by a third of the interval
constexpr double gravitySeconds = 0.015; // full gravity delays a note by up to 15 ms
constexpr double gravityVelocity = 0.35;
constexpr double offBeamAccent = 0.85;
constexpr int minGateSamples = 8;
constexpr int scaleBaseNote = 48;
constexpr double maxDelaySamples = 1 << 28; // keeps event times far from int overflow
constexpr double maxHostBeat = 1.0e9;

// Crossings at simple tempos often fall exactly half-way between samples, where rounding must
// go up as exact arithmetic would. The start beat carries rounding error (a host's position,
// or a sum of block lengths), so ties are nudged by far more than that error and far less
// than any real distance between a crossing and a half sample.
constexpr double tieSamples = 1.0e-6;

/** The whole part of a sample count. */
int wholeSamples (double samples) noexcept
{
    return (int) std::min (samples, maxDelaySamples);
}

int orbitInt (const ParamValues& values, int index) noexcept
{
    return nearestInt (values[(size_t) index]);
}
} // namespace

struct OrbitSequencer::BlockSettings
{
    double start = 0.0;
    double end = 0.0;
    double beatsPerSample = 0.0;
    int numSamples = 0;
    double rate = 1.0;
    int beams = 1;
    double gate = 0.5;
    double swing = 0.0;
    double gravity = 0.0;
    double velocity = 0.8;
    bool scaleSource = true;
    int root = 0;
    int scale = 0;
    int octave = 0;
};

double OrbitSequencer::lapsPerBar (int ring) noexcept
{
    return ringLaps[(size_t) std::clamp (ring, 0, 3)];
}

int OrbitSequencer::ringOctave (int ring) noexcept
{
    return ringOctaves[(size_t) std::clamp (ring, 0, 3)];
}

double OrbitSequencer::rateFactor (int rateChoice) noexcept
{
    return rates[(size_t) std::clamp (rateChoice, 0, 4)];
}

int OrbitSequencer::scaleNote (int degree, int ring, int root, int scale, int octave) noexcept
{
    const auto& s = scales[(size_t) std::clamp (scale, 0, 11)];
    const int d = std::max (degree, 0);
    return s.steps[(size_t) (d % s.count)] + std::clamp (root, 0, 11) + scaleBaseNote + 12 * (d / s.count)
         + 12 * (ringOctave (ring) + octave);
}

void OrbitSequencer::prepare (double rate)
{
    sampleRate = rate > 0.0 ? rate : 48000.0;
    clockBeat = 0.0;
    lastEndBeat = -1.0;
    running = false;
    notes.reset();
    heldKeys.clear();
}

void OrbitSequencer::setKeyHeld (int note, bool held) noexcept
{
    heldKeys.setKeyHeld (note, held);
}

void OrbitSequencer::updateHeldList (const ParamValues& values) noexcept
{
    heldKeys.update (values[pid::orbit_latch] >= 0.5f);
}

void OrbitSequencer::allOff (juce::MidiBuffer& out) noexcept
{
    notes.allOff (out);
}

std::uint32_t OrbitSequencer::getHits (int slot) const noexcept
{
    return slot >= 0 && slot < OrbitPattern::numSlots ? hits[(size_t) slot].load (std::memory_order_relaxed) : 0u;
}

void OrbitSequencer::process (juce::MidiBuffer& out, int numSamples, const PolyEngine::Transport& transport,
                              const ParamValues& values) noexcept
{
    if (values[pid::orbit_run] < 0.5f)
    {
        if (running)
            allOff (out);
        running = false;
        return;
    }

    BlockSettings b;
    b.numSamples = std::max (numSamples, 0);
    b.rate = rateFactor (orbitInt (values, pid::orbit_rate));
    b.beams = std::clamp (orbitInt (values, pid::orbit_beams), 1, 4);
    b.gate = std::clamp ((double) values[pid::orbit_gate], 0.05, 1.0);
    b.swing = values[pid::orbit_swing];
    b.gravity = values[pid::orbit_gravity];
    b.velocity = values[pid::orbit_velocity];
    b.scaleSource = orbitInt (values, pid::orbit_source) != 0;
    b.root = std::clamp (orbitInt (values, pid::orbit_root), 0, 11);
    b.scale = std::clamp (orbitInt (values, pid::orbit_scale), 0, 11);
    b.octave = orbitInt (values, pid::orbit_octave);

    const double bpm = std::isfinite (transport.bpm) ? std::clamp (transport.bpm, 20.0, 400.0) : 120.0;
    b.beatsPerSample = bpm / 60.0 / sampleRate;
    // A position beyond any real song (or not a number) is not followed: the crossing indices
    // must stay far inside 64-bit integers.
    if (transport.playing && std::abs (transport.ppq) < maxHostBeat)
    {
        b.start = transport.ppq;
        b.end = b.start + b.numSamples * b.beatsPerSample;
    }
    else
    {
        b.start = clockBeat;
        ownClock.follow (clockBeat, b.beatsPerSample);
        b.end = ownClock.advance (b.numSamples);
    }

    // The host jumped or looped, or took over from the own clock: nothing may hang.
    if (running && std::abs (b.start - lastEndBeat) > jumpBeats)
        allOff (out);
    running = true;

    for (int slot = 0; slot < OrbitPattern::numSlots; ++slot)
    {
        const auto word = pattern.getWord (slot);
        if (OrbitPattern::isActive (word))
            playPlanet (slot, OrbitPattern::unpack (word), b);
    }

    notes.dispatch (out, b.numSamples);

    clockBeat = b.end;
    lastEndBeat = b.end;
    lastStartBeat.store (b.start, std::memory_order_relaxed);
}

void OrbitSequencer::playPlanet (int slot, const OrbitPlanet& planet, const BlockSettings& b) noexcept
{
    const double lapsPerBeat = lapsPerBar (planet.ring) * b.rate * beatsPerLapUnit;
    const double phase = planet.phase / 64.0;
    const double beams = b.beams;

    // One candidate either side of the block's range, so rounding at the edges loses nothing;
    // the sample test below keeps each crossing in exactly one block.
    const auto first = (std::int64_t) std::ceil (beams * (phase + b.start * lapsPerBeat)) - 1;
    const auto last = (std::int64_t) std::floor (beams * (phase + b.end * lapsPerBeat)) + 1;

    const double intervalBeats = 1.0 / (beams * lapsPerBeat);
    const int swingDelay = b.swing > 0.0 ? wholeSamples (intervalBeats * b.swing * swingShare / b.beatsPerSample) : 0;
    int gate = wholeSamples (intervalBeats * b.gate / b.beatsPerSample);
    if (gate < minGateSamples + 1)
        gate = minGateSamples;

    for (auto n = first; n <= last; ++n)
    {
        const double beat = ((double) n / beams - phase) / lapsPerBeat;
        const double offset = (beat - b.start) / b.beatsPerSample + 0.5 + tieSamples;
        if (offset < 0.0 || offset >= (double) b.numSamples)
            continue;

        int time = (int) offset + ((n & 1) != 0 ? swingDelay : 0);
        if (b.gravity > 0.0)
            time += wholeSamples (sampleRate * b.gravity * rng.nextUnit() * gravitySeconds);

        const int note = noteFor (planet, b);
        if (note < 0 || note > 127)
            continue;

        const double accent = n % b.beams == 0 ? 1.0 : offBeamAccent;
        const double velocity = accent * b.velocity * (1.0 - gravityVelocity * b.gravity * rng.nextUnit());

        if (notes.add (time, note, (float) std::clamp (velocity, 0.05, 1.0), gate))
            hits[(size_t) slot].fetch_add (1, std::memory_order_relaxed);
    }
}

int OrbitSequencer::noteFor (const OrbitPlanet& planet, const BlockSettings& b) const noexcept
{
    const int d = planet.degree;
    if (b.scaleSource)
        return scaleNote (d, planet.ring, b.root, b.scale, b.octave);

    const int count = heldKeys.getCount();
    if (count == 0)
        return -1;
    return heldKeys.getKey (d % count) + 12 * (d / count) + 12 * (ringOctave (planet.ring) + b.octave);
}
} // namespace vorn::poly
