/*
 * Produces one band-limited sample per tick. tick moves the raw phase freely or with a sync reset,
 * then derives the output phase with the phase offset added. Each naive step that motion crosses
 * goes to addJump, which adds BLEP residuals into an eight-slot ring. The naive value is then
 * added to the ring's current slot, and the slot written four ticks earlier is read out and
 * cleared. So each output has already collected corrections from steps up to three samples after
 * it. The weights set by setShape and setPulseWidth feed waveformAt, getMean and the edge heights
 * alike.
 */
#include "engine/MorphOscillator.h"

#include "engine/ApproxMath.h"
#include "engine/BlepTable.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace vorn::poly
{
namespace
{
constexpr float twoPi = 2.0f * std::numbers::pi_v<float>;
// Output-phase motions at or below this count as standing still, so no edge search runs and
// fractionAt never divides by a near-zero advance.
constexpr float minForwardMotion = 1.0e-7f;

// Worked values: x = 1.3 truncates to 1 and gives 0.3; x = -0.25 truncates to 0, which is above x,
// so 1 is subtracted and the result is 0.75.
float wrapPhase (float x) noexcept
{
    // floor by truncation: without SSE4.1 std::floor is a library call, and this runs on
    // every sample of every oscillator. Phases stay far inside the int range.
    const float truncated = (float) (int) x;
    const float f = x - (x < truncated ? truncated - 1.0f : truncated);
    return f < 1.0f ? f : 0.0f; // a value just below an integer can round up to 1
}
} // namespace

MorphOscillator::MorphOscillator() noexcept
{
    BlepTable::get();
}

void MorphOscillator::setShape (float shape) noexcept
{
    // u runs 0..3. Clamping the segment to 2 keeps shape 1 (u = 3) at full square instead of
    // opening a fourth segment. Example: shape 0.5 gives u = 1.5, segment 1, triangle 0.5 and saw
    // 0.5.
    const float u = 3.0f * std::clamp (shape, 0.0f, 1.0f);
    const int segment = std::min ((int) u, 2);

    // At most two adjacent shapes end up nonzero, and their weights always sum to 1.
    sineWeight = triangleWeight = sawWeight = squareWeight = 0.0f;

    if (segment == 0)
    {
        sineWeight = 1.0f - u;
        triangleWeight = u;
    }
    else if (segment == 1)
    {
        triangleWeight = 1.0f - (u - 1.0f);
        sawWeight = u - 1.0f;
    }
    else
    {
        sawWeight = 1.0f - (u - 2.0f);
        squareWeight = u - 2.0f;
    }
}

void MorphOscillator::setPulseWidth (float width) noexcept
{
    pulseWidth = std::clamp (width, minPulseWidth, maxPulseWidth);
}

void MorphOscillator::start (float startPhase) noexcept
{
    phase = startPhase;
    outputPhase = startPhase;
    // Corrections and naive samples still queued from the previous note are dropped. wrapFraction
    // 1 stands for a whole sample.
    ring.fill (0.0f);
    ringIndex = 0;
    wrapped = false;
    wrapFraction = 1.0f;
}

// x is in 0..1 and each shape spans -1..1. The triangle is -1 at 0 and +1 at 0.5, and the square
// is +1 below pulseWidth. Zero-weight shapes are skipped, which also spares the sine
// approximation.
float MorphOscillator::waveformAt (float x) const noexcept
{
    float value = 0.0f;

    if (sineWeight > 0.0f)
        value += sineWeight * approx::sinCycles (x);

    if (triangleWeight > 0.0f)
        value += triangleWeight * (x < 0.5f ? 4.0f * x - 1.0f : 3.0f - 4.0f * x);

    if (sawWeight > 0.0f)
        value += sawWeight * (2.0f * x - 1.0f);

    if (squareWeight > 0.0f)
        value += squareWeight * (x < pulseWidth ? 1.0f : -1.0f);

    return value;
}

float MorphOscillator::getSyncedMean (float cycles) const noexcept
{
    // Written as a negation so that NaN also falls back to the free-running mean.
    if (! (cycles > 0.0f))
        return getMean();

    // The waveform's integral over the first f of a cycle, shape by shape.
    const float whole = (float) (int) cycles;
    const float f = cycles - whole;
    float part = 0.0f;

    if (sineWeight > 0.0f)
        part += sineWeight * (1.0f - std::cos (twoPi * f)) / twoPi;

    if (triangleWeight > 0.0f)
        part += triangleWeight * (f < 0.5f ? 2.0f * f * f - f : -2.0f * f * f + 3.0f * f - 1.0f);

    if (sawWeight > 0.0f)
        part += sawWeight * (f * f - f);

    // Below pulseWidth the square has only gained +1 per cycle; past it, the -1 part cancels back:
    // pw - (f - pw).
    if (squareWeight > 0.0f)
        part += squareWeight * (f < pulseWidth ? f : 2.0f * pulseWidth - f);

    return (whole * getMean() + part) / cycles;
}

void MorphOscillator::addEdges (float startPhase, float advance, float endFraction, float duration) noexcept
{
    forEachEdge (startPhase, advance, endFraction, duration, sawWeight, squareWeight, pulseWidth,
                 [this] (float amount, float fraction) { addJump (amount, fraction); });
}

void MorphOscillator::tickFree (float increment, float phaseOffset) noexcept
{
    // Cleared every sample, so hasWrapped reports a wrap within this sample only.
    wrapped = false;
    phase += increment;

    if (phase >= 1.0f)
    {
        phase -= 1.0f;
        wrapped = true;
        // Example: increment 0.1 from 0.95 lands at 0.05 after wrapping, so half the sample lay
        // after the wrap (fraction 0.5).
        wrapFraction = increment > 0.0f ? clampFraction (phase / increment) : 1.0f;
    }

    const float target = wrapPhase (phase + phaseOffset);
    float motion = target - outputPhase;

    // The motion is folded into -0.5..0.5, so 0.95 to 0.05 counts as +0.1 across the wrap, not
    // -0.9.
    if (motion < -0.5f)
        motion += 1.0f;
    else if (motion > 0.5f)
        motion -= 1.0f;

    // Only forward motion is corrected: a phase-modulated oscillator running backwards
    // crosses its edges the other way and is left naive.
    if (motion > minForwardMotion)
        addEdges (outputPhase, motion, 1.0f, 1.0f);

    outputPhase = target;
}

void MorphOscillator::tickSynced (float increment, float phaseOffset, float syncFraction) noexcept
{
    wrapped = false;

    // syncFraction is A's wrap fraction, so d is the part of the sample after the reset. Example:
    // increment 0.1 and d 0.3 give 0.07 of motion before the reset and 0.03 after.
    const float d = std::min (syncFraction, 1.0f);
    const float beforeReset = (1.0f - d) * increment;

    if (beforeReset > 0.0f)
        addEdges (outputPhase, beforeReset, 1.0f, 1.0f - d);

    const float resetPhase = wrapPhase (phaseOffset);
    // The reset step is the waveform at the restart phase minus where the old motion would have
    // ended, placed d before the current sample.
    addJump (waveformAt (resetPhase) - waveformAt (wrapPhase (outputPhase + beforeReset)), d);

    const float afterReset = increment * d;

    if (afterReset > 0.0f)
        addEdges (resetPhase, afterReset, d, d);

    // The raw phase counts from 0 at the reset; wrapped stays false in a synced sample.
    phase = afterReset;
    outputPhase = wrapPhase (phase + phaseOffset);
}

float MorphOscillator::tick (float increment, float phaseOffset, float syncFraction) noexcept
{
    if (syncFraction > 0.0f)
        tickSynced (increment, phaseOffset, syncFraction);
    else
        tickFree (increment, phaseOffset);

    naiveValue = waveformAt (outputPhase);

    ring[(size_t) ringIndex] += naiveValue;
    // With ringMask 7, ringIndex + 4 is the slot written four ticks ago. It is zeroed because it
    // becomes the current slot four ticks later.
    const auto out = (size_t) ((ringIndex + latencySamples) & ringMask);
    const float y = ring[out];
    ring[out] = 0.0f;
    ringIndex = (ringIndex + 1) & ringMask;
    return y;
}

// The current sample sits at k = 4, so k = 5..7 reach samples not yet produced.
void MorphOscillator::addJump (float amount, float fraction) noexcept
{
    // Slot k holds the sample k - 4 samples from the current one; k = 0 is returned by this tick.
    spreadJump (amount, fraction, [this] (int k) -> float& { return ring[(size_t) ((ringIndex + latencySamples + k) & ringMask)]; });
}
} // namespace vorn::poly
