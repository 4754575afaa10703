#pragma once

namespace vorn::poly::lanes
{
/** Copies voices into vector lanes and back. */
class LaneGather;

/** The rare per-lane work the vector code hands to scalar code (edges, hard-sync resets). */
class LaneEvents;
} // namespace vorn::poly::lanes
