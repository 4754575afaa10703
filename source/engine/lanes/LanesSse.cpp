// The voice lanes in SSE2, four voices at a time or eight as two interleaved fours: part of
// every x86-64 build.

#include "engine/lanes/LaneControlKernel.h"
#include "engine/lanes/LaneRenderKernel.h"
#include "engine/lanes/SimdSse.h"
#include "engine/lanes/SimdSsePair.h"

namespace vorn::poly::lanes::sse
{
bool renderBlock (VoiceLanes& lanes, const BlockSettings& settings) noexcept
{
    return renderLaneBlock<Simd> (lanes, settings);
}

void updateControl (VoiceLanes& lanes, const ControlSettings& settings) noexcept
{
    updateLaneControl<Simd> (lanes, settings);
}

void updateStacks (VoiceLanes& lanes, const ControlSettings& settings) noexcept
{
    updateLaneStacks<Simd> (lanes, settings);
}
} // namespace vorn::poly::lanes::sse

namespace vorn::poly::lanes::ssePair
{
bool renderBlock (VoiceLanes& lanes, const BlockSettings& settings) noexcept
{
    return renderLaneBlock<Simd> (lanes, settings);
}

void updateControl (VoiceLanes& lanes, const ControlSettings& settings) noexcept
{
    updateLaneControl<Simd> (lanes, settings);
}

void updateStacks (VoiceLanes& lanes, const ControlSettings& settings) noexcept
{
    updateLaneStacks<Simd> (lanes, settings);
}
} // namespace vorn::poly::lanes::ssePair
