/*
 * Copies a voice's state between its scalar objects and one lane of a group's lane arrays, in
 * either direction. A Mover holds the lane index and, as a template flag, the direction. Fields
 * lists each field exchange once, generically, so gathering (voice to lanes) and scattering (lanes
 * to voice) walk the same list in the same order. Full gather and scatter move the whole voice
 * plus a bitmask of its switches. The control pair moves only what a voice's control update reads
 * and sets: scatterForControl goes before that update and gatherAfterControl after it. The
 * remaining pairs move a single filter, envelope, morph oscillator or super stack.
 */
#include "engine/lanes/LaneGather.h"

#include <type_traits>
#include <utility>

namespace vorn::poly::lanes
{
namespace
{
// Any enum on either side goes through int, so it occupies a numeric slot as its integer value.
// Coming back, static_cast<int> truncates toward zero, so a slot holding 2.0 returns the
// enumerator whose value is 2. All other pairs, such as bool and float or double and float, use a
// plain static_cast.
template <typename To, typename From>
To convert (From value) noexcept
{
    if constexpr (std::is_enum_v<From>)
        return static_cast<To> (static_cast<int> (value));
    else if constexpr (std::is_enum_v<To>)
        return static_cast<To> (static_cast<int> (value));
    else
        return static_cast<To> (value);
}

/** One copy between a lane slot and a field, in the direction the template says; each
    exchange below is written once for both directions, so the two can never disagree. */
template <bool toLanes>
struct Mover
{
    // Index into every per-lane array this Mover touches; one Mover serves all fields of one
    // voice.
    int lane;

    // T is a per-lane array and F the voice's scalar field. Only the destination must be writable,
    // so gather can take a const voice and scatter const lanes. The target type is deduced with cv
    // and reference stripped, so const sources still compile.
    template <typename T, typename F>
    void operator() (T& slots, F& field) const noexcept
    {
        if constexpr (toLanes)
            slots[lane] = convert<std::remove_cvref_t<decltype (slots[lane])>> (field);
        else
            field = convert<std::remove_cvref_t<F>> (slots[lane]);
    }
};
} // namespace

// Every private field the vector code touches, listed once per class.
struct LaneGather::Fields
{
    // The four fields of one all-pass section, in and out pairs.
    template <bool toLanes, typename L, typename A>
    static void exchangeAllPass (const Mover<toLanes>& io, L& lanes, A& a) noexcept
    {
        io (lanes.in1, a.in1);
        io (lanes.in2, a.in2);
        io (lanes.out1, a.out1);
        io (lanes.out2, a.out2);
    }

    // lanes points to one lane struct per section, paired by index. It must hold at least
    // path.sections.size() entries, because the voice's section count sets the loop bound.
    template <bool toLanes, typename L, typename P>
    static void exchangePath (const Mover<toLanes>& io, L* lanes, P& path) noexcept
    {
        for (size_t i = 0; i < path.sections.size(); ++i)
            exchangeAllPass (io, lanes[i], path.sections[i]);
    }

    // A ladder's coefficients and state. laddersAfterControl uses this alone to move only the
    // ladders.
    template <bool toLanes, typename L, typename D>
    static void exchangeLadder (const Mover<toLanes>& io, L& lanes, D& d) noexcept
    {
        io (lanes.G, d.G);
        io (lanes.H, d.H);
        io (lanes.g2, d.g2);
        io (lanes.g3, d.g3);
        io (lanes.g4, d.g4);
        io (lanes.s1Weight, d.s1Weight);
        io (lanes.s2Weight, d.s2Weight);
        io (lanes.s3Weight, d.s3Weight);
        io (lanes.inScale, d.inScale);
        io (lanes.feedbackScale, d.feedbackScale);
        io (lanes.outGain, d.outGain);
        io (lanes.stateSlope, d.stateSlope);
        io (lanes.s1, d.s1);
        io (lanes.s2, d.s2);
        io (lanes.s3, d.s3);
        io (lanes.s4, d.s4);
        io (lanes.feedbackSum, d.feedbackSum);
        io (lanes.previousDrive, d.previousDrive);
    }

