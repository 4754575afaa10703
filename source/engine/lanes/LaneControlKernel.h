/*
 * Computes one block of control values for a group of voices held in SIMD lanes, and stores the
 * results back into VoiceLanes. The values cover glide, drift and walk smoothing, LFO 1, the
 * modulation matrix, oscillator increments, shapes, FM, levels, per-lane flags, filter cutoffs and
 * pan and gain ramps. The control helpers turn settings and stored state into lane masks, which
 * are comparison results read as lane bits through bits(), with lane n at bit n. updateLaneControl
 * finishes by packing one word per lane into control.rare. updateLaneStacks must run afterwards,
 * because it reads the increments that updateLaneControl stored.
 */
#pragma once

#include "engine/ApproxMath.h"
#include "engine/Envelope.h"
#include "engine/FloatChecks.h"
#include "engine/ModRouting.h"
#include "engine/OscillatorPitch.h"
#include "engine/SuperStack.h"
#include "engine/lanes/LaneControl.h"
#include "engine/lanes/LaneKernels.h"
#include "engine/lanes/LaneMath.h"

#include <numbers>

namespace vorn::poly::lanes
{
/* A group's control update, lane by lane what PolyEngine::updateVoiceControl does for one
   voice, in the same operations and order. The random draws and phase wraps come before it
   and the rare per-lane changes (filter and envelope rebuilds, SUPER spreads) after it, both
   in scalar code; the SUPER increments then follow here. */

namespace control
{
// Mix weights for the four morph waveforms, one lane per voice.
template <typename F>
struct Weights
{
    F sine, triangle, saw, square;
};

/** MorphOscillator::setShape for a shape already in 0..1. */
template <typename F>
inline Weights<F> shapeWeights (F shape) noexcept
{
    // The shape is split into thirds of u = 3·shape: below 1 sine fades into triangle, from 1 to 2
    // triangle into saw, and from 2 up saw into square. Each lane's four weights sum to 1. For
    // shape 0.5, u = 1.5 lies in the second third, giving triangle 0.5 and saw 0.5.
    const F zero (0.0f), one (1.0f), two (2.0f);
    const F u = F (3.0f) * shape;
    // Comparisons yield lane masks. first and second never overlap, and a lane in neither has u ≥
    // 2 and falls in the last third.
    const F first = u < one;
    const F second = (u >= one) & (u < two);
    return { select (first, one - u, zero),
             select (first, u, select (second, one - (u - one), zero)),
             select (first, zero, select (second, u - one, one - (u - two))),
             select (first | second, zero, u - two) };
}

template <typename F>
inline void storeWeights (MorphLanes& osc, const Weights<F>& w, F width) noexcept
{
    // Weights and width go to the oscillator's own lane arrays, one store per field.
    w.sine.store (osc.sine.data());
    w.triangle.store (osc.triangle.data());
    w.saw.store (osc.saw.data());
    w.square.store (osc.square.data());
    width.store (osc.pulseWidth.data());
}

/** lfoWave for each lane's phase. */
template <typename F>
inline F lfoWave (int wave, F phase, const ControlLanes& c) noexcept
{
    const F one (1.0f), half (0.5f);
    // Waves 0 to 3 are sine, triangle, saw and square over a phase in 0..1. Wave 4 returns each
    // lane's held value, and any other number eases between the lane's drift start and target.
    switch (wave)
    {
        case 0: return approx::sinCycles (phase);
        // The triangle is -1 at phase 0, 1 at phase 0.5 and back to -1 at phase 1.
        case 1: return select (phase < half, F (4.0f) * phase - one, F (3.0f) - F (4.0f) * phase);
        // The saw falls from 1 at phase 0 to -1 at phase 1.
        case 2: return one - F (2.0f) * phase;
        case 3: return select (phase < half, one, F (-1.0f));
        case 4: return F::load (c.lfo1Hold.data());
        default:
        {
            const F start = F::load (c.lfo1DriftStart.data());
            const F target = F::load (c.lfo1DriftTarget.data());
            // cosCycles of half the phase covers half a cycle, so the weight runs from 0 at phase
            // 0 to 1 at phase 1, and the value eases from start to target over one LFO cycle.
            return start + (target - start) * (half - half * approx::cosCycles (half * phase));
        }
    }
}

template <typename F>
inline F allOrNone (bool on) noexcept
{
    const F zero (0.0f);
    // A value compared with itself by <= is true in every lane, and by < is false in every lane,
    // so this yields an all-lanes or no-lanes mask.
    return on ? zero <= zero : zero < zero;
}

/** The lanes where a and b differ, as vorn::differs tells (NaN never differs). */
template <typename F>
inline F differing (F a, F b) noexcept
{
    // Two strict comparisons are used because any comparison with NaN is false.
    return (a < b) | (b < a);
}

/** The lanes whose filter needs Filter::setType or setResonanceAndDrive to do more than keep
    its settings: a new type or values, a fresh note's path, or drive arriving mid-note. */
template <typename F>
inline int filterChanges (const FilterLanes& f, int type, F resonance, F drive) noexcept
{
    const F zero (0.0f);
    // The stored type is held as ints and compared as floats in both directions. Drive counts as
    // arriving where it is positive while the lane's driven flag is clear.
    const F changed = (F::fromInts (f.type.data()) < F ((float) type)) | (F::fromInts (f.type.data()) > F ((float) type))
                    | F::nonZero (f.fresh.data()) | andNot (drive > zero, F::nonZero (f.driven.data()))
                    | differing (resonance, F::load (f.resonance.data())) | differing (drive, F::load (f.drive.data()));
    return changed.bits();
}

/** The lanes whose envelope must rebuild its coefficients or change curve. */
template <typename F>
inline int envelopeChanges (const EnvelopeLanes& e, const ControlSettings::EnvelopeSet& p) noexcept
{
    const F punch = F::nonZero (e.punch.data());
    // A lane changes curve when the setting asks for the punch curve and the lane is not punch, or
    // asks for another curve and the lane is punch. Dirty lanes, and lanes whose stored times or
    // sustain differ from the settings, also count.
    const F changed = (p.curve == Envelope::punchCurve ? andNot (allOrNone<F> (true), punch) : punch) | F::nonZero (e.dirty.data())
                    | differing (F (p.attack), F::load (e.attackSeconds.data())) | differing (F (p.decay), F::load (e.decaySeconds.data()))
                    | differing (F (p.sustainParam), F::load (e.sustainParam.data()))
                    | differing (F (p.release), F::load (e.releaseSeconds.data()));
    return changed.bits();
}
} // namespace control

// The numbered steps must keep their order because later ones read earlier results: the LFO value
// feeds the matrix, and the matrix sums feed pitch, shape, level, filter and pan.
template <typename Simd>
void updateLaneControl (VoiceLanes& g, const ControlSettings& s) noexcept
{
    using F = typename Simd::F;
    using namespace mod;
    using namespace control;

    auto& c = g.control;
    const F zero (0.0f), one (1.0f), twelve (12.0f);
    const auto load = [] (const Floats& x) { return F::load (x.data()); };
    // unit clamps to 0..1 and bounds every modulated amount below.
    const auto unit = [&] (F x) { return clampOf (x, zero, one); };

    // 1-3. Glide, the drift wander and EVOLVE's walks (their random steps are already drawn).
    const F target = load (c.targetPitch);
    F pitch = load (c.currentPitch);
    // With glide on, pitch moves a fixed fraction toward the target each block: coefficient 0.1
    // from 60 toward 70 gives 61. With glide off it jumps straight to the target.
    pitch = s.glides ? pitch + F (s.glideCoefficient) * (target - pitch) : target;
    pitch.store (c.currentPitch.data());

    F wander = load (c.wander);
    wander = wander + F (s.wanderCoefficient) * (load (c.wanderTarget) - wander);
    wander.store (c.wander.data());

    // Each walk is smoothed toward its drawn target. walks[0] later moves shapes and widths,
    // walks[1] the cutoff and walks[2] the pan.
    F walks[ControlLanes::numWalks];
    for (int k = 0; k < ControlLanes::numWalks; ++k)
    {
        const F w = load (c.walkValue[k]);
        walks[k] = w + F (s.walkCoefficient[k]) * (load (c.walkTarget[k]) - w);
        walks[k].store (c.walkValue[k].data());
    }

    // 4. LFO 1 with its fade-in (its phase has already moved).
    const F timer = load (c.lfo1FadeTimer) + F (s.dt);
    // The fade timer grows by dt every block. With lfo1Fade at 0.5 and the timer at 0.25 the LFO
    // runs at half depth, and from 0.5 on at full depth. A fade time of zero or less skips the
    // ramp.
    timer.store (c.lfo1FadeTimer.data());
    F fade = one;
    if (s.lfo1Fade > 0.0f)
    {
        const F part = timer / F (s.lfo1Fade);
        fade = select (part < one, part, one);
    }
    const F lfo1 = fade * lfoWave (s.lfo1Wave, load (c.lfo1Phase), c);
    lfo1.store (c.lfo1Value.data());

    // 5-7. Sources and the matrix.
    const F velocity = load (c.velocity), noteOffset = load (c.noteOffset);
    using D = typename Simd::D;
    // Filter envelope A keeps its value in double precision; it is narrowed to float to serve as a
    // source.
    const F envelope = D::load (g.filterEnvA.value.data()).toFloats();
    // Each entry's position is the source number a slot names. Source 0 is a constant zero, and
    // the note offset is scaled so that an offset of 48 gives 1.
    const F sources[numSources] = { zero, lfo1, F (s.lfo2), envelope, velocity, noteOffset / F (48.0f),
                                    load (c.noteRandom), F (s.modWheel), F (s.pressure), F (s.bend) };
    // Destinations start at zero and each slot adds amount times source. Several slots on one
    // destination therefore sum, and a destination with no slot stays 0.
    F sum[numDestinations];
    for (auto& d : sum)
        d = zero;
    for (int i = 0; i < s.numSlots; ++i)
    {
        const auto& slot = s.slots[i];
        sum[slot.destination] = sum[slot.destination] + F (slot.amount) * sources[slot.source];
    }
    // Only the LFO 1 rate sum is stored; the other sums are used directly within this call.
    sum[dstLfo1Rate].store (c.lfo1RateMod.data());

    // 8. Pitches and increments; B and the sub keep their last increment while they cannot sound.
    const F driftSemitones = ((wander * F (8.0f) + load (c.driftOffset) * F (3.0f)) * F (s.drift) + load (c.unisonDetune)) / F (100.0f);
    // Twelve times the pitch sum is added, so a sum of 1 is twelve semitones. The drift bracket is
    // divided by 100 before it joins the pitch.
    const F base = pitch + F (s.bendSemitones) + driftSemitones + twelve * sum[dstPitch];
    const F pitchA = base + F (s.octaveA) + F (s.semitonesA) + F (s.fineA) + twelve * sum[dstAPitch];
    // In ratio mode B starts from A's pitch with A's own pitch modulation removed, so the A-pitch
    // destination moves only A. Otherwise B is built from base in the same way as A.
    const F pitchB = s.ratioB ? (pitchA - twelve * sum[dstAPitch]) + F (s.ratioSemitonesB) + F (s.fineB) + twelve * sum[dstBPitch]
                              : base + F (s.octaveB) + F (s.semitonesB) + F (s.fineB) + twelve * sum[dstBPitch];

    const F rate (s.rate);
    const auto increment = [&] (F p)
    {
        // The pitch is converted to Hz around 69 = 440 Hz, then to cycles per sample. Pitch 69 at
        // rate 48000 gives about 0.0092, clamped into 0..maxOscIncrement.
        const F hz = F (440.0f) * approx::exp2 ((p - F (69.0f)) / twelve);
        return clampOf (hz / rate, zero, F (maxOscIncrement));
    };

    const F incrementA = increment (pitchA);
    incrementA.store (g.incrementA.data());
    // When B is on it runs in every lane; otherwise it runs only where its FM into A (setting plus
    // modulation) is positive. Other lanes keep their stored increment, and the store is skipped
    // when no lane runs.
    const F runB = s.bOn ? allOrNone<F> (true) : F (s.fmBToA) + sum[dstFmBToA] > zero;
    if (runB.bits() != 0)
        select (runB, increment (pitchB), load (g.incrementB)).store (g.incrementB.data());
    // The sub follows base, not A's pitch, lowered by subDrop.
    if (s.subOn)
        increment (base - F (s.subDrop)).store (g.incrementSub.data());

    // 9-11. Shapes, pulse widths, SUPER, FM and feedback.
    const F walk1 = F (s.evolve) * walks[0];
    // EVOLVE's first walk pushes A's and B's shapes and widths in opposite directions, a quarter
    // of it on shape and 0.15 of it on width.
    const F quarterWalk = F (0.25f) * walk1, pulseWalk = F (0.15f) * walk1;
    const F widthMod = F (0.45f) * sum[dstPulseWidth];
    const F narrowest (0.03f), widest (0.97f);
    const auto weightsA = shapeWeights (unit (F (s.shapeA) + sum[dstAShape] + quarterWalk));
    const auto weightsB = shapeWeights (unit (F (s.shapeB) + sum[dstBShape] - quarterWalk));
    const F widthA = clampOf (F (s.widthA) + widthMod + pulseWalk, narrowest, widest);
    const F widthB = clampOf (F (s.widthB) + widthMod - pulseWalk, narrowest, widest);
    storeWeights (g.oscA, weightsA, widthA);
    storeWeights (g.oscB, weightsB, widthB);

    if (s.superA)
        unit (F (s.detuneA) + sum[dstDetune]).store (c.detuneA.data());
    if (s.superB)
        unit (F (s.detuneB) + sum[dstDetune]).store (c.detuneB.data());

    // Each FM amount is clamped and then squared: 0.5 gives 1.5·0.25 = 0.375, and the top of the
    // range gives 1.5.
    const F fmAB = unit (F (s.fmAToB) + sum[dstFm]);
    const F fmBA = unit (F (s.fmBToA) + sum[dstFmBToA]);
    const F fmAToB = F (1.5f) * fmAB * fmAB;
    const F fmBToA = F (1.5f) * fmBA * fmBA;
    // Feedback scales linearly up to 0.35.
    const F feedbackA = F (0.35f) * unit (F (s.feedbackA) + sum[dstFeedback]);
    const F feedbackB = F (0.35f) * unit (F (s.feedbackB) + sum[dstFeedback]);
    fmAToB.store (g.fmAToB.data());
    fmBToA.store (g.fmBToA.data());
    feedbackA.store (g.feedbackA.data());
    feedbackB.store (g.feedbackB.data());

    // 12-13, 15. Levels, layers, which oscillators tick, the known offsets.
    const F levelA (s.levelA), levelSub (s.levelSub);
    // B's level is forced to zero when B is off, which also clears B's sound mask below. The
    // levels of A and the sub take no modulation.
    const F levelB = s.bOn ? unit (F (s.levelB) + sum[dstBLevel]) : zero;
    const F levelNoise = unit (F (s.levelNoise) + sum[dstNoise]);
    levelA.store (g.levelA.data());
    levelB.store (g.levelB.data());
    levelSub.store (g.levelSub.data());
    levelNoise.store (g.levelNoise.data());
    F (s.noiseColour).store (g.noiseColour.data());

    const F soundsA = levelA > zero, soundsB = levelB > zero, soundsNoise = levelNoise > zero;
    // B ticks where it feeds FM into A, or where it sounds and SUPER B is off. A ticks where it
    // sounds without SUPER, where B ticks and A modulates it, or where A has feedback. soundB
    // marks lanes that carry B, the routed sub or routed noise.
    const F tickB = (fmBToA > zero) | (soundsB & allOrNone<F> (! s.superB));
    const F tickA = (soundsA & allOrNone<F> (! s.superA)) | (tickB & (fmAToB > zero)) | (feedbackA > zero);
    const F soundB = soundsB | allOrNone<F> (s.levelSub > 0.0f && s.subToB) | (soundsNoise & allOrNone<F> (s.noiseToB));

    (weightsA.square * (F (2.0f) * widthA - one)).store (g.offsetA.data());
    (weightsB.square * (F (2.0f) * widthB - one)).store (g.offsetB.data());

    // DC blocker states below vorn::inaudible are flushed in every lane each block.
    const F tiny (vorn::inaudible);
    Floats* const dcStates[] = { &g.dcInA, &g.dcOutA, &g.dcInB, &g.dcOutB };
    for (auto* state : dcStates)
        flushTinyOf (load (*state), tiny).store (state->data());

    // shared collects the flags that depend only on settings, so they are the same for every lane.
    // Each lane's bits from the masks are then merged into that lane's flags word.
    std::uint32_t shared = 0;
    const auto share = [&shared] (bool on, std::uint32_t bit) { shared |= on ? bit : 0u; };
    share (s.superA, flagSuperA);
    share (s.superB, flagSuperB);
    share (s.subSquare, flagSubSquare);
    share (s.subToB, flagSubToB);
    share (s.noiseToB, flagNoiseToB);
    share (s.levelA > 0.0f, flagLevelA);
    share (s.levelSub > 0.0f, flagLevelSub);
    const int bitsTickA = tickA.bits(), bitsTickB = tickB.bits(), bitsLevelB = soundsB.bits();
    const int bitsNoise = soundsNoise.bits(), bitsSoundB = soundB.bits();
    for (int lane = 0; lane < F::width; ++lane)
    {
        // at picks the current lane's bit out of a mask's bits.
        const auto at = [lane] (int bits, std::uint32_t flag) { return ((bits >> lane) & 1) != 0 ? flag : 0u; };
        g.flags[lane] = (std::int32_t) (shared | at (bitsTickA, flagTickA) | at (bitsTickB, flagTickB) | at (bitsLevelB, flagLevelB)
                                        | at (bitsNoise, flagLevelNoise) | at (bitsSoundB, flagSoundB));
    }

    // 16-17. Filters: cutoff in octaves, smoothed except on a fresh start.
    const F first = F::nonZero (c.firstUpdate.data());
    const F smoothing (s.smoothing);
    const F walk2 = F (s.walkCutoff) * walks[1];
    // velocityTerm is 0 at full velocity and -1 at zero, so velocity tracking can only lower the
    // cutoff: a tracking amount of 1 at velocity 0 takes 3 octaves off.
    const F velocityTerm = velocity - one;

    struct LayerOut
    {
        F octaves, depth, pre, post, resonance, drive;
    };
    const auto layer = [&] (const ControlSettings::FilterLayer& f, F layerMod, const Floats& octaves) -> LayerOut
    {
        const F d = unit (F (f.drive) + sum[dstDrive]);
        const F r = unit (F (f.resonance) + sum[dstReso]);
        // The goal is in octaves. Each unit of cutoff modulation is worth 5 octaves, and full key
        // tracking adds one octave per 12 of note offset.
        const F goal = F (f.logCutoff) + F (f.key) * noteOffset / twelve + F (f.velocity) * velocityTerm * F (3.0f)
                     + (layerMod + sum[dstCutoff]) * F (5.0f) + F (s.toneOctaves) + walk2;
        const F last = load (octaves);
        // The pre gain runs from 1/8 at drive 0 to 1/2 at drive 1. post is 0.5/pre, which runs
        // from 4 down to 1, so pre·post stays 0.5.
        const F pre = (F (3.0f) * clampOf (d, zero, one) + one) / F (8.0f);
        // On a lane's first update the cutoff jumps to its goal; after that it moves the smoothing
        // fraction of the way each block.
        return { select (first, goal, last + smoothing * (goal - last)), F (f.envDepth), pre, F (0.5f) / pre, r, d };
    };

    const auto a = layer (s.layerA, sum[dstACutoff], g.cutoffOctavesA);
    a.octaves.store (g.cutoffOctavesA.data());
    a.depth.store (g.envDepthA.data());
    a.pre.store (g.preGainA.data());
    a.post.store (g.postGainA.data());
    a.resonance.store (c.resonanceA.data());
    a.drive.store (c.driveA.data());

    // Layer B is computed only when filter B is on and some lane carries sound into it. Lanes
    // outside soundB keep every stored value untouched.
    if (s.filterB && bitsSoundB != 0)
    {
        const auto b = layer (s.layerB, sum[dstBCutoff], g.cutoffOctavesB);
        const auto keep = [&] (F value, Floats& into) { select (soundB, value, load (into)).store (into.data()); };
        keep (b.octaves, g.cutoffOctavesB);
        keep (b.depth, g.envDepthB);
        keep (b.pre, g.preGainB);
        keep (b.post, g.postGainB);
        keep (b.resonance, c.resonanceB);
        keep (b.drive, c.driveB);
    }

    // 19. Pan (equal power) and level, ramped across the block.
    const F t = load (c.spreadPosition) * F (s.voiceSpread) + load (c.unisonPosition) * F (s.unisonSpread) + sum[dstPan]
              + F (s.walkPan) * walks[2];
    F panPosition = load (c.panPosition), panLeft = load (c.panLeft), panRight = load (c.panRight);
    // Only lanes whose pan target changed recompute their gains.
    const F moved = differing (t, panPosition);
    if (moved.bits() != 0)
    {
        // t from -1 to 1 maps to 0..1/8 cycle and is clamped outside that range. t = -1 gives
        // gains √2 and 0, and t = 0 gives √2·cos 45° = 1 on both sides, so the centre keeps unit
        // gain.
        const F angle = select (t < F (-1.0f), zero, select (t > one, F (0.25f), (t + one) * F (0.125f)));
        const F root2 (std::numbers::sqrt2_v<float>);
        panLeft = select (moved, root2 * approx::cosCycles (angle), panLeft);
        panRight = select (moved, root2 * approx::sinCycles (angle), panRight);
        panPosition = select (moved, t, panPosition);
        panPosition.store (c.panPosition.data());
        panLeft.store (c.panLeft.data());
        panRight.store (c.panRight.data());
    }

    // Velocity scales amplitude by 1 − (1 − v²)·ampVelocity; v = 0.5 at full ampVelocity gives
    // 0.25. The product is clamped to 0..2 and halved.
    const F k = (one + sum[dstAmp]) * (one - (one - velocity * velocity) * F (s.ampVelocity)) * F (s.ampLevel);
    const F level = clampOf (k, zero, F (2.0f)) / F (2.0f);
    const F targetL = level * panLeft, targetR = level * panRight;
    const F gainL = load (g.gainL), gainR = load (g.gainR);
    const F samples ((float) s.numSamples);
    // On a first update the gain jumps to its target with a zero step. Otherwise the step reaches
    // the target after numSamples samples.
    select (first, targetL, gainL).store (g.gainL.data());
    select (first, targetR, gainR).store (g.gainR.data());
    select (first, zero, (targetL - gainL) / samples).store (g.gainStepL.data());
    select (first, zero, (targetR - gainR) / samples).store (g.gainStepR.data());

    // 20.
    for (auto& f : c.firstUpdate.v)
        f = 0;

    // What is left for scalar code, lane by lane.
    int rare[5] = { filterChanges (g.filterA, s.layerA.type, a.resonance, a.drive), 0, 0, 0, 0 };
    // Filter B is checked with the stored resonance and drive, which lanes outside soundB kept,
    // and the result is masked to the sounding lanes.
    if (s.filterB)
        rare[1] = filterChanges (g.filterB, s.layerB.type, load (c.resonanceB), load (c.driveB)) & bitsSoundB;
    // A SUPER spread is due where the detune or mix differs from what the stack last built.
    if (s.superA)
        rare[2] = (differing (load (c.detuneA), load (g.superA.lastDetune)) | differing (F (s.superMixA), load (g.superA.lastMix))).bits();
    if (s.superB)
        rare[3] = (differing (load (c.detuneB), load (g.superB.lastDetune)) | differing (F (s.superMixB), load (g.superB.lastMix))).bits();
    // All four envelopes share bit 4. With link on, B's envelopes are flagged wherever their stage
    // is above zero, in place of the settings comparison.
    rare[4] = envelopeChanges<F> (g.ampA, s.ampA) | envelopeChanges<F> (g.filterEnvA, s.filterEnvA);
    if (! s.link)
        rare[4] |= envelopeChanges<F> (g.ampB, s.ampB) | envelopeChanges<F> (g.filterEnvB, s.filterEnvB);
    else
        rare[4] |= ((D::load (g.ampB.stage.data()).toFloats() > zero) | (D::load (g.filterEnvB.stage.data()).toFloats() > zero)).bits();

    // Bit i of a lane's rare word is that lane's bit from rare[i], in the order filter A, filter
    // B, SUPER A, SUPER B, envelopes.
    for (int lane = 0; lane < F::width; ++lane)
    {
        std::uint32_t work = 0;
        for (int i = 0; i < 5; ++i)
            work |= ((rare[i] >> lane) & 1) != 0 ? 1u << i : 0u;
        c.rare[lane] = (std::int32_t) work;
    }
}

/** SuperStack::setParameters' increments for the lanes whose base increment moved (those
    whose spread changed were rebuilt whole by then). */
template <typename Simd>
void updateLaneStacks (SuperLanes& stack, const Floats& baseIncrement) noexcept
{
    using F = typename Simd::F;
    const F base = F::load (baseIncrement.data());
    const F last = F::load (stack.lastBaseIncrement.data());
    const F moved = control::differing (base, last);
    // Nothing is done when no lane's base increment changed since the last rebuild.
    if (moved.bits() == 0)
        return;

    const F maxIncrement (SuperStack::maxIncrement), one (1.0f);
    for (int j = 0; j < SuperLanes::numSaws; ++j)
    {
        // Each saw's increment is its ratio times the base, capped at SuperStack::maxIncrement.
        const F increment = minOf (F::load (stack.ratios[j].data()) * base, maxIncrement);
        // Increments at or below 1e-9 get a reciprocal of 1e9 rather than dividing by a near-zero
        // value.
        const F reciprocal = select (increment > F (1.0e-9f), one / increment, F (1.0e9f));
        // Only moved lanes take the new values; the other lanes keep theirs.
        select (moved, increment, F::load (stack.increments[j].data())).store (stack.increments[j].data());
        select (moved, reciprocal, F::load (stack.reciprocals[j].data())).store (stack.reciprocals[j].data());
    }
    // Recording the new base stops the same lanes from rebuilding on the next call.
    select (moved, base, last).store (stack.lastBaseIncrement.data());
}

template <typename Simd>
void updateLaneStacks (VoiceLanes& g, const ControlSettings& s) noexcept
{
    // Only stacks whose oscillator has SUPER on are refreshed.
    if (s.superA)
        updateLaneStacks<Simd> (g.superA, g.incrementA);
    if (s.superB)
        updateLaneStacks<Simd> (g.superB, g.incrementB);
}
} // namespace vorn::poly::lanes
