/*
 * Builds the grain envelope table on first call as a function-local static, so every caller shares
 * one 513-entry array.
 */
#include "engine/TextureSample.h"

#include <cmath>
#include <numbers>

namespace vorn::poly
{
const std::array<float, 513>& window() noexcept
{
    static const auto table = [] {
        std::array<float, 513> w {};
        for (size_t k = 0; k < 512; ++k)
            w[k] = (float) (0.5 - 0.5 * std::cos (2.0 * std::numbers::pi * (double) k / 512.0));
        w[512] = 0.0f;
        return w;
    }();

    return table;
}
} // namespace vorn::poly
