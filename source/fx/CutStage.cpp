/*
 * Runs the CUT mix aid on a stereo block in place. Each sample passes through the mud bell and
 * then the presence bell, and the result also feeds a per-channel band-pass whose saturated output
 * is added back. prepare must run first to set the rate and the band-pass coefficients, and the
 * filter states carry across blocks.
 */
#include "fx/CutStage.h"

#include "engine/FloatChecks.h"
#include "engine/Saturation.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace vorn::poly
{
namespace
{
constexpr double mudHz = 300.0, mudQ = 0.9, mudDb = -3.5;
constexpr double presenceHz = 3200.0, presenceQ = 0.8, presenceDb = 3.0;
constexpr double exciterHz = 4000.0, exciterQ = 0.7;
constexpr float exciterLevel = 0.3f;
constexpr float deadBand = 0.0001f;

} // namespace

void CutStage::prepare (double sampleRate)
{
    rate = sampleRate > 0.0 ? sampleRate : 48000.0;

    // The exciter corner is capped at 0.4 of the rate: it stays at 4 kHz at 48 kHz but drops to
    // 3.2 kHz at an 8 kHz rate, keeping tan() well away from its pole.
    const double hz = std::min (0.4 * rate, exciterHz);
    const double g = std::tan (std::numbers::pi * hz / rate);
    const double k = 1.0 / exciterQ;
    const double a1 = 1.0 / (1.0 + g * (g + k));
    bandA1 = (float) a1;
    bandA2 = (float) (g * a1);
    bandA3 = (float) (g * g * a1);

    // A last amount of -1 differs from any amount in 0 .. 1 by more than the dead band, so the
    // first block always computes the bells.
    lastAmount = -1.0f;
    reset();
}

void CutStage::reset() noexcept
{
    mud.clear();
    presence.clear();
    for (int ch = 0; ch < 2; ++ch)
        bandS1[ch] = bandS2[ch] = 0.0f;
}

void CutStage::process (float* left, float* right, int numSamples, float amount) noexcept
{
    if (std::abs (amount - lastAmount) > deadBand)
    {
        lastAmount = amount;
        // Bell gains scale linearly with the amount: 0.5 gives a 1.75 dB cut at 300 Hz and a 1.5
        // dB lift at 3.2 kHz.
        mud.setPeak (mudHz, mudQ, mudDb * amount, rate);
        presence.setPeak (presenceHz, presenceQ, presenceDb * amount, rate);
    }

    const float excite = exciterLevel * amount;
    const float a1 = bandA1, a2 = bandA2, a3 = bandA3;
    float* const channels[] = { left, right };

    for (int ch = 0; ch < 2; ++ch)
    {
        float* const data = channels[ch];
        float s1 = bandS1[ch];
        float s2 = bandS2[ch];

        for (int i = 0; i < numSamples; ++i)
        {
            const float y = (float) presence.processSample (mud.processSample (data[i], ch), ch);

            const float p = y - s2;
            const float band = a1 * s1 + a2 * p;
            const float low = s2 + a2 * s1 + a3 * p;
            // Trapezoidal integrator update: each state becomes twice its new output less its old
            // value.
            s1 = flushTiny (2.0f * band - s1);
            s2 = flushTiny (2.0f * low - s2);

            data[i] = y + excite * vorn::sat (3.0f * band);
        }

        bandS1[ch] = s1;
        bandS2[ch] = s2;
    }
}
} // namespace vorn::poly