    // The lane side stores pole and memories as separate arrays in the parent, so they are passed
    // one by one rather than as a struct.
    template <bool toLanes, typename L, typename D>
    static void exchangeDcBlocker (const Mover<toLanes>& io, L& pole, L& in, L& out, D& d) noexcept
    {
        io (pole, d.pole);
        io (in, d.previousIn);
        io (out, d.previousOut);
    }

    // The full filter, used by the whole-voice exchange and by the filter pair. It covers
    // settings, coefficients, both SVF and ladder states, the band-limit and up/down paths, and
    // the bias DC blocker.
    template <bool toLanes, typename L, typename F>
    static void filter (const Mover<toLanes>& io, L& lanes, F& f) noexcept
    {
        io (lanes.type, f.type);
        io (lanes.dirty, f.dirty);
        io (lanes.driven, f.driven);
        io (lanes.fresh, f.fresh);
        io (lanes.priming, f.priming);
        io (lanes.fadeLeft, f.fadeLeft);
        io (lanes.resonance, f.resonance);
        io (lanes.drive, f.drive);
        io (lanes.g, f.g);
        io (lanes.driveGain, f.driveGain);
        io (lanes.bias, f.bias);
        io (lanes.biasOffset, f.biasOffset);
        io (lanes.smoothBiasOffset, f.smoothBiasOffset);
        io (lanes.makeup, f.makeup);
        io (lanes.stateDrive, f.stateDrive);
        io (lanes.ladderK, f.ladderK);
        io (lanes.ladderK1, f.ladderK1);
        io (lanes.svfDamping, f.svfDamping);
        io (lanes.firstStageDamping, f.firstStageDamping);
        io (lanes.secondStageDamping, f.secondStageDamping);
        io (lanes.a1, f.a1);
        io (lanes.a2, f.a2);
        io (lanes.a3, f.a3);
        io (lanes.b1, f.b1);
        io (lanes.b2, f.b2);
        io (lanes.b3, f.b3);
        io (lanes.svf1s1, f.svf1s1);
        io (lanes.svf1s2, f.svf1s2);
        io (lanes.svf2s1, f.svf2s1);
        io (lanes.svf2s2, f.svf2s2);
        exchangeLadder (io, lanes.ladder, f.ladder);
        exchangeLadder (io, lanes.fastLadder, f.fastLadder);
        io (lanes.lastCutoffHz, f.lastCutoffHz);
        io (lanes.lastRate, f.lastRate);
        exchangePath (io, lanes.bandEven, f.bandLimit.even);
        exchangePath (io, lanes.bandOdd, f.bandLimit.odd);
        io (lanes.bandPrevious, f.bandLimit.previous);
        exchangePath (io, lanes.upEven, f.up.even);
        exchangePath (io, lanes.upOdd, f.up.odd);
        exchangePath (io, lanes.downEven, f.down.even);
        exchangePath (io, lanes.downOdd, f.down.odd);
        io (lanes.previousShape, f.previousShape);
        exchangeDcBlocker (io, lanes.biasPole, lanes.biasIn, lanes.biasOut, f.biasBlocker);
    }

    // The curve flag moves first. When scattering, it is written into the voice before the line
    // below reads it, so the set filled is the one the lanes name. Only the set in force is
    // exchanged; the voice's other set is left untouched.
    template <bool toLanes, typename L, typename E>
    static void envelope (const Mover<toLanes>& io, L& lanes, E& e) noexcept
    {
        io (lanes.punch, e.curveIsPunch);
        auto& s = e.curveIsPunch ? e.punch : e.smooth;
        io (lanes.stage, s.stage);
        io (lanes.value, s.value);
        io (lanes.sustain, s.sustain);
        io (lanes.attackCoeff, s.attackCoeff);
        io (lanes.decayCoeff, s.decayCoeff);
        io (lanes.releaseCoeff, s.releaseCoeff);
        io (lanes.attackSeconds, s.attackSeconds);
        io (lanes.decaySeconds, s.decaySeconds);
        io (lanes.sustainParam, s.sustainParam);
        io (lanes.releaseSeconds, s.releaseSeconds);
        io (lanes.dirty, s.dirty);

        // PUNCH mirrors its value into the SMOOTH set, which is what the envelope outputs.
        if constexpr (! toLanes)
            if (e.curveIsPunch)
                e.smooth.value = e.punch.value;
    }

