/*
 * Renders busy voices into the four-channel voice bus on the scalar path. renderVoices converts
 * host positions to engine samples, advances the shared LFO 2 once per block, then updates and
 * renders each busy voice over that block. Each voice then runs sample by sample through
 * oscillators, optional grains, envelopes, filters, steal fade and panning. Voices add into the
 * bus rather than overwrite it: layer A goes to channels 0-1 and a separate layer B to channels
 * 2-3.
 */
#include "engine/Lfo.h"
#include "engine/PolyEngine.h"
#include "engine/Tempo.h"

#include <algorithm>
#include <cmath>

// The audio rate: voices render in control blocks of at most 16 engine samples, each block
// starting with the shared LFO 2 and one control update per busy voice.

namespace vorn::poly
{
namespace
{
constexpr int controlBlock = 16;
// Cutoffs are recomputed on every fourth sample, counted from the start of each render call, while
// the envelopes still advance on every sample.
constexpr int cutoffInterval = 4;
} // namespace

void PolyEngine::renderVoices (int start, int count, const Transport& transport) noexcept
{
    // Any vector lane path takes over the whole range.
    if (lanePath != LanePath::scalar)
    {
        renderVoicesInLanes (start, count, transport);
        return;
    }

    // start and count are host samples, and oversampling turns them into engine samples: start 32
    // and count 64 at 2x cover engine samples 64..191.
    const int internalStart = start * oversampling;
    const int internalCount = count * oversampling;
    const double beatSamples = beatSeconds (transport.bpm) * hostRate;

    for (int offset = 0; offset < internalCount; offset += controlBlock)
    {
        // The last block may be short: 40 engine samples make blocks of 16, 16 and 8.
        const int length = std::min (controlBlock, internalCount - offset);
        // LFO 2 steps before the voices, so every voice in the block reads the same value.
        stepLfo2 (internalStart + offset, length, transport);

        for (auto& v : voices)
        {
            if (! v.isBusy())
                continue;

            updateVoiceControl (v, beatSamples, length);
            renderVoice (v, internalStart + offset, length);
        }
    }
}

void PolyEngine::stepLfo2 (int internalOffset, int numSamples, const Transport& transport) noexcept
{
    // Keeping the previous phase lets a wrap be caught even when the synced phase jumps back
    // without ever reaching 1.
    const double previous = lfo2Phase;
    double phase = previous;

    if (values[pid::lfo2_sync] >= 0.5f)
    {
        const double beats = divisionBeats (nearestInt (values[pid::lfo2_div]));

        if (transport.playing)
        {
            // Locked to the song position, so the same bar always finds the same phase.
            const double beatSamples = beatSeconds (transport.bpm) * hostRate;
            const double hostOffset = (double) internalOffset / oversampling;
            // The phase is the song position counted in cycles of the division: ppq 3.0 plus half
            // a beat of offset with a 2-beat division gives 1.75, which wraps to 0.75.
            phase = (hostOffset / beatSamples + transport.ppq) / beats;
            phase -= std::floor (phase);
        }
        else
        {
            // When the transport is stopped, the LFO free-runs at the tempo, and a negative bpm
            // counts as zero so the phase never runs backwards.
            phase += numSamples / getInternalRate() * std::max (0.0, transport.bpm) / 60.0 / beats;
        }
    }
    else
    {
        phase += numSamples / getInternalRate() * values[pid::lfo2_rate];
    }

    // On every wrap, forward or backward, the held value and the drift get new random targets; the
    // old drift target becomes the start, so the drift stays continuous.
    if (phase >= 1.0 || phase < previous)
    {
        lfo2Hold = bipolar (random);
        lfo2DriftStart = lfo2DriftTarget;
        lfo2DriftTarget = bipolar (random);
    }

    lfo2Phase = phase - std::floor (phase);
    lfo2Value = lfoWave (nearestInt (values[pid::lfo2_wave]), (float) lfo2Phase, lfo2Hold, lfo2DriftStart, lfo2DriftTarget);
}

void PolyEngine::renderVoice (Voice& v, int offset, int numSamples) noexcept
{
    float* aL = voiceBus.getWritePointer (0) + offset;
    float* aR = voiceBus.getWritePointer (1) + offset;
    float* bL = voiceBus.getWritePointer (2) + offset;
    float* bR = voiceBus.getWritePointer (3) + offset;

    const double rate = getInternalRate();
    const bool link = block.link;
    const float fadeLength = (float) stealFadeLength();
    const TextureSample* texture = currentTexture;

    for (int i = 0; i < numSamples; ++i)
    {
        // finishStealFade can make the voice active again with the pending note, so the check
        // repeats before the rest of the block is given up.
        if (! v.isActive())
        {
            // A fade that outlives its envelopes still hands over to the waiting note.
            if (v.pending)
                finishStealFade (v);
            if (! v.isActive())
                return;
        }

        float fade = 1.0f;
        if (v.fadeCounter > 0)
        {
            // When the counter reaches zero, the stolen note is handed over and this sample
            // produces no output from the voice.
            if (--v.fadeCounter == 0)
            {
                finishStealFade (v);
                continue;
            }
            // The fade falls linearly towards 0: counter 48 of a 64-sample fade gives 0.75.
            fade = (float) v.fadeCounter / fadeLength;
        }

        // Layer B gets its own filter and amp only when the separate B path is on and this voice
        // actually has B sound.
        const bool ownPathB = block.bSeparate && v.bHasSound;
        auto layers = v.osc.process (v.random);

        if (v.texture.active && texture != nullptr)
        {
            const float grains = v.texture.next (*texture, v.random, grainDisplay);
            (v.texture.toB ? layers.b : layers.a) += grains;
        }

        const float envA = v.filterEnvA.next();
        // With link on, B uses A's filter envelope and its own is not advanced.
        const float envB = link ? envA : v.filterEnvB.next();

        if (i % cutoffInterval == 0)
        {
            v.filterA.setCutoff (vorn::filterCutoffHz (v.cutoffOctavesA, envA, v.envDepthA), rate);
            if (ownPathB)
                v.filterB.setCutoff (vorn::filterCutoffHz (v.cutoffOctavesB, envB, v.envDepthB), rate);
        }

        const float ampA = v.ampA.next();
        float outA = 0.0f, outB = 0.0f;

        if (ownPathB)
        {
            // With link on, B reuses A's current amp value rather than stepping its own envelope.
            const float ampB = link ? v.ampA.getValue() : v.ampB.next();
            outA = ampA * fade * v.postGainA * v.filterA.process (v.dcBlockA.process (layers.a) * v.preGainA);
            outB = ampB * fade * v.postGainB * v.filterB.process (v.dcBlockB.process (layers.b) * v.preGainB);
        }
        else
        {
            // When unlinked, B's amp envelope still steps every sample even though its output is
            // not used on this path.
            if (! link)
                v.ampB.next();
            // Without a separate B path, B is mixed into A's filter; with one but no B sound on
            // this voice, B's layer is dropped.
            const float input = block.bSeparate ? layers.a : layers.a + layers.b;
            outA = ampA * fade * v.postGainA * v.filterA.process (v.dcBlockA.process (input) * v.preGainA);
        }

        aL[i] += outA * v.gainL;
        aR[i] += outA * v.gainR;
        if (ownPathB)
        {
            bL[i] += outB * v.gainL;
            bR[i] += outB * v.gainR;
        }

        // Gains ramp by per-sample steps, so pan and level changes glide across the block instead
        // of jumping.
        v.gainL += v.gainStepL;
        v.gainR += v.gainStepR;
    }
}
} // namespace vorn::poly
