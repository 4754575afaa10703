/*
 * Runs the control update for a group of voices held in vector lanes, keeping its results in line
 * with the voice-by-voice path. updateLaneControl first lets each live lane draw its random
 * numbers from the voice's own generator. It then runs the vector update chosen by group width and
 * lane path. Finally, for each lane flagged in its rare mask, it replays the costly setters on the
 * voice's real Filter, SuperStack and Envelope. Each helper scatters the lane's state into the
 * object, calls the setter and gathers the result back, so the lane arrays and the objects agree
 * around every such call.
 */
#include "engine/FloatChecks.h"
#include "engine/Lfo.h"
#include "engine/PolyEngine.h"
#include "engine/lanes/LaneGather.h"

#include <cmath>

// A group's control update: the vector code does what every voice does alike; the random
// draws before it and the rare rebuilds after it run lane by lane on the voices' own objects,
// in the order the voice-by-voice update runs them.

namespace vorn::poly
{
namespace
{
using lanes::LaneGather;

/** Each lane's generator draws, in the voice's own order: the wander, the walks, LFO 1. */
void advanceRandomParts (lanes::ControlLanes& c, int lane, Voice& v, const lanes::ControlSettings& s) noexcept
{
    // The draw order matters: each generator must yield the same sequence the scalar update would
    // draw, or the two paths drift apart.
    if (v.random.nextFloat() < s.wanderChance)
        c.wanderTarget[lane] = bipolar (v.random);

    for (int k = 0; k < lanes::ControlLanes::numWalks; ++k)
    {
        float& phase = c.walkPhase[k][lane];
        phase += s.walkStep[k];
        // The step is shared by all lanes, and only the new target on a wrap is drawn per lane.
        if (phase >= 1.0f)
        {
            phase -= 1.0f;
            c.walkTarget[k][lane] = bipolar (v.random);
        }
    }

    double rate = s.lfo1Rate;
    // An exact zero modulation skips exp2, so the rate stays identical to the shared one; a
    // modulation of 0.25 doubles it, since 2^(4*0.25) = 2.
    if (std::abs (c.lfo1RateMod[lane]) > 0.0f)
        rate *= approx::exp2 (4.0f * c.lfo1RateMod[lane]);

    float& phase = c.lfo1Phase[lane];
    phase += (float) (rate * s.dt);
    if (phase >= 1.0f)
    {
        // Using floor rather than subtracting 1 also handles a block that covers more than one
        // cycle.
        phase -= std::floor (phase);
        c.lfo1Hold[lane] = bipolar (v.random);
        c.lfo1DriftStart[lane] = c.lfo1DriftTarget[lane];
        c.lfo1DriftTarget[lane] = bipolar (v.random);
    }
}

/** Filter::setType and setResonanceAndDrive: the switches of a fresh note here, a rebuild on
    the voice's filter when anything else changed. */
void setFilter (lanes::FilterLanes& f, int lane, vorn::Filter& filter, int type, float resonance, float drive) noexcept
{
    const bool fresh = f.fresh[lane] != 0, driven = f.driven[lane] != 0;
    // A filter that was undriven and now gets drive needs a rebuild, unless the note is fresh.
    const bool entersDriven = ! fresh && drive > 0.0f && ! driven;

    if (f.type[lane] == type && ! entersDriven && ! differs (resonance, f.resonance[lane]) && ! differs (drive, f.drive[lane]))
    {
        // For a fresh note with unchanged settings, only the driven flag is refreshed, and the
        // lane is marked dirty if that flag flipped.
        if (fresh)
        {
            if (driven != (drive > 0.0f))
                f.dirty[lane] = 1;
            f.driven[lane] = drive > 0.0f;
        }
        return;
    }

    // Scatter, set and gather keep the lane copy equal to the filter's state after the setters
    // run.
    LaneGather::scatterFilter (f, lane, filter);
    filter.setType (type);
    filter.setResonanceAndDrive (resonance, drive);
    LaneGather::gatherFilter (filter, f, lane);
}

/** Envelope::setParameters, on the voice's envelope when the curve or a value changed. */
void setEnvelope (lanes::EnvelopeLanes& e, int lane, Envelope& envelope, const lanes::ControlSettings::EnvelopeSet& p) noexcept
{
    const bool punch = p.curve == Envelope::punchCurve;
    // A dirty lane forces a rebuild even when no value changed.
    if (punch == (e.punch[lane] != 0) && e.dirty[lane] == 0 && ! differs (p.attack, e.attackSeconds[lane])
        && ! differs (p.decay, e.decaySeconds[lane]) && ! differs (p.sustainParam, e.sustainParam[lane])
        && ! differs (p.release, e.releaseSeconds[lane]))
        return;

    LaneGather::scatterEnvelope (e, lane, envelope);
    envelope.setParameters (p.attack, p.decay, p.sustain, p.release, p.curve);
    LaneGather::gatherEnvelope (envelope, e, lane);
}

void resetEnvelope (lanes::EnvelopeLanes& e, int lane, Envelope& envelope) noexcept
{
    LaneGather::scatterEnvelope (e, lane, envelope);
    envelope.reset();
    LaneGather::gatherEnvelope (envelope, e, lane);
}

/** SuperStack::setParameters when the spread changed; the increments alone follow in lanes. */
void setStack (lanes::SuperLanes& lanes, int lane, SuperStack& stack, float detune, float mix, float baseIncrement) noexcept
{
    // With unchanged detune and mix, no rebuild is needed, because updateStacks moves the
    // increments in lanes.
    if (! differs (detune, lanes.lastDetune[lane]) && ! differs (mix, lanes.lastMix[lane]))
        return;

    LaneGather::scatterSuper (lanes, lane, stack);
    stack.setParameters (detune, mix, baseIncrement);
    LaneGather::gatherSuper (stack, lanes, lane);
}
} // namespace

void PolyEngine::updateLaneControl (lanes::VoiceLanes& group, const lanes::ControlSettings& s) noexcept
{
    auto& c = group.control;
    const bool avx2 = group.width == 8 && lanePath == LanePath::avx2;
    const auto update = group.width == 4 ? lanes::sse::updateControl : avx2 ? lanes::avx2::updateControl : lanes::ssePair::updateControl;
    const auto updateStacks = group.width == 4 ? lanes::sse::updateStacks : avx2 ? lanes::avx2::updateStacks : lanes::ssePair::updateStacks;

    for (int lane = 0; lane < group.width; ++lane)
    {
        // Dead lanes are skipped, and their voice index is never read.
        if (! group.live[lane])
            continue;
        auto& v = voices[(size_t) group.voice[lane]];
        // Each control update starts with the texture switched off and copies only its routing.
        v.texture.active = false;
        v.texture.toB = s.textureToB;
        advanceRandomParts (c, lane, v, s);
    }

    // This runs after all the draws above; the rare masks read below come from the lane state it
    // leaves.
    update (group, s);

    for (int lane = 0; lane < group.width; ++lane)
    {
        // rare is a bit mask, and zero means this lane needs no scalar work in this block.
        const auto work = (std::uint32_t) c.rare[lane];
        if (! group.live[lane] || work == 0)
            continue;
        auto& v = voices[(size_t) group.voice[lane]];

        if ((work & lanes::rareFilterA) != 0)
            setFilter (group.filterA, lane, v.filterA, s.layerA.type, c.resonanceA[lane], c.driveA[lane]);
        if ((work & lanes::rareFilterB) != 0)
            setFilter (group.filterB, lane, v.filterB, s.layerB.type, c.resonanceB[lane], c.driveB[lane]);
        if ((work & lanes::rareSuperA) != 0)
            setStack (group.superA, lane, v.osc.superA, c.detuneA[lane], s.superMixA, group.incrementA[lane]);
        if ((work & lanes::rareSuperB) != 0)
            setStack (group.superB, lane, v.osc.superB, c.detuneB[lane], s.superMixB, group.incrementB[lane]);
        if ((work & lanes::rareEnvelopes) == 0)
            continue;

        setEnvelope (group.ampA, lane, v.ampA, s.ampA);
        setEnvelope (group.filterEnvA, lane, v.filterEnvA, s.filterEnvA);
        // When linked, B's envelopes get no new parameters, and any that are still in a stage
        // above 0 are reset.
        if (! s.link)
        {
            setEnvelope (group.ampB, lane, v.ampB, s.ampB);
            setEnvelope (group.filterEnvB, lane, v.filterEnvB, s.filterEnvB);
        }
        else if (group.ampB.stage[lane] > 0.0 || group.filterEnvB.stage[lane] > 0.0)
        {
            resetEnvelope (group.ampB, lane, v.ampB);
            resetEnvelope (group.filterEnvB, lane, v.filterEnvB);
        }
    }

    // Stack increments are updated in lanes only when a super oscillator is on, and only after
    // setStack has rebuilt the changed stacks.
    if (s.superA || s.superB)
        updateStacks (group, s);
}
} // namespace vorn::poly