    // Every field moves except the ring, which the lanes store rotated so that one shared counter
    // indexes every lane.
    template <bool toLanes, typename L, typename O>
    static void morph (const Mover<toLanes>& io, L& lanes, O& o) noexcept
    {
        io (lanes.phase, o.phase);
        io (lanes.outputPhase, o.outputPhase);
        io (lanes.naive, o.naiveValue);
        io (lanes.sine, o.sineWeight);
        io (lanes.triangle, o.triangleWeight);
        io (lanes.saw, o.sawWeight);
        io (lanes.square, o.squareWeight);
        io (lanes.pulseWidth, o.pulseWidth);
        io (lanes.wrapFraction, o.wrapFraction);
        io (lanes.wrapped, o.wrapped);

        // The ring in the group's order (see MorphLanes).
        const int lane = io.lane;
        // The mask only wraps correctly if ringSize is a power of two.
        constexpr int mask = MorphLanes::ringSize - 1;
        if constexpr (toLanes)
        {
            // Example with ringSize 8, ringIndex 5 and counter 3: the offset is 2, so
            // lanes.ring[3] = o.ring[5]. The voice's current entry lands at the group's counter,
            // and lanes.ring[6] = o.ring[0] wraps.
            lanes.ringOffset[lane] = (o.ringIndex - lanes.counter) & mask;
            for (int k = 0; k < MorphLanes::ringSize; ++k)
                lanes.ring[k][lane] = o.ring[(size_t) ((k + lanes.ringOffset[lane]) & mask)];
        }
        else
        {
            for (int k = 0; k < MorphLanes::ringSize; ++k)
                o.ring[(size_t) ((k + lanes.ringOffset[lane]) & mask)] = lanes.ring[k][lane];
            // Inverts the rotation. With offset 2 and an unchanged counter of 3, ringIndex returns
            // to 5. If the counter advanced by n, the index advances by n as well.
            o.ringIndex = (lanes.counter + lanes.ringOffset[lane]) & mask;
        }
    }

    template <bool toLanes, typename L, typename S>
    static void superStack (const Mover<toLanes>& io, L& lanes, S& s) noexcept
    {
        // Each saw in the stack has its own phase, increment, reciprocal, gain and ratio slot.
        for (size_t j = 0; j < (size_t) SuperLanes::numSaws; ++j)
        {
            io (lanes.phases[j], s.phases[j]);
            io (lanes.increments[j], s.increments[j]);
            io (lanes.reciprocals[j], s.reciprocals[j]);
            io (lanes.gains[j], s.gains[j]);
            io (lanes.ratios[j], s.ratios[j]);
        }
        io (lanes.lastDetune, s.lastDetune);
        io (lanes.lastMix, s.lastMix);
        io (lanes.lastBaseIncrement, s.lastBaseIncrement);
    }

