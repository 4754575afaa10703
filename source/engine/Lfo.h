#pragma once

#include "engine/ApproxMath.h"

namespace vorn::poly
{
/** The LFO waves at phase 0 .. 1: SINE, TRI, SAW (falling), SQUARE, S&H (the value drawn at
    the last wrap) and DRIFT (a raised-cosine glide from `driftStart` to `driftTarget`). */
inline float lfoWave (int wave, float phase, float hold, float driftStart, float driftTarget) noexcept
{
    switch (wave)
    {
        case 0: return approx::sinCycles (phase);
        case 1: return phase < 0.5f ? 4.0f * phase - 1.0f : 3.0f - 4.0f * phase;
        case 2: return 1.0f - 2.0f * phase;
        case 3: return phase < 0.5f ? 1.0f : -1.0f;
        case 4: return hold;
        default: return driftStart + (driftTarget - driftStart) * (0.5f - 0.5f * approx::cosCycles (0.5f * phase));
    }
}

/** A bipolar random value from a generator with nextFloat() in [0, 1). */
template <typename Random>
float bipolar (Random& random) noexcept
{
    return 2.0f * random.nextFloat() - 1.0f;
}
} // namespace vorn::poly
