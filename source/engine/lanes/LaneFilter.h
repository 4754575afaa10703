/*
 * Runs a group's voice filters in SIMD lanes, keeping all state in registers from construction
 * until store(). The constructor loads only the state its type and path need. setCutoff then
 * rebuilds coefficients for the lanes whose cutoff moved, process() runs one sample, and store()
 * writes the state back. On the driven path each input is band-limited and upsampled two times,
 * then either run through the ladder at the doubled rate or shaped, downsampled and bias-blocked
 * before the state-variable stages.
 */
#pragma once

#include "engine/ApproxMath.h"
#include "engine/FloatChecks.h"
#include "engine/PolyphaseHalfband.h"
#include "engine/lanes/LaneMath.h"
#include "engine/lanes/VoiceLanes.h"

namespace vorn::poly::lanes
{
/** A voice filter per lane (vorn::Filter, lane by lane): one type and one path (plain or
    driven) for the whole group, each lane with its own coefficients and states. The caller
    keeps groups whose lanes differ in either, or that are crossing to the driven path, on
    the scalar code. */
template <typename Simd>
class LaneFilter
{
public:
    using F = typename Simd::F;

    // These values are compared with the filter type passed to the constructor. stateVariable
    // treats any type it does not list as highPass24.
    enum Type
    {
        lowPass24 = 0,
        lowPass12 = 1,
        bandPass12 = 2,
        highPass12 = 3,
        highPass24 = 4
    };

    // A 24 dB low-pass loads the ladder (the fast ladder on the driven path) and its feedback
    // terms; every other type loads the state-variable coefficients and states. The driven extras
    // are loaded only on the driven path.
    LaneFilter (FilterLanes& lanes, int filterType, bool drivenPath) noexcept
        : f (lanes), type (filterType), driven (drivenPath)
    {
        g = F::load (f.g.data());
        dirty = F::nonZero (f.dirty.data());
        lastCutoffHz = F::load (f.lastCutoffHz.data());
        driveGain = F::load (f.driveGain.data());
        makeup = F::load (f.makeup.data());

        if (type == lowPass24)
        {
            ladder.load (driven ? f.fastLadder : f.ladder);
            ladderK = F::load (f.ladderK.data());
            ladderK1 = F::load (f.ladderK1.data());
        }
        else
        {
            loadStateVariable();
        }

        if (driven)
            loadDriven();
    }

    /** Filter::setCutoff, lane by lane. */
    void setCutoff (F cutoffHz, F halfOverRate, F maxCutoffHz) noexcept
    {
        // The cutoff is clamped into 8 Hz..maxCutoffHz. A NaN cutoff fails the first comparison
        // and becomes 8 Hz.
        F fc = select (cutoffHz > F (8.0f), cutoffHz, F (8.0f));
        fc = select (fc < maxCutoffHz, fc, maxCutoffHz);

        // The driven path's all-pass states are flushed on every call, even when no cutoff moved.
        if (driven)
            tidyDriven();

        // A lane needs work when it is dirty or its clamped cutoff differs from the last one used.
        const F changed = dirty | (fc < lastCutoffHz) | (lastCutoffHz < fc);
        if (changed.bits() == 0)
            return;

        lastCutoffHz = select (changed, fc, lastCutoffHz);
        const F cycles = fc * halfOverRate;
        const F newG = approx::tanCycles (cycles);
        // A lane whose cutoff moved but whose g came out the same skips the rebuild. dirty is
        // cleared only in the lanes that were rebuilt.
        const F changedG = changed & (dirty | (newG < g) | (g < newG));
        if (changedG.bits() == 0)
            return;

        g = select (changedG, newG, g);
        dirty = andNot (dirty, changedG);
        const F one (1.0f);

        if (type == lowPass24)
        {
            // The driven ladder runs at twice the rate, so it uses the tangent of half the cycles.
            // G = t/(1+t) and H = 1/(1+t); for example t = 1 gives 0.5 and 0.5.
            const F t = driven ? approx::tanCycles (F (0.5f) * cycles) : newG;
            updateLadder (changedG, t / (one + t), one / (one + t));
            return;
        }

        // highPass24's first stage uses its own damping, while the other types use svfDamping. The
        // second-stage set is rebuilt for every state-variable type.
        const F firstK = type == highPass24 ? firstStageDamping : svfDamping;
        svfCoefficients (changedG, newG, firstK, a1, a2, a3);
        svfCoefficients (changedG, newG, secondStageDamping, b1, b2, b3);
    }