    /** The modulation state the control update carries from block to block. */
    template <bool toLanes, typename L, typename V>
    static void modulation (const Mover<toLanes>& io, L& c, V& v) noexcept
    {
        io (c.currentPitch, v.currentPitch);
        io (c.wander, v.wander);
        io (c.wanderTarget, v.wanderTarget);
        // The voice's walk count sets the bound, so each walk array in the control lanes needs at
        // least that many entries.
        for (size_t k = 0; k < v.walks.size(); ++k)
        {
            io (c.walkValue[k], v.walks[k].value);
            io (c.walkTarget[k], v.walks[k].target);
            io (c.walkPhase[k], v.walks[k].phase);
        }
        io (c.lfo1Phase, v.lfo1Phase);
        io (c.lfo1Hold, v.lfo1Hold);
        io (c.lfo1DriftStart, v.lfo1DriftStart);
        io (c.lfo1DriftTarget, v.lfo1DriftTarget);
        io (c.lfo1FadeTimer, v.lfo1FadeTimer);
        io (c.lfo1RateMod, v.lfo1RateMod);
        io (c.lfo1Value, v.lfo1Value);
        io (c.panPosition, v.panPosition);
        io (c.panLeft, v.panLeft);
        io (c.panRight, v.panRight);
        io (c.firstUpdate, v.firstUpdate);
    }

    /** The note's own values, which only the voice changes. */
    static void note (const Mover<true>& io, ControlLanes& c, const Voice& v) noexcept
    {
        // Gather only: the Mover is fixed to the to-lanes direction and the voice is const, so
        // these never come back on scatter.
        io (c.targetPitch, v.targetPitch);
        io (c.velocity, v.velocity);
        io (c.noteRandom, v.noteRandom);
        // The note relative to 60. Note 72 gives 12.0 and note 48 gives -12.0. It is held in a
        // local because io takes the field by reference.
        const float offset = (float) v.note - 60.0f;
        io (c.noteOffset, offset);
        io (c.driftOffset, v.driftOffset);
        io (c.unisonDetune, v.unisonDetune);
        io (c.unisonPosition, v.unisonPosition);
        io (c.spreadPosition, v.spreadPosition);
    }

    /** What the control update hands each layer to play: increments, FM, feedback, levels and offsets. */
    template <bool toLanes, typename L, typename C>
    static void layerControls (const Mover<toLanes>& io, L& lanes, C& c) noexcept
    {
        // These fields come from the oscillator controls and land directly on the voice lanes, not
        // in a sub-struct.
        io (lanes.incrementA, c.incrementA);
        io (lanes.incrementB, c.incrementB);
        io (lanes.incrementSub, c.incrementSub);
        io (lanes.fmAToB, c.fmAToB);
        io (lanes.fmBToA, c.fmBToA);
        io (lanes.feedbackA, c.feedbackA);
        io (lanes.feedbackB, c.feedbackB);
        io (lanes.levelA, c.levelA);
        io (lanes.levelB, c.levelB);
        io (lanes.levelSub, c.levelSub);
        io (lanes.levelNoise, c.levelNoise);
        io (lanes.offsetA, c.offsetA);
        io (lanes.offsetB, c.offsetB);
    }

    /** Where each layer's filter and amplifier are heading. */
    template <bool toLanes, typename L, typename V>
    static void layerTargets (const Mover<toLanes>& io, L& lanes, V& v) noexcept
    {
        // Unlike layerControls, these are read from the voice itself.
        io (lanes.cutoffOctavesA, v.cutoffOctavesA);
        io (lanes.cutoffOctavesB, v.cutoffOctavesB);
        io (lanes.envDepthA, v.envDepthA);
        io (lanes.envDepthB, v.envDepthB);
        io (lanes.preGainA, v.preGainA);
        io (lanes.postGainA, v.postGainA);
        io (lanes.preGainB, v.preGainB);
        io (lanes.postGainB, v.postGainB);
        io (lanes.gainStepL, v.gainStepL);
        io (lanes.gainStepR, v.gainStepR);
    }

