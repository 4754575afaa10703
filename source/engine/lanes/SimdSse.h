#pragma once

#include <emmintrin.h>

#include <cstdint>

namespace vorn::poly::lanes::sse
{
/* Four lanes in SSE2, which every x86-64 processor has. Only plain IEEE operations: each
   lane computes exactly what the scalar code computes. Comparisons give masks (all bits set
   in a true lane), which select () and the bitwise operators take. */

struct F
{
    static constexpr int width = 4;

    __m128 v;

    F() noexcept = default;
    F (__m128 x) noexcept : v (x) {}
    F (float x) noexcept : v (_mm_set1_ps (x)) {}

    static F load (const float* p) noexcept { return _mm_load_ps (p); }
    void store (float* p) const noexcept { _mm_store_ps (p, v); }

    /** Lanes holding 0 or not, from 32-bit integers. */
    static F nonZero (const std::int32_t* p) noexcept
    {
        const __m128i x = _mm_load_si128 (reinterpret_cast<const __m128i*> (p));
        return _mm_castsi128_ps (_mm_xor_si128 (_mm_cmpeq_epi32 (x, _mm_setzero_si128()), _mm_set1_epi32 (-1)));
    }

    /** Stores a mask as 1 (true) or 0 per lane. */
    void storeFlags (std::int32_t* p) const noexcept
    {
        _mm_store_si128 (reinterpret_cast<__m128i*> (p), _mm_and_si128 (_mm_castps_si128 (v), _mm_set1_epi32 (1)));
    }

    /** Whole numbers from 32-bit integers. */
    static F fromInts (const std::int32_t* p) noexcept
    {
        return _mm_cvtepi32_ps (_mm_load_si128 (reinterpret_cast<const __m128i*> (p)));
    }

    /** Bit i set when lane i's mask is set. */
    int bits() const noexcept { return _mm_movemask_ps (v); }
};

inline F operator+ (F a, F b) noexcept { return _mm_add_ps (a.v, b.v); }
inline F operator- (F a, F b) noexcept { return _mm_sub_ps (a.v, b.v); }
inline F operator* (F a, F b) noexcept { return _mm_mul_ps (a.v, b.v); }
inline F operator/ (F a, F b) noexcept { return _mm_div_ps (a.v, b.v); }
inline F operator< (F a, F b) noexcept { return _mm_cmplt_ps (a.v, b.v); }
inline F operator> (F a, F b) noexcept { return _mm_cmpgt_ps (a.v, b.v); }
inline F operator<= (F a, F b) noexcept { return _mm_cmple_ps (a.v, b.v); }
inline F operator>= (F a, F b) noexcept { return _mm_cmpge_ps (a.v, b.v); }
inline F operator& (F a, F b) noexcept { return _mm_and_ps (a.v, b.v); }
inline F operator| (F a, F b) noexcept { return _mm_or_ps (a.v, b.v); }

/** a where the mask is set, b elsewhere. */
inline F select (F mask, F a, F b) noexcept
{
    return _mm_or_ps (_mm_and_ps (mask.v, a.v), _mm_andnot_ps (mask.v, b.v));
}

/** std::min (a, b) and std::max (a, b), lane by lane, down to which operand a tie returns. */
inline F minOf (F a, F b) noexcept { return _mm_min_ps (b.v, a.v); }
inline F maxOf (F a, F b) noexcept { return _mm_max_ps (b.v, a.v); }

/** Set where a is, but not b. */
inline F andNot (F a, F b) noexcept { return _mm_andnot_ps (b.v, a.v); }

inline F truncate (F x) noexcept { return _mm_cvtepi32_ps (_mm_cvttps_epi32 (x.v)); }

inline F scaleByPowerOfTwo (F x, F n) noexcept
{
    const __m128i e = _mm_slli_epi32 (_mm_add_epi32 (_mm_cvttps_epi32 (n.v), _mm_set1_epi32 (127)), 23);
    return _mm_mul_ps (x.v, _mm_castsi128_ps (e));
}

inline F abs (F x) noexcept { return _mm_andnot_ps (_mm_set1_ps (-0.0f), x.v); }

/** Four doubles, as two pairs. */
struct D
{
    static constexpr int width = 4;

    __m128d lo, hi;

    D() noexcept = default;
    D (__m128d l, __m128d h) noexcept : lo (l), hi (h) {}
    D (double x) noexcept : lo (_mm_set1_pd (x)), hi (_mm_set1_pd (x)) {}

    static D load (const double* p) noexcept { return { _mm_load_pd (p), _mm_load_pd (p + 2) }; }
    void store (double* p) const noexcept
    {
        _mm_store_pd (p, lo);
        _mm_store_pd (p + 2, hi);
    }

    /** Each lane rounded to float. */
    F toFloats() const noexcept { return _mm_movelh_ps (_mm_cvtpd_ps (lo), _mm_cvtpd_ps (hi)); }

    int bits() const noexcept { return _mm_movemask_pd (lo) | (_mm_movemask_pd (hi) << 2); }
};

inline D operator+ (D a, D b) noexcept { return { _mm_add_pd (a.lo, b.lo), _mm_add_pd (a.hi, b.hi) }; }
inline D operator- (D a, D b) noexcept { return { _mm_sub_pd (a.lo, b.lo), _mm_sub_pd (a.hi, b.hi) }; }
inline D operator* (D a, D b) noexcept { return { _mm_mul_pd (a.lo, b.lo), _mm_mul_pd (a.hi, b.hi) }; }
inline D operator< (D a, D b) noexcept { return { _mm_cmplt_pd (a.lo, b.lo), _mm_cmplt_pd (a.hi, b.hi) }; }
inline D operator> (D a, D b) noexcept { return b < a; }
inline D operator>= (D a, D b) noexcept { return { _mm_cmpge_pd (a.lo, b.lo), _mm_cmpge_pd (a.hi, b.hi) }; }
inline D operator== (D a, D b) noexcept { return { _mm_cmpeq_pd (a.lo, b.lo), _mm_cmpeq_pd (a.hi, b.hi) }; }
inline D operator& (D a, D b) noexcept { return { _mm_and_pd (a.lo, b.lo), _mm_and_pd (a.hi, b.hi) }; }
inline D operator| (D a, D b) noexcept { return { _mm_or_pd (a.lo, b.lo), _mm_or_pd (a.hi, b.hi) }; }

inline D select (D mask, D a, D b) noexcept
{
    return { _mm_or_pd (_mm_and_pd (mask.lo, a.lo), _mm_andnot_pd (mask.lo, b.lo)),
             _mm_or_pd (_mm_and_pd (mask.hi, a.hi), _mm_andnot_pd (mask.hi, b.hi)) };
}

inline D abs (D x) noexcept
{
    const __m128d sign = _mm_set1_pd (-0.0);
    return { _mm_andnot_pd (sign, x.lo), _mm_andnot_pd (sign, x.hi) };
}

/** The SSE2 lanes as the vector code sees them. */
struct Simd
{
    using F = sse::F;
    using D = sse::D;

    // The oscillators' per-sample step inlined into the block loop: measured faster with
    // SSE2's registers, slower with AVX2's.
    static constexpr bool inlineOscillatorStep = true;
};
} // namespace vorn::poly::lanes::sse
