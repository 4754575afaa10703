#pragma once

#include "engine/lanes/LaneEnvelope.h"
#include "engine/lanes/LaneFilter.h"
#include "engine/lanes/LaneKernels.h"
#include "engine/lanes/LaneOscillators.h"

#include <algorithm>

namespace vorn::poly::lanes
{
/** One control block of a group, as PolyEngine::renderVoice renders each of its voices:
    envelopes, oscillators, the cutoff every fourth sample, DC blocker, filter, amp, fade and
    pan, into the group's per-lane outputs. Returns false, leaving the group untouched, when
    a voice would stop inside the block; the caller then renders the block one voice at a
    time. */
template <typename Simd>
bool renderLaneBlock (VoiceLanes& g, const BlockSettings& b) noexcept
{
    using F = typename Simd::F;
    using Envelope = LaneEnvelope<Simd>;
    const int n = b.numSamples;
    const int live = b.liveBits;
    const bool link = b.link;

    // Envelopes first: they decide whether every voice lasts the block.
    Envelope filterEnvA (g.filterEnvA, b.punch[0], live);
    Envelope filterEnvB (g.filterEnvB, b.punch[1], live);
    Envelope ampA (g.ampA, b.punch[2], live);
    Envelope ampB (g.ampB, b.punch[3], live);

    F envA[maxBlock], envB[maxBlock], eA[maxBlock], eB[maxBlock];
    const bool mayStop = ((ampA.stageBits (Envelope::release) | ampB.stageBits (Envelope::release)) & live) != 0;

    if (mayStop)
    {
        for (int i = 0; i < n; ++i)
        {
            envA[i] = filterEnvA.next();
            envB[i] = link ? envA[i] : filterEnvB.next();
            eA[i] = ampA.next();
            eB[i] = link ? eA[i] : ampB.next();

            if (i + 1 < n && (ampA.stageBits (Envelope::idle) & ampB.stageBits (Envelope::idle) & live) != 0)
                return false;
        }
    }
    else
    {
        // Each envelope on its own; a steady one (a held note's sustain) gives one value.
        const auto fill = [n] (Envelope& e, F* out)
        {
            if (e.isSteady())
                std::fill (out, out + n, e.next());
            else
                for (int i = 0; i < n; ++i)
                    out[i] = e.next();
        };
        fill (filterEnvA, envA);
        fill (ampA, eA);
        if (link)
        {
            std::copy (envA, envA + n, envB);
            std::copy (eA, eA + n, eB);
        }
        else
        {
            fill (filterEnvB, envB);
            fill (ampB, eB);
        }
    }

    // The steal fade of voices giving way to a new note (none ends inside the block).
    F fade[maxBlock];
    if (b.fading)
    {
        const F counter = F::fromInts (g.fadeCounter.data());
        const F length (b.fadeLength);
        for (int i = 0; i < n; ++i)
        {
            const F left = counter - F ((float) (i + 1));
            fade[i] = select (counter > F (0.0f), left / length, F (1.0f));
        }
    }

    // Oscillators.
    F layerA[maxBlock], layerB[maxBlock];
    {
        LaneOscillators<Simd> osc (g, b.flags, live);
        for (int i = 0; i < n; ++i)
        {
            const auto layers = osc.process (b.white + i * maxWidth);
            layerA[i] = layers.a;
            layerB[i] = layers.b;
        }
        osc.store();
    }

    // Filters, amps and the pan gains.
    const bool ownPathB = b.ownPathB;
    const F halfOverRate (b.halfOverRate), maxCutoff (b.maxCutoffHz);
    LaneFilter<Simd> filterA (g.filterA, b.typeA, b.drivenA);
    LaneFilter<Simd> filterB (g.filterB, b.typeB, b.drivenB);

    const F octavesA = F::load (g.cutoffOctavesA.data()), depthA = F::load (g.envDepthA.data());
    const F octavesB = F::load (g.cutoffOctavesB.data()), depthB = F::load (g.envDepthB.data());
    const F preA = F::load (g.preGainA.data()), postA = F::load (g.postGainA.data());
    const F preB = F::load (g.preGainB.data()), postB = F::load (g.postGainB.data());
    const F poleA = F::load (g.dcPoleA.data()), poleB = F::load (g.dcPoleB.data());
    F inA = F::load (g.dcInA.data()), outA = F::load (g.dcOutA.data());
    F inB = F::load (g.dcInB.data()), outB = F::load (g.dcOutB.data());
    F gainL = F::load (g.gainL.data()), gainR = F::load (g.gainR.data());
    const F stepL = F::load (g.gainStepL.data()), stepR = F::load (g.gainStepR.data());

    for (int i = 0; i < n; ++i)
    {
        if (i % 4 == 0)
        {
            filterA.setCutoff (approx::exp2 (octavesA + envA[i] * depthA), halfOverRate, maxCutoff);
            if (ownPathB)
                filterB.setCutoff (approx::exp2 (octavesB + envB[i] * depthB), halfOverRate, maxCutoff);
        }

        const F amp = b.fading ? eA[i] * fade[i] : eA[i];
        F x = ownPathB || b.bSeparate ? layerA[i] : layerA[i] + layerB[i];

        // Each layer's DC blocker, as DcBlocker::process.
        const F yA = x - inA + poleA * outA;
        inA = x;
        outA = yA;
        const F voiceA = amp * postA * filterA.process (yA * preA);
        (voiceA * gainL).store (g.outAL[i].data());
        (voiceA * gainR).store (g.outAR[i].data());

        if (ownPathB)
        {
            x = layerB[i];
            const F yB = x - inB + poleB * outB;
            inB = x;
            outB = yB;
            const F ampBi = b.fading ? eB[i] * fade[i] : eB[i];
            const F voiceB = ampBi * postB * filterB.process (yB * preB);
            (voiceB * gainL).store (g.outBL[i].data());
            (voiceB * gainR).store (g.outBR[i].data());
        }

        gainL = gainL + stepL;
        gainR = gainR + stepR;
    }

    // Everything the block changed goes back to the lanes.
    filterEnvA.store (g.filterEnvA);
    if (! link)
    {
        filterEnvB.store (g.filterEnvB);
        ampB.store (g.ampB);
    }
    ampA.store (g.ampA);

    filterA.store();
    if (ownPathB)
        filterB.store();

    inA.store (g.dcInA.data());
    outA.store (g.dcOutA.data());
    if (ownPathB)
    {
        inB.store (g.dcInB.data());
        outB.store (g.dcOutB.data());
    }
    gainL.store (g.gainL.data());
    gainR.store (g.gainR.data());

    if (b.fading)
        for (int lane = 0; lane < F::width; ++lane)
            if (g.fadeCounter[lane] > 0)
                g.fadeCounter[lane] -= n;

    return true;
}
} // namespace vorn::poly::lanes