    // Whole-voice exchange shared by gather and scatter. Because both directions use this one
    // routine, a scatter following a gather restores every field listed here.
    template <bool toLanes, typename L, typename V>
    static void voice (const Mover<toLanes>& io, L& lanes, V& v) noexcept
    {
        auto& osc = v.osc;
        morph (io, lanes.oscA, osc.oscA);
        morph (io, lanes.oscB, osc.oscB);
        superStack (io, lanes.superA, osc.superA);
        superStack (io, lanes.superB, osc.superB);
        io (lanes.subPhase, osc.sub.phase);
        io (lanes.noiseCoefficient, osc.noise.coefficient);
        io (lanes.noiseColour, osc.noise.colour);
        io (lanes.noiseLow, osc.noise.low);
        io (lanes.historyA0, osc.historyA[0]);
        io (lanes.historyA1, osc.historyA[1]);
        io (lanes.historyB0, osc.historyB[0]);
        io (lanes.historyB1, osc.historyB[1]);

        auto& c = osc.controls;
        // Reads the controls struct, not the voice.
        layerControls (io, lanes, c);

        exchangeDcBlocker (io, lanes.dcPoleA, lanes.dcInA, lanes.dcOutA, v.dcBlockA);
        exchangeDcBlocker (io, lanes.dcPoleB, lanes.dcInB, lanes.dcOutB, v.dcBlockB);
        filter (io, lanes.filterA, v.filterA);
        filter (io, lanes.filterB, v.filterB);
        envelope (io, lanes.ampA, v.ampA);
        envelope (io, lanes.filterEnvA, v.filterEnvA);
        envelope (io, lanes.ampB, v.ampB);
        envelope (io, lanes.filterEnvB, v.filterEnvB);

        layerTargets (io, lanes, v);
        io (lanes.gainL, v.gainL);
        io (lanes.gainR, v.gainR);
        io (lanes.fadeCounter, v.fadeCounter);
        // The modulation state lives in the control sub-lanes.
        modulation (io, lanes.control, v);
    }

    // The control update's share of a voice, in two parts. The first is the state both the
    // control update and the vector loop change (envelope levels, the filters' switches, the
    // DC blockers' memory, the pan gains): it goes to the voice before the update and comes
    // back after it; the ladders only when the update rebuilt them. The second is what only the control update sets and
    // the vector loop only reads: the voice always holds it, so it only ever comes back.
    // Everything else (phases, rings, filter memories) stays in the lanes until the group
    // hands its voices back.

    template <bool toLanes, typename L, typename E>
    static void envelopeState (const Mover<toLanes>& io, L& lanes, E& e) noexcept
    {
        // Only stage and value, which both sides change. The set is chosen by the voice's own
        // curveIsPunch, which envelopeSettings copies into lanes.punch, so both sides name the
        // same set.
        auto& s = e.curveIsPunch ? e.punch : e.smooth;
        io (lanes.stage, s.stage);
        io (lanes.value, s.value);
        if constexpr (! toLanes)
            if (e.curveIsPunch)
                e.smooth.value = e.punch.value;
    }

    // To lanes only: these values are set by the control update and only read by the vector loop.
    template <typename E>
    static void envelopeSettings (const Mover<true>& io, EnvelopeLanes& lanes, const E& e) noexcept
    {
        io (lanes.punch, e.curveIsPunch);
        const auto& s = e.curveIsPunch ? e.punch : e.smooth;
        io (lanes.sustain, s.sustain);
        io (lanes.attackCoeff, s.attackCoeff);
        io (lanes.decayCoeff, s.decayCoeff);
        io (lanes.releaseCoeff, s.releaseCoeff);
        io (lanes.attackSeconds, s.attackSeconds);
        io (lanes.decaySeconds, s.decaySeconds);
        io (lanes.sustainParam, s.sustainParam);
        io (lanes.releaseSeconds, s.releaseSeconds);
        io (lanes.dirty, s.dirty);
    }

    // Only the two switches; coefficients come back through filterSettings and memories stay in
    // the lanes.
    template <bool toLanes, typename L, typename F>
    static void filterState (const Mover<toLanes>& io, L& lanes, F& f) noexcept
    {
        io (lanes.dirty, f.dirty);
        io (lanes.fresh, f.fresh);
    }