    [[gnu::always_inline]] F process (F x) noexcept
    {
        // The plain path runs the ladder without drive smoothing, or the state-variable stages
        // with no band clipping.
        if (! driven)
        {
            if (type == lowPass24)
                return ladder.template step<false> (x) * ladder.outGain;
            return stateVariable (x, F (0.0f), false);
        }

        if (type == lowPass24)
        {
            F first, second;
            upsample (bandLimit (x), first, second);
            const F y1 = ladder.template step<true> (first);
            const F y2 = ladder.template step<true> (second);
            // The downsampled output is flushed below vorn::inaudible and then scaled by the
            // ladder's output gain.
            return flushTinyOf (downsample (y1, y2), F (vorn::inaudible)) * ladder.outGain;
        }

        F first, second;
        upsample (bandLimit (x), first, second);
        const F y1 = shapeSmooth (first);
        const F y2 = shapeSmooth (second);
        const F shaped = flushTinyOf (downsample (y1, y2), F (vorn::inaudible));

        // The bias blocker, as DcBlocker::process.
        const F y = shaped - biasIn + biasPole * biasOut;
        // The previous input and output must update only after y is computed, since y reads both.
        biasIn = shaped;
        biasOut = y;
        // On the driven path the state-variable stages clip their band state by stateDrive.
        // anyStateDrive skips the clipping when no lane has drive.
        return stateVariable (y, stateDrive, anyStateDrive);
    }

    void store() const noexcept
    {
        g.store (f.g.data());
        dirty.storeFlags (f.dirty.data());
        lastCutoffHz.store (f.lastCutoffHz.data());
        // Every lane's fresh flag is cleared, so filterChanges stops reporting a fresh note's path
        // once a block has run.
        F (0.0f).storeFlags (f.fresh.data());

        if (type == lowPass24)
            ladder.store (driven ? f.fastLadder : f.ladder);
        else
            storeStateVariable();

        if (driven)
            storeDriven();
    }

private:
    // Filter states below this magnitude are flushed to zero.
    static constexpr float tinyState = 1.0e-20f;

    // Per-lane ladder coefficients and states. load and store mirror LadderLanes field by field.
    struct Ladder
    {
        F G, H, g2, g3, g4, s1Weight, s2Weight, s3Weight;
        F inScale, feedbackScale, outGain, stateSlope;
        F s1, s2, s3, s4, feedbackSum, previousDrive;

        void load (const LadderLanes& l) noexcept
        {
            G = F::load (l.G.data());
            H = F::load (l.H.data());
            g2 = F::load (l.g2.data());
            g3 = F::load (l.g3.data());
            g4 = F::load (l.g4.data());
            s1Weight = F::load (l.s1Weight.data());
            s2Weight = F::load (l.s2Weight.data());
            s3Weight = F::load (l.s3Weight.data());
            inScale = F::load (l.inScale.data());
            feedbackScale = F::load (l.feedbackScale.data());
            outGain = F::load (l.outGain.data());
            stateSlope = F::load (l.stateSlope.data());
            s1 = F::load (l.s1.data());
            s2 = F::load (l.s2.data());
            s3 = F::load (l.s3.data());
            s4 = F::load (l.s4.data());
            feedbackSum = F::load (l.feedbackSum.data());
            previousDrive = F::load (l.previousDrive.data());
        }

        void store (LadderLanes& l) const noexcept
        {
            G.store (l.G.data());
            H.store (l.H.data());
            g2.store (l.g2.data());
            g3.store (l.g3.data());
            g4.store (l.g4.data());
            s1Weight.store (l.s1Weight.data());
            s2Weight.store (l.s2Weight.data());
            s3Weight.store (l.s3Weight.data());
            inScale.store (l.inScale.data());
            feedbackScale.store (l.feedbackScale.data());
            outGain.store (l.outGain.data());
            stateSlope.store (l.stateSlope.data());
            s1.store (l.s1.data());
            s2.store (l.s2.data());
            s3.store (l.s3.data());
            s4.store (l.s4.data());
            feedbackSum.store (l.feedbackSum.data());
            previousDrive.store (l.previousDrive.data());
        }

