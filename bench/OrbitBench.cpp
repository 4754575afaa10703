// ORBIT alone, as the processor runs it once per host block, reported per block and as a
// realtime factor (audio seconds per CPU second).

#include "orbit/OrbitSequencer.h"

#include <benchmark/benchmark.h>

using namespace vorn::poly;

namespace
{
constexpr int orbitBlock = 512;
constexpr double orbitRate = 48000.0;

/** Sixteen planets over all four rings at 4x with four beams, on the own clock. */
void BM_Orbit16Planets4x (benchmark::State& state)
{
    OrbitSequencer orbit;
    orbit.prepare (orbitRate);

    juce::StringArray planets;
    for (int i = 0; i < OrbitPattern::numSlots; ++i)
        planets.add (juce::String (i % 4) + "," + juce::String (i * 4) + "," + juce::String (i % 12));
    orbit.fromString (planets.joinIntoString (";"));

    auto values = defaultParamValues();
    values[pid::orbit_run] = 1.0f;
    values[pid::orbit_rate] = 4.0f;
    values[pid::orbit_beams] = 4.0f;
    values[pid::orbit_swing] = 0.3f;
    values[pid::orbit_gravity] = 0.3f;

    juce::MidiBuffer midi;
    midi.ensureSize (8192);
    const PolyEngine::Transport transport;

    for (auto _ : state)
    {
        midi.clear();
        orbit.updateHeldList (values);
        orbit.process (midi, orbitBlock, transport, values);
        benchmark::DoNotOptimize (midi.data.getRawDataPointer());
    }

    const double audioSeconds = (double) state.iterations() * orbitBlock / orbitRate;
    state.counters["realtime"] = benchmark::Counter (audioSeconds, benchmark::Counter::kIsRate);
}
} // namespace

BENCHMARK (BM_Orbit16Planets4x)->Unit (benchmark::kNanosecond);
