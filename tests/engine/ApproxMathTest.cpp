// The voice path's polynomial sine, exp2 and tangent against long double, to the bounds their
// header states: the pitch, filter and alias figures of the other tests rest on them.

#include "engine/ApproxMath.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace
{
constexpr long double twoPi = 2.0L * std::numbers::pi_v<long double>;

/** The largest error of `approx` against `exact` over `count` evenly spread floats in
    low .. high, absolute or relative to the exact value. */
template <typename Approx, typename Exact>
double worstError (float low, float high, int count, bool relative, Approx approx, Exact exact)
{
    long double worst = 0.0L;
    for (int i = 0; i <= count; ++i)
    {
        const float x = low + (high - low) * (float) i / (float) count;
        const long double want = exact ((long double) x);
        long double error = std::fabs ((long double) approx (x) - want);
        if (relative)
            error /= std::fabs (want);
        worst = std::max (worst, error);
    }
    return (double) worst;
}
} // namespace

TEST (ApproxMath, SineExp2AndTangentKeepTheirStatedBounds)
{
    const auto sinError = worstError (-4.0f, 4.0f, 400000, false, [] (float x) { return vorn::approx::sinCycles (x); },
                                      [] (long double x) { return std::sin (twoPi * x); });
    EXPECT_LE (sinError, 1.8e-7);

    const auto exp2Error = worstError (-126.0f, 126.0f, 400000, true, [] (float x) { return vorn::approx::exp2 (x); },
                                       [] (long double x) { return std::exp2 (x); });
    EXPECT_LE (exp2Error, 8.0e-8);

    // Relative error at the start of the range is measured from the first step on, where the
    // exact value is not 0.
    const auto tanError = worstError (1.0e-4f, 0.2375f, 400000, true, [] (float c) { return vorn::approx::tanCycles (c); },
                                      [] (long double c) { return std::tan (twoPi * c); });
    EXPECT_LE (tanError, 3.0e-7);

    for (float whole : { -3.0f, -1.5f, -0.5f, 0.0f, 0.5f, 1.0f, 2.5f })
        EXPECT_EQ (vorn::approx::sinCycles (whole), 0.0f) << whole;
}
