// Engine scenes rendered as a host would call them, reported as realtime factors
// (audio seconds per CPU second). Each voice scene runs once per voice path this CPU has
// (argument path: 0 scalar, 1 SSE lanes, 2 AVX2 lanes), so the paths compare in one run.

#include "VornPolyProcessor.h"
#include "engine/PolyEngine.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <ctime>
#include <functional>
#include <vector>

using namespace vorn::poly;

namespace
{
constexpr int blockSize = 512;

double threadCpuSeconds()
{
    timespec t {};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &t);
    return (double) t.tv_sec + (double) t.tv_nsec * 1.0e-9;
}

/** Renders about a second of audio per iteration through a prepared engine holding `notes`,
    and reports the realtime factor and the cost per voice and internal sample. `setup` states
    the scene's parameter settings (echo, space, CUT and mono bass are off in every scene);
    `texture`, when given, is the sample the voices' grains read. */
LanePath pathOf (const benchmark::State& state)
{
    return (LanePath) state.range (0);
}

void renderScene (benchmark::State& state, double rate, const std::function<void (ParamValues&)>& setup,
                  const std::vector<int>& notes = {}, const TextureSample* texture = nullptr)
{
    PolyEngine engine;
    engine.prepare (rate, blockSize);
    engine.setLanePath (pathOf (state));
    engine.setTexture (texture);

    auto values = defaultParamValues();
    values[pid::echo_mix] = 0.0f;
    values[pid::space_mix] = 0.0f;
    values[pid::cut_amount] = 0.0f;
    values[pid::cut_mono_bass] = 0.0f;
    setup (values);
    engine.setParameters (values);

    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    for (int note : notes)
        midi.addEvent (juce::MidiMessage::noteOn (1, note, 0.8f), 0);
    engine.process (buffer, midi, {});
    midi.clear();
    const int voices = engine.getSoundingVoices();
    const int blocksPerIteration = (int) (rate / blockSize); // about a second of audio
    const juce::ScopedNoDenormals noDenormals;
    const double cpuStart = threadCpuSeconds();

    for (auto _ : state)
    {
        for (int b = 0; b < blocksPerIteration; ++b)
        {
            buffer.clear();
            engine.process (buffer, midi, {});
        }
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }

    // Audio seconds per CPU second of this thread, so other work on a shared machine does not
    // count against the engine.
    const double cpuSeconds = threadCpuSeconds() - cpuStart;
    const double audioSeconds = (double) state.iterations() * blocksPerIteration * blockSize / rate;
    state.counters["realtime"] = audioSeconds / cpuSeconds;
    state.counters["voices"] = voices;

    // CPU time per voice and per internal sample (the whole engine's cost shared out).
    const double internalSamples = audioSeconds * engine.getInternalRate() * std::max (1, voices);
    state.counters["ns_per_voice_sample"] = cpuSeconds * 1.0e9 / internalSamples;

    // The share of group blocks that rendered in lanes rather than falling back to voices.
    const auto counts = engine.getLaneCounts();
    const double groupBlocks = (double) (counts.vector + counts.scalar);
    state.counters["in_lanes"] = groupBlocks > 0.0 ? (double) counts.vector / groupBlocks : 0.0;
}

std::vector<int> heldNotes (int count)
{
    std::vector<int> notes;
    for (int i = 0; i < count; ++i)
        notes.push_back (36 + (i * 7) % 60);
    return notes;
}

void noSetup (ParamValues&) {}

/** 32 voices for 32 notes. */
void thirtyTwoVoices (ParamValues& v)
{
    v[pid::voice_count] = 2.0f;
}

/** Osc A and B SUPER, unison 4, B LINK off (separate filters), two LFOs and four matrix slots. */
void heavyScene (ParamValues& v)
{
    v[pid::voice_count] = 2.0f;
    v[pid::osc_a_super] = 1.0f;
    v[pid::osc_b_on] = 1.0f;
    v[pid::osc_b_super] = 1.0f;
    v[pid::unison] = 4.0f;
    v[pid::layer_b_link] = 0.0f;
    v[pid::filter_b_type] = 1.0f;
    v[pid::mod1_src] = 1.0f; v[pid::mod1_dst] = 11.0f; v[pid::mod1_amt] = 0.3f;
    v[pid::mod2_src] = 2.0f; v[pid::mod2_dst] = 15.0f; v[pid::mod2_amt] = 0.5f;
    v[pid::mod3_src] = 3.0f; v[pid::mod3_dst] = 4.0f; v[pid::mod3_amt] = 0.2f;
    v[pid::mod4_src] = 7.0f; v[pid::mod4_dst] = 9.0f; v[pid::mod4_amt] = 0.4f;
}

/** Osc A and B both SUPER with B on its own filter: one voice. */
void superPairScene (ParamValues& v)
{
    v[pid::osc_a_super] = 1.0f;
    v[pid::osc_b_on] = 1.0f;
    v[pid::osc_b_super] = 1.0f;
    v[pid::layer_b_link] = 0.0f;
}

/** The filter's drive at full (ladder, LP 12): the saturating stages' own cost. */
void ladderDriveScene (ParamValues& v)
{
    v[pid::filter_drive] = 1.0f;
}

void svfDriveScene (ParamValues& v)
{
    v[pid::filter_drive] = 1.0f;
    v[pid::filter_type] = 1.0f;
}

