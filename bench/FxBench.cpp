// Effects and output stage at a 48 kHz host rate, reported as ns per stereo sample and as
// realtime factors (audio seconds per CPU second). Flush-to-zero stays off, so a state that
// sinks into subnormals shows up as a slow silent tail.

#include "fx/CutStage.h"
#include "fx/FourBandEq.h"
#include "fx/InsertFx.h"
#include "fx/MasterSection.h"
#include "fx/MonoBass.h"
#include "fx/SafetyLimiter.h"
#include "fx/SpaceReverb.h"
#include "fx/TapeEcho.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <ctime>
#include <functional>
#include <string>
#include <vector>

namespace
{
constexpr double rate = 48000.0;
constexpr int blockSize = 512;
// 94 blocks × 512 = 48128 samples, about 1.003 s at 48 kHz.
constexpr int blocksPerSecond = 94; // about a second of audio
// 24000 samples is half a second at 48 kHz, which is one beat at 120 BPM.
constexpr double beatAt120 = 24000.0;

// These are four equal-length channels. Only the inputs get noise; the outputs start at zero from
// the vector constructor.
struct Buffers
{
    std::vector<float> inL, inR, outL, outR;

    explicit Buffers (int length)
        : inL ((size_t) length), inR ((size_t) length), outL ((size_t) length), outR ((size_t) length)
    {
        // The seed is fixed, so every run and every benchmark gets the same noise. A xorshift
        // state of zero would stay zero, so the seed must be nonzero.
        uint32_t state = 0x9e3779b9u;
        const auto next = [&state]
        {
            state ^= state << 13;
            state ^= state >> 17;
            state ^= state << 5;
            // The state divided by 2^31 lies in [0, 2). Subtracting 1 and halving gives [-0.5,
            // 0.5). For example, a state of 2^31 maps to 0.
            return 0.5f * ((float) state / 2147483648.0f - 1.0f);
        };
        for (size_t i = 0; i < (size_t) length; ++i)
        {
            inL[i] = next();
            inR[i] = next();
        }
    }
};

// This is the CPU time of the calling thread only, so time other threads or processes take does
// not count.
double threadCpuSeconds()
{
    timespec t {};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &t);
    return (double) t.tv_sec + (double) t.tv_nsec * 1.0e-9;
}

// Counts are stereo frames. For example, 10 iterations of 48128 samples in 0.05 s of CPU give
// about 103.9 ns per sample and a realtime factor of 481280 / 48000 / 0.05 ≈ 200.5.
void reportSamples (benchmark::State& state, double samplesPerIteration, double cpuSeconds)
{
    const double samples = (double) state.iterations() * samplesPerIteration;
    state.counters["ns_per_sample"] = cpuSeconds * 1.0e9 / samples;
    state.counters["realtime"] = samples / rate / cpuSeconds;
}

/** Runs `block` over about a second of noise per iteration, in host-sized blocks. */
void runBlocks (benchmark::State& state, const std::function<void (Buffers&)>& block)
{
    Buffers buffers (blockSize);
    // The clock starts once, before the loop, so the loop's own overhead across all iterations is
    // included.
    const double cpuStart = threadCpuSeconds();
    for (auto _ : state)
    {
        for (int b = 0; b < blocksPerSecond; ++b)
            block (buffers);
        benchmark::DoNotOptimize (buffers.outL.data());
        // This makes the output writes count as observable, so the compiler cannot drop them.
        benchmark::ClobberMemory();
    }
    reportSamples (state, (double) blocksPerSecond * blockSize, threadCpuSeconds() - cpuStart);
}

vorn::SpaceReverb::Params hallParams (float decaySeconds)
{
    vorn::SpaceReverb::Params p;
    p.size = 0.5f;
    p.decaySeconds = decaySeconds;
    p.damping = 0.4f;
    p.preDelayMs = 20.0f;
    p.mix = 1.0f;
    p.type = vorn::SpaceReverb::hall;
    return p;
}

vorn::TapeEcho::Params tapeParams (double delaySamples, float feedback)
{
    vorn::TapeEcho::Params p;
    p.delaySamples = delaySamples;
    p.feedback = feedback;
    p.toneHz = 6000.0f;
    p.wow = 0.15f;
    p.pingPong = true;
    p.level = 1.0f;
    p.type = vorn::TapeEcho::tape;
    return p;
}

