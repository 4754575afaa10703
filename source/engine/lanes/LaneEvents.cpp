#include "engine/lanes/LaneEvents.h"

#include "engine/MorphOscillator.h"
#include "engine/lanes/LaneGather.h"

namespace vorn::poly::lanes
{
void LaneEvents::addEdges (MorphLanes& osc, int lane, float startPhase, float advance) noexcept
{
    const auto slot = [&osc, lane] (int k) -> float& {
        return osc.ring[(osc.counter + MorphOscillator::latencySamples + k) & MorphOscillator::ringMask][lane];
    };

    MorphOscillator::forEachEdge (startPhase, advance, 1.0f, 1.0f, osc.saw[lane], osc.square[lane], osc.pulseWidth[lane],
                                  [&slot] (float amount, float fraction) { MorphOscillator::spreadJump (amount, fraction, slot); });
}

void LaneEvents::tickSynced (MorphLanes& osc, int lane, float increment, float phaseOffset, float syncFraction) noexcept
{
    // Once per cycle of the master at most: the oscillator's own code on a copy of the lane.
    MorphOscillator copy;
    LaneGather::scatterMorph (osc, lane, copy);
    copy.tickSynced (increment, phaseOffset, syncFraction);
    LaneGather::gatherMorph (copy, osc, lane);
}
} // namespace vorn::poly::lanes
