#pragma once

#include "patch/PolyParams.h"

#include <cmath>

namespace vorn::poly
{
/** Values derived once per engine call from the snapshot: what the macros add to the
    effects and the output stage, and whether layer B needs a path of its own. */
struct BlockValues
{
    float cut = 0.0f;
    float tape = 0.0f;
    float echoMix = 0.0f;
    float spaceMix = 0.0f;
    float spaceSize = 0.0f;
    float spaceDecaySeconds = 0.0f;
    bool link = true;
    bool bSeparate = false;
};

BlockValues makeBlockValues (const ParamValues& values) noexcept;

/** A stored Choice or Int value as the index it stands for. */
inline int nearestInt (float value) noexcept
{
    // Halves away from zero, as lround, without a library call in the control loop.
    return value >= 0.0f ? (int) (value + 0.5f) : -(int) (0.5f - value);
}
} // namespace vorn::poly