void BM_SpaceReverbHall (benchmark::State& state)
{
    vorn::SpaceReverb reverb;
    reverb.prepare (rate, blockSize);
    const auto params = hallParams (3.0f);
    runBlocks (state, [&] (Buffers& b)
    {
        // Outputs are zeroed before each call, so each block starts from the same empty output
        // whatever the previous block left.
        std::fill (b.outL.begin(), b.outL.end(), 0.0f);
        std::fill (b.outR.begin(), b.outR.end(), 0.0f);
        reverb.process (b.inL.data(), b.inR.data(), b.outL.data(), b.outR.data(), blockSize, params);
    });
}

void BM_TapeEchoTape (benchmark::State& state)
{
    vorn::TapeEcho echo;
    echo.prepare (rate);
    // Half a beat is 12000 samples, a 250 ms delay, with each repeat at half the level of the one
    // before.
    const auto params = tapeParams (0.5 * beatAt120, 0.5f);
    runBlocks (state, [&] (Buffers& b)
    {
        std::fill (b.outL.begin(), b.outL.end(), 0.0f);
        std::fill (b.outR.begin(), b.outR.end(), 0.0f);
        echo.process (b.inL.data(), b.inR.data(), b.outL.data(), b.outR.data(), blockSize, params);
    });
}

// The default output chain as the engine runs it: CUT 0.3, MONO BASS, the EQ with every band
// at +-3 dB and the low cut at 40 Hz, the limiter, GLUE 0.3, TAPE 0.3, TILT 0.6, VOLUME 1.
void BM_OutputChain (benchmark::State& state)
{
    vorn::poly::CutStage cut;
    vorn::poly::MonoBass monoBass;
    vorn::FourBandEq eq;
    vorn::poly::SafetyLimiter limiter;
    vorn::poly::MasterSection master;
    cut.prepare (rate);
    monoBass.prepare (rate);
    eq.prepare (rate);
    limiter.prepare (rate);
    master.prepare (rate);

    vorn::FourBandEq::Params eqParams;
    eqParams.lowDb = 3.0f;
    eqParams.lowMidDb = -3.0f;
    eqParams.highMidDb = 3.0f;
    eqParams.highDb = -3.0f;
    eqParams.lowCutHz = 40.0f;

    vorn::poly::MasterSection::Params masterParams;
    masterParams.glue = 0.3f;
    masterParams.tape = 0.3f;
    masterParams.tilt = 0.6f;
    masterParams.volume = 1.0f;

    runBlocks (state, [&] (Buffers& b)
    {
        // The chain works in place. Without this copy, each block would re-process the previous
        // block's already-processed output instead of fresh noise.
        std::copy (b.inL.begin(), b.inL.end(), b.outL.begin());
        std::copy (b.inR.begin(), b.inR.end(), b.outR.begin());
        cut.process (b.outL.data(), b.outR.data(), blockSize, 0.3f);
        monoBass.process (b.outL.data(), b.outR.data(), blockSize);
        eq.process (b.outL.data(), b.outR.data(), blockSize, eqParams);
        limiter.process (b.outL.data(), b.outR.data(), blockSize);
        master.process (b.outL.data(), b.outR.data(), blockSize, masterParams);
    });
}

// One slot per type at A 0.6, B 0.4, mix 0.5, one stereo sample per call as the engine runs it.
void BM_InsertFx (benchmark::State& state)
{
    // The type comes from the DenseRange below, one run for each of types 1 to 15.
    const auto type = static_cast<int> (state.range (0));
    vorn::InsertFx slot;
    slot.prepare (rate);
    // This is called once, before runBlocks, so its work sits outside the timed loop.
    slot.ensureTimeEffects (type);
    state.SetLabel (vorn::getInsertParamName (type, 0) + std::string (" / ") + vorn::getInsertParamName (type, 1));

    runBlocks (state, [&] (Buffers& b)
    {
        for (int i = 0; i < blockSize; ++i)
        {
            float l = b.inL[(size_t) i], r = b.inR[(size_t) i];
            // The slot works on one stereo sample in place, with A 0.6, B 0.4, mix 0.5 and one
            // beat at 120 BPM.
            slot.process (l, r, type, 0.6f, 0.4f, 0.5f, beatAt120);
            b.outL[(size_t) i] = l;
            b.outR[(size_t) i] = r;
        }
    });
}

/** Times three seconds after a 0.1 s noise burst, with silence (range 1) or noise (range 0)
    as the input, so the two costs can be compared. */
