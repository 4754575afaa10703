#pragma once

#include "engine/FloatChecks.h"
#include "engine/lanes/LaneAccess.h"

#include <cmath>
#include <numbers>

namespace vorn
{
/** A first-order DC blocker, y = x - x[n-1] + r y[n-1], as the coupling capacitor of an analog
    stage: it takes out the offset that pulse waves, sync, FM and asymmetric shapes leave,
    with its corner far enough below 20 Hz that what is heard keeps its level and phase.
    No latency. */
class DcBlocker
{
public:
    /** Corner of every blocker on the sound path: three in a row still take less than
        0.1 dB at 20 Hz (0.024 dB each), and an offset is gone within a few hundred ms. */
    static constexpr double cornerHz = 1.5;

    void prepare (double sampleRate) noexcept
    {
        pole = static_cast<float> (std::exp (-2.0 * std::numbers::pi * cornerHz / sampleRate));
    }

    float process (float x) noexcept
    {
        const float y = x - previousIn + pole * previousOut;
        previousIn = x;
        previousOut = y;
        return y;
    }

    /** Sets a decayed state to zero; called now and then (every control block or host block)
        so that silence never leaves it denormal. */
    void tidy() noexcept
    {
        previousIn = flushTiny (previousIn);
        previousOut = flushTiny (previousOut);
    }

    /** Silent, as after a long run of `input`: the next sample passes only its difference. */
    void reset (float input = 0.0f) noexcept
    {
        previousIn = input;
        previousOut = 0.0f;
    }

    /** Carries on from a signal standing at `value` without a step: as if the blocker had
        just been put into a path at that level, whose offset it then lets fade. */
    void carryOn (float value) noexcept
    {
        previousIn = value;
        previousOut = value;
    }

private:
    friend class vorn::poly::lanes::LaneGather;

    float pole = 1.0f;
    float previousIn = 0.0f, previousOut = 0.0f;
};
} // namespace vorn
