// The voice lanes in AVX2, eight voices at a time. This file alone is compiled for AVX2 (see
// cmake/VornCore.cmake); it runs only when the processor has it. Everything it defines is
// either in this namespace or instantiated for its own lane types, so nothing built here can
// stand in for code that runs on other processors.

#include "engine/lanes/LaneControlKernel.h"
#include "engine/lanes/LaneRenderKernel.h"
#include "engine/lanes/SimdAvx2.h"

namespace vorn::poly::lanes::avx2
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
} // namespace vorn::poly::lanes::avx2
