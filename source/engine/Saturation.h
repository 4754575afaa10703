#pragma once

#include <algorithm>
#include <cmath>

namespace vorn
{
/** The soft clipper used throughout the sound path: a cubic rational that reaches ±1 at ±3
    and holds there. */
inline float sat (float x) noexcept
{
    x = std::clamp (x, -3.0f, 3.0f);
    return x * (x * x + 27.0f) / (9.0f * x * x + 27.0f);
}

namespace detail
{
/** The mean of sat between a and b, both inside -3..3. sat = (x + 24x / (x² + 3)) / 9 has
    the antiderivative (x² / 2 + 12 ln (x² + 3)) / 9; its difference quotient is rewritten
    with ln (p / q) = 2 atanh ((p - q) / (p + q)) so that nothing cancels when a and b are close:
    mean = (a + b) (1/18 + (8/3) A / D), D = a² + b² + 6, A = atanh (t) / t, t = N / D,
    N = b² - a², |t| <= 0.6. A is its [2/2] Padé form in t² (within 3e-5 up to |t| = 0.6),
    multiplied through by D⁴ so that a single division remains. */
inline float satMeanInside (float a, float b) noexcept
{
    const float a2 = a * a, b2 = b * b;
    const float n = b2 - a2, d = a2 + b2 + 6.0f;
    const float n2 = n * n, d2 = d * d;
    const float n2d2 = n2 * d2, n4 = n2 * n2, d4 = d2 * d2;
    const float top = d4 - (7.0f / 9.0f) * n2d2 + (64.0f / 945.0f) * n4;
    const float bottom = d * (d4 - (10.0f / 9.0f) * n2d2 + (5.0f / 21.0f) * n4);
    return (a + b) * (bottom * (1.0f / 18.0f) + (8.0f / 3.0f) * top) / bottom;
}
} // namespace detail

/** sat with first-order antiderivative anti-aliasing: the mean of sat along the straight line
    from the previous input `a` to the current one `b`. Equal to sat when a = b, it smooths the
    corners the clipper would put between two samples, which is where aliasing comes from;
    the price is half a sample of delay. */
inline float satMean (float a, float b) noexcept
{
    // Hard drive keeps most samples on one of the flat parts.
    if (a >= 3.0f && b >= 3.0f)
        return 1.0f;
    if (a <= -3.0f && b <= -3.0f)
        return -1.0f;

    const float ca = std::clamp (a, -3.0f, 3.0f);
    const float cb = std::clamp (b, -3.0f, 3.0f);
    const float inside = detail::satMeanInside (ca, cb);
    const float beyondA = a - ca, beyondB = b - cb;

    if (! (beyondA < 0.0f || beyondA > 0.0f || beyondB < 0.0f || beyondB > 0.0f))
        return inside;

    // Past ±3 sat is flat at ±1, so those parts of the line add their length with that sign.
    const float d = b - a;
    if (! (std::abs (d) > 1.0e-6f))
        return sat (b);
    return ((cb - ca) * inside + std::abs (beyondB) - std::abs (beyondA)) / d;
}
} // namespace vorn