    /** The ladders only change in the control update when resonance or drive moved (the
        lanes still hold the values from before it). The update then rebuilt them from the
        voice's stale copy of their states and cutoff; they are rebuilt here from the lanes'
        own, with the shaper's memory a fresh note set. */
    template <typename F>
    static void laddersAfterControl (int lane, FilterLanes& lanes, F& f) noexcept
    {
        // It compares against the lanes' copy, which still holds the values from before the
        // update. It must therefore run before filterSettings overwrites resonance and drive,
        // which is why controlSettings calls it first. When neither value differs, the lanes'
        // ladders are kept.
        if (! vorn::differs (f.resonance, lanes.resonance[lane]) && ! vorn::differs (f.drive, lanes.drive[lane]))
            return;

        const Mover<false> toVoice { lane };
        const Mover<true> toLanes { lane };
        // The voice's ladders are stale, so the lanes' current states are loaded into it first.
        // updateLadders then rebuilds from those states, and the result is copied back.
        exchangeLadder (toVoice, lanes.ladder, f.ladder);
        exchangeLadder (toVoice, lanes.fastLadder, f.fastLadder);
        f.updateLadders();
        exchangeLadder (toLanes, lanes.ladder, f.ladder);
        exchangeLadder (toLanes, lanes.fastLadder, f.fastLadder);
        // A fresh filter also takes the shaper memory the voice set for it.
        if (f.fresh)
            toLanes (lanes.previousShape, f.previousShape);
    }

    template <typename F>
    static void filterSettings (const Mover<true>& io, FilterLanes& lanes, const F& f) noexcept
    {
        io (lanes.type, f.type);
        io (lanes.driven, f.driven);
        io (lanes.priming, f.priming);
        io (lanes.fadeLeft, f.fadeLeft);
        io (lanes.resonance, f.resonance);
        io (lanes.drive, f.drive);
        io (lanes.driveGain, f.driveGain);
        io (lanes.bias, f.bias);
        io (lanes.biasOffset, f.biasOffset);
        io (lanes.smoothBiasOffset, f.smoothBiasOffset);
        io (lanes.makeup, f.makeup);
        io (lanes.stateDrive, f.stateDrive);
        io (lanes.ladderK, f.ladderK);
        io (lanes.ladderK1, f.ladderK1);
        io (lanes.svfDamping, f.svfDamping);
        io (lanes.firstStageDamping, f.firstStageDamping);
        io (lanes.secondStageDamping, f.secondStageDamping);
        io (lanes.lastRate, f.lastRate);
    }

    /** `layerBFilter`: filter B takes part (the control update only sets it when B is separate). */
    template <bool toLanes, typename L, typename V>
    static void controlState (const Mover<toLanes>& io, L& lanes, V& v, bool layerBFilter) noexcept
    {
        // Shared by both directions. Scattered before the update and gathered after it, this keeps
        // the vector loop's changes visible to the update and the update's changes visible to the
        // loop.
        envelopeState (io, lanes.ampA, v.ampA);
        envelopeState (io, lanes.filterEnvA, v.filterEnvA);
        envelopeState (io, lanes.ampB, v.ampB);
        envelopeState (io, lanes.filterEnvB, v.filterEnvB);
        filterState (io, lanes.filterA, v.filterA);
        // Filter B is skipped unless it is separate, so its lanes keep their switches.
        if (layerBFilter)
            filterState (io, lanes.filterB, v.filterB);
        // Only the DC blockers' memories; their poles are not exchanged here.
        io (lanes.dcInA, v.dcBlockA.previousIn);
        io (lanes.dcOutA, v.dcBlockA.previousOut);
        io (lanes.dcInB, v.dcBlockB.previousIn);
        io (lanes.dcOutB, v.dcBlockB.previousOut);
        io (lanes.gainL, v.gainL);
        io (lanes.gainR, v.gainR);
        modulation (io, lanes.control, v);
    }

