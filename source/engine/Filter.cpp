#include "engine/Filter.h"

#include "engine/FloatChecks.h"
#include "engine/Saturation.h"

#include <numbers>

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

void svfCoefficients (double g, float k, float& c1, float& c2, float& c3) noexcept
{
    const double c = 1.0 / ((k + g) * g + 1.0);
    c1 = static_cast<float> (c);
    c2 = static_cast<float> (c * g);
    c3 = static_cast<float> (c * g * g);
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

    if (! differs (r, resonance) && ! differs (d, drive))
        return;

    resonance = r;
    drive = d;

    driveGain = 1.0f;
    bias = 0.0f;
    biasOffset = 0.0f;
    makeup = 1.0f;
    stateDrive = 0.0f;

    if (d > 0.0f)
    {
        driveGain = std::exp2 (4.0f * d);
        bias = 0.18f * d;
        biasOffset = sat (bias);
        makeup = std::pow (driveGain, -0.42f);
        stateDrive = 1.4f * d + 0.35f;
    }

    ladderK = (3.0f - 2.0f * r) * (ladderFeedback * r * r);
    ladderK1 = ladderK + 1.0f;

    const float q = baseQ * std::pow (qGrowth, r);
    svfDamping = q > minQ ? 1.0f / q : 10.0f;
    firstStageDamping = hp24FirstDamping;
    secondStageDamping = (1.0f - 0.93f * r) * hp24SecondDamping;
    dirty = true;
    updateLadder();
}

void Filter::setCutoff (double cutoffHz, double sampleRate) noexcept
{
    if (! (sampleRate > 0.0))
        return;

    // Written so that a NaN cutoff lands on the lower limit.
    const double upper = maxCutoffPerRate * sampleRate;
    double fc = cutoffHz > minCutoffHz ? cutoffHz : minCutoffHz;
    fc = fc < upper ? fc : upper;

    // Most calls repeat the last cutoff (a held note in sustain): skip the tangent.
    if (! dirty && ! differs ((float) fc, lastCutoffHz) && ! differs ((float) sampleRate, lastRate))
        return;

    lastCutoffHz = (float) fc;
    lastRate = (float) sampleRate;

    const double gd = std::tan (std::numbers::pi * fc / sampleRate);
    const auto newG = static_cast<float> (gd);

    if (! dirty && ! differs (newG, g))
        return;

    g = newG;
    dirty = false;
    G = static_cast<float> (gd / (1.0 + gd));
    H = static_cast<float> (1.0 / (1.0 + gd));
    svfCoefficients (gd, type == highPass24 ? firstStageDamping : svfDamping, a1, a2, a3);
    svfCoefficients (gd, secondStageDamping, b1, b2, b3);
    updateLadder();
}

void Filter::updateLadder() noexcept
{
    // The feedback solution's constant parts, so the sample loop has one division (in sat).
    const float g2 = G * G;
    ladderG2 = g2;
    ladderG3 = g2 * G;
    ladderG4 = g2 * g2;
    ladderS1 = H * g2 * G;
    ladderS2 = H * g2;
    ladderS3 = H * G;
    ladderNorm = 1.0f / (1.0f + ladderK * g2 * g2);
    ladderInGain = ladderK1 * driveGain;
    ladderOutGain = driveGain > 1.0f ? makeup * ladderDriveTrim : 1.0f;
}

float Filter::process (float x) noexcept
{
    if (type == lowPass24)
        return processLadder (x);

    if (driveGain > 1.0f)
        x = (sat (x * driveGain + bias) - biasOffset) * makeup;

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

float Filter::processLadder (float x) noexcept
{
    // Each pole's output is G^k times the ladder input plus a part fixed by the old states,
    // so all four come from u at once instead of one after another: the same filter with a
    // much shorter chain from one sample to the next.
    const float s1 = ladder1, s2 = ladder2, s3 = ladder3, s4 = ladder4;
    const float c1 = H * s1;
    const float c2 = ladderS3 * s1 + H * s2;
    const float c3 = ladderS2 * s1 + ladderS3 * s2 + H * s3;
    const float c4 = ladderS1 * s1 + ladderS2 * s2 + ladderS3 * s3 + H * s4;

    const float u = sat ((ladderInGain * x - ladderK * c4) * ladderNorm);

    const float y1 = G * u + c1;
    const float y2 = ladderG2 * u + c2;
    const float y3 = ladderG3 * u + c3;
    const float y4 = ladderG4 * u + c4;

    ladder1 = flushTiny (2.0f * y1 - s1, tinyState);
    ladder2 = flushTiny (2.0f * y2 - s2, tinyState);
    ladder3 = flushTiny (2.0f * y3 - s3, tinyState);
    ladder4 = flushTiny (2.0f * y4 - s4, tinyState);
    return y4 * ladderOutGain;
}

void Filter::reset() noexcept
{
    svf1s1 = svf1s2 = svf2s1 = svf2s2 = 0.0f;
    ladder1 = ladder2 = ladder3 = ladder4 = 0.0f;
}
} // namespace vorn