        // Filter::Ladder::step.
        template <bool smooth>
        F step (F x) noexcept
        {
            // c1 to c4 are each stage's contribution from the current states. c4 is the
            // feedbackSum kept from the last step, so the feedback needs no solve within the
            // sample.
            const F c1 = H * s1;
            const F c2 = s3Weight * s1 + H * s2;
            const F c3 = s2Weight * s1 + s3Weight * s2 + H * s3;
            const F c4 = feedbackSum;

            const F v = inScale * x - feedbackScale * c4;
            F u;
            if constexpr (smooth)
            {
                // The smooth path saturates the previous and the current drive input together,
                // then remembers the current one.
                u = satMeanOf (previousDrive, v);
                previousDrive = v;
            }
            else
            {
                u = satOf (v);
            }

            const F two (2.0f), tiny (tinyState);
            // The trapezoidal updates take the form 2·output − state. Because s4 becomes 2·g4·u +
            // n4, the new feedbackSum, stateSlope·u plus the weighted n terms, equals the weighted
            // sum of the new states, which is the same sum updateLadder forms.
            const F n1 = two * c1 - s1, n2 = two * c2 - s2, n3 = two * c3 - s3, n4 = two * c4 - s4;
            feedbackSum = flushTinyOf (stateSlope * u + (s1Weight * n1 + s2Weight * n2 + s3Weight * n3 + H * n4), tiny);

            const F y4 = g4 * u + c4;
            s1 = flushTinyOf (two * G * u + n1, tiny);
            s2 = flushTinyOf (two * g2 * u + n2, tiny);
            s3 = flushTinyOf (two * g3 * u + n3, tiny);
            s4 = flushTinyOf (two * y4 - s4, tiny);
            return y4;
        }
    };

    // First-order all-pass sections. step delays by one sample; stepTwo computes y = a·(x − y two
    // samples back) + x two samples back.
    struct AllPass
    {
        F in1, in2, out1, out2;

        void load (const AllPassLanes& a) noexcept
        {
            in1 = F::load (a.in1.data());
            in2 = F::load (a.in2.data());
            out1 = F::load (a.out1.data());
            out2 = F::load (a.out2.data());
        }

        void store (AllPassLanes& a) const noexcept
        {
            in1.store (a.in1.data());
            in2.store (a.in2.data());
            out1.store (a.out1.data());
            out2.store (a.out2.data());
        }

        F step (F x, float a) noexcept
        {
            const F y = F (a) * (x - out1) + in1;
            in1 = x;
            out1 = y;
            return y;
        }

        F stepTwo (F x, float a) noexcept
        {
            const F y = F (a) * (x - out2) + in2;
            in2 = in1;
            in1 = x;
            out2 = out1;
            out1 = y;
            return y;
        }

        void tidy() noexcept
        {
            const F floor (vorn::inaudible);
            in1 = flushTinyOf (in1, floor);
            in2 = flushTinyOf (in2, floor);
            out1 = flushTinyOf (out1, floor);
            out2 = flushTinyOf (out2, floor);
        }
    };

    // Ladder::update for the lanes whose cutoff moved, from the new G and H.
    void updateLadder (F changed, F newG, F newH) noexcept
    {
        const F G = newG, H = newH;
        const F g2 = G * G, g3 = g2 * G, g4 = g2 * g2;
        const F s1Weight = H * g2 * G, s2Weight = H * g2, s3Weight = H * G;
        // The input and feedback scales are both multiplied by norm = 1/(1 + k·g⁴).
        const F feedback = ladderK, inputGain = ladderK1 * driveGain;
        const F norm = F (1.0f) / (F (1.0f) + feedback * g4);
        // The output gain is makeup·1.15 where the drive gain exceeds 1, and 1 elsewhere.
        const F outGain = select (driveGain > F (1.0f), makeup * F (1.15f), F (1.0f));
        const F stateSlope = F (2.0f) * (s1Weight * G + s2Weight * g2 + s3Weight * g3 + H * g4);
        // feedbackSum is rebuilt from the current states with the new weights, so the next step's
        // c4 matches the new coefficients. Only changed lanes take any of these values.
        const F feedbackSum = s1Weight * ladder.s1 + s2Weight * ladder.s2 + s3Weight * ladder.s3 + H * ladder.s4;

        auto& l = ladder;
        l.G = select (changed, G, l.G);
        l.H = select (changed, H, l.H);
        l.g2 = select (changed, g2, l.g2);
        l.g3 = select (changed, g3, l.g3);
        l.g4 = select (changed, g4, l.g4);
        l.s1Weight = select (changed, s1Weight, l.s1Weight);
        l.s2Weight = select (changed, s2Weight, l.s2Weight);
        l.s3Weight = select (changed, s3Weight, l.s3Weight);
        l.inScale = select (changed, inputGain * norm, l.inScale);
        l.feedbackScale = select (changed, feedback * norm, l.feedbackScale);
        l.outGain = select (changed, outGain, l.outGain);
        l.stateSlope = select (changed, stateSlope, l.stateSlope);
        l.feedbackSum = select (changed, feedbackSum, l.feedbackSum);
    }