    template <typename V>
    static void controlSettings (const Mover<true>& io, VoiceLanes& lanes, V& v, bool layerBFilter) noexcept
    {
        // Must precede filterSettings below (see laddersAfterControl).
        laddersAfterControl (io.lane, lanes.filterA, v.filterA);
        if (layerBFilter)
            laddersAfterControl (io.lane, lanes.filterB, v.filterB);

        const auto& osc = v.osc;
        // Waveform weights and pulse width only; phase, ring and the rest stay in the lanes.
        for (auto [l, o] : { std::pair { &lanes.oscA, &osc.oscA }, std::pair { &lanes.oscB, &osc.oscB } })
        {
            io (l->sine, o->sineWeight);
            io (l->triangle, o->triangleWeight);
            io (l->saw, o->sawWeight);
            io (l->square, o->squareWeight);
            io (l->pulseWidth, o->pulseWidth);
        }

        // A stack the voice does not play keeps the settings it had, in the lanes as well.
        auto& c = osc.controls;
        // Stacks the voice does not play are skipped, so their lanes keep their previous settings.
        if (c.superA)
            superSettings (io, lanes.superA, osc.superA);
        if (c.superB)
            superSettings (io, lanes.superB, osc.superB);

        io (lanes.noiseCoefficient, osc.noise.coefficient);
        io (lanes.noiseColour, osc.noise.colour);
        layerControls (io, lanes, c);

        // Settings go after the state moved in controlState, for each filter that took part.
        filterSettings (io, lanes.filterA, v.filterA);
        if (layerBFilter)
            filterSettings (io, lanes.filterB, v.filterB);
        envelopeSettings (io, lanes.ampA, v.ampA);
        envelopeSettings (io, lanes.filterEnvA, v.filterEnvA);
        envelopeSettings (io, lanes.ampB, v.ampB);
        envelopeSettings (io, lanes.filterEnvB, v.filterEnvB);

        layerTargets (io, lanes, v);
    }

