#pragma once

#include <vector>

namespace vorn::poly
{
/** Look-ahead peak limiter with a ceiling of 0.84 (about -1.5 dBFS).

    Gain targets enter a ring H samples long; the smallest target in the window is applied
    at once, recovered with a 120 ms release, box-smoothed over H samples, and applied to the
    input delayed by H samples, so the gain is down before the peak arrives. H is 1.5 ms. */
class SafetyLimiter
{
public:
    static constexpr float ceiling = 0.84f;

    void prepare (double sampleRate);
    void reset() noexcept;

    /** The look-ahead H in samples: the limiter's delay. */
    int getLookahead() const noexcept { return lookahead; }

    void process (float* left, float* right, int numSamples) noexcept;

private:
    int lookahead = 1;
    std::vector<float> delayL, delayR, targets, smoothing;
    int writePos = 0;
    int ringPos = 0;
    // Double so the 120 ms release climbs all the way back to exactly 1: in float its steps
    // fall below one ulp about -0.0015 dB short of unity and the gain would stay there.
    double gain = 1.0;
    double releaseCoeff = 0.0;
    float windowMin = 1.0f;
    int windowAge = 0;
    double sum = 1.0;
};
} // namespace vorn::poly