    static void svfCoefficients (F changed, F newG, F k, F& c1, F& c2, F& c3) noexcept
    {
        // c = 1/(g(g+k) + 1), d2 = c·g and c3 = c·g²; g = 1 with k = 1 gives 1/3 for all three.
        const F c = F (1.0f) / ((k + newG) * newG + F (1.0f));
        const F d2 = c * newG;
        c1 = select (changed, c, c1);
        c2 = select (changed, d2, c2);
        c3 = select (changed, d2 * newG, c3);
    }

    struct Stage
    {
        F band, low;
    };

    // One trapezoidal state-variable stage, its band state soft-clipped where drive > 0.
    static Stage svfStage (F x, F c1, F c2, F c3, F drive, bool anyDrive, F& s1, F& s2) noexcept
    {
        const F d = x - s2;
        F band = c1 * s1 + c2 * d;

        // Where drive is positive the band is saturated after scaling by drive, then divided back
        // by it. Lanes with no drive pass through unclipped.
        if (anyDrive)
            band = select (drive > F (0.0f), satOf (band * drive) / drive, band);

        const F low = s2 + c2 * s1 + c3 * d;
        const F two (2.0f), tiny (tinyState);
        s1 = flushTinyOf (two * band - s1, tiny);
        s2 = flushTinyOf (two * low - s2, tiny);
        return { band, low };
    }

    F stateVariable (F x, F drive, bool anyDrive) noexcept
    {
        switch (type)
        {
            case lowPass12:
                return svfStage (x, a1, a2, a3, drive, anyDrive, svf1s1, svf1s2).low;

            case bandPass12:
                return svfStage (x, a1, a2, a3, drive, anyDrive, svf1s1, svf1s2).band;

            case highPass12:
            {
                const auto s = svfStage (x, a1, a2, a3, drive, anyDrive, svf1s1, svf1s2);
                // The high-pass output is the input minus the damped band and the low-pass
                // outputs.
                return x - svfDamping * s.band - s.low;
            }

            default:
            {
                // highPass24 chains two high-pass stages and applies drive only to the second one.
                const auto s1 = svfStage (x, a1, a2, a3, F (0.0f), false, svf1s1, svf1s2);
                const F h = x - firstStageDamping * s1.band - s1.low;
                const auto s2 = svfStage (h, b1, b2, b3, drive, anyDrive, svf2s1, svf2s2);
                return h - secondStageDamping * s2.band - s2.low;
            }
        }
    }

    void loadStateVariable() noexcept
    {
        a1 = F::load (f.a1.data());
        a2 = F::load (f.a2.data());
        a3 = F::load (f.a3.data());
        b1 = F::load (f.b1.data());
        b2 = F::load (f.b2.data());
        b3 = F::load (f.b3.data());
        svfDamping = F::load (f.svfDamping.data());
        firstStageDamping = F::load (f.firstStageDamping.data());
        secondStageDamping = F::load (f.secondStageDamping.data());
        svf1s1 = F::load (f.svf1s1.data());
        svf1s2 = F::load (f.svf1s2.data());
        svf2s1 = F::load (f.svf2s1.data());
        svf2s2 = F::load (f.svf2s2.data());
        stateDrive = F::load (f.stateDrive.data());
        // The flag is set if any lane's stateDrive is positive.
        anyStateDrive = (stateDrive > F (0.0f)).bits() != 0;
    }

    // Damping and stateDrive are only read here, so they are not written back.
    void storeStateVariable() const noexcept
    {
        a1.store (f.a1.data());
        a2.store (f.a2.data());
        a3.store (f.a3.data());
        b1.store (f.b1.data());
        b2.store (f.b2.data());
        b3.store (f.b3.data());
        svf1s1.store (f.svf1s1.data());
        svf1s2.store (f.svf1s2.data());
        svf2s1.store (f.svf2s1.data());
        svf2s2.store (f.svf2s2.data());
    }

