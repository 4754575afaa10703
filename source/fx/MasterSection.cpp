#include "fx/MasterSection.h"

#include "engine/FloatChecks.h"
#include "engine/Saturation.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace vorn::poly
{
namespace
{
constexpr float clipKnee = 0.89f;
constexpr float clipRange = 0.11f;
constexpr float justBelowOne = 0.99999994f;
constexpr float tiltCornerHz = 800.0f;
constexpr double volumeSmoothHz = 20.0;
constexpr float tiltDeadBand = 0.001f;

// Above the knee the rest of the way to 1.0 is approached hyperbolically. Float rounding would
// land on exactly 1.0 for huge inputs, so the result is held just below it.
float softClip (float x) noexcept
{
    const float magnitude = std::abs (x);
    if (! (magnitude > clipKnee))
        return x;

    const float u = (magnitude - clipKnee) / clipRange;
    const float y = std::min (clipKnee + clipRange * (1.0f - 1.0f / (1.0f + u)), justBelowOne);
    return std::copysign (y, x);
}
} // namespace

void MasterSection::prepare (double sampleRate)
{
    const double rate = sampleRate > 0.0 ? sampleRate : 48000.0;
    attackStep = (float) (1.0 - std::exp (-100.0 / rate));
    releaseStep = (float) (1.0 - std::exp (-1000.0 / 150.0 / rate));
    tiltStep = (float) (1.0 - std::exp (-2.0 * std::numbers::pi * tiltCornerHz / rate));
    volumeStep = 1.0 - std::exp (-2.0 * std::numbers::pi * volumeSmoothHz / rate);
    reset();
}

void MasterSection::reset() noexcept
{
    envelope = 0.0f;
    tiltLow[0] = tiltLow[1] = 0.0f;
    volume = 1.0;
}

void MasterSection::process (float* left, float* right, int numSamples, const Params& params) noexcept
{
    const float glue = std::clamp (params.glue, 0.0f, 1.0f);
    const bool glueOn = glue > 0.0f;
    const float threshold = std::pow (10.0f, (-6.0f - 24.0f * glue) / 20.0f);
    const float makeup = std::pow (10.0f, 9.0f * glue / 20.0f);

    const float tape = std::clamp (params.tape, 0.0f, 1.0f);
    const bool tapeOn = tape > 0.0f;
    const float drive = 1.0f + 3.0f * tape;
    const float tapeGain = 1.2f / std::sqrt (drive);

    const float tilt = std::clamp (params.tilt, 0.0f, 1.0f);
    const bool tiltOn = std::abs (tilt - 0.5f) > tiltDeadBand;
    const float highGain = std::exp2 (2.0f * (tilt - 0.5f));
    const float lowGain = std::exp2 (2.0f * (0.5f - tilt));

    // A volume that is not a number holds the current one, and a glide that went bad restarts
    // on its target: one bad value must never leave the output NaN until the next prepare.
    const bool glideSound = std::isfinite (volume);
    const double targetVolume = std::isnan (params.volume) ? (glideSound ? volume : 1.0)
                                                           : std::clamp ((double) params.volume, 0.0, 2.0);
    double vol = glideSound ? volume : targetVolume;

    float env = envelope;
    float lowL = tiltLow[0], lowR = tiltLow[1];

    for (int i = 0; i < numSamples; ++i)
    {
        float l = left[i];
        float r = right[i];

        if (glueOn)
        {
            const float peak = std::max (std::abs (l), std::abs (r));
            env = flushTiny (env + (peak > env ? attackStep : releaseStep) * (peak - env));
            const float gain = (env > threshold ? std::pow (threshold / env, 0.75f) : 1.0f) * makeup;
            l *= gain;
            r *= gain;
        }

        if (tapeOn)
        {
            l = tapeGain * vorn::sat (drive * l);
            r = tapeGain * vorn::sat (drive * r);
        }

        if (tiltOn)
        {
            lowL = flushTiny (lowL + (l - lowL) * tiltStep);
            lowR = flushTiny (lowR + (r - lowR) * tiltStep);
            l = (l - lowL) * highGain + lowL * lowGain;
            r = (r - lowR) * highGain + lowR * lowGain;
        }

        // A settled volume lands exactly on its target: unity stays bit-exact and a fade to
        // zero ends at zero.
        vol += (targetVolume - vol) * volumeStep;
        if (std::abs (targetVolume - vol) < 1.0e-6)
            vol = targetVolume;

        const auto gain = (float) vol;
        left[i] = softClip (l * gain);
        right[i] = softClip (r * gain);
    }

    envelope = env;
    tiltLow[0] = lowL;
    tiltLow[1] = lowR;
    volume = vol;
}
} // namespace vorn::poly
