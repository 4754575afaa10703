#include "fx/SpaceReverb.h"

#include "engine/FloatChecks.h"
#include "engine/Saturation.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <numbers>

namespace vorn
{
namespace
{
// Tank line lengths at line scale 1; the lines hold up to scale 2.2 plus modulation headroom.
constexpr double lineMs[] = { 29.7, 37.1, 41.1, 43.7, 53.3, 59.1, 67.9, 73.1 };
constexpr double maxLineScale = 2.2;
constexpr int lineHeadroom = 64;

constexpr double diffuserMs[] = { 4.77, 3.59, 12.73, 9.31 };

struct Shape
{
    float base;
    float scale;
    float diffusion;
    float depthSamples;
    float dampingScale;
    float maxDecaySeconds;
};

// One row per character: HALL, ROOM, PLATE, SPRING, SHIMMER, CLOUD.
constexpr Shape shapes[] = {
    { 0.4f, 1.8f, 0.65f, 6.0f, 1.0f, 30.0f },
    { 0.22f, 0.55f, 0.6f, 2.0f, 1.15f, 2.5f },
    { 0.35f, 0.75f, 0.78f, 3.0f, 0.35f, 30.0f },
    { 0.18f, 0.3f, 0.55f, 1.0f, 0.6f, 6.0f },
    { 0.6f, 1.55f, 0.7f, 8.0f, 0.7f, 30.0f },
    { 0.8f, 1.4f, 0.8f, 28.0f, 0.9f, 30.0f },
};

constexpr float springAllpass = 0.62f;
constexpr float hadamard = 0.35355338f;
constexpr float inputGain = 0.35f;
constexpr float outputGain = 0.3f;
constexpr float shimmerGain = 0.55f;

// Within this distance of its target the size counts as settled. The glide's float steps
// stall short of the target by up to about 5e-4 at 192 kHz, never by more than this.
constexpr float settledSize = 1.0e-3f;

float onePoleCoeff (double hz, double rate)
{
    return static_cast<float> (1.0 - std::exp (-2.0 * std::numbers::pi * hz / rate));
}

int32_t samplesFor (double ms, double rate)
{
    return std::max (1, static_cast<int32_t> (std::lround (rate * ms / 1000.0)));
}

// Linear interpolation `delay` samples behind the write position.
float readLinear (const float* line, int32_t length, int32_t writeIndex, double delay) noexcept
{
    double pos = static_cast<double> (writeIndex) - delay;
    if (pos < 0.0)
        pos += static_cast<double> (length);

    auto i0 = static_cast<int32_t> (pos);
    const auto frac = static_cast<float> (pos - static_cast<double> (i0));
    if (i0 >= length)
        i0 -= length;
    const int32_t i1 = i0 + 1 < length ? i0 + 1 : 0;

    const float a = line[i0];
    return a + frac * (line[i1] - a);
}

// The sample a whole number of samples behind the write position.
float readWhole (const float* line, int32_t length, int32_t writeIndex, int32_t delay) noexcept
{
    int32_t i = writeIndex - delay;
    if (i < 0)
        i += length;
    return line[i];
}

inline bool sameBits (float a, float b) noexcept
{
    return std::bit_cast<uint32_t> (a) == std::bit_cast<uint32_t> (b);
}

inline int32_t advance (int32_t index, int32_t length) noexcept
{
    return index + 1 < length ? index + 1 : 0;
}
} // namespace

void SpaceReverb::prepare (double sampleRate, int)
{
    rate = sampleRate > 0.0 ? sampleRate : 44100.0;

    preDelay.assign (static_cast<size_t> (0.26 * rate) + 8, 0.0f);

    for (size_t d = 0; d < diffusers.size(); ++d)
    {
        diffuserLength[d] = samplesFor (diffuserMs[d], rate);
        diffusers[d].assign (static_cast<size_t> (diffuserLength[d]), 0.0f);
    }

    for (size_t j = 0; j < lines.size(); ++j)
    {
        lineBaseSamples[j] = lineMs[j] * rate / 1000.0;
        lines[j].assign (static_cast<size_t> (lineBaseSamples[j] * maxLineScale) + lineHeadroom, 0.0f);
    }

    shimmerLine.assign (static_cast<size_t> (0.1 * rate) + 8, 0.0f);
    shimmerWindow = 0.045 * rate;

    sizeGlide = static_cast<float> (1.0 - std::exp (-4.0 * std::numbers::pi / rate));
    springTopCoeff = onePoleCoeff (4200.0, rate);
    springBottomCoeff = onePoleCoeff (180.0, rate);
    shimmerLowCoeff = onePoleCoeff (300.0, rate);

    setCharacter (currentType);
    decayStale = preStale = true;
    reset();
}

void SpaceReverb::setCharacter (int32_t type) noexcept
{
    coeffs.modStep = (type == cloud ? 0.17 : 0.31) / rate;
}

void SpaceReverb::reset() noexcept
{
    std::fill (preDelay.begin(), preDelay.end(), 0.0f);
    preIndex = 0;

    for (auto& d : diffusers)
        std::fill (d.begin(), d.end(), 0.0f);
    diffuserIndex.fill (0);

    for (auto& line : lines)
        std::fill (line.begin(), line.end(), 0.0f);
    lineIndex.fill (0);
    dampState.fill (0.0f);

    modPhase = 0.0;
    springIn.fill (0.0f);
    springOut.fill (0.0f);
    springTop = 0.0f;
    springBottom = 0.0f;

    std::fill (shimmerLine.begin(), shimmerLine.end(), 0.0f);
    shimmerIndex = 0;
    shimmerPhase = 0.0;
    lastMono = 0.0f;
    shimmerLow = 0.0f;
}

// Most lines keep their delay once the size has settled, so the gain is recomputed only
// when its exponent changes.
float SpaceReverb::lineGain (std::size_t line, float exponent) noexcept
{
    if (! sameBits (exponent, gainExponent[line]))
    {
        gainExponent[line] = exponent;
        gain[line] = std::exp (exponent);
    }
    return gain[line];
}

// Twelve first-order all-passes: the dispersive chirp of a spring tank.
float SpaceReverb::springChain (float x) noexcept
{
    for (size_t k = 0; k < springIn.size(); ++k)
    {
        const float y = flushTiny (-springAllpass * x + springIn[k] + springAllpass * springOut[k]);
        springIn[k] = x;
        springOut[k] = y;
        x = y;
    }
    return x;
}

// Two cross-faded read heads sweeping towards the write head at double speed give the last
// output one octave up; the low end is removed and the level bounded before it re-enters.
float SpaceReverb::shimmerFeedback() noexcept
{
    const auto length = static_cast<int32_t> (shimmerLine.size());
    shimmerLine[static_cast<size_t> (shimmerIndex)] = lastMono;

    float s = 0.0f;
    for (const double phase : { shimmerPhase, std::fmod (shimmerPhase + 0.5, 1.0) })
    {
        const double delay = (1.0 - phase) * shimmerWindow + 2.0;
        const auto weight = static_cast<float> (1.0 - std::abs (2.0 * phase - 1.0));
        s += weight * readLinear (shimmerLine.data(), length, shimmerIndex, delay);
    }

    shimmerLow = flushTiny (shimmerLow + (s - shimmerLow) * shimmerLowCoeff);

    shimmerIndex = advance (shimmerIndex, length);
    shimmerPhase += 1.0 / shimmerWindow;
    shimmerPhase -= std::floor (shimmerPhase);

    return sat (shimmerGain * (s - shimmerLow));
}

void SpaceReverb::process (const float* inL, const float* inR, float* outL, float* outR, int numSamples, const Params& params) noexcept
{
    if (lines[0].empty() || numSamples <= 0)
        return;

    const int32_t type = std::clamp (params.type, static_cast<int> (hall), static_cast<int> (cloud));
    if (type != currentType)
    {
        currentType = type;
        reset();
        setCharacter (type);
    }

    const Shape& shape = shapes[type];
    const bool frozen = params.freeze;
    const float h = frozen ? 1.0f : 1.0f - 0.85f * std::clamp (std::clamp (params.damping, 0.0f, 1.0f) * shape.dampingScale, 0.0f, 1.0f);
    const float g = shape.diffusion;

    const float decaySeconds = std::clamp (params.decaySeconds, 0.2f, shape.maxDecaySeconds);
    if (decayStale || ! sameBits (decaySeconds, decayKeySeconds))
    {
        // Line gain 10^(-3 delay / (rate T)) written as exp (decayPerSample * delay).
        decayKeySeconds = decaySeconds;
        coeffs.decayPerSample = static_cast<float> (-3.0 * std::numbers::ln10 / (rate * static_cast<double> (decaySeconds)));
        decayStale = false;
    }

    const auto preLength = static_cast<int32_t> (preDelay.size());
    if (preStale || ! sameBits (params.preDelayMs, preKeyMs))
    {
        preKeyMs = params.preDelayMs;
        const double preMs = std::clamp (static_cast<double> (params.preDelayMs), 0.0, 250.0);
        coeffs.preSamples = std::clamp (static_cast<int32_t> (preMs * rate / 1000.0), 0, preLength - 2);
        preStale = false;
    }

    // A local copy, so the line writes cannot make the compiler reload it every sample.
    const Coefficients c = coeffs;
    const float depth = shape.depthSamples;
    const float targetSize = std::clamp (params.size, 0.0f, 1.0f);
    const float level = params.mix;

    // Each line's modulation as a scale of m1 (odd lines) or m2; unmodulated lines scale by 0.
    std::array<float, numLines> modScale {};
    for (size_t j = 0; j < modScale.size(); ++j)
    {
        if (type == cloud)
            modScale[j] = (0.6f + 0.08f * static_cast<float> (j)) * depth;
        else if (j == 0 || j == 5)
            modScale[j] = depth;
    }

    // Plain locals, so the line writes cannot make the compiler reload them every sample.
    std::array<float*, numLines> tank;
    std::array<int32_t, numLines> tankLength;
    std::array<double, numLines> maxDelay;
    for (size_t j = 0; j < tank.size(); ++j)
    {
        tank[j] = lines[j].data();
        tankLength[j] = static_cast<int32_t> (lines[j].size());
        maxDelay[j] = static_cast<double> (lines[j].size()) - 4.0;
    }
    auto damp = dampState;
    auto index = lineIndex;

    const bool springInput = type == spring && ! frozen;
    const bool shimmerInput = type == shimmer && ! frozen;

    for (int i = 0; i < numSamples; ++i)
    {
        smoothedSize = flushTiny (smoothedSize + (targetSize - smoothedSize) * sizeGlide);
        const double lineScale = std::min (static_cast<double> (smoothedSize * shape.scale + shape.base), maxLineScale);

        // A frozen tail goes round the tank for good, and the slight low-pass of every
        // fractional read would wear it away; once the size has settled the lines are read at
        // whole samples, so the modulation then moves them a sample at a time.
        const bool wholeSamples = frozen && std::abs (targetSize - smoothedSize) < settledSize;

        float x = 0.0f;
        if (! frozen)
        {
            const float l = inL != nullptr ? inL[i] : 0.0f;
            const float r = inR != nullptr ? inR[i] : 0.0f;
            x = flushTiny (0.5f * (l + r));
        }

        if (springInput)
            x = springChain (x);
        if (shimmerInput)
            x = flushTiny (x + shimmerFeedback());

        preDelay[static_cast<size_t> (preIndex)] = x;
        int32_t readIndex = preIndex - c.preSamples;
        if (readIndex < 0)
            readIndex += preLength;
        float e = preDelay[static_cast<size_t> (readIndex)];
        preIndex = advance (preIndex, preLength);

        for (size_t d = 0; d < diffusers.size(); ++d)
        {
            auto& slot = diffusers[d][static_cast<size_t> (diffuserIndex[d])];
            const float out = -g * e + slot;
            slot = flushTiny (e + g * out);
            diffuserIndex[d] = advance (diffuserIndex[d], diffuserLength[d]);
            e = out;
        }

        const double theta = 2.0 * std::numbers::pi * modPhase;
        const auto m1 = static_cast<float> (std::sin (theta));
        const auto m2 = static_cast<float> (std::sin (1.53 * theta + 1.1));
        modPhase += c.modStep;
        modPhase -= std::floor (modPhase);

        std::array<float, numLines> y;
        for (size_t j = 0; j < lines.size(); ++j)
        {
            const bool odd = j % 2 == 1;
            const float mod = modScale[j] * ((type == cloud ? odd : j == 0) ? m1 : m2);
            const double delay = std::clamp (lineBaseSamples[j] * lineScale + static_cast<double> (mod), 2.0, maxDelay[j]);
            const float v = wholeSamples ? readWhole (tank[j], tankLength[j], index[j], static_cast<int32_t> (delay + 0.5))
                                         : readLinear (tank[j], tankLength[j], index[j], delay);

            damp[j] = flushTiny (damp[j] + (v - damp[j]) * h);
            y[j] = frozen ? damp[j] : damp[j] * lineGain (j, c.decayPerSample * static_cast<float> (delay));
        }

        const float s = y[0] + y[1], u = y[2] + y[3], v = y[4] + y[5], w = y[6] + y[7];
        const float d0 = y[0] - y[1], d1 = y[2] - y[3], d2 = y[4] - y[5], d3 = y[6] - y[7];
        const float feed = inputGain * e;
        const float mixed[numLines] = {
            (s + u + v + w) * hadamard + feed,
            (d0 + d1 + d2 + d3) * hadamard - feed,
            (s - u + v - w) * hadamard + feed,
            (d0 - d1 + d2 - d3) * hadamard - feed,
            (s + u - v - w) * hadamard + feed,
            (d0 + d1 - d2 - d3) * hadamard - feed,
            (s - u - v + w) * hadamard + feed,
            (d0 - d1 - d2 + d3) * hadamard - feed,
        };

        for (size_t j = 0; j < tank.size(); ++j)
        {
            tank[j][index[j]] = mixed[j];
            index[j] = advance (index[j], tankLength[j]);
        }

        float left = outputGain * (y[0] + y[2] + y[4] + y[6]);
        float right = outputGain * (y[1] + y[3] + y[5] + y[7]);

        if (type == spring)
        {
            const float mid = 0.5f * (left + right);
            const float side = 0.5f * (left - right);
            springTop = flushTiny (springTop + (mid - springTop) * springTopCoeff);
            springBottom = flushTiny (springBottom + (springTop - springBottom) * springBottomCoeff);
            const float band = springTop - springBottom;
            left = 0.5f * side + 1.4f * band;
            right = -0.5f * side + 1.4f * band;
        }

        lastMono = 0.5f * (left + right);
        outL[i] += level * left;
        outR[i] += level * right;
    }

    dampState = damp;
    lineIndex = index;
}
} // namespace vorn
