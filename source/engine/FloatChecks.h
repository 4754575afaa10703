#pragma once

#include <cmath>

namespace vorn
{
/** Far below audibility: decaying states that fall under it are set to zero, so silent tails
    never reach the slow denormal range even where flush-to-zero is not set. */
constexpr float inaudible = 1.0e-15f;

inline float flushTiny (float x, float floor = inaudible) noexcept
{
    return std::abs (x) < floor ? 0.0f : x;
}

/** A change test without -Wfloat-equal's exact comparison (NaN never differs). */
inline bool differs (float a, float b) noexcept
{
    return a < b || b < a;
}
} // namespace vorn