    // Like superStack minus the phases, which the vector loop owns.
    template <typename S>
    static void superSettings (const Mover<true>& io, SuperLanes& lanes, const S& s) noexcept
    {
        for (size_t j = 0; j < (size_t) SuperLanes::numSaws; ++j)
        {
            io (lanes.increments[j], s.increments[j]);
            io (lanes.reciprocals[j], s.reciprocals[j]);
            io (lanes.gains[j], s.gains[j]);
            io (lanes.ratios[j], s.ratios[j]);
        }
        io (lanes.lastDetune, s.lastDetune);
        io (lanes.lastMix, s.lastMix);
        io (lanes.lastBaseIncrement, s.lastBaseIncrement);
    }
};

namespace
{
// Packs the voice's switches into one bitmask. The four level bits are set only for levels
// strictly above zero, so a level of 0.0 clears flagLevelA.
std::uint32_t flagsOf (const Voice& v) noexcept
{
    const auto& c = v.osc.controls;
    std::uint32_t f = 0;
    const auto set = [&f] (bool on, std::uint32_t bit) { f |= on ? bit : 0u; };
    set (c.superA, flagSuperA);
    set (c.superB, flagSuperB);
    set (c.syncOn, flagSync);
    set (c.subSquare, flagSubSquare);
    set (c.subToB, flagSubToB);
    set (c.noiseToB, flagNoiseToB);
    set (c.tickA, flagTickA);
    set (c.tickB, flagTickB);
    set (c.levelA > 0.0f, flagLevelA);
    set (c.levelB > 0.0f, flagLevelB);
    set (c.levelSub > 0.0f, flagLevelSub);
    set (c.levelNoise > 0.0f, flagLevelNoise);
    set (v.bHasSound, flagSoundB);
    set (v.texture.active, flagTexture);
    return f;
}
} // namespace

// A whole voice goes into one lane: all exchanged fields, then the note-only values, then the
// switch mask.
void LaneGather::gather (const Voice& voice, VoiceLanes& lanes, int lane) noexcept
{
    const Mover<true> io { lane };
    Fields::voice (io, lanes, voice);
    Fields::note (io, lanes.control, voice);
    lanes.flags[lane] = (std::int32_t) flagsOf (voice);
}

// Restores what gather moved, except the note values, which only gather carries. Only the switch
// bits come back; the level and texture bits are derived from fields and are not written to the
// voice.
void LaneGather::scatter (const VoiceLanes& lanes, int lane, Voice& voice) noexcept
{
    Fields::voice (Mover<false> { lane }, lanes, voice);

    // The switches the control update set in the lanes.
    const auto flags = (std::uint32_t) lanes.flags[lane];
    auto& c = voice.osc.controls;
    const auto has = [flags] (std::uint32_t bit) { return (flags & bit) != 0; };
    c.superA = has (flagSuperA);
    c.superB = has (flagSuperB);
    c.syncOn = has (flagSync);
    c.subSquare = has (flagSubSquare);
    c.subToB = has (flagSubToB);
    c.noiseToB = has (flagNoiseToB);
    c.tickA = has (flagTickA);
    c.tickB = has (flagTickB);
    voice.bHasSound = has (flagSoundB);
}

// State only: this does not set the voice's settings, which the update rebuilds itself.
void LaneGather::scatterForControl (const VoiceLanes& lanes, int lane, Voice& voice, bool layerBFilter) noexcept
{
    Fields::controlState (Mover<false> { lane }, lanes, voice, layerBFilter);
}

// State comes back first, then the settings, which include the ladder check that still needs the
// lanes' old resonance and drive. Flags are recomputed last because the update may have changed
// the switches or levels.
void LaneGather::gatherAfterControl (Voice& voice, VoiceLanes& lanes, int lane, bool layerBFilter) noexcept
{
    const Mover<true> io { lane };
    Fields::controlState (io, lanes, voice, layerBFilter);
    Fields::controlSettings (io, lanes, voice, layerBFilter);
    lanes.flags[lane] = (std::int32_t) flagsOf (voice);
}

// Moves the same filter fields as the whole-voice exchange, for one filter only.
void LaneGather::scatterFilter (const FilterLanes& lanes, int lane, vorn::Filter& filter) noexcept
{
    Fields::filter (Mover<false> { lane }, lanes, filter);
}

void LaneGather::gatherFilter (const vorn::Filter& filter, FilterLanes& lanes, int lane) noexcept
{
    Fields::filter (Mover<true> { lane }, lanes, filter);
}

// The curve flag is written into the envelope before the set in force is chosen.
void LaneGather::scatterEnvelope (const EnvelopeLanes& lanes, int lane, Envelope& envelope) noexcept
{
    Fields::envelope (Mover<false> { lane }, lanes, envelope);
}

void LaneGather::gatherEnvelope (const Envelope& envelope, EnvelopeLanes& lanes, int lane) noexcept
{
    Fields::envelope (Mover<true> { lane }, lanes, envelope);
}

// Includes the ring rotation, so the lanes' counter must be unchanged between gather and scatter
// for the index to come back as it was.
void LaneGather::scatterMorph (const MorphLanes& lanes, int lane, MorphOscillator& osc) noexcept
{
    Fields::morph (Mover<false> { lane }, lanes, osc);
}

void LaneGather::gatherMorph (const MorphOscillator& osc, MorphLanes& lanes, int lane) noexcept
{
    Fields::morph (Mover<true> { lane }, lanes, osc);
}

// Unlike superSettings, this also moves the phases.
void LaneGather::scatterSuper (const SuperLanes& lanes, int lane, SuperStack& stack) noexcept
{
    Fields::superStack (Mover<false> { lane }, lanes, stack);
}

void LaneGather::gatherSuper (const SuperStack& stack, SuperLanes& lanes, int lane) noexcept
{
    Fields::superStack (Mover<true> { lane }, lanes, stack);
}
} // namespace vorn::poly::lanes
