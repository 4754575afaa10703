#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace vorn
{
/** Reads a circular delay line at a fractional position with 4-point Catmull-Rom
    interpolation over samples i-1 .. i+2. `position` lies in 0 .. size (it may round up to
    the size after wrapping). */
inline float readCubic (const std::vector<float>& line, double position) noexcept
{
    const auto size = static_cast<int32_t> (line.size());
    auto i0 = static_cast<int32_t> (position);
    const auto t = static_cast<float> (position - i0);
    if (i0 >= size)
        i0 -= size;

    const int32_t im1 = i0 == 0 ? size - 1 : i0 - 1;
    const int32_t i1 = i0 + 1 < size ? i0 + 1 : i0 + 1 - size;
    const int32_t i2 = i0 + 2 < size ? i0 + 2 : i0 + 2 - size;

    const float pm1 = line[static_cast<std::size_t> (im1)];
    const float p0 = line[static_cast<std::size_t> (i0)];
    const float p1 = line[static_cast<std::size_t> (i1)];
    const float p2 = line[static_cast<std::size_t> (i2)];

    return p0 + 0.5f * t * (p1 - pm1 + t * (2.0f * pm1 - 5.0f * p0 + 4.0f * p1 - p2 + t * (3.0f * (p0 - p1) + p2 - pm1)));
}
} // namespace vorn
