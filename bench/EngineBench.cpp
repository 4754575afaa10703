// Engine scenes rendered as a host would call them, reported as realtime factors
// (audio seconds per CPU second).

#include "engine/PolyEngine.h"

#include <benchmark/benchmark.h>

#include <functional>

using namespace vorn::poly;

namespace
{
constexpr int blockSize = 512;

/** Renders `seconds` of audio per iteration through a prepared engine and reports the
    realtime factor. `setup` states the scene's parameter settings. */
void renderScene (benchmark::State& state, double rate, const std::function<void (ParamValues&)>& setup)
{
    PolyEngine engine;
    engine.prepare (rate, blockSize);

    auto values = defaultParamValues();
    setup (values);
    engine.setParameters (values);

    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    const int blocksPerIteration = (int) (rate / blockSize); // about a second of audio
    const juce::ScopedNoDenormals noDenormals;

    for (auto _ : state)
    {
        for (int b = 0; b < blocksPerIteration; ++b)
        {
            buffer.clear();
            engine.process (buffer, midi, {});
        }
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }

    const double audioSeconds = (double) state.iterations() * blocksPerIteration * blockSize / rate;
    state.counters["realtime"] = benchmark::Counter (audioSeconds, benchmark::Counter::kIsRate);
}

/** No voice sounding; echo, space, CUT and mono bass off. */
void idleScene (ParamValues& v)
{
    v[pid::echo_mix] = 0.0f;
    v[pid::space_mix] = 0.0f;
    v[pid::cut_amount] = 0.0f;
    v[pid::cut_mono_bass] = 0.0f;
}

void BM_IdleEngine44k (benchmark::State& state) { renderScene (state, 44100.0, idleScene); }
void BM_IdleEngine48k (benchmark::State& state) { renderScene (state, 48000.0, idleScene); }
} // namespace

BENCHMARK (BM_IdleEngine44k)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_IdleEngine48k)->Unit (benchmark::kMillisecond);

BENCHMARK_MAIN();
