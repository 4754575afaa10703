/*
 * Renders the oscillator part of a group of voices in vector lanes, one sample per call, with each
 * lane computing what the scalar voice would. LaneOscillators loads each lane's increments, levels
 * and histories from VoiceLanes when built, and process() ticks oscillator A, then B (fed by A's
 * naive value and wrap), then mixes the morph or SUPER outputs, sub and noise into layers a and b.
 * LaneMorph keeps its phases in registers and hands lanes that cross an edge or are hard-synced to
 * LaneEvents, which works on MorphLanes. Running state stays in registers until store() writes it
 * back, so store() has to follow the block's last sample.
 */
#pragma once

#include "engine/ApproxMath.h"
#include "engine/lanes/LaneEvents.h"
#include "engine/lanes/LaneMath.h"
#include "engine/lanes/VoiceLanes.h"

namespace vorn::poly::lanes
{
/** The morphing oscillators of a group, free running in vector lanes; a lane whose output
    phase crosses an edge, or that a hard sync resets, has that step corrected by scalar code
    (LaneEvents) on its own state, exactly as MorphOscillator does it. */
template <typename Simd>
class LaneMorph
{
public:
    using F = typename Simd::F;
    // The number of lanes of F.
    static constexpr int width = F::width;

    // The any flags are taken once over all lanes, so waveformAt skips a waveform whose weight is
    // zero everywhere.
    LaneMorph (MorphLanes& lanes, int liveBits) noexcept
        : m (lanes),
          live (liveBits),
          phase (F::load (m.phase.data())),
          outputPhase (F::load (m.outputPhase.data())),
          naive (F::load (m.naive.data())),
          wrapFraction (F::load (m.wrapFraction.data())),
          wrapped (F::nonZero (m.wrapped.data())),
          sine (F::load (m.sine.data())),
          triangle (F::load (m.triangle.data())),
          saw (F::load (m.saw.data())),
          square (F::load (m.square.data())),
          pulseWidth (F::load (m.pulseWidth.data())),
          anySine ((sine > F (0.0f)).bits() != 0),
          anyTriangle ((triangle > F (0.0f)).bits() != 0),
          anySaw ((saw > F (0.0f)).bits() != 0),
          anySquare ((square > F (0.0f)).bits() != 0)
    {
    }

    /** One sample; lanes with a sync fraction above 0 are reset during it. Returns the
        corrected output, four samples late. */
    [[gnu::always_inline]] F tick (F increment, F phaseOffset, F syncFraction, bool syncing) noexcept
    {
        // Either branch runs the same step; only whether it is inlined differs.
        if constexpr (Simd::inlineOscillatorStep)
            return step (increment, phaseOffset, syncFraction, syncing);
        else
            return tickOutOfLine (increment, phaseOffset, syncFraction, syncing);
    }

    // After a tick: naive is the uncorrected waveform at the output phase, wrapped masks the lanes
    // whose phase passed 1, and wrapFraction is the part of the step past the wrap (phase 0.9,
    // increment 0.2 gives 0.1 after wrapping and a fraction of 0.5).
    F getNaive() const noexcept { return naive; }
    F getWrapped() const noexcept { return wrapped; }
    F getWrapFraction() const noexcept { return wrapFraction; }

    // Only the state that changes is written; the waveform weights stay as loaded.
    void store() const noexcept
    {
        phase.store (m.phase.data());
        outputPhase.store (m.outputPhase.data());
        naive.store (m.naive.data());
        wrapFraction.store (m.wrapFraction.data());
        wrapped.storeFlags (m.wrapped.data());
    }

private:
    // One out-of-line copy of step for Simd types that do not inline it.
    [[gnu::noinline]] F tickOutOfLine (F increment, F phaseOffset, F syncFraction, bool syncing) noexcept
    {
        return step (increment, phaseOffset, syncFraction, syncing);
    }

