#pragma once

#include "engine/lanes/LaneControl.h"
#include "engine/lanes/VoiceLanes.h"

#include <cstdint>

namespace vorn::poly::lanes
{
/** What a group's block needs besides its lanes; everything here holds for every live lane
    (the caller checks, and renders the block one voice at a time otherwise). */
struct BlockSettings
{
    int numSamples = 0;
    int liveBits = 0;
    std::uint32_t flags = 0;    // the Flag bits of every live lane
    bool link = true;
    bool bSeparate = false;
    bool ownPathB = false;      // layer B has its own filter (B separate and sounding)
    bool punch[4] {};           // the curve of filter A, filter B, amp A and amp B
    int typeA = 0, typeB = 0;
    bool drivenA = false, drivenB = false;
    bool fading = false;        // some lane is fading out of a steal
    float fadeLength = 1.0f;
    float halfOverRate = 0.0f;  // 0.5 / engine rate, for the cutoff's angle
    float maxCutoffHz = 0.0f;
    const float* white = nullptr; // noise, maxWidth per sample, when the noise sounds
};

/** The vector render of one block, built once per instruction set. */
using RenderBlock = bool (*) (VoiceLanes&, const BlockSettings&) noexcept;

/** A group's control update in the vector code, and the SUPER increments that follow the
    per-lane scalar work; built once per instruction set. */
using UpdateControl = void (*) (VoiceLanes&, const ControlSettings&) noexcept;

namespace sse
{
bool renderBlock (VoiceLanes& lanes, const BlockSettings& settings) noexcept;
void updateControl (VoiceLanes& lanes, const ControlSettings& settings) noexcept;
void updateStacks (VoiceLanes& lanes, const ControlSettings& settings) noexcept;
}

namespace ssePair
{
bool renderBlock (VoiceLanes& lanes, const BlockSettings& settings) noexcept;
void updateControl (VoiceLanes& lanes, const ControlSettings& settings) noexcept;
void updateStacks (VoiceLanes& lanes, const ControlSettings& settings) noexcept;
}

namespace avx2
{
bool renderBlock (VoiceLanes& lanes, const BlockSettings& settings) noexcept;
void updateControl (VoiceLanes& lanes, const ControlSettings& settings) noexcept;
void updateStacks (VoiceLanes& lanes, const ControlSettings& settings) noexcept;
}
} // namespace vorn::poly::lanes
