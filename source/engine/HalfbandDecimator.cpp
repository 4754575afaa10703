#include "engine/HalfbandDecimator.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace vorn::poly
{
namespace
{
constexpr double kaiserBeta = 9.0;
constexpr int halfLength = 31;

double besselI0 (double x)
{
    double sum = 1.0, term = 1.0;
    for (int k = 1; k < 50; ++k)
    {
        const double t = x / (2.0 * k);
        term *= t * t;
        sum += term;
        if (term < 1.0e-17 * sum)
            break;
    }
    return sum;
}
} // namespace

std::array<double, HalfbandDecimator::numTaps> HalfbandDecimator::designTaps()
{
    std::array<double, numTaps> h {};
    const double i0Beta = besselI0 (kaiserBeta);
    double sum = 0.0;

    for (int n = -halfLength; n <= halfLength; ++n)
    {
        // sin(pi n / 2) vanishes for even n; write the zero exactly rather than a rounding residue.
        const double ideal = n == 0 ? 0.5 : (n % 2 == 0 ? 0.0 : std::sin (std::numbers::pi * n / 2.0) / (std::numbers::pi * n));
        const double r = double (n) / halfLength;
        const double window = besselI0 (kaiserBeta * std::sqrt (std::max (0.0, 1.0 - r * r))) / i0Beta;
        h[(size_t) (n + halfLength)] = ideal * window;
        sum += ideal * window;
    }

    for (auto& tap : h)
        tap /= sum;

    return h;
}

HalfbandDecimator::HalfbandDecimator()
{
    const auto h = designTaps();
    centre = (float) h[halfLength];

    // Pair k holds the taps at n = ±(2k + 1); the even ones are zero by design.
    for (int k = 0; k < numPairs; ++k)
        pairTaps[(size_t) k] = (float) h[(size_t) (halfLength + 2 * k + 1)];
}

void HalfbandDecimator::reset() noexcept
{
    history.fill (0.0f);
    writePos = 0;
}

void HalfbandDecimator::push (float x) noexcept
{
    history[(size_t) writePos] = x;
    history[(size_t) (writePos + numTaps)] = x;
    if (++writePos == numTaps)
        writePos = 0;
}

float HalfbandDecimator::process (float first, float second) noexcept
{
    push (first);
    push (second);

    // history[writePos .. writePos + 62] is the last 63 inputs, oldest first.
    const float* x = history.data() + writePos;
    float acc = centre * x[halfLength];

    for (int k = 0; k < numPairs; ++k)
        acc += pairTaps[(size_t) k] * (x[halfLength - 2 * k - 1] + x[halfLength + 2 * k + 1]);

    return acc;
}

void HalfbandDecimator::process (const float* in, float* out, int numOut) noexcept
{
    // The 62 inputs before a chunk and the chunk's own, split into even and odd samples: each
    // output then reads its taps side by side with its neighbours', so the outputs run in
    // vector lanes, every one summed in the same order as the two-sample call sums it.
    constexpr int chunk = 32;
    constexpr int before = halfLength;
    std::array<float, before + chunk> even;
    std::array<float, before + chunk> odd;
    std::array<float, chunk> acc;

    while (numOut > 0)
    {
        const int n = std::min (chunk, numOut);
        const float* x = history.data() + writePos;
        for (int m = 0; m < before; ++m)
        {
            even[(size_t) m] = x[1 + 2 * m];
            odd[(size_t) m] = x[2 + 2 * m];
        }
        for (int i = 0; i < n; ++i)
        {
            even[(size_t) (before + i)] = in[2 * i];
            odd[(size_t) (before + i)] = in[2 * i + 1];
        }

        // Output i's centre tap is even sample i + 16, its pair k odd samples i + 15 - k and i + 16 + k.
        for (int i = 0; i < n; ++i)
            acc[(size_t) i] = centre * even[(size_t) (i + 16)];
        for (int k = 0; k < numPairs; ++k)
        {
            const float tap = pairTaps[(size_t) k];
            for (int i = 0; i < n; ++i)
                acc[(size_t) i] += tap * (odd[(size_t) (i + 15 - k)] + odd[(size_t) (i + 16 + k)]);
        }

        for (int i = 0; i < n; ++i)
        {
            push (in[2 * i]);
            push (in[2 * i + 1]);
            out[i] = acc[(size_t) i];
        }

        in += 2 * n;
        out += n;
        numOut -= n;
    }
}
} // namespace vorn::poly
