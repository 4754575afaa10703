#pragma once

#include <cstdint>

namespace vorn::test
{
/** Small value-member white noise in -1 .. 1 (xorshift32): the same sequence in every test. */
struct Noise
{
    std::uint32_t state = 0x9e3779b9u;

    float next() noexcept
    {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return static_cast<float> (state) / 2147483648.0f - 1.0f;
    }
};
} // namespace vorn::test
