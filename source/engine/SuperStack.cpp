/*
 * Runs seven detuned saws and one silent lane as a bank of eight with two-sample polyBLEP step
 * correction. setParameters remembers the last detune, mix and base increment and rebuilds ratios,
 * gains, increments and reciprocals only when one of them changes. Each process call advances
 * every lane's phase, corrects the wrap step and sums the lanes weighted by their gains. The SSE
 * build does this in two groups of four and uses masks instead of branches; processScalar is the
 * lane-by-lane version and the fallback. Increments start at zero, so lanes stand still until
 * setParameters has run.
 */
#include "engine/SuperStack.h"

#include "engine/FloatChecks.h"

#include <algorithm>
#include <cmath>

#if defined(__SSE2__) || defined(_M_X64)
 #include <immintrin.h>
 #define VORN_SUPER_SSE 1
#endif

namespace vorn::poly
{
namespace
{
// Detune of each lane as a part of the full spread; lanes 3 (centre) and 7 (silent) stay put.
constexpr std::array<float, SuperStack::numLanes> laneSpread { -1.0f, -0.62f, -0.31f, 0.0f, 0.29f, 0.6f, 1.0f, 0.0f };
constexpr int centreLane = 3;
constexpr int silentLane = 7;

#if VORN_SUPER_SSE
/** Four floats in one SSE register. */
struct Float4
{
    __m128 v;

    static Float4 load (const float* p) noexcept { return { _mm_load_ps (p) }; }
    static Float4 fill (float x) noexcept { return { _mm_set1_ps (x) }; }
    void store (float* p) const noexcept { _mm_store_ps (p, v); }

    friend Float4 operator+ (Float4 a, Float4 b) noexcept { return { _mm_add_ps (a.v, b.v) }; }
    friend Float4 operator- (Float4 a, Float4 b) noexcept { return { _mm_sub_ps (a.v, b.v) }; }
    friend Float4 operator* (Float4 a, Float4 b) noexcept { return { _mm_mul_ps (a.v, b.v) }; }

    /** a where the comparison mask is set, else 0. */
    friend Float4 operator& (Float4 a, Float4 mask) noexcept { return { _mm_and_ps (a.v, mask.v) }; }
    // Each comparison yields an all-ones lane where it holds and zero where it fails, which
    // operator& then uses to keep or drop a value.
    friend Float4 operator< (Float4 a, Float4 b) noexcept { return { _mm_cmplt_ps (a.v, b.v) }; }
    friend Float4 operator> (Float4 a, Float4 b) noexcept { return { _mm_cmpgt_ps (a.v, b.v) }; }
    friend Float4 operator>= (Float4 a, Float4 b) noexcept { return { _mm_cmpge_ps (a.v, b.v) }; }

    // Horizontal add: movehl adds lanes 2 and 3 onto lanes 0 and 1, then the shuffle adds lane 1
    // into lane 0.
    float sum() const noexcept
    {
        const __m128 pairs = _mm_add_ps (v, _mm_movehl_ps (v, v));
        return _mm_cvtss_f32 (_mm_add_ss (pairs, _mm_shuffle_ps (pairs, pairs, 1)));
    }
};
#endif
} // namespace

void SuperStack::setParameters (float detune, float mix, float baseIncrement) noexcept
{
    if (differs (detune, lastDetune) || differs (mix, lastMix))
    {
        lastDetune = detune;
        lastMix = mix;

        // Detune 0.5 gives 0.125 + 0.1125 + 0.02 = 0.2575 semitones at the outer lanes; the 0.02
        // term keeps a slight spread at detune 0.
        const float spreadSemitones = 0.25f * detune + 0.9f * detune * detune * detune + 0.02f;

        for (size_t j = 0; j < (size_t) numLanes; ++j)
            ratios[j] = std::exp2 (laneSpread[j] * spreadSemitones / 12.0f);

        const float side = 0.62f * mix + 0.1f;
        const float centre = 1.0f - 0.55f * mix;
        // Holds centre² + 6·side² times norm² at 1.3²; at mix 0, side 0.1 and centre 1 give norm =
        // 1.3 / sqrt (1.06) ≈ 1.263.
        const float norm = 1.3f / std::sqrt (centre * centre + 6.0f * side * side);

        gains.fill (side * norm);
        gains[centreLane] = centre * norm;
        gains[silentLane] = 0.0f;

        // New ratios invalidate the increments, so this forces the block below to run even when
        // the base increment is unchanged.
        lastBaseIncrement = -1.0f;
    }

    if (differs (baseIncrement, lastBaseIncrement))
    {
        lastBaseIncrement = baseIncrement;

        for (size_t j = 0; j < (size_t) numLanes; ++j)
        {
            // The 0.45 cap keeps inc below 1 - inc, so the two correction windows never overlap
            // and one subtraction of 1 is enough to wrap.
            increments[j] = std::min (ratios[j] * baseIncrement, maxIncrement);
            reciprocals[j] = increments[j] > 1.0e-9f ? 1.0f / increments[j] : 1.0e9f;
        }
    }
}

void SuperStack::setPhases (const std::array<float, numLanes>& newPhases) noexcept
{
    phases = newPhases;
}

float SuperStack::processScalar() noexcept
{
    float sum = 0.0f;

    for (size_t j = 0; j < (size_t) numLanes; ++j)
    {
        const float inc = increments[j];
        float p = phases[j] + inc;

        if (p >= 1.0f)
            p -= 1.0f;

        phases[j] = p;
        float value = 2.0f * p - 1.0f;

        // Just after the wrap, p is within one increment of 0; t runs 0..1 and 2t - t² - 1 goes
        // from -1 to 0, removing the first half of the step.
        if (p < inc)
        {
            const float t = p * reciprocals[j];
            value -= 2.0f * t - t * t - 1.0f;
        }

        // Just before the wrap, t runs -1..0 and t² + 2t + 1 goes from 0 to 1, removing the second
        // half of the step.
        if (p > 1.0f - inc)
        {
            const float t = (p - 1.0f) * reciprocals[j];
            value -= t * t + 2.0f * t + 1.0f;
        }

        sum += value * gains[j];
    }

    return sum;
}

#if VORN_SUPER_SSE
float SuperStack::process() noexcept
{
    const auto one = Float4::fill (1.0f);
    const auto two = Float4::fill (2.0f);
    auto sum = Float4::fill (0.0f);

    // Two passes, half = 0 and 4; the 16-byte alignment of the arrays is required by _mm_load_ps
    // and _mm_store_ps.
    for (size_t half = 0; half < (size_t) numLanes; half += 4)
    {
        const auto inc = Float4::load (increments.data() + half);
        const auto rcp = Float4::load (reciprocals.data() + half);
        auto p = Float4::load (phases.data() + half) + inc;
        // Subtracts 1 only in lanes whose phase reached 1, the same wrap as the scalar branch.
        p = p - (one & (p >= one));
        p.store (phases.data() + half);

        auto value = two * p - one;

        const auto t1 = p * rcp;
        // Both corrections are computed in every lane; the masks zero them outside their window,
        // so the result matches processScalar without branches.
        value = value - ((two * t1 - t1 * t1 - one) & (p < inc));

        const auto t2 = (p - one) * rcp;
        value = value - ((t2 * t2 + two * t2 + one) & (p > one - inc));

        sum = sum + value * Float4::load (gains.data() + half);
    }

    return sum.sum();
}
#else
float SuperStack::process() noexcept
{
    return processScalar();
}
#endif
} // namespace vorn::poly
