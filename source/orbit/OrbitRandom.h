#pragma once

#include <algorithm>
#include <cstdint>

namespace vorn::poly
{
/** The 48-bit linear congruential generator of drand48 (and of juce::Random):
    state <- (state * 25214903917 + 11) mod 2^48, each draw taking the state's top 32 bits. */
class OrbitRandom
{
public:
    explicit OrbitRandom (std::uint64_t seed = 0) noexcept : state (seed & mask) {}

    /** Bits 16 .. 47 of the next state. */
    std::uint32_t nextBits() noexcept
    {
        // The product wraps modulo 2^64, which keeps its low 48 bits exact.
        state = (state * multiplier + increment) & mask;
        return (std::uint32_t) (state >> 16);
    }

    /** A uniform value in 0 .. 0.9999999. */
    double nextUnit() noexcept { return std::min ((double) nextBits() * 0x1p-32, maxUnit); }

    /** An integer in 0 .. k - 1, drawn the way juce::Random::nextInt (k) draws it. */
    int nextInt (int k) noexcept
    {
        const auto bits = (std::uint64_t) nextBits();
        return k > 0 ? (int) ((bits * (std::uint64_t) k) >> 32) : 0;
    }

private:
    static constexpr std::uint64_t multiplier = 25214903917ull;
    static constexpr std::uint64_t increment = 11ull;
    static constexpr std::uint64_t mask = (1ull << 48) - 1;
    static constexpr double maxUnit = 0.9999999;

    std::uint64_t state;
};
} // namespace vorn::poly
