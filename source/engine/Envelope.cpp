#include "engine/Envelope.h"

#include "engine/FloatChecks.h"

#include <algorithm>
#include <cmath>

namespace vorn::poly
{
namespace
{
struct Shape
{
    double attackLog;   // ln (target / (target - 1)): attack reaches 1 in the attack time
    double fallLog;     // decay and release fall by e^-fallLog in their time
    float attackTarget;
    float threshold;    // distance at which decay and release snap to their end
    bool oneSidedDecay; // decay also ends when the sustain lies above the value
};

constexpr Shape punchShape { 1.0986123, 4.4, 1.5f, 1.0e-4f, true };
constexpr Shape smoothShape { 1.6094379, 6.9, 1.25f, 1.0e-5f, false };

constexpr float instantSeconds = 0.0005f;

double coefficient (double logRatio, float seconds, double rate) noexcept
{
    if (! (seconds > instantSeconds) || ! (rate > 0.0))
        return 0.0;

    return std::exp (-logRatio / (static_cast<double> (seconds) * rate));
}

template <typename State>
void advance (State& s, const Shape& shape) noexcept
{
    using Stage = Envelope::Stage;

    switch (s.stage)
    {
        case Stage::attack:
            s.value = (s.value - shape.attackTarget) * s.attackCoeff + shape.attackTarget;

            // Ends on the sample whose output reads 1, so stage and output agree.
            if ((float) s.value >= 1.0f)
            {
                s.value = 1.0;
                s.stage = Stage::decay;
            }
            break;

        case Stage::decay:
        {
            s.value = (s.value - s.sustain) * s.decayCoeff + s.sustain;
            const double distance = s.value - s.sustain;

            if ((shape.oneSidedDecay ? distance : std::abs (distance)) < shape.threshold)
            {
                s.value = s.sustain;
                s.stage = Stage::sustain;
            }
            break;
        }

        case Stage::sustain:
            s.value = s.sustain;
            break;

        case Stage::release:
            s.value *= s.releaseCoeff;

            if (s.value < shape.threshold)
            {
                s.value = 0.0;
                s.stage = Stage::idle;
            }
            break;

        case Stage::idle:
            break;
    }
}
} // namespace

void Envelope::prepare (double sampleRate) noexcept
{
    punch.rate = sampleRate;
    smooth.rate = sampleRate;
    punch.dirty = true;
    smooth.dirty = true;
}

void Envelope::setParameters (float attackSeconds, float decaySeconds, float sustainLevel, float releaseSeconds, int curve) noexcept
{
    // A curve change while a note sounds carries the stage and level over, so the note
    // neither stops (the other set may be idle) nor jumps back into an attack.
    const bool punchNow = curve == punchCurve;
    if (punchNow != curveIsPunch)
    {
        const auto& from = curveIsPunch ? punch : smooth;
        auto& to = punchNow ? punch : smooth;
        to.stage = from.stage;
        to.value = from.value;
    }

    curveIsPunch = punchNow;
    auto& s = curveIsPunch ? punch : smooth;
    const auto& shape = curveIsPunch ? punchShape : smoothShape;

    // PUNCH remembers the sustain as given, SMOOTH the clamped one; NaN counts as 0.
    const float clampedSustain = sustainLevel > 0.0f ? std::min (sustainLevel, 1.0f) : 0.0f;
    const float sustainParam = curveIsPunch ? sustainLevel : clampedSustain;

    if (! s.dirty && ! differs (attackSeconds, s.attackSeconds) && ! differs (decaySeconds, s.decaySeconds)
        && ! differs (sustainParam, s.sustainParam) && ! differs (releaseSeconds, s.releaseSeconds))
        return;

    s.attackSeconds = attackSeconds;
    s.decaySeconds = decaySeconds;
    s.sustainParam = sustainParam;
    s.releaseSeconds = releaseSeconds;
    s.sustain = clampedSustain;
    s.attackCoeff = coefficient (shape.attackLog, attackSeconds, s.rate);
    s.decayCoeff = coefficient (shape.fallLog, decaySeconds, s.rate);
    s.releaseCoeff = coefficient (shape.fallLog, releaseSeconds, s.rate);
    s.dirty = false;
}

float Envelope::next() noexcept
{
    if (curveIsPunch)
    {
        advance (punch, punchShape);
        smooth.value = punch.value;
    }
    else
    {
        advance (smooth, smoothShape);
    }

    return (float) smooth.value;
}

void Envelope::start() noexcept
{
    if (curveIsPunch)
        punch.stage = Stage::attack;

    smooth.stage = Stage::attack;
}

void Envelope::release() noexcept
{
    if (punch.stage != Stage::idle)
        punch.stage = Stage::release;

    if (smooth.stage != Stage::idle)
        smooth.stage = Stage::release;
}

void Envelope::reset() noexcept
{
    punch.stage = Stage::idle;
    smooth.stage = Stage::idle;
    punch.value = 0.0f;
    smooth.value = 0.0f;
}
} // namespace vorn::poly
