#pragma once

#include "engine/lanes/VoiceLanes.h"

namespace vorn::poly::lanes
{
/** The rare work of one lane that the vector loop leaves to scalar code, done on the lane's
    state in place and exactly as the scalar oscillator does it. */
class LaneEvents
{
public:
    /** The steps crossed by a free-running oscillator whose output phase moved from
        `startPhase` by `advance` during the current sample. */
    static void addEdges (MorphLanes& osc, int lane, float startPhase, float advance) noexcept;

    /** A hard-sync reset `syncFraction` of a sample before the end of the current one: the
        phase moves, and the steps before and after the reset and the reset itself are
        corrected; the vector loop then computes the naive value as usual. */
    static void tickSynced (MorphLanes& osc, int lane, float increment, float phaseOffset, float syncFraction) noexcept;
};
} // namespace vorn::poly::lanes
