#pragma once

#include "engine/FloatChecks.h"
#include "engine/lanes/LaneAccess.h"

#include <array>
#include <cstddef>

namespace vorn
{
/** Polyphase IIR half-band filters: two parallel chains of first-order all-pass sections
    (elliptic designs, coefficients from the classic closed-form half-band design). They let a
    saturating stage run at twice the rate and band-limit what it is fed; they are cheap, add
    only a few samples of group delay and keep the pass band flat to within 1e-8. The sample
    loops do not flush their states: whoever runs them calls tidy() now and then. */
namespace halfband
{
/** (a + z^-k) / (1 + a z^-k): k = 1 at the low rate of a two-path filter, k = 2 inside a
    filter that keeps its rate. */
struct AllPass
{
    float in1 = 0.0f, in2 = 0.0f, out1 = 0.0f, out2 = 0.0f;

    float step (float x, float a) noexcept
    {
        const float y = a * (x - out1) + in1;
        in1 = x;
        out1 = y;
        return y;
    }

    float stepTwo (float x, float a) noexcept
    {
        const float y = a * (x - out2) + in2;
        in2 = in1;
        in1 = x;
        out2 = out1;
        out1 = y;
        return y;
    }

    /** As after a long run of `value`: a section passes a constant unchanged. */
    void settle (float value) noexcept { in1 = in2 = out1 = out2 = value; }

    /** Sets decayed states to zero, so that silence never leaves them denormal. */
    void tidy() noexcept
    {
        in1 = flushTiny (in1);
        in2 = flushTiny (in2);
        out1 = flushTiny (out1);
        out2 = flushTiny (out2);
    }
};

/** Transition 0.3 of the high rate: flat to 0.1 of it, at least 72 dB down from 0.4. For a
    signal already kept below a tenth of the high rate. */
inline constexpr std::array<float, 2> wide { 0.124744526f, 0.562584953f };

/** Transition 0.08: flat to 0.21 of the high rate, at least 94 dB down from 0.29. Doubling
    48 kHz, the audible band passes and its images are gone. */
inline constexpr std::array<float, 6> steep { 0.045362164f, 0.168087481f, 0.337149688f,
                                              0.522377854f, 0.708064136f, 0.897445591f };

/** Transition 0.1: flat to 0.2 of the rate, at least 53 dB down from 0.3. */
inline constexpr std::array<float, 3> quarter { 0.128456349f, 0.429566741f, 0.790675504f };

/** One path of a two-path filter: the sections of every other coefficient, from `first`. */
template <const auto& coeffs, size_t first>
struct Path
{
    static constexpr size_t size = (coeffs.size() - first + 1) / 2;
    std::array<AllPass, size> sections;

    float step (float x) noexcept
    {
        for (size_t i = 0; i < size; ++i)
            x = sections[i].step (x, coeffs[first + 2 * i]);
        return x;
    }

    float stepTwo (float x) noexcept
    {
        for (size_t i = 0; i < size; ++i)
            x = sections[i].stepTwo (x, coeffs[first + 2 * i]);
        return x;
    }

    void settle (float value) noexcept
    {
        for (auto& s : sections)
            s.settle (value);
    }

    void tidy() noexcept
    {
        for (auto& s : sections)
            s.tidy();
    }
};
} // namespace halfband

/** Doubles the rate: each input sample becomes two, the images above the old rate's
    Nyquist frequency removed. */
template <const auto& coeffs>
class HalfbandUpsampler
{
public:
    void process (float x, float& first, float& second) noexcept
    {
        first = even.step (x);
        second = odd.step (x);
    }

    void settle (float value) noexcept
    {
        even.settle (value);
        odd.settle (value);
    }

    void tidy() noexcept
    {
        even.tidy();
        odd.tidy();
    }

private:
    friend class vorn::poly::lanes::LaneGather;

    halfband::Path<coeffs, 0> even;
    halfband::Path<coeffs, 1> odd;
};

/** Halves the rate: two input samples (oldest first) become one, what lies above the new
    rate's Nyquist frequency removed first. */
template <const auto& coeffs>
class HalfbandDownsampler
{
public:
    float process (float first, float second) noexcept
    {
        return 0.5f * (even.step (second) + odd.step (first));
    }

    void settle (float value) noexcept
    {
        even.settle (value);
        odd.settle (value);
    }

    void tidy() noexcept
    {
        even.tidy();
        odd.tidy();
    }

private:
    friend class vorn::poly::lanes::LaneGather;

    halfband::Path<coeffs, 0> even;
    halfband::Path<coeffs, 1> odd;
};

/** A low-pass at a quarter of the rate (flat to 0.2 of it, 53 dB down from 0.3) that keeps
    the rate: what a saturating stage at the voices' rate is fed, so that the oscillators'
    content above the audible band cannot mix down into it. */
class QuarterBandLowPass
{
public:
    float process (float x) noexcept
    {
        const float y = 0.5f * (even.stepTwo (x) + odd.stepTwo (previous));
        previous = x;
        return y;
    }

    void settle (float value) noexcept
    {
        even.settle (value);
        odd.settle (value);
        previous = value;
    }

    void tidy() noexcept
    {
        even.tidy();
        odd.tidy();
        previous = flushTiny (previous);
    }

private:
    friend class vorn::poly::lanes::LaneGather;

    halfband::Path<halfband::quarter, 0> even;
    halfband::Path<halfband::quarter, 1> odd;
    float previous = 0.0f;
};
} // namespace vorn
