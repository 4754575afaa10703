#pragma once

#include <bit>
#include <cstdint>

namespace vorn::approx
{
/* Polynomial sine, exp2 and tangent for the voice path. Each is one template over the value
   type, so a single voice (float) and a vector of voices run exactly the same sequence of
   IEEE operations and agree to the bit: a voice sounds the same whichever way it is rendered.
   A vector type supplies +, -, *, /, comparisons giving a mask, and the free functions
   select (mask, a, b), truncate (x), and scaleByPowerOfTwo (x, n).

   Error bounds, measured against long double over the whole input range:
   - sinCycles: within 1.8e-7 absolute (about 3 ulp near ±1; harmonics below -130 dB);
   - exp2: within 8e-8 relative (0.00014 cent as a pitch) for -126 <= x <= 126;
   - tanCycles: within 3e-7 relative for 0 <= c <= 0.2375 (cutoffs up to 0.475 x rate). */

inline float select (bool mask, float a, float b) noexcept
{
    return mask ? a : b;
}

/** Rounds toward zero; |x| must stay below 2^31. */
inline float truncate (float x) noexcept
{
    return (float) (int) x;
}

/** x times 2^n for a whole n in -126 .. 127. */
inline float scaleByPowerOfTwo (float x, float n) noexcept
{
    return x * std::bit_cast<float> ((std::int32_t) ((int) n + 127) << 23);
}

template <typename V>
[[gnu::always_inline]] inline V floorOf (V x) noexcept
{
    const V t = truncate (x);
    return t - select (x < t, V (1.0f), V (0.0f));
}

namespace detail
{
/** sin (2 pi r) for |r| <= 0.25: an odd polynomial of degree 9, its leading term kept apart
    so that it rounds on its own. */
template <typename V>
[[gnu::always_inline]] inline V sinQuarter (V r) noexcept
{
    const V u = r * r;
    const V p = ((V (39.7598267f) * u + V (-76.5811691f)) * u + V (81.602478f)) * u + V (-41.3416824f);
    return V (6.28318548f) * r + (r * u) * p;
}
} // namespace detail

/** sin (2 pi x), x in cycles. Whole and half cycles give exactly 0. */
template <typename V>
[[gnu::always_inline]] inline V sinCycles (V x) noexcept
{
    V r = x - floorOf (x + V (0.5f)); // -0.5 .. 0.5
    r = select (r > V (0.25f), V (0.5f) - r, r);
    r = select (r < V (-0.25f), V (-0.5f) - r, r);
    return detail::sinQuarter (r);
}

/** cos (2 pi x), x in cycles. */
template <typename V>
[[gnu::always_inline]] inline V cosCycles (V x) noexcept
{
    return sinCycles (x + V (0.25f));
}

/** 2^x, x limited to -126 .. 126. */
template <typename V>
[[gnu::always_inline]] inline V exp2 (V x) noexcept
{
    x = select (x < V (-126.0f), V (-126.0f), x);
    x = select (x > V (126.0f), V (126.0f), x);
    const V n = floorOf (x);
    const V f = x - n;
    const V p = (((((V (0.000218657849f) * f + V (0.00123913318f)) * f + V (0.00968418643f)) * f + V (0.0554806292f)) * f
                  + V (0.240230456f)) * f + V (0.693146944f)) * f + V (1.0f);
    return scaleByPowerOfTwo (p, n);
}

/** tan (2 pi c) for c in 0 .. 0.2375 cycles: the quarter-wave sine over the quarter-wave
    sine of the complement, which 0.25 - c gives exactly for the cutoffs that matter most. */
template <typename V>
[[gnu::always_inline]] inline V tanCycles (V c) noexcept
{
    return detail::sinQuarter (c) / detail::sinQuarter (V (0.25f) - c);
}
} // namespace vorn::approx
