#pragma once

#include <algorithm>

namespace vorn
{
/** The soft clipper used throughout the sound path: a cubic rational that reaches ±1 at ±3
    and holds there. */
inline float sat (float x) noexcept
{
    x = std::clamp (x, -3.0f, 3.0f);
    return x * (x * x + 27.0f) / (9.0f * x * x + 27.0f);
}
} // namespace vorn