void runTail (benchmark::State& state, const std::function<void (const float*, const float*, float*, float*, int)>& process,
              const std::function<void()>& reset)
{
    // Any nonzero first argument selects the silent input.
    const bool silent = state.range (0) != 0;
    state.SetLabel (silent ? "silent tail" : "noise");
    Buffers noise (blockSize);
    const std::vector<float> zeros ((size_t) blockSize, 0.0f);
    std::vector<float> outL ((size_t) blockSize), outR ((size_t) blockSize);
    // 282 blocks × 512 = 144384 samples, about 3.008 s.
    constexpr int tailBlocks = 3 * blocksPerSecond;
    double cpuSeconds = 0.0;

    for (auto _ : state)
    {
        // Both the reset and the burst run with timing paused. The burst is 94 / 10 = 9 blocks
        // after integer division, which is 4608 samples or 0.096 s.
        state.PauseTiming();
        reset();
        for (int b = 0; b < blocksPerSecond / 10; ++b)
            process (noise.inL.data(), noise.inR.data(), outL.data(), outR.data(), blockSize);
        state.ResumeTiming();
        // The thread-CPU clock starts only after the burst, and cpuSeconds adds up just the tails.
        // The reported figures therefore exclude the burst.
        const double cpuStart = threadCpuSeconds();

        // In the silent case both channels read the same zero buffer.
        const float* inL = silent ? zeros.data() : noise.inL.data();
        const float* inR = silent ? zeros.data() : noise.inR.data();
        for (int b = 0; b < tailBlocks; ++b)
        {
            std::fill (outL.begin(), outL.end(), 0.0f);
            std::fill (outR.begin(), outR.end(), 0.0f);
            process (inL, inR, outL.data(), outR.data(), blockSize);
        }
        benchmark::DoNotOptimize (outL.data());
        cpuSeconds += threadCpuSeconds() - cpuStart;
    }
    reportSamples (state, (double) tailBlocks * blockSize, cpuSeconds);
}

// The shortest decay (0.2 s): the tail falls 300 dB per second, through the whole float range.
void BM_SpaceReverbTail (benchmark::State& state)
{
    vorn::SpaceReverb reverb;
    reverb.prepare (rate, blockSize);
    const auto params = hallParams (0.2f);
    runTail (state, [&] (const float* inL, const float* inR, float* outL, float* outR, int n)
             { reverb.process (inL, inR, outL, outR, n, params); },
             [&] { reverb.reset(); });
}

// 10 ms repeats at feedback 0.3: each one about 10 dB down, 1000 dB a second.
void BM_TapeEchoTail (benchmark::State& state)
{
    vorn::TapeEcho echo;
    echo.prepare (rate);
    const auto params = tapeParams (480.0, 0.3f);
    runTail (state, [&] (const float* inL, const float* inR, float* outL, float* outR, int n)
             { echo.process (inL, inR, outL, outR, n, params); },
             [&] { echo.reset(); });
}

// The slot types with recirculating states, at full feedback or resonance.
void BM_InsertFxTail (benchmark::State& state)
{
    const auto type = static_cast<int> (state.range (1));
    vorn::InsertFx slot;
    slot.prepare (rate);
    runTail (state, [&] (const float* inL, const float* inR, float* outL, float* outR, int n)
             {
                 for (int i = 0; i < n; ++i)
                 {
                     float l = inL[i], r = inR[i];
                     slot.process (l, r, type, 0.3f, 1.0f, 1.0f, beatAt120);
                     outL[i] = l;
                     outR[i] = r;
                 }
             },
             [&] { slot.reset(); });
    // This is set after runTail, so it replaces the label runTail gave, adding the type's first
    // parameter name.
    state.SetLabel (std::string (state.range (0) != 0 ? "silent tail " : "noise ") + vorn::getInsertParamName (type, 0));
}
} // namespace

BENCHMARK (BM_SpaceReverbHall)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_TapeEchoTape)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_OutputChain)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_InsertFx)->DenseRange (1, 15)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_SpaceReverbTail)->Arg (0)->Arg (1)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_TapeEchoTail)->Arg (0)->Arg (1)->Unit (benchmark::kMillisecond);
// This gives 2 inputs × 8 slot types = 16 runs. The first argument feeds runTail and the second
// picks the type.
BENCHMARK (BM_InsertFxTail)->ArgsProduct ({ { 0, 1 }, { 1, 2, 5, 6, 9, 11, 14, 15 } })->Unit (benchmark::kMillisecond);