    void loadDriven() noexcept
    {
        bandEven0.load (f.bandEven[0]);
        bandEven1.load (f.bandEven[1]);
        bandOdd0.load (f.bandOdd[0]);
        bandPrevious = F::load (f.bandPrevious.data());
        upEven.load (f.upEven[0]);
        upOdd.load (f.upOdd[0]);
        downEven.load (f.downEven[0]);
        downOdd.load (f.downOdd[0]);
        previousShape = F::load (f.previousShape.data());
        biasPole = F::load (f.biasPole.data());
        biasIn = F::load (f.biasIn.data());
        biasOut = F::load (f.biasOut.data());
        bias = F::load (f.bias.data());
        smoothBiasOffset = F::load (f.smoothBiasOffset.data());
    }

    void storeDriven() const noexcept
    {
        bandEven0.store (f.bandEven[0]);
        bandEven1.store (f.bandEven[1]);
        bandOdd0.store (f.bandOdd[0]);
        bandPrevious.store (f.bandPrevious.data());
        upEven.store (f.upEven[0]);
        upOdd.store (f.upOdd[0]);
        downEven.store (f.downEven[0]);
        downOdd.store (f.downOdd[0]);
        previousShape.store (f.previousShape.data());
        biasIn.store (f.biasIn.data());
        biasOut.store (f.biasOut.data());
    }

    void tidyDriven() noexcept
    {
        bandEven0.tidy();
        bandEven1.tidy();
        bandOdd0.tidy();
        bandPrevious = flushTinyOf (bandPrevious, F (vorn::inaudible));
        upEven.tidy();
        upOdd.tidy();
        downEven.tidy();
        downOdd.tidy();
    }

    // QuarterBandLowPass, HalfbandUpsampler and HalfbandDownsampler, lane by lane.
    F bandLimit (F x) noexcept
    {
        using vorn::halfband::quarter;
        // This is a two-branch polyphase low-pass. The even branch runs two cascaded two-sample
        // all-passes on the input, the odd branch runs one on the previous input, and the two are
        // averaged.
        const F even = bandEven1.stepTwo (bandEven0.stepTwo (x, quarter[0]), quarter[2]);
        const F odd = bandOdd0.stepTwo (bandPrevious, quarter[1]);
        bandPrevious = x;
        return F (0.5f) * (even + odd);
    }

    // Each input yields two samples at twice the rate, one from each all-pass branch.
    void upsample (F x, F& first, F& second) noexcept
    {
        first = upEven.step (x, vorn::halfband::wide[0]);
        second = upOdd.step (x, vorn::halfband::wide[1]);
    }

    F downsample (F first, F second) noexcept
    {
        // The second sample goes through the even branch and the first through the odd branch, and
        // their average is one sample at the base rate.
        return F (0.5f) * (downEven.step (second, vorn::halfband::wide[0]) + downOdd.step (first, vorn::halfband::wide[1]));
    }

    // Filter::shapeSmooth.
    F shapeSmooth (F x) noexcept
    {
        const F in = x * driveGain + bias;
        const F previous = previousShape;
        previousShape = in;
        // Where the drive gain is 1 or less the input passes through unchanged. previousShape is
        // still updated, so the shaper has a current previous value when drive rises.
        return select (driveGain > F (1.0f), (satMeanOf (previous, in) - smoothBiasOffset) * makeup, x);
    }

    // A reference to the group's filter lanes; they change only through store().
    FilterLanes& f;
    const int type;
    const bool driven;

    // dirty is a lane mask, and g is the last tangent used to build coefficients.
    F g, dirty, lastCutoffHz, driveGain, makeup;
    Ladder ladder;
    F ladderK, ladderK1;
    F a1, a2, a3, b1, b2, b3, svfDamping, firstStageDamping, secondStageDamping, stateDrive;
    F svf1s1, svf1s2, svf2s1, svf2s2;
    bool anyStateDrive = false;
    AllPass bandEven0, bandEven1, bandOdd0, upEven, upOdd, downEven, downOdd;
    F bandPrevious, previousShape, biasPole, biasIn, biasOut, bias, smoothBiasOffset;
};
} // namespace vorn::poly::lanes