    [[gnu::always_inline]] F step (F increment, F phaseOffset, F syncFraction, bool syncing) noexcept
    {
        // Only live lanes with a positive sync fraction are synced, and none unless syncing is
        // set.
        int synced = syncing ? ((syncFraction > F (0.0f)).bits() & live) : 0;
        // Synced lanes take their whole sample in scalar code first; the vector results below are
        // then discarded for them.
        if (synced != 0)
            tickSynced (increment, phaseOffset, syncFraction, synced);

        // The free-running step, MorphOscillator::tickFree lane by lane.
        const F one (1.0f);
        F p = phase + increment;
        const F wraps = p >= one;
        p = select (wraps, p - one, p);
        // A zero increment gives a fraction of 1; the clamp keeps it within 1e-6 to 1.
        const F fraction = select (increment > F (0.0f), clampOf (p / increment, F (1.0e-6f), one), one);

        // The output phase is wrapped into 0 to 1 and moved the short way round: from 0.95 to a
        // target of 0.05 the motion is +0.1, not -0.9.
        const F target = wrapPhase (p + phaseOffset);
        F motion = target - outputPhase;
        motion = select (motion < F (-0.5f), motion + one, select (motion > F (0.5f), motion - one, motion));

        const F end = outputPhase + motion;
        // An edge is the wrap at 1, and for square lanes also the pulse-width step, including one
        // reached only after wrapping past pulseWidth + 1.
        F crosses = end >= one;
        if (anySquare)
            crosses = crosses | ((square > F (0.0f)) & (((outputPhase < pulseWidth) & (end >= pulseWidth)) | (end >= pulseWidth + one)));

        // Backward or near-zero motion adds no correction, and synced lanes were already corrected
        // by tickSynced.
        const int edges = (crosses & (motion > F (1.0e-7f))).bits() & live & ~synced;
        if (edges != 0)
            addEdges (edges, motion);

        if (synced == 0)
        {
            phase = p;
            outputPhase = target;
            wrapped = wraps;
            wrapFraction = select (wraps, fraction, wrapFraction);
        }
        else
        {
            // Synced lanes keep the phases tickSynced left and report no wrap.
            const F keep = maskOf (synced);
            phase = select (keep, phase, p);
            outputPhase = select (keep, outputPhase, target);
            wrapped = andNot (wraps, keep);
            wrapFraction = select (andNot (wraps, keep), fraction, wrapFraction);
        }

        // The naive value always comes from the output phase just set.
        naive = waveformAt (outputPhase);

        // The correction ring: this sample's naive value joins the slot read four samples on.
        const int now = m.counter;
        // The ring size must be a power of two for this mask; the slot read is four places ahead
        // of the one written, so a value added now is read ringSize - 4 samples on.
        const int out = (now + 4) & (MorphLanes::ringSize - 1);
        (F::load (m.ring[now].data()) + naive).store (m.ring[now].data());
        const F y = F::load (m.ring[out].data());
        // The slot is cleared once read so it starts from zero when its turn to collect comes
        // again.
        F (0.0f).store (m.ring[out].data());
        m.counter = (now + 1) & (MorphLanes::ringSize - 1);
        return y;
    }

    // Fraction toward minus infinity: -0.25 gives 0.75. The last select catches a tiny negative x
    // whose 1 + x rounds to exactly 1.0.
    static F wrapPhase (F x) noexcept
    {
        const F t = truncate (x);
        const F f = x - select (x < t, t - F (1.0f), t);
        return select (f < F (1.0f), f, F (0.0f));
    }

    // Bit k of `bits` becomes an all-set or all-clear lane k.
    static F maskOf (int bits) noexcept
    {
        alignas (32) float m[maxWidth];
        for (int lane = 0; lane < width; ++lane)
            m[lane] = (bits >> lane) & 1 ? 1.0f : 0.0f;
        return F::load (m) > F (0.0f);
    }

    // Triangle runs -1 to 1 to -1 over the cycle, saw -1 to 1, square +1 below the pulse width and
    // -1 above.
    F waveformAt (F x) const noexcept
    {
        F value (0.0f);
        if (anySine)
            value = value + sine * approx::sinCycles (x);
        if (anyTriangle)
            value = value + triangle * select (x < F (0.5f), F (4.0f) * x - F (1.0f), F (3.0f) - F (4.0f) * x);
        if (anySaw)
            value = value + saw * (F (2.0f) * x - F (1.0f));
        if (anySquare)
            value = value + square * select (x < pulseWidth, F (1.0f), F (-1.0f));
        return value;
    }

    void addEdges (int edges, F motion) noexcept
    {
        alignas (32) float start[maxWidth], advance[maxWidth];
        outputPhase.store (start);
        motion.store (advance);
        for (int lane = 0; lane < width; ++lane)
            if ((edges >> lane) & 1)
                LaneEvents::addEdges (m, lane, start[lane], advance[lane]);
    }

    // Stores first so the scalar code sees this sample's starting state, then reloads just the two
    // phases it changes.
    void tickSynced (F increment, F phaseOffset, F syncFraction, int synced) noexcept
    {
        store();
        alignas (32) float inc[maxWidth], offset[maxWidth], fraction[maxWidth];
        increment.store (inc);
        phaseOffset.store (offset);
        syncFraction.store (fraction);
        for (int lane = 0; lane < width; ++lane)
            if ((synced >> lane) & 1)
                LaneEvents::tickSynced (m, lane, inc[lane], offset[lane], fraction[lane]);
        phase = F::load (m.phase.data());
        outputPhase = F::load (m.outputPhase.data());
    }

