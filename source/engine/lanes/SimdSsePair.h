#pragma once

#include "engine/lanes/SimdSse.h"

namespace vorn::poly::lanes::ssePair
{
/* Eight lanes as two SSE2 halves. Every operation runs on both halves, which depend on each
   other nowhere: the processor overlaps the two chains, so the ladder's and the phases'
   serial steps cost about half as much per voice as in a single group of four. */

struct F
{
    static constexpr int width = 8;

    sse::F a, b;

    F() noexcept = default;
    F (sse::F x, sse::F y) noexcept : a (x), b (y) {}
    F (float x) noexcept : a (x), b (x) {}

    static F load (const float* p) noexcept { return { sse::F::load (p), sse::F::load (p + 4) }; }
    void store (float* p) const noexcept
    {
        a.store (p);
        b.store (p + 4);
    }

    static F nonZero (const std::int32_t* p) noexcept { return { sse::F::nonZero (p), sse::F::nonZero (p + 4) }; }
    void storeFlags (std::int32_t* p) const noexcept
    {
        a.storeFlags (p);
        b.storeFlags (p + 4);
    }

    static F fromInts (const std::int32_t* p) noexcept { return { sse::F::fromInts (p), sse::F::fromInts (p + 4) }; }
    int bits() const noexcept { return a.bits() | (b.bits() << 4); }
};

#define VORN_PAIR_OPERATOR(op)                                                        \
    inline F operator op (F x, F y) noexcept { return { x.a op y.a, x.b op y.b }; }
VORN_PAIR_OPERATOR (+)
VORN_PAIR_OPERATOR (-)
VORN_PAIR_OPERATOR (*)
VORN_PAIR_OPERATOR (/)
VORN_PAIR_OPERATOR (<)
VORN_PAIR_OPERATOR (>)
VORN_PAIR_OPERATOR (<=)
VORN_PAIR_OPERATOR (>=)
VORN_PAIR_OPERATOR (&)
VORN_PAIR_OPERATOR (|)

inline F select (F mask, F x, F y) noexcept { return { sse::select (mask.a, x.a, y.a), sse::select (mask.b, x.b, y.b) }; }
inline F minOf (F x, F y) noexcept { return { sse::minOf (x.a, y.a), sse::minOf (x.b, y.b) }; }
inline F maxOf (F x, F y) noexcept { return { sse::maxOf (x.a, y.a), sse::maxOf (x.b, y.b) }; }
inline F andNot (F x, F y) noexcept { return { sse::andNot (x.a, y.a), sse::andNot (x.b, y.b) }; }
inline F truncate (F x) noexcept { return { sse::truncate (x.a), sse::truncate (x.b) }; }
inline F scaleByPowerOfTwo (F x, F n) noexcept { return { sse::scaleByPowerOfTwo (x.a, n.a), sse::scaleByPowerOfTwo (x.b, n.b) }; }
inline F abs (F x) noexcept { return { sse::abs (x.a), sse::abs (x.b) }; }

/** Eight doubles, as two SSE2 fours. */
struct D
{
    static constexpr int width = 8;

    sse::D a, b;

    D() noexcept = default;
    D (sse::D x, sse::D y) noexcept : a (x), b (y) {}
    D (double x) noexcept : a (x), b (x) {}

    static D load (const double* p) noexcept { return { sse::D::load (p), sse::D::load (p + 4) }; }
    void store (double* p) const noexcept
    {
        a.store (p);
        b.store (p + 4);
    }

    F toFloats() const noexcept { return { a.toFloats(), b.toFloats() }; }
    int bits() const noexcept { return a.bits() | (b.bits() << 4); }
};

#define VORN_PAIR_DOUBLE_OPERATOR(op)                                                 \
    inline D operator op (D x, D y) noexcept { return { x.a op y.a, x.b op y.b }; }
VORN_PAIR_DOUBLE_OPERATOR (+)
VORN_PAIR_DOUBLE_OPERATOR (-)
VORN_PAIR_DOUBLE_OPERATOR (*)
VORN_PAIR_DOUBLE_OPERATOR (<)
VORN_PAIR_DOUBLE_OPERATOR (>)
VORN_PAIR_DOUBLE_OPERATOR (>=)
VORN_PAIR_DOUBLE_OPERATOR (==)
VORN_PAIR_DOUBLE_OPERATOR (&)
VORN_PAIR_DOUBLE_OPERATOR (|)
#undef VORN_PAIR_OPERATOR
#undef VORN_PAIR_DOUBLE_OPERATOR

inline D select (D mask, D x, D y) noexcept { return { sse::select (mask.a, x.a, y.a), sse::select (mask.b, x.b, y.b) }; }
inline D abs (D x) noexcept { return { sse::abs (x.a), sse::abs (x.b) }; }

struct Simd
{
    using F = ssePair::F;
    using D = ssePair::D;

    // The oscillators' per-sample step inlined into the block loop: measured faster with
    // SSE2's registers, slower with AVX2's.
    static constexpr bool inlineOscillatorStep = true;
};
} // namespace vorn::poly::lanes::ssePair
