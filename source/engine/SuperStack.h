#pragma once

#include "engine/lanes/LaneAccess.h"

#include <array>

namespace vorn::poly
{
/** SUPER stack: seven detuned saws with polynomial (2-sample polyBLEP) step correction,
    run as two four-lane vector operations per sample (lane 7 is silent).

    Detune 0..1 spreads the outer saws by 0.25d + 0.9d³ + 0.02 semitones; mix 0..1 moves the
    level from the centre saw to the six side saws at constant total power. Increments are in
    cycles per sample. No latency. */
class SuperStack
{
public:
    static constexpr int numLanes = 8;

    /** The fastest a lane may run, in cycles per sample. */
    static constexpr float maxIncrement = 0.45f;

    /** Recomputes ratios and gains when detune or mix changed, and the lane increments when
        either of those or the base increment changed. */
    void setParameters (float detune, float mix, float baseIncrement) noexcept;

    /** Lane phases in cycles (0..1), e.g. random ones at a fresh voice start. */
    void setPhases (const std::array<float, numLanes>& newPhases) noexcept;

    /** One output sample, vectorised. */
    float process() noexcept;

    /** The same computation lane by lane, as the reference for the vector version. */
    float processScalar() noexcept;

private:
    friend class vorn::poly::lanes::LaneGather;

    alignas (16) std::array<float, numLanes> phases {};
    alignas (16) std::array<float, numLanes> increments {};
    alignas (16) std::array<float, numLanes> reciprocals {};
    alignas (16) std::array<float, numLanes> gains {};
    std::array<float, numLanes> ratios { 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f };
    float lastDetune = -1.0f;
    float lastMix = -1.0f;
    float lastBaseIncrement = -1.0f;
};
} // namespace vorn::poly