    MorphLanes& m;
    const int live;
    F phase, outputPhase, naive, wrapFraction, wrapped;
    const F sine, triangle, saw, square, pulseWidth;
    const bool anySine, anyTriangle, anySaw, anySquare;
};

/** A SUPER stack per lane: its seven sounding saws as SuperStack::process() sums them (the
    silent eighth is left out). */
template <typename Simd>
class LaneSuper
{
public:
    using F = typename Simd::F;
    // The silent eighth saw is never ticked or summed.
    static constexpr int saws = SuperLanes::numSaws - 1;

    explicit LaneSuper (SuperLanes& lanes) noexcept : s (lanes)
    {
        for (int j = 0; j < saws; ++j)
            phases[j] = F::load (s.phases[j].data());
    }

    // Each saw is naive 2p - 1 with a polynomial step residual subtracted near its wrap; with
    // increment 0.1 and p 0.05, t1 = 0.5 gives -0.25, so -0.9 becomes -0.65.
    F process() noexcept
    {
        const F one (1.0f), two (2.0f);
        F t[saws];
        for (int j = 0; j < saws; ++j)
        {
            const F inc = F::load (s.increments[j].data());
            const F rcp = F::load (s.reciprocals[j].data());
            F p = phases[j] + inc;
            p = p - (one & (p >= one));
            phases[j] = p;

            F value = two * p - one;
            const F t1 = p * rcp;
            value = value - ((two * t1 - t1 * t1 - one) & (p < inc));
            const F t2 = (p - one) * rcp;
            value = value - ((t2 * t2 + two * t2 + one) & (p > one - inc));
            t[j] = value * F::load (s.gains[j].data());
        }

        // Two halves of four, then the pairs, as the stack's own vector sum adds them.
        const F s0 = t[0] + t[4], s1 = t[1] + t[5], s2 = t[2] + t[6], s3 = t[3];
        // Float addition is not associative, so this order is kept to match the stack's sum to the
        // bit.
        return (s0 + s2) + (s1 + s3);
    }

    void store() const noexcept
    {
        for (int j = 0; j < saws; ++j)
            phases[j].store (s.phases[j].data());
    }

private:
    SuperLanes& s;
    F phases[saws];
};

/** The sub oscillator and the noise colour, lane by lane. */
template <typename F>
inline F subStepResidual (F x, F increment) noexcept
{
    // The same step residual as LaneSuper's, but by division; it is zero outside the windows one
    // increment either side of the wrap.
    const F one (1.0f), two (2.0f);
    const F t = x / increment;
    const F t2 = (x - one) / increment;
    return select (x < increment, two * t - t * t - one, select (x > one - increment, t2 * t2 + two * t2 + one, F (0.0f)));
}

template <typename Simd>
class LaneOscillators
{
public:
    using F = typename Simd::F;

    // The sample each lane adds to layer A and to layer B.
    struct Layers
    {
        F a, b;
    };

    /** `switches`: the Flag bits, alike in every live lane. */
    LaneOscillators (VoiceLanes& lanes, std::uint32_t switches, int liveBits) noexcept
        : g (lanes),
          flags (switches),
          oscA (lanes.oscA, liveBits),
          oscB (lanes.oscB, liveBits),
          superA (lanes.superA),
          superB (lanes.superB),
          incrementA (F::load (lanes.incrementA.data())),
          incrementB (F::load (lanes.incrementB.data())),
          incrementSub (F::load (lanes.incrementSub.data())),
          fmAToB (F::load (lanes.fmAToB.data())),
          fmBToA (F::load (lanes.fmBToA.data())),
          feedbackA (F::load (lanes.feedbackA.data())),
          feedbackB (F::load (lanes.feedbackB.data())),
          levelA (F::load (lanes.levelA.data())),
          levelB (F::load (lanes.levelB.data())),
          levelSub (F::load (lanes.levelSub.data())),
          levelNoise (F::load (lanes.levelNoise.data())),
          offsetA (F::load (lanes.offsetA.data())),
          offsetB (F::load (lanes.offsetB.data())),
          noiseCoefficient (F::load (lanes.noiseCoefficient.data())),
          noiseColour (F::load (lanes.noiseColour.data())),
          historyA0 (F::load (lanes.historyA0.data())),
          historyA1 (F::load (lanes.historyA1.data())),
          historyB0 (F::load (lanes.historyB0.data())),
          historyB1 (F::load (lanes.historyB1.data())),
          subPhase (F::load (lanes.subPhase.data())),
          noiseLow (F::load (lanes.noiseLow.data()))
    {
    }

