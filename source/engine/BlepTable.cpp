/*
 * Builds the band-limited step residual tables once and answers lookups into them. The constructor
 * integrates a Kaiser-windowed sinc kernel by the trapezoid rule and divides by the total, so the
 * step rises from 0 to 1. It then splits the result into the `before` and `after` halves.
 * `residual` maps a time in samples to a table position and interpolates linearly between entries.
 */
#include "engine/BlepTable.h"

#include <cmath>
#include <numbers>

namespace vorn::poly
{
namespace
{
constexpr double cutoff = 0.9;
constexpr double kaiserBeta = 7.0;
constexpr double kaiserI0Beta = 168.59390851028974;
constexpr int stepsPerPoint = 64;
constexpr int i0Terms = 40;

// Sums the power series of I0, squaring ((z/2)^k / k!), which `term` builds up one factor at a
// time.
double besselI0 (double z)
{
    double sum = 0.0;
    double term = 1.0;

    for (int k = 0; k < i0Terms; ++k)
    {
        if (k > 0)
            term *= z / (2.0 * k);

        sum += term * term;
    }

    return sum;
}

double kernel (double x)
{
    constexpr double halfWidth = BlepTable::halfWidthSamples;

    if (std::abs (x) >= halfWidth)
        return 0.0;

    const double y = std::numbers::pi * cutoff * x;
    const double sinc = std::abs (y) < 1.0e-9 ? 1.0 : std::sin (y) / y;
    const double r = x / halfWidth;
    // The window is the Bessel ratio over sqrt (1 - r^2), so it falls to zero at ±4 samples.
    return cutoff * sinc * besselI0 (kaiserBeta * std::sqrt (1.0 - r * r)) / kaiserI0Beta;
}

float lookup (const std::array<float, BlepTable::size>& table, float position, float below, float above) noexcept
{
    constexpr int last = BlepTable::size - 1;

    // Positions outside the table return the caller's end values instead of reading past either
    // end.
    if (position <= 0.0f)
        return below;

    if (position >= (float) last)
        return above;

    const int i = (int) position;
    const float t = position - (float) i;
    return table[(size_t) i] + t * (table[(size_t) i + 1] - table[(size_t) i]);
}
} // namespace

BlepTable::BlepTable()
{
    constexpr int last = size - 1;
    // There are 2048 points across -4 to +4 samples at 1/256 sample each, and each is split into
    // 64 trapezoid steps.
    constexpr int numPoints = 2 * last;
    constexpr double step = 1.0 / (pointsPerSample * stepsPerPoint);

    // Running integral of the kernel from -4 samples, trapezoid rule in double precision.
    std::array<double, numPoints + 1> integral {};
    double sum = 0.0;
    double left = kernel (-halfWidthSamples);

    for (int i = 1; i <= numPoints; ++i)
    {
        const double start = (i - 1) / (double) pointsPerSample - halfWidthSamples;

        for (int s = 1; s <= stepsPerPoint; ++s)
        {
            const double right = kernel (start + s * step);
            sum += 0.5 * (left + right) * step;
            left = right;
        }

        integral[(size_t) i] = sum;
    }

    const double total = integral[(size_t) numPoints];

    for (int i = 0; i < last; ++i)
    {
        before[(size_t) i] = (float) (integral[(size_t) i] / total);
        // `after` takes the second half of the integral minus 1. Both halves meet at the edge,
        // where `before` sits near 0.5 and `after` near -0.5.
        after[(size_t) i] = (float) (integral[(size_t) (last + i)] / total - 1.0);
    }

    before[(size_t) last] = (float) (integral[(size_t) last] / total);
    // The loop stops one short, so the end of the step is set to 0 directly.
    after[(size_t) last] = 0.0f;
}

const BlepTable& BlepTable::get()
{
    // Function-local static: built once, on first use, safely from any thread.
    static const BlepTable table;
    return table;
}

float BlepTable::residual (float x) const noexcept
{
    constexpr float scale = (float) pointsPerSample;

    if (x < 0.0f)
        return lookup (before, (x + (float) halfWidthSamples) * scale, 0.0f, before[size - 1]);

    return lookup (after, x * scale, after[0], 0.0f);
}
} // namespace vorn::poly
