/*
 * Turns the EQ parameters into a chain of up to six normalised biquads and runs both channels
 * through it one sample at a time in double precision. process compares the incoming parameters
 * bit for bit with the last ones built. It calls rebuild only when they differ or after prepare.
 * rebuild takes fresh stages from buildChain and carries the old states over when the stage count
 * is unchanged. Each Biquad keeps separate state for channel 0 (left) and channel 1 (right).
 */
#include "fx/FourBandEq.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <numbers>

namespace vorn
{
namespace
{
// Fourth-order Butterworth as two second-order sections.
constexpr double q24[] = { 0.5412, 1.3066 };

constexpr float lowCutMinHz = 21.0f;
constexpr float minGainDb = 0.01f; // compared in float, as the parameter holds it

// Every corner stays below 0.45 of the rate so the bilinear warp keeps the filters stable.
double angularFrequency (double hz, double sampleRate) noexcept
{
    // Example: at 44.1 kHz a 20 kHz corner is pulled down to 19845 Hz before it is converted to
    // radians per sample.
    return 2.0 * std::numbers::pi * std::min (hz, 0.45 * sampleRate) / sampleRate;
}

bool sameBits (float a, float b) noexcept
{
    // Bit equality rather than ==: a NaN equals itself here, so an unchanged NaN does not rebuild
    // every block, while +0 and -0 differ and cost one rebuild.
    return std::bit_cast<std::uint32_t> (a) == std::bit_cast<std::uint32_t> (b);
}

bool sameParams (const FourBandEq::Params& a, const FourBandEq::Params& b) noexcept
{
    return sameBits (a.lowDb, b.lowDb) && sameBits (a.lowMidDb, b.lowMidDb)
        && sameBits (a.highMidDb, b.highMidDb) && sameBits (a.highDb, b.highDb)
        && sameBits (a.lowCutHz, b.lowCutHz) && sameBits (a.lowHz, b.lowHz)
        && sameBits (a.lowMidHz, b.lowMidHz) && sameBits (a.highMidHz, b.highMidHz)
        && sameBits (a.highHz, b.highHz) && sameBits (a.lowQ, b.lowQ)
        && sameBits (a.lowMidQ, b.lowMidQ) && sameBits (a.highMidQ, b.highMidQ)
        && sameBits (a.highQ, b.highQ);
}
} // namespace

void FourBandEq::Biquad::set (double n0, double n1, double n2, double d0, double d1, double d2) noexcept
{
    // Dividing every coefficient by the a0 term leaves processSample with multiplies and adds
    // only.
    b0 = n0 / d0;
    b1 = n1 / d0;
    b2 = n2 / d0;
    a1 = d1 / d0;
    a2 = d2 / d0;
}

void FourBandEq::Biquad::setHighPass (double hz, double q, double sampleRate) noexcept
{
    const double w = angularFrequency (hz, sampleRate);
    const double cw = std::cos (w);
    const double alpha = std::sin (w) / (2.0 * q);
    set ((1.0 + cw) * 0.5, -(1.0 + cw), (1.0 + cw) * 0.5, 1.0 + alpha, -2.0 * cw, 1.0 - alpha);
}

void FourBandEq::Biquad::setPeak (double hz, double q, double gainDb, double sampleRate) noexcept
{
    const double w = angularFrequency (hz, sampleRate);
    const double cw = std::cos (w);
    const double alpha = std::sin (w) / (2.0 * q);
    // The amplitude uses dB over 40 because the peak applies a in both numerator and denominator:
    // +6 dB gives a of about 1.413 and a centre gain of a squared, about 1.995.
    const double a = std::pow (10.0, gainDb / 40.0);
    set (1.0 + alpha * a, -2.0 * cw, 1.0 - alpha * a, 1.0 + alpha / a, -2.0 * cw, 1.0 - alpha / a);
}

void FourBandEq::Biquad::setLowShelf (double hz, double q, double gainDb, double sampleRate) noexcept
{
    const double w = angularFrequency (hz, sampleRate);
    const double cw = std::cos (w);
    const double alpha = std::sin (w) / (2.0 * q);
    const double a = std::pow (10.0, gainDb / 40.0);
    // The shelf slope term is shared by numerator and denominator; at 0 dB a is 1, both sides
    // become 2 + k, -4 cos w, 2 - k, and the stage passes the signal unchanged.
    const double k = 2.0 * std::sqrt (a) * alpha;
    set (a * ((a + 1.0) - (a - 1.0) * cw + k),
         2.0 * a * ((a - 1.0) - (a + 1.0) * cw),
         a * ((a + 1.0) - (a - 1.0) * cw - k),
         (a + 1.0) + (a - 1.0) * cw + k,
         -2.0 * ((a - 1.0) + (a + 1.0) * cw),
         (a + 1.0) + (a - 1.0) * cw - k);
}

void FourBandEq::Biquad::setHighShelf (double hz, double q, double gainDb, double sampleRate) noexcept
{
    const double w = angularFrequency (hz, sampleRate);
    const double cw = std::cos (w);
    const double alpha = std::sin (w) / (2.0 * q);
    const double a = std::pow (10.0, gainDb / 40.0);
    const double k = 2.0 * std::sqrt (a) * alpha;
    set (a * ((a + 1.0) + (a - 1.0) * cw + k),
         -2.0 * a * ((a - 1.0) + (a + 1.0) * cw),
         a * ((a + 1.0) + (a - 1.0) * cw - k),
         (a + 1.0) - (a - 1.0) * cw + k,
         2.0 * ((a - 1.0) - (a + 1.0) * cw),
         (a + 1.0) - (a - 1.0) * cw - k);
}

void FourBandEq::Biquad::clear() noexcept
{
    s1[0] = s1[1] = 0.0;
    s2[0] = s2[1] = 0.0;
}

int FourBandEq::buildChain (const Params& params, double sampleRate, std::array<Biquad, maxStages>& chain) noexcept
{
    int count = 0;
    const auto add = [&]() -> Biquad&
    {
        // Each added stage is first reset to the default Biquad, a pass-through with zero state,
        // and then its setter writes the coefficients.
        auto& stage = chain[(size_t) count++];
        stage = Biquad {};
        return stage;
    };

    // The default low cut of 20 Hz is below this 21 Hz threshold, so by default no high-pass
    // stages are built.
    if (params.lowCutHz > lowCutMinHz)
    {
        const double hz = std::max ((double) params.lowCutHz, 10.0);
        // Two sections at the same corner with Q 0.5412 and 1.3066 together give the fourth-order
        // response.
        for (const double q : q24)
            add().setHighPass (hz, q, sampleRate);
    }

    // Bands with near-zero gain are left out instead of being built as unity stages. A flat EQ
    // therefore has no stages, and at most 2 + 4 = 6 of the 12 slots are ever used.
    if (std::abs (params.lowDb) >= minGainDb)
        add().setLowShelf (params.lowHz, params.lowQ, params.lowDb, sampleRate);
    if (std::abs (params.lowMidDb) >= minGainDb)
        add().setPeak (params.lowMidHz, params.lowMidQ, params.lowMidDb, sampleRate);
    if (std::abs (params.highMidDb) >= minGainDb)
        add().setPeak (params.highMidHz, params.highMidQ, params.highMidDb, sampleRate);
    if (std::abs (params.highDb) >= minGainDb)
        add().setHighShelf (params.highHz, params.highQ, params.highDb, sampleRate);

    return count;
}

void FourBandEq::prepare (double sampleRate)
{
    rate = sampleRate > 0.0 ? sampleRate : 48000.0;
    // Clearing built makes the next process call rebuild even with unchanged parameters, so the
    // coefficients follow the new rate.
    built = false;
    reset();
}

void FourBandEq::reset() noexcept
{
    for (auto& stage : chain)
        stage.clear();
}

void FourBandEq::rebuild (const Params& params) noexcept
{
    std::array<Biquad, maxStages> fresh;
    // fresh is built completely before chain is replaced, and every stage that add() touched
    // starts with cleared states.
    const int count = buildChain (params, rate, fresh);

    // Same layout: the running states continue in the new coefficients, so there is no click.
    if (count == numStages)
    {
        // When the count changes, for example when a bell gain crosses 0.01 dB, stages move to
        // other slots, so the states start from zero instead of feeding a different filter.
        for (size_t i = 0; i < (size_t) count; ++i)
        {
            fresh[i].s1[0] = chain[i].s1[0];
            fresh[i].s1[1] = chain[i].s1[1];
            fresh[i].s2[0] = chain[i].s2[0];
            fresh[i].s2[1] = chain[i].s2[1];
        }
    }

    chain = fresh;
    numStages = count;
    last = params;
    built = true;
}

void FourBandEq::process (float* left, float* right, int numSamples, const Params& params) noexcept
{
    // The check runs once per block before any sample, so one block never mixes two coefficient
    // sets.
    if (! built || ! sameParams (params, last))
        rebuild (params);

    if (numStages == 0)
        return;

    for (int i = 0; i < numSamples; ++i)
    {
        double l = left[i];
        double r = right[i];
        // Stages run in build order: low cut, low shelf, the two bells, then the high shelf.
        for (size_t s = 0; s < (size_t) numStages; ++s)
        {
            l = chain[s].processSample (l, 0);
            r = chain[s].processSample (r, 1);
        }
        left[i] = (float) l;
        right[i] = (float) r;
    }
}
} // namespace vorn
