#include "fx/MasterSection.h"

#include <algorithm>
#include <cmath>

namespace vorn::poly
{
void MasterSection::prepare (double sampleRate)
{
    rate = sampleRate;
    reset();
}

void MasterSection::reset() noexcept {}

void MasterSection::process (float* left, float* right, int numSamples, const Params&) noexcept
{
    // Until the full section is in, keep the promise that the output never reaches full scale.
    for (int i = 0; i < numSamples; ++i)
    {
        left[i] = std::clamp (left[i], -0.99f, 0.99f);
        right[i] = std::clamp (right[i], -0.99f, 0.99f);
    }
}
} // namespace vorn::poly
