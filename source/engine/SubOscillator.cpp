#include "engine/SubOscillator.h"

#include "engine/ApproxMath.h"

namespace vorn::poly
{
namespace
{
// Residual of a rising step of height 2 at phase 0, within one increment either side.
float stepResidual (float x, float increment) noexcept
{
    if (x < increment)
    {
        const float t = x / increment;
        return 2.0f * t - t * t - 1.0f;
    }

    if (x > 1.0f - increment)
    {
        const float t = (x - 1.0f) / increment;
        return t * t + 2.0f * t + 1.0f;
    }

    return 0.0f;
}
} // namespace

float SubOscillator::process (float increment, bool square) noexcept
{
    phase += increment;

    if (phase >= 1.0f)
        phase -= 1.0f;

    if (! square)
        return approx::sinCycles (phase);

    float opposite = phase + 0.5f;

    if (opposite >= 1.0f)
        opposite -= 1.0f;

    return (phase < 0.5f ? 1.0f : -1.0f) + stepResidual (phase, increment) - stepResidual (opposite, increment);
}
} // namespace vorn::poly
