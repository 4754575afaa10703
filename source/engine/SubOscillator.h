#pragma once

#include "engine/lanes/LaneAccess.h"

namespace vorn::poly
{
/** Sub oscillator: a sine, or a square with polynomial (2-sample polyBLEP) correction of
    both edges. Increment in cycles per sample (0..0.45). */
class SubOscillator
{
public:
    /** Restarts at phase 0 (a fresh voice). */
    void reset() noexcept { phase = 0.0f; }

    float process (float increment, bool square) noexcept;

    float getPhase() const noexcept { return phase; }

private:
    friend class vorn::poly::lanes::LaneGather;

    float phase = 0.0f;
};
} // namespace vorn::poly
