/*
 * Runs the synth engine one host block at a time. prepare() picks the oversampling factor, sizes
 * the voice, layer and send buses and resets every stage; it must run before process(). process()
 * rebuilds the block values from the parameter snapshot and renders voices into the internal-rate
 * voice bus, split at each MIDI event's sample. It then decimates to the host-rate layer bus, runs
 * the layer inserts and mixes the layers into the host buffer and send buses. Cut, master inserts,
 * echo, space, send returns and the output chain all work in place on the host buffer, and the
 * result finally lands in the scope tap.
 */
#include "engine/PolyEngine.h"

#include "engine/Tempo.h"

#include <algorithm>
#include <cmath>

namespace vorn::poly
{
namespace
{
// prepare() raises any smaller maximum block size to this, so the buses always hold at least 32
// host samples.
constexpr int minBlock = 32;
// Host rates below this run the voices at twice the rate: 44100 gives an internal 88200, while
// 96000 stays at 1x.
constexpr double oversamplingLimitHz = 88200.0;
// Host samples of delay the decimators add, counted in the latency only while oversampling is 2.
constexpr int decimatorLatency = 15;

// Indices into `slots`, in the order FX 1, FX 2, Send 1, Send 2.
enum Slot
{
    fx1,
    fx2,
    send1,
    send2
};

// Compared with the rounded fx1_target / fx2_target values to decide where an insert slot runs.
enum Target
{
    targetMaster,
    targetLayerA,
    targetLayerB
};

// Channel indices of `sendBus`, left before right; the send-return code reads `channel` and
// `channel + 1`.
enum SendChannel
{
    echoL,
    echoR,
    spaceL,
    spaceR,
    send1L,
    send1R,
    send2L,
    send2R
};
} // namespace

PolyEngine::PolyEngine()
    : values (defaultParamValues())
{
    // Gives getBlockValues() defaults-based values before the first process() call.
    block = makeBlockValues (values);
}

void PolyEngine::prepare (double sampleRate, int maxBlockSize)
{
    hostRate = sampleRate > 0.0 ? sampleRate : 48000.0;
    oversampling = hostRate < oversamplingLimitHz ? 2 : 1;
    maxBlock = std::max (maxBlockSize, minBlock);

    // The voice bus holds internal-rate samples, so it is oversampling times longer than the
    // host-rate buses.
    voiceBus.setSize (4, maxBlock * oversampling);
    layerBus.setSize (4, maxBlock);
    sendBus.setSize (8, maxBlock);
    voiceBus.clear();
    layerBus.clear();
    sendBus.clear();

    for (auto& d : decimators)
        d.reset();
    // The decimators were just reset, so layer B's history is already silence.
    layerBSilent = true;

    for (auto& s : slots)
        s.prepare (hostRate);

    echo.prepare (hostRate);
    space.prepare (hostRate, maxBlock);
    cut.prepare (hostRate);
    monoBass.prepare (hostRate);
    eq.prepare (hostRate);
    limiter.prepare (hostRate);
    master.prepare (hostRate);
    for (auto& d : outputDcBlock)
    {
        d.prepare (hostRate);
        d.reset();
    }

    // Envelopes, voice DC blockers and noise run at the voices' rate; every other stage above runs
    // at the host rate.
    const double internalRate = getInternalRate();
    for (auto& v : voices)
    {
        for (auto* e : { &v.ampA, &v.filterEnvA, &v.ampB, &v.filterEnvB })
            e->prepare (internalRate);
        for (auto* d : { &v.dcBlockA, &v.dcBlockB })
        {
            d->prepare (internalRate);
            d->reset();
        }
        v.osc.noise.setSampleRate (internalRate);
    }

    allNotesOff (true);
    laneCounts = {};
    modWheel = pressure = bend = 0.0f;
    sustainPedal = false;
    previousHold = false;
    lfo2Phase = 0.0;
    voiceControls = makeVoiceControls (values);

    scope.fill (0.0f);
    // The release store pairs with the acquire load in getScopeCounter(), so an editor that sees
    // the counter also sees the cleared scope.
    scopeCounter.store (0, std::memory_order_release);
    soundingVoices.store (0, std::memory_order_relaxed);
}

int PolyEngine::getLatencySamples() const noexcept
{
    return limiter.getLookahead() + (oversampling == 2 ? decimatorLatency : 0);
}

void PolyEngine::process (juce::AudioBuffer<float>& buffer, const juce::MidiBuffer& midi, const Transport& transport) noexcept
{
    // Samples past the prepared maximum are not rendered and stay as the caller passed them.
    const int n = std::min (buffer.getNumSamples(), maxBlock);

    // 1. Block values, the texture for this call and the HOLD release edge.
    currentTexture = pendingTexture.load (std::memory_order_acquire);
    // Rebuilt on every call, so parameter changes take effect at block boundaries.
    block = makeBlockValues (values);
    voiceControls = makeVoiceControls (values);
    const bool hold = values[pid::pad_hold] >= 0.5f;
    // Only the falling edge of HOLD releases held notes; `previousHold` carries the state across
    // calls.
    if (previousHold && ! hold)
        releaseHold();
    previousHold = hold;

    // 2-3. Voices, with every event applied at its own sample.
    for (int ch = 0; ch < voiceBus.getNumChannels(); ++ch)
        juce::FloatVectorOperations::clear (voiceBus.getWritePointer (ch), n * oversampling);

    // Host samples rendered so far. Each event first renders up to its own position and then
    // applies, so it acts from that sample on. With events at 0 and 100 and n = 256, the event at
    // 0 applies at once, then 0..99 render, the second event applies, and 100..255 render.
    // Positions are clamped to 0..n.
    int rendered = 0;
    for (const auto metadata : midi)
    {
        const int position = std::clamp (metadata.samplePosition, 0, n);
        if (position > rendered)
        {
            renderVoices (rendered, position - rendered, transport);
            rendered = position;
        }
        handleEvent (MidiBytes (metadata.data, metadata.numBytes));
    }
    if (n > rendered)
        renderVoices (rendered, n - rendered, transport);

    // Voices have still advanced, so the sounding-voice count is updated even though nothing
    // reaches the buffer.
    if (n <= 0 || buffer.getNumChannels() < 2)
    {
        soundingVoices.store (countBusyVoices(), std::memory_order_relaxed);
        return;
    }

    // 4. Back to the host rate.
    decimate (n);

    // 5-6. Layer inserts.
    const double beatSamples = beatSeconds (transport.bpm) * hostRate;
    runLayerInserts (n, beatSamples);

    // 7. Bus mix into the host buffer and the send buses.
    float* mainL = buffer.getWritePointer (0);
    float* mainR = buffer.getWritePointer (1);
    mixBuses (mainL, mainR, n);

    // 8. CUT and mono bass.
    if (block.cut > 0.001f)
        cut.process (mainL, mainR, n, block.cut);
    if (values[pid::cut_mono_bass] >= 0.5f)
        monoBass.process (mainL, mainR, n);

    // 9-13. Master inserts, dry duck, echo, space and send returns.
    runMasterInserts (mainL, mainR, n, beatSamples);

    // The dry path drops as the echo and space mixes rise: echoMix 1 and spaceMix 0.5 give 0.7 ×
    // 0.8 = 0.56. Gains within 0.0001 of unity skip the multiply.
    const float duck = (1.0f - 0.3f * block.echoMix) * (1.0f - 0.4f * block.spaceMix);
    if (duck < 0.9999f)
    {
        juce::FloatVectorOperations::multiply (mainL, duck, n);
        juce::FloatVectorOperations::multiply (mainR, duck, n);
    }

    runEchoAndSpace (mainL, mainR, n, beatSamples);
    runSendReturns (mainL, mainR, n, beatSamples);

    // 14-15. Output chain and taps.
    runOutputChain (mainL, mainR, n);
    publishTaps (mainL, mainR, n);
}

// Poly pressure (data2) and channel pressure (data1) both write the one `pressure`. Bend joins the
// 14-bit value data2 << 7 | data1 around 8192: 0 gives -1, 8192 gives 0 and 16383 gives about
// 0.99988. CC 120 calls allNotesOff(true) and CC 123 calls allNotesOff(false).
void PolyEngine::handleEvent (const MidiBytes& m) noexcept
{
    if (m.isNoteOn())
        noteOn (m.data1, (float) m.data2 / 127.0f);
    else if (m.isNoteOff())
        noteOff (m.data1);
    else if (m.type == 0xA0 && m.size >= 3)
        pressure = (float) m.data2 / 127.0f;
    else if (m.type == 0xD0 && m.size >= 2)
        pressure = (float) m.data1 / 127.0f;
    else if (m.type == 0xE0 && m.size >= 3)
        bend = std::clamp ((float) ((m.data2 << 7 | m.data1) - 8192) / 8192.0f, -1.0f, 1.0f);
    else if (m.type == 0xB0 && m.size >= 3)
    {
        const int value = m.data2;
        switch (m.data1)
        {
            case 1: modWheel = (float) value / 127.0f; break;
            case 64: setSustainPedal (value >= 64); break;
            case 120: allNotesOff (true); break;
            case 123: allNotesOff (false); break;
            default: break;
        }
    }
}

// Copies the voice bus straight across at 1x; at 2x each of the four channels runs through its own
// decimator, turning 2n internal samples into n.
void PolyEngine::decimate (int n) noexcept
{
    for (int ch = 0; ch < 4; ++ch)
    {
        const float* in = voiceBus.getReadPointer (ch);
        float* out = layerBus.getWritePointer (ch);

        if (oversampling == 1)
        {
            juce::FloatVectorOperations::copy (out, in, n);
            continue;
        }

        // While layer B shares layer A's path its bus is silent: once a silent block has
        // flushed the decimators' history, their output is silence too.
        const bool layerB = ch >= 2;
        // Decimating is skipped only while layer B shares A's path and the previous call left its
        // decimators flushed.
        if (layerB && ! block.bSeparate && layerBSilent)
        {
            juce::FloatVectorOperations::clear (out, n);
            continue;
        }

        decimators[(size_t) ch].process (in, out, n);
    }

    // For the next call: true only if B is not separate and this block's 2n internal samples are
    // at least the decimator's tap count, enough to flush out anything older.
    layerBSilent = ! block.bSeparate && 2 * n >= HalfbandDecimator::numTaps;
}

// Each slot has a single target parameter, so at most one of its two routes passes and a slot
// never processes both layers in one call. Type 0 means the slot is off.
void PolyEngine::runLayerInserts (int n, double beatSamples) noexcept
{
    struct Route
    {
        Slot slot;
        Target target;
        int channel;
        int type, a, b, mix;
    };

    // FX 1 then FX 2 on layer A, then FX 1 then FX 2 on layer B.
    static constexpr Route routes[] = {
        { fx1, targetLayerA, 0, pid::fx1_type, pid::fx1_a, pid::fx1_b, pid::fx1_mix },
        { fx2, targetLayerA, 0, pid::fx2_type, pid::fx2_a, pid::fx2_b, pid::fx2_mix },
        { fx1, targetLayerB, 2, pid::fx1_type, pid::fx1_a, pid::fx1_b, pid::fx1_mix },
        { fx2, targetLayerB, 2, pid::fx2_type, pid::fx2_a, pid::fx2_b, pid::fx2_mix },
    };

    for (const auto& r : routes)
    {
        const int targetParam = r.slot == fx1 ? pid::fx1_target : pid::fx2_target;
        const int type = nearestInt (values[(size_t) r.type]);
        if (nearestInt (values[(size_t) targetParam]) != r.target || type == 0)
            continue;

        auto& slot = slots[(size_t) r.slot];
        const float a = values[(size_t) r.a], b = values[(size_t) r.b], mix = values[(size_t) r.mix];
        float* left = layerBus.getWritePointer (r.channel);
        float* right = layerBus.getWritePointer (r.channel + 1);

        // Works in place on the layer bus, one stereo sample at a time, before the layers are
        // mixed.
        for (int i = 0; i < n; ++i)
            slot.process (left[i], right[i], type, a, b, mix, beatSamples);
    }
}

// The main output is the sum A + B. Each send bus is a per-layer weighted sum of the same
// host-rate layer signals, taken after the layer inserts.
void PolyEngine::mixBuses (float* mainL, float* mainR, int n) noexcept
{
    const float* aL = layerBus.getReadPointer (0);
    const float* aR = layerBus.getReadPointer (1);
    const float* bL = layerBus.getReadPointer (2);
    const float* bR = layerBus.getReadPointer (3);

    const float echoA = values[pid::echo_send_a], echoB = values[pid::echo_send_b];
    const float spaceA = values[pid::space_send_a], spaceB = values[pid::space_send_b];

    float* eL = sendBus.getWritePointer (echoL);
    float* eR = sendBus.getWritePointer (echoR);
    float* sL = sendBus.getWritePointer (spaceL);
    float* sR = sendBus.getWritePointer (spaceR);

    for (int i = 0; i < n; ++i)
    {
        mainL[i] = aL[i] + bL[i];
        mainR[i] = aR[i] + bR[i];
        eL[i] = aL[i] * echoA + bL[i] * echoB;
        eR[i] = aR[i] * echoA + bR[i] * echoB;
        sL[i] = aL[i] * spaceA + bL[i] * spaceB;
        sR[i] = aR[i] * spaceA + bR[i] * spaceB;
    }

    // Send 1 and 2 buses are filled only while some send type is active; runSendReturns reads a
    // bus only when its type is nonzero.
    if (nearestInt (values[pid::send1_type]) <= 0 && nearestInt (values[pid::send2_type]) <= 0)
        return;

    const float s1A = values[pid::send1_send_a], s1B = values[pid::send1_send_b];
    const float s2A = values[pid::send2_send_a], s2B = values[pid::send2_send_b];
    float* s1L = sendBus.getWritePointer (send1L);
    float* s1R = sendBus.getWritePointer (send1R);
    float* s2L = sendBus.getWritePointer (send2L);
    float* s2R = sendBus.getWritePointer (send2R);

    for (int i = 0; i < n; ++i)
    {
        s1L[i] = aL[i] * s1A + bL[i] * s1B;
        s1R[i] = aR[i] * s1A + bR[i] * s1B;
        s2L[i] = aL[i] * s2A + bL[i] * s2B;
        s2R[i] = aR[i] * s2A + bR[i] * s2B;
    }
}

void PolyEngine::runMasterInserts (float* mainL, float* mainR, int n, double beatSamples) noexcept
{
    const int type1 = nearestInt (values[pid::fx1_type]);
    const int type2 = nearestInt (values[pid::fx2_type]);
    const bool run1 = nearestInt (values[pid::fx1_target]) == targetMaster && type1 != 0;
    const bool run2 = nearestInt (values[pid::fx2_target]) == targetMaster && type2 != 0;

    if (! run1 && ! run2)
        return;

    auto& slot1 = slots[fx1];
    auto& slot2 = slots[fx2];
    const float a1 = values[pid::fx1_a], b1 = values[pid::fx1_b], m1 = values[pid::fx1_mix];
    const float a2 = values[pid::fx2_a], b2 = values[pid::fx2_b], m2 = values[pid::fx2_mix];

    // FX 1 and FX 2 run in series on each sample, FX 1 first.
    for (int i = 0; i < n; ++i)
    {
        if (run1)
            slot1.process (mainL[i], mainR[i], type1, a1, b1, m1, beatSamples);
        if (run2)
            slot2.process (mainL[i], mainR[i], type2, a2, b2, m2, beatSamples);
    }
}

void PolyEngine::runEchoAndSpace (float* mainL, float* mainR, int n, double beatSamples) noexcept
{
    if (block.echoMix > 0.0f)
    {
        TapeEcho::Params p;
        // The delay is the chosen division in beats times a beat in host samples.
        p.delaySamples = divisionBeats (nearestInt (values[pid::echo_div])) * beatSamples;
        p.feedback = values[pid::echo_feedback];
        // Tone maps 0..1 exponentially: 0 gives 500 Hz, 0.5 about 2449 Hz and 1 gives 12000 Hz.
        p.toneHz = 500.0f * std::pow (24.0f, values[pid::echo_tone]);
        p.wow = values[pid::echo_wow];
        p.pingPong = values[pid::echo_pingpong] >= 0.5f;
        p.level = block.echoMix;
        p.type = nearestInt (values[pid::echo_type]);
        echo.process (sendBus.getReadPointer (echoL), sendBus.getReadPointer (echoR), mainL, mainR, n, p);
    }

    const bool freeze = values[pid::pad_freeze] >= 0.5f;
    // Space also runs at zero mix while frozen, so its frozen state keeps being processed.
    if (block.spaceMix > 0.0f || freeze)
    {
        SpaceReverb::Params p;
        p.size = block.spaceSize;
        p.decaySeconds = block.spaceDecaySeconds;
        p.damping = values[pid::space_damp];
        p.preDelayMs = values[pid::space_pre];
        p.freeze = freeze;
        p.mix = block.spaceMix;
        p.type = nearestInt (values[pid::space_type]);
        space.process (sendBus.getReadPointer (spaceL), sendBus.getReadPointer (spaceR), mainL, mainR, n, p);
    }
}

void PolyEngine::runSendReturns (float* mainL, float* mainR, int n, double beatSamples) noexcept
{
    struct Send
    {
        Slot slot;
        int type, a, b, ret;
        int channel;
    };

    static constexpr Send sends[] = {
        { send1, pid::send1_type, pid::send1_a, pid::send1_b, pid::send1_return, send1L },
        { send2, pid::send2_type, pid::send2_a, pid::send2_b, pid::send2_return, send2L },
    };

    for (const auto& s : sends)
    {
        const int type = nearestInt (values[(size_t) s.type]);
        const float ret = values[(size_t) s.ret];
        // `! (ret > 0.0f)` also skips a NaN return level.
        if (n <= 0 || type == 0 || ! (ret > 0.0f))
            continue;

        auto& slot = slots[(size_t) s.slot];
        const float a = values[(size_t) s.a], b = values[(size_t) s.b];
        float* inL = sendBus.getWritePointer (s.channel);
        float* inR = sendBus.getWritePointer (s.channel + 1);

        for (int i = 0; i < n; ++i)
        {
            float l = inL[i], r = inR[i];
            // The slot runs fully wet (mix 1); the return level alone sets how much is added to
            // the main signal.
            slot.process (l, r, type, a, b, 1.0f, beatSamples);
            mainL[i] += l * ret;
            mainR[i] += r * ret;
        }
    }
}

// Order: DC blockers, EQ, limiter, then the master section, so the limiter sees the EQ'd signal.
void PolyEngine::runOutputChain (float* mainL, float* mainR, int n) noexcept
{
    // What the effects leave off-centre is taken out before the limiter, GLUE and TAPE.
    for (int i = 0; i < n; ++i)
    {
        mainL[i] = outputDcBlock[0].process (mainL[i]);
        mainR[i] = outputDcBlock[1].process (mainR[i]);
    }
    // Flushes the blockers' decayed state once per block instead of inside the sample loop.
    for (auto& d : outputDcBlock)
        d.tidy();

    FourBandEq::Params eqParams;
    eqParams.lowDb = values[pid::eq_low];
    eqParams.lowMidDb = values[pid::eq_low_mid];
    eqParams.highMidDb = values[pid::eq_high_mid];
    eqParams.highDb = values[pid::eq_high];
    eqParams.lowCutHz = values[pid::eq_low_cut];
    eq.process (mainL, mainR, n, eqParams);

    limiter.process (mainL, mainR, n);

    MasterSection::Params masterParams;
    masterParams.glue = values[pid::master_glue];
    masterParams.tape = block.tape;
    masterParams.tilt = values[pid::master_tilt];
    masterParams.volume = values[pid::master_volume];
    master.process (mainL, mainR, n, masterParams);
}

// The scope is a ring of mono (L + R) / 2 samples indexed by counter % scopeSize. The counter
// wraps at 2^21, a multiple of 2048, so the index stays continuous across the wrap. With counter
// 2097100 and n = 256, indices 1996..2047 then 0..203 are written and the counter becomes 204.
void PolyEngine::publishTaps (const float* mainL, const float* mainR, int n) noexcept
{
    const std::uint32_t counter = scopeCounter.load (std::memory_order_relaxed);
    for (int i = 0; i < n; ++i)
        scope[(counter + (std::uint32_t) i) % scopeSize] = 0.5f * (mainL[i] + mainR[i]);

    // The release store publishes the scope samples written above to any reader that acquires the
    // counter.
    scopeCounter.store ((counter + (std::uint32_t) n) % scopeCounterWrap, std::memory_order_release);
    soundingVoices.store (countBusyVoices(), std::memory_order_relaxed);
}
} // namespace vorn::poly