void lp12Scene (ParamValues& v)
{
    v[pid::filter_type] = 1.0f;
}

/** GRIT at full: filter drive, CUT and tape at once. */
void gritScene (ParamValues& v)
{
    v[pid::macro_grit] = 1.0f;
}

/** Eight seconds of a 220 Hz saw with a slow swell at 48 kHz, as a loaded sample would be. */
TextureSample makeTexture()
{
    TextureSample t;
    t.sampleRate = 48000.0;
    t.data.resize (8 * 48000);
    for (size_t i = 0; i < t.data.size(); ++i)
    {
        const double seconds = (double) i / t.sampleRate;
        const double saw = 2.0 * (seconds * 220.0 - std::floor (seconds * 220.0)) - 1.0;
        t.data[i] = (float) (0.8 * saw * (0.6 + 0.4 * std::sin (seconds * 1.7)));
    }
    return t;
}

/** The texture at full density with 500 ms grains: eight grains all the time. */
void textureScene (ParamValues& v)
{
    v[pid::tex_level] = 0.7f;
    v[pid::tex_density] = 1.0f;
    v[pid::tex_size] = 500.0f;
}

void BM_TextureOneVoice (benchmark::State& state)
{
    static const TextureSample texture = makeTexture();
    renderScene (state, 48000.0, textureScene, { 60 }, &texture);
}

/** The whole processor (default sound with its effects) holding 32 notes on 32 voices at
    48 kHz in blocks of 512, as a host plays it. */
void BM_Processor32Notes (benchmark::State& state)
{
    constexpr double rate = 48000.0;
    const juce::ScopedJuceInitialiser_GUI gui;
    VornPolyProcessor processor;
    processor.setPlayConfigDetails (0, 2, rate, blockSize);
    auto& voices = processor.param (pid::voice_count);
    voices.setValueNotifyingHost (voices.convertTo0to1 (2.0f));
    processor.prepareToPlay (rate, blockSize);
    processor.engine.setLanePath (pathOf (state));

    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    for (int note : heldNotes (32))
        midi.addEvent (juce::MidiMessage::noteOn (1, note, 0.8f), 0);
    processor.processBlock (buffer, midi);
    midi.clear();
    const int blocksPerIteration = (int) (rate / blockSize);
    const double cpuStart = threadCpuSeconds();

    for (auto _ : state)
    {
        for (int b = 0; b < blocksPerIteration; ++b)
        {
            buffer.clear();
            processor.processBlock (buffer, midi);
        }
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }

    const double audioSeconds = (double) state.iterations() * blocksPerIteration * blockSize / rate;
    state.counters["realtime"] = audioSeconds / (threadCpuSeconds() - cpuStart);
    state.counters["voices"] = processor.engine.getSoundingVoices();
}

void BM_IdleEngine44k (benchmark::State& state) { renderScene (state, 44100.0, noSetup); }
void BM_IdleEngine48k (benchmark::State& state) { renderScene (state, 48000.0, noSetup); }
void BM_InitOneVoice (benchmark::State& state) { renderScene (state, 48000.0, noSetup, { 60 }); }
void BM_InitChord8 (benchmark::State& state) { renderScene (state, 48000.0, noSetup, heldNotes (8)); }
void BM_Init32Notes (benchmark::State& state) { renderScene (state, 48000.0, thirtyTwoVoices, heldNotes (32)); }
void BM_LadderDriveChord8 (benchmark::State& state) { renderScene (state, 48000.0, ladderDriveScene, heldNotes (8)); }
void BM_Lp12Chord8 (benchmark::State& state) { renderScene (state, 48000.0, lp12Scene, heldNotes (8)); }
void BM_Lp12DriveChord8 (benchmark::State& state) { renderScene (state, 48000.0, svfDriveScene, heldNotes (8)); }
void BM_GritChord8 (benchmark::State& state) { renderScene (state, 48000.0, gritScene, heldNotes (8)); }
void BM_Heavy8Notes (benchmark::State& state) { renderScene (state, 48000.0, heavyScene, heldNotes (8)); }
void BM_SuperPairOneVoice (benchmark::State& state) { renderScene (state, 48000.0, superPairScene, { 60 }); }
/** One run per voice path this CPU has. */
void everyPath (benchmark::internal::Benchmark* b)
{
    b->ArgName ("path");
    for (auto path : { LanePath::scalar, LanePath::sse, LanePath::avx2 })
        if (isLanePathAvailable (path))
            b->Arg ((int) path);
}
} // namespace

BENCHMARK (BM_Processor32Notes)->Apply (everyPath)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_IdleEngine44k)->Apply (everyPath)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_IdleEngine48k)->Apply (everyPath)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_InitOneVoice)->Apply (everyPath)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_InitChord8)->Apply (everyPath)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_Init32Notes)->Apply (everyPath)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_LadderDriveChord8)->Apply (everyPath)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_Lp12Chord8)->Apply (everyPath)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_Lp12DriveChord8)->Apply (everyPath)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_GritChord8)->Apply (everyPath)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_Heavy8Notes)->Apply (everyPath)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_SuperPairOneVoice)->Apply (everyPath)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_TextureOneVoice)->Apply (everyPath)->Unit (benchmark::kMillisecond);

BENCHMARK_MAIN();
