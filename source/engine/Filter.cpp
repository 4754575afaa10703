#include "engine/Filter.h"

#include "engine/FloatChecks.h"
#include "engine/Saturation.h"


namespace vorn
{
namespace
{
// Q at resonance 0 and its growth per unit resonance (Q 0.707 .. 10).
constexpr float baseQ = 0.707f;
constexpr float qGrowth = 14.144271f;
constexpr float minQ = 0.1f;
constexpr float ladderFeedback = 3.98f;
constexpr float hp24FirstDamping = 1.8477458f;
constexpr float hp24SecondDamping = 0.76534516f;
constexpr float ladderDriveTrim = 1.15f;

// Far below audibility; flushing here keeps decaying states out of the denormal range.
constexpr float tinyState = 1.0e-20f;

struct SvfOut
{
    float band, low;
};

// One trapezoidal state-variable stage; the band state is soft-clipped when driven.
SvfOut svfStage (float x, float c1, float c2, float c3, float drive, float& s1, float& s2) noexcept
{
    const float d = x - s2;
    float band = c1 * s1 + c2 * d;

    if (drive > 0.0f)
        band = sat (band * drive) / drive;

    const float low = s2 + c2 * s1 + c3 * d;
    s1 = flushTiny (2.0f * band - s1, tinyState);
    s2 = flushTiny (2.0f * low - s2, tinyState);
    return { band, low };
}

void svfCoefficients (float g, float k, float& c1, float& c2, float& c3) noexcept
{
    const float c = 1.0f / ((k + g) * g + 1.0f);
    c1 = c;
    c2 = c * g;
    c3 = c2 * g;
}
} // namespace

void Filter::setType (int newType) noexcept
{
    const auto t = static_cast<int32_t> (std::clamp (newType, 0, 4));

    if (t != type)
    {
        type = t;
        dirty = true;
    }
}

void Filter::setResonanceAndDrive (float newResonance, float newDrive) noexcept
{
    const float r = std::clamp (newResonance, 0.0f, 1.0f);
    const float d = std::clamp (newDrive, 0.0f, 1.0f);

    // A note decides its path when it starts; drive arriving later moves it over for good.
    if (fresh)
    {
        if (driven != (d > 0.0f))
            dirty = true;
        driven = d > 0.0f;
    }
    else if (d > 0.0f && ! driven)
    {
        beginDriven();
    }

    if (! differs (r, resonance) && ! differs (d, drive))
        return;

    resonance = r;
    drive = d;

    driveGain = 1.0f;
    bias = 0.0f;
    biasOffset = 0.0f;
    smoothBiasOffset = 0.0f;
    makeup = 1.0f;
    stateDrive = 0.0f;

    if (d > 0.0f)
    {
        driveGain = std::exp2 (4.0f * d);
        bias = 0.18f * d;
        biasOffset = sat (bias);
        smoothBiasOffset = satMean (bias, bias);
        makeup = std::pow (driveGain, -0.42f);
        stateDrive = 1.4f * d + 0.35f;
    }

    // Nothing has passed since the reset: the shaper's memory is of silence at this bias.
    if (fresh)
        previousShape = bias;

    ladderK = (3.0f - 2.0f * r) * (ladderFeedback * r * r);
    ladderK1 = ladderK + 1.0f;

    const float q = baseQ * std::pow (qGrowth, r);
    svfDamping = q > minQ ? 1.0f / q : 10.0f;
    firstStageDamping = hp24FirstDamping;
    secondStageDamping = (1.0f - 0.93f * r) * hp24SecondDamping;
    dirty = true;
    updateLadders();
}

void Filter::setCutoff (double cutoffHz, double sampleRate) noexcept
{
    if (! (sampleRate > 0.0))
        return;

    // Written so that a NaN cutoff lands on the lower limit.
    const auto upper = (float) (maxCutoffPerRate * sampleRate);
    auto fc = (float) cutoffHz;
    fc = fc > (float) minCutoffHz ? fc : (float) minCutoffHz;
    fc = fc < upper ? fc : upper;

    // The voice sets the cutoff every few samples: often enough to keep the driven path's
    // half-band states out of the denormal range.
    if (driven)
    {
        bandLimit.tidy();
        up.tidy();
        down.tidy();
    }

    // Most calls repeat the last cutoff (a held note in sustain): skip the tangent.
    const auto rate = (float) sampleRate;
    if (! dirty && ! differs (fc, lastCutoffHz) && ! differs (rate, lastRate))
        return;

    if (differs (rate, lastRate))
        biasBlocker.prepare (sampleRate);

    lastCutoffHz = fc;
    lastRate = rate;

    // tan (pi fc / rate), with the angle in cycles.
    const float cycles = fc * (float) (0.5 / sampleRate);
    const float newG = approx::tanCycles (cycles);

    if (! dirty && ! differs (newG, g))
        return;

    g = newG;
    dirty = false;
    ladder.G = newG / (1.0f + newG);
    ladder.H = 1.0f / (1.0f + newG);
    svfCoefficients (newG, type == highPass24 ? firstStageDamping : svfDamping, a1, a2, a3);
    svfCoefficients (newG, secondStageDamping, b1, b2, b3);

    if (driven && type == lowPass24)
    {
        const float fast = approx::tanCycles (0.5f * cycles);
        fastLadder.G = fast / (1.0f + fast);
        fastLadder.H = 1.0f / (1.0f + fast);
    }

    updateLadders();
}

void Filter::updateLadders() noexcept
{
    const float outGain = driveGain > 1.0f ? makeup * ladderDriveTrim : 1.0f;
    ladder.update (ladderK, ladderK1 * driveGain, outGain);
    fastLadder.update (ladderK, ladderK1 * driveGain, outGain);
}

void Filter::Ladder::update (float feedback, float inputGain, float outputGain) noexcept
{
    // The feedback solution's constant parts, so the sample loop has one division (in sat).
    g2 = G * G;
    g3 = g2 * G;
    g4 = g2 * g2;
    s1Weight = H * g2 * G;
    s2Weight = H * g2;
    s3Weight = H * G;
    const float norm = 1.0f / (1.0f + feedback * g4);
    inScale = inputGain * norm;
    feedbackScale = feedback * norm;
    outGain = outputGain;
    stateSlope = 2.0f * (s1Weight * G + s2Weight * g2 + s3Weight * g3 + H * g4);
    syncFeedbackSum();
}

void Filter::Ladder::syncFeedbackSum() noexcept
{
    feedbackSum = s1Weight * s1 + s2Weight * s2 + s3Weight * s3 + H * s4;
}

// Each pole's output is G^k times the ladder input plus a part fixed by the old states, so
// all four come from u at once instead of one after another. The fourth pole's part for the
// next sample is likewise a fixed multiple of u plus a part known before u: the loop from
// one clipper output to the next is one multiply-add.
template <bool smooth>
float Filter::Ladder::step (float x) noexcept
{
    const float c1 = H * s1;
    const float c2 = s3Weight * s1 + H * s2;
    const float c3 = s2Weight * s1 + s3Weight * s2 + H * s3;
    const float c4 = feedbackSum;

    const float v = inScale * x - feedbackScale * c4;
    float u;
    if constexpr (smooth)
    {
        u = satMean (previousDrive, v);
        previousDrive = v;
    }
    else
    {
        u = sat (v);
    }

    const float n1 = 2.0f * c1 - s1, n2 = 2.0f * c2 - s2, n3 = 2.0f * c3 - s3, n4 = 2.0f * c4 - s4;
    feedbackSum = flushTiny (stateSlope * u + (s1Weight * n1 + s2Weight * n2 + s3Weight * n3 + H * n4), tinyState);

    const float y4 = g4 * u + c4;
    s1 = flushTiny (2.0f * G * u + n1, tinyState);
    s2 = flushTiny (2.0f * g2 * u + n2, tinyState);
    s3 = flushTiny (2.0f * g3 * u + n3, tinyState);
    s4 = flushTiny (2.0f * y4 - s4, tinyState);
    return y4;
}

void Filter::Ladder::reset() noexcept
{
    s1 = s2 = s3 = s4 = 0.0f;
    feedbackSum = 0.0f;
    previousDrive = 0.0f;
}

float Filter::shapePlain (float x) const noexcept
{
    return driveGain > 1.0f ? (sat (x * driveGain + bias) - biasOffset) * makeup : x;
}

float Filter::shapeSmooth (float x) noexcept
{
    const float in = x * driveGain + bias;
    const float previous = previousShape;
    previousShape = in;
    return driveGain > 1.0f ? (satMean (previous, in) - smoothBiasOffset) * makeup : x;
}

float Filter::processStateVariable (float x) noexcept
{
    switch (type)
    {
        case lowPass12:
            return svfStage (x, a1, a2, a3, stateDrive, svf1s1, svf1s2).low;

        case bandPass12:
            return svfStage (x, a1, a2, a3, stateDrive, svf1s1, svf1s2).band;

        case highPass12:
        {
            const auto s = svfStage (x, a1, a2, a3, stateDrive, svf1s1, svf1s2);
            return x - svfDamping * s.band - s.low;
        }

        default:
        {
            const auto s1 = svfStage (x, a1, a2, a3, 0.0f, svf1s1, svf1s2);
            const float h = x - firstStageDamping * s1.band - s1.low;
            const auto s2 = svfStage (h, b1, b2, b3, stateDrive, svf2s1, svf2s2);
            return h - secondStageDamping * s2.band - s2.low;
        }
    }
}

float Filter::process (float x) noexcept
{
    if (driven)
        return processDriven (x);

    fresh = false;
    if (type == lowPass24)
        return ladder.step<false> (x) * ladder.outGain;

    // Undriven: no input shaping, no band saturation.
    switch (type)
    {
        case lowPass12:
            return svfStage (x, a1, a2, a3, 0.0f, svf1s1, svf1s2).low;

        case bandPass12:
            return svfStage (x, a1, a2, a3, 0.0f, svf1s1, svf1s2).band;

        case highPass12:
        {
            const auto s = svfStage (x, a1, a2, a3, 0.0f, svf1s1, svf1s2);
            return x - svfDamping * s.band - s.low;
        }

        default:
        {
            const auto s1 = svfStage (x, a1, a2, a3, 0.0f, svf1s1, svf1s2);
            const float h = x - firstStageDamping * s1.band - s1.low;
            const auto s2 = svfStage (h, b1, b2, b3, 0.0f, svf2s1, svf2s2);
            return h - secondStageDamping * s2.band - s2.low;
        }
    }
}

// Band-limited, up to twice the rate, the ladder with its anti-aliased clipper, and back.
float Filter::ladderDriven (float x) noexcept
{
    float first = 0.0f, second = 0.0f;
    up.process (bandLimit.process (x), first, second);
    const float y1 = fastLadder.step<true> (first);
    const float y2 = fastLadder.step<true> (second);
    return flushTiny (down.process (y1, y2)) * fastLadder.outGain;
}

// The same around the input shaper of types 1-4; its bias leaves an offset, taken out before
// the filter so that notes start and stop without a step.
float Filter::shapeDriven (float x) noexcept
{
    float first = 0.0f, second = 0.0f;
    up.process (bandLimit.process (x), first, second);
    const float y1 = shapeSmooth (first);
    const float y2 = shapeSmooth (second);
    return biasBlocker.process (flushTiny (down.process (y1, y2)));
}

float Filter::processDriven (float x) noexcept
{
    if (priming)
        prime (x);
    fresh = false;

    if (type == lowPass24)
    {
        const float y = ladderDriven (x);
        if (fadeLeft <= 0)
            return y;
        const float plain = ladder.step<false> (x) * ladder.outGain;
        return y + (plain - y) * (float) fadeLeft-- / (float) fadeLength;
    }

    float in = shapeDriven (x);
    if (fadeLeft > 0)
        in += (shapePlain (x) - in) * (float) fadeLeft-- / (float) fadeLength;
    return processStateVariable (in);
}

void Filter::beginDriven() noexcept
{
    driven = true;
    priming = true;
    fadeLeft = fadeLength;
    dirty = true;
}

// The driven path picks up where the plain one stands: its filters as after a long run of
// the present input, the fast ladder with the plain ladder's states.
void Filter::prime (float x) noexcept
{
    priming = false;
    bandLimit.settle (x);
    up.settle (x);

    fastLadder.s1 = ladder.s1;
    fastLadder.s2 = ladder.s2;
    fastLadder.s3 = ladder.s3;
    fastLadder.s4 = ladder.s4;
    fastLadder.syncFeedbackSum();
    fastLadder.previousDrive = fastLadder.clipperInput (x);

    const float shaped = shapePlain (x);
    previousShape = x * driveGain + bias;
    biasBlocker.carryOn (shaped);
    down.settle (type == lowPass24 ? ladder.s4 : shaped);
}

void Filter::reset() noexcept
{
    svf1s1 = svf1s2 = svf2s1 = svf2s2 = 0.0f;
    ladder.reset();
    fastLadder.reset();
    bandLimit.settle (0.0f);
    up.settle (0.0f);
    down.settle (0.0f);
    previousShape = bias;
    biasBlocker.reset();

    if (driven != (drive > 0.0f))
        dirty = true;
    driven = drive > 0.0f;
    fresh = true;
    priming = false;
    fadeLeft = 0;
}
} // namespace vorn
