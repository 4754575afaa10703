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

// The clip's integral from 0: x² / 2 up to the knee, then growing almost linearly.
double clipIntegral (double x) noexcept
{
    const double magnitude = std::abs (x);
    const double knee = clipKnee, range = clipRange;
    if (! (magnitude > knee))
        return 0.5 * magnitude * magnitude;

    const double over = magnitude - knee;
    return 0.5 * knee * knee + (knee + range) * over - range * range * std::log1p (over / range);
}

// The clip with antiderivative anti-aliasing of what it takes away: the input passes as it
// is and only the clip's loss, softClip (x) - x, is averaged along the line from the previous
// input, so the corner at the knee does not alias. That is the clip's mean along the line
// plus half the step. Below the knee the input passes bit for bit; the ceiling still holds.
float softClipSmooth (float previous, float x) noexcept
{
    if (! (std::abs (previous) > clipKnee) && ! (std::abs (x) > clipKnee))
        return x;

    const double d = (double) x - (double) previous;
    if (! (std::abs (d) > 1.0e-5 * std::max (1.0, std::abs ((double) x))))
        return softClip (x);

    const double y = (clipIntegral (x) - clipIntegral (previous)) / d + 0.5 * d;
    return (float) std::clamp (y, -(double) justBelowOne, (double) justBelowOne);
}
} // namespace

float MasterSection::Tape::process (float x, float drive) noexcept
{
    float first = 0.0f, second = 0.0f;
    up.process (x, first, second);
    const float a = vorn::satMean (drive * previous, drive * first);
    const float b = vorn::satMean (drive * first, drive * second);
    previous = second;
    return down.process (a, b);
}

void MasterSection::Tape::start (float x, float drive) noexcept
{
    up.settle (x);
    down.settle (vorn::sat (drive * x));
    previous = x;
}

void MasterSection::Tape::tidy() noexcept
{
    up.tidy();
    down.tidy();
    previous = flushTiny (previous);
}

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
    tapes = {};
    tapeRunning = false;
    clipInput[0] = clipInput[1] = 0.0f;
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

    // Turned on, TAPE starts from the present input rather than from what its half-band
    // filters held when it last ran.
    if (tapeOn && ! tapeRunning && numSamples > 0)
    {
        tapes[0].start (left[0], drive);
        tapes[1].start (right[0], drive);
    }
    tapeRunning = tapeOn;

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
            l = tapeGain * tapes[0].process (l, drive);
            r = tapeGain * tapes[1].process (r, drive);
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
        const float outL = l * gain, outR = r * gain;
        left[i] = softClipSmooth (clipInput[0], outL);
        right[i] = softClipSmooth (clipInput[1], outR);
        clipInput[0] = outL;
        clipInput[1] = outR;
    }

    if (tapeOn)
        for (auto& t : tapes)
            t.tidy();

    envelope = env;
    tiltLow[0] = lowL;
    tiltLow[1] = lowR;
    volume = vol;
}
} // namespace vorn::poly
