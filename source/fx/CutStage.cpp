#include "fx/CutStage.h"

namespace vorn::poly
{
void CutStage::prepare (double sampleRate)
{
    rate = sampleRate;
    reset();
}

void CutStage::reset() noexcept {}

void CutStage::process (float*, float*, int, float) noexcept {}
} // namespace vorn::poly
