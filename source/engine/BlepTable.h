#pragma once

#include <array>

namespace vorn::poly
{
/** Band-limited step residuals for the oscillators' edge correction.

    The kernel is a windowed sinc (cutoff 0.9 of Nyquist, Kaiser window with beta 7) spanning
    ±4 samples; its running integral is tabulated at 256 points per sample. `before` holds the
    band-limited unit step over the four samples before an edge (0 .. 0.5), `after` the step
    minus 1 over the four samples after it (-0.5 .. 0). Built once per process on first use. */
class BlepTable
{
public:
    static constexpr int pointsPerSample = 256;
    static constexpr int halfWidthSamples = 4;
    static constexpr int size = pointsPerSample * halfWidthSamples + 1;

    static const BlepTable& get();

    /** The step residual at time `x` samples from the edge (negative before it), linearly
        interpolated; 0 beyond ±4 samples. */
    float residual (float x) const noexcept;

    const std::array<float, size>& getBefore() const noexcept { return before; }
    const std::array<float, size>& getAfter() const noexcept { return after; }

private:
    BlepTable();

    std::array<float, size> before {};
    std::array<float, size> after {};
};
} // namespace vorn::poly