    /** One sample of both layers (OscillatorSection::process); `white` is the sample's noise. */
    Layers process (const float* white) noexcept
    {
        const F zero (0.0f), half (0.5f);
        F outA = zero, naiveA = zero, syncFraction = zero;

        if (on (flagTickA))
        {
            // B's naive value is still from the previous sample here, since B ticks after A;
            // feedback is half the sum of the last two naive values.
            const F offset = fmBToA * oscB.getNaive() + (historyA0 + historyA1) * feedbackA * half;
            outA = oscA.tick (incrementA, offset, zero, false);
            naiveA = oscA.getNaive();
            if (on (flagSync))
                syncFraction = oscA.getWrapped() & oscA.getWrapFraction();
        }

        F outB = zero;
        if (on (flagTickB))
        {
            const F offset = fmAToB * naiveA + (historyB0 + historyB1) * feedbackB * half;
            outB = oscB.tick (incrementB, offset, syncFraction, on (flagSync));
            historyB1 = historyB0;
            historyB0 = oscB.getNaive();
        }

        // Shifts even when A is off, so its history becomes zero.
        historyA1 = historyA0;
        historyA0 = naiveA;

        Layers layers { zero, zero };
        if (on (flagLevelA))
            layers.a = levelA * (on (flagSuperA) ? superA.process() : outA - offsetA);
        if (on (flagLevelB))
            layers.b = levelB * (on (flagSuperB) ? superB.process() : outB - offsetB);

        if (on (flagLevelSub))
        {
            // The sub and the noise each join layer B or layer A, as their flags choose.
            F& layer = on (flagSubToB) ? layers.b : layers.a;
            layer = layer + levelSub * sub();
        }

        if (on (flagLevelNoise))
        {
            F& layer = on (flagNoiseToB) ? layers.b : layers.a;
            layer = layer + levelNoise * noise (F::load (white));
        }

        return layers;
    }

    void store() const noexcept
    {
        oscA.store();
        oscB.store();
        superA.store();
        superB.store();
        historyA0.store (g.historyA0.data());
        historyA1.store (g.historyA1.data());
        historyB0.store (g.historyB0.data());
        historyB1.store (g.historyB1.data());
        subPhase.store (g.subPhase.data());
        noiseLow.store (g.noiseLow.data());
    }

private:
    bool on (std::uint32_t flag) const noexcept { return (flags & flag) != 0; }

    // A sine, or a square (+1 in the first half cycle) whose rising edge at 0 and falling edge at
    // 0.5 each get a residual, the second via the phase shifted by a half.
    F sub() noexcept
    {
        const F one (1.0f);
        subPhase = subPhase + incrementSub;
        subPhase = select (subPhase >= one, subPhase - one, subPhase);

        if (! on (flagSubSquare))
            return approx::sinCycles (subPhase);

        F opposite = subPhase + F (0.5f);
        opposite = select (opposite >= one, opposite - one, opposite);
        return select (subPhase < F (0.5f), one, F (-1.0f)) + subStepResidual (subPhase, incrementSub)
             - subStepResidual (opposite, incrementSub);
    }

    // A one-pole low pass splits the noise; colour 0 gives 2.5 times the low part, 0.5 plain white
    // (both branches meet there), and 1 white minus the low part.
    F noise (F white) noexcept
    {
        noiseLow = noiseLow + (white - noiseLow) * noiseCoefficient;
        const F lowGain (2.5f);
        const F dark = (white - lowGain * noiseLow) * F (2.0f) * noiseColour + lowGain * noiseLow;
        const F bright = white - noiseLow * (F (2.0f) * noiseColour - F (1.0f));
        return select (noiseColour < F (0.5f), dark, bright);
    }

    VoiceLanes& g;
    const std::uint32_t flags;
    // Each holds its own register copy of its state, written back only by store().
    LaneMorph<Simd> oscA, oscB;
    LaneSuper<Simd> superA, superB;
    const F incrementA, incrementB, incrementSub;
    const F fmAToB, fmBToA, feedbackA, feedbackB;
    const F levelA, levelB, levelSub, levelNoise, offsetA, offsetB;
    const F noiseCoefficient, noiseColour;
    F historyA0, historyA1, historyB0, historyB1;
    F subPhase, noiseLow;
};
} // namespace vorn::poly::lanes
