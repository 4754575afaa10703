#pragma once

#include <array>

namespace vorn::poly
{
/** 2:1 decimator: a 63-tap linear-phase half-band low-pass (Kaiser window, beta 9).

    Only the centre tap and the odd taps are non-zero, so the filter is held as the
    centre gain plus 16 symmetric pairs. The history is written twice (at p and p + 63)
    so every tap reads without wrapping. Group delay: 15.5 output samples. */
class HalfbandDecimator
{
public:
    static constexpr int numTaps = 63;
    static constexpr int numPairs = 16;

    HalfbandDecimator();

    void reset() noexcept;

    /** Takes two input samples (oldest first) and returns one output sample. */
    float process (float first, float second) noexcept;

    /** Decimates `numOut` output samples from `in` (2 * numOut samples) into `out`. */
    void process (const float* in, float* out, int numOut) noexcept;

    /** The designed taps h[-31 .. 31], for inspection by tests. */
    static std::array<double, numTaps> designTaps();

private:
    void push (float x) noexcept;

    float centre = 0.5f;
    std::array<float, numPairs> pairTaps {};
    std::array<float, 2 * numTaps> history {};
    int writePos = 0;
};
} // namespace vorn::poly
