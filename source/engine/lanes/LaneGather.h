#pragma once

#include "engine/Voice.h"
#include "engine/lanes/VoiceLanes.h"

namespace vorn::poly::lanes
{
/** Copies the state the vector code works on between voices and the lanes of a group, in
    both directions and without loss: scattering a lane after gathering it changes nothing. */
class LaneGather
{
public:
    static void gather (const Voice& voice, VoiceLanes& lanes, int lane) noexcept;
    static void scatter (const VoiceLanes& lanes, int lane, Voice& voice) noexcept;

    /** Around a voice's control update inside a group whose update runs voice by voice
        (texture grains, hard sync): the state the update reads goes to the voice, and
        everything it may have set comes back. Much less than a whole voice;
        `layerBFilter` includes filter B, which the update only touches when B is separate. */
    static void scatterForControl (const VoiceLanes& lanes, int lane, Voice& voice, bool layerBFilter) noexcept;
    static void gatherAfterControl (Voice& voice, VoiceLanes& lanes, int lane, bool layerBFilter) noexcept;

    /** Per-lane work that scalar code does for the vector loop runs on the voice's own
        objects: these move one of them out to its voice and back. */
    static void scatterFilter (const FilterLanes& lanes, int lane, vorn::Filter& filter) noexcept;
    static void gatherFilter (const vorn::Filter& filter, FilterLanes& lanes, int lane) noexcept;
    static void scatterEnvelope (const EnvelopeLanes& lanes, int lane, Envelope& envelope) noexcept;
    static void gatherEnvelope (const Envelope& envelope, EnvelopeLanes& lanes, int lane) noexcept;
    static void scatterMorph (const MorphLanes& lanes, int lane, MorphOscillator& osc) noexcept;
    static void gatherMorph (const MorphOscillator& osc, MorphLanes& lanes, int lane) noexcept;
    static void scatterSuper (const SuperLanes& lanes, int lane, SuperStack& stack) noexcept;
    static void gatherSuper (const SuperStack& stack, SuperLanes& lanes, int lane) noexcept;

    /** True while the curve in force of the lane's amp A or amp B envelope runs. */
    static bool isActive (const VoiceLanes& lanes, int lane) noexcept
    {
        return lanes.ampA.stage[lane] > 0.0 || lanes.ampB.stage[lane] > 0.0;
    }

    /** The larger of the lane's amp envelope outputs, as Voice::level() gives it. */
    static float level (const VoiceLanes& lanes, int lane) noexcept
    {
        return std::max ((float) lanes.ampA.value[lane], (float) lanes.ampB.value[lane]);
    }

private:
    struct Fields;
};
} // namespace vorn::poly::lanes
