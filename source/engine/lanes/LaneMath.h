#pragma once

// Lane-by-lane twins of the scalar helpers the voice path uses (sat, satMean, flushTiny,
// std::clamp): the same operations in the same order, so every lane gives the scalar result.
// F is a lane type with the operators and free functions of SimdSse.h.

namespace vorn::poly::lanes
{
template <typename F>
inline F clampOf (F x, F low, F high) noexcept
{
    return minOf (maxOf (x, low), high);
}

template <typename F>
inline F flushTinyOf (F x, F floor) noexcept
{
    return andNot (x, abs (x) < floor);
}

template <typename F>
inline F satOf (F x) noexcept
{
    x = clampOf (x, F (-3.0f), F (3.0f));
    return x * (x * x + F (27.0f)) / (F (9.0f) * x * x + F (27.0f));
}

template <typename F>
inline F satMeanInsideOf (F a, F b) noexcept
{
    const F a2 = a * a, b2 = b * b;
    const F n = b2 - a2, d = a2 + b2 + F (6.0f);
    const F n2 = n * n, d2 = d * d;
    const F n2d2 = n2 * d2, n4 = n2 * n2, d4 = d2 * d2;
    const F top = d4 - F (7.0f / 9.0f) * n2d2 + F (64.0f / 945.0f) * n4;
    const F bottom = d * (d4 - F (10.0f / 9.0f) * n2d2 + F (5.0f / 21.0f) * n4);
    return (a + b) * (bottom * F (1.0f / 18.0f) + F (8.0f / 3.0f) * top) / bottom;
}

/** satMean: every case computed and the scalar code's choice taken. */
template <typename F>
inline F satMeanOf (F a, F b) noexcept
{
    const F three (3.0f), minusThree (-3.0f);
    const F ca = clampOf (a, minusThree, three);
    const F cb = clampOf (b, minusThree, three);
    const F inside = satMeanInsideOf (ca, cb);
    const F beyondA = a - ca, beyondB = b - cb;
    const F zero (0.0f);
    const F beyond = (beyondA < zero) | (beyondA > zero) | (beyondB < zero) | (beyondB > zero);

    F result = inside;
    if (beyond.bits() != 0)
    {
        const F d = b - a;
        const F across = ((cb - ca) * inside + abs (beyondB) - abs (beyondA)) / d;
        result = select (beyond, select (abs (d) > F (1.0e-6f), across, satOf (b)), inside);
    }

    result = select ((a <= minusThree) & (b <= minusThree), F (-1.0f), result);
    return select ((a >= three) & (b >= three), F (1.0f), result);
}
} // namespace vorn::poly::lanes
