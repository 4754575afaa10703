#pragma once

#include <immintrin.h>

#include <cstdint>

namespace vorn::poly::lanes::avx2
{
/* Eight lanes in AVX2, for the translation unit built for it (chosen at run time when the
   processor has it). The same plain IEEE operations as the SSE2 lanes, and no fused
   multiply-add: each lane computes exactly what the scalar code computes. */

struct F
{
    static constexpr int width = 8;

    __m256 v;

    F() noexcept = default;
    F (__m256 x) noexcept : v (x) {}
    F (float x) noexcept : v (_mm256_set1_ps (x)) {}

    static F load (const float* p) noexcept { return _mm256_load_ps (p); }
    void store (float* p) const noexcept { _mm256_store_ps (p, v); }

    /** Lanes holding 0 or not, from 32-bit integers. */
    static F nonZero (const std::int32_t* p) noexcept
    {
        const __m256i x = _mm256_load_si256 (reinterpret_cast<const __m256i*> (p));
        return _mm256_castsi256_ps (_mm256_xor_si256 (_mm256_cmpeq_epi32 (x, _mm256_setzero_si256()), _mm256_set1_epi32 (-1)));
    }

    /** Stores a mask as 1 (true) or 0 per lane. */
    void storeFlags (std::int32_t* p) const noexcept
    {
        _mm256_store_si256 (reinterpret_cast<__m256i*> (p), _mm256_and_si256 (_mm256_castps_si256 (v), _mm256_set1_epi32 (1)));
    }

    /** Whole numbers from 32-bit integers. */
    static F fromInts (const std::int32_t* p) noexcept
    {
        return _mm256_cvtepi32_ps (_mm256_load_si256 (reinterpret_cast<const __m256i*> (p)));
    }

    /** Bit i set when lane i's mask is set. */
    int bits() const noexcept { return _mm256_movemask_ps (v); }
};

inline F operator+ (F a, F b) noexcept { return _mm256_add_ps (a.v, b.v); }
inline F operator- (F a, F b) noexcept { return _mm256_sub_ps (a.v, b.v); }
inline F operator* (F a, F b) noexcept { return _mm256_mul_ps (a.v, b.v); }
inline F operator/ (F a, F b) noexcept { return _mm256_div_ps (a.v, b.v); }
inline F operator< (F a, F b) noexcept { return _mm256_cmp_ps (a.v, b.v, _CMP_LT_OQ); }
inline F operator> (F a, F b) noexcept { return _mm256_cmp_ps (a.v, b.v, _CMP_GT_OQ); }
inline F operator<= (F a, F b) noexcept { return _mm256_cmp_ps (a.v, b.v, _CMP_LE_OQ); }
inline F operator>= (F a, F b) noexcept { return _mm256_cmp_ps (a.v, b.v, _CMP_GE_OQ); }
inline F operator& (F a, F b) noexcept { return _mm256_and_ps (a.v, b.v); }
inline F operator| (F a, F b) noexcept { return _mm256_or_ps (a.v, b.v); }

/** a where the mask is set, b elsewhere. */
inline F select (F mask, F a, F b) noexcept
{
    return _mm256_blendv_ps (b.v, a.v, mask.v);
}

/** std::min (a, b) and std::max (a, b), lane by lane, down to which operand a tie returns. */
inline F minOf (F a, F b) noexcept { return _mm256_min_ps (b.v, a.v); }
inline F maxOf (F a, F b) noexcept { return _mm256_max_ps (b.v, a.v); }

/** Set where a is, but not b. */
inline F andNot (F a, F b) noexcept { return _mm256_andnot_ps (b.v, a.v); }

inline F truncate (F x) noexcept { return _mm256_cvtepi32_ps (_mm256_cvttps_epi32 (x.v)); }

inline F scaleByPowerOfTwo (F x, F n) noexcept
{
    const __m256i e = _mm256_slli_epi32 (_mm256_add_epi32 (_mm256_cvttps_epi32 (n.v), _mm256_set1_epi32 (127)), 23);
    return _mm256_mul_ps (x.v, _mm256_castsi256_ps (e));
}

inline F abs (F x) noexcept { return _mm256_andnot_ps (_mm256_set1_ps (-0.0f), x.v); }

/** Eight doubles, as two quadruples. */
struct D
{
    static constexpr int width = 8;

    __m256d lo, hi;

    D() noexcept = default;
    D (__m256d l, __m256d h) noexcept : lo (l), hi (h) {}
    D (double x) noexcept : lo (_mm256_set1_pd (x)), hi (_mm256_set1_pd (x)) {}

    static D load (const double* p) noexcept { return { _mm256_load_pd (p), _mm256_load_pd (p + 4) }; }
    void store (double* p) const noexcept
    {
        _mm256_store_pd (p, lo);
        _mm256_store_pd (p + 4, hi);
    }

    /** Each lane rounded to float. */
    F toFloats() const noexcept { return _mm256_set_m128 (_mm256_cvtpd_ps (hi), _mm256_cvtpd_ps (lo)); }

    int bits() const noexcept { return _mm256_movemask_pd (lo) | (_mm256_movemask_pd (hi) << 4); }
};

inline D operator+ (D a, D b) noexcept { return { _mm256_add_pd (a.lo, b.lo), _mm256_add_pd (a.hi, b.hi) }; }
inline D operator- (D a, D b) noexcept { return { _mm256_sub_pd (a.lo, b.lo), _mm256_sub_pd (a.hi, b.hi) }; }
inline D operator* (D a, D b) noexcept { return { _mm256_mul_pd (a.lo, b.lo), _mm256_mul_pd (a.hi, b.hi) }; }
inline D operator< (D a, D b) noexcept { return { _mm256_cmp_pd (a.lo, b.lo, _CMP_LT_OQ), _mm256_cmp_pd (a.hi, b.hi, _CMP_LT_OQ) }; }
inline D operator> (D a, D b) noexcept { return b < a; }
inline D operator>= (D a, D b) noexcept { return { _mm256_cmp_pd (a.lo, b.lo, _CMP_GE_OQ), _mm256_cmp_pd (a.hi, b.hi, _CMP_GE_OQ) }; }
inline D operator== (D a, D b) noexcept { return { _mm256_cmp_pd (a.lo, b.lo, _CMP_EQ_OQ), _mm256_cmp_pd (a.hi, b.hi, _CMP_EQ_OQ) }; }
inline D operator& (D a, D b) noexcept { return { _mm256_and_pd (a.lo, b.lo), _mm256_and_pd (a.hi, b.hi) }; }
inline D operator| (D a, D b) noexcept { return { _mm256_or_pd (a.lo, b.lo), _mm256_or_pd (a.hi, b.hi) }; }

inline D select (D mask, D a, D b) noexcept
{
    return { _mm256_blendv_pd (b.lo, a.lo, mask.lo), _mm256_blendv_pd (b.hi, a.hi, mask.hi) };
}

inline D abs (D x) noexcept
{
    const __m256d sign = _mm256_set1_pd (-0.0);
    return { _mm256_andnot_pd (sign, x.lo), _mm256_andnot_pd (sign, x.hi) };
}

/** The AVX2 lanes as the vector code sees them. */
struct Simd
{
    using F = avx2::F;
    using D = avx2::D;

    // The oscillators' per-sample step inlined into the block loop: measured faster with
    // SSE2's registers, slower with AVX2's.
    static constexpr bool inlineOscillatorStep = false;
};
} // namespace vorn::poly::lanes::avx2
