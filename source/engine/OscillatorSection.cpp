/*
 * Runs one voice's oscillator layers per sample. A ticks first, so its naive value can drive B's
 * FM and its wrap can hard-sync B; then sub and noise are mixed into layers a and b.
 * updateTickFlags and updateOffsets derive from controls and must be rerun after controls change.
 */
#include "engine/OscillatorSection.h"

namespace vorn::poly
{
void OscillatorSection::updateTickFlags() noexcept
{
    auto& c = controls;
    // B is ticked when heard or when it modulates A. A is ticked when heard, when B needs it for
    // sync or FM, or when it feeds back.
    c.tickB = c.fmBToA > 0.0f || (c.levelB > 0.0f && ! c.superB);
    c.tickA = (c.levelA > 0.0f && ! c.superA) || (c.tickB && (c.syncOn || c.fmAToB > 0.0f)) || c.feedbackA > 0.0f;
}

void OscillatorSection::startFresh (float phaseA, float phaseB,
                                    const std::array<float, SuperStack::numLanes>& superPhasesA,
                                    const std::array<float, SuperStack::numLanes>& superPhasesB) noexcept
{
    oscA.start (phaseA);
    oscB.start (phaseB);
    superA.setPhases (superPhasesA);
    superB.setPhases (superPhasesB);
    sub.reset();
}

void OscillatorSection::updateOffsets() noexcept
{
    auto& c = controls;
    // The synced mean holds only while nothing else moves B's phase: a ratio incrementB /
    // incrementA of 1.5 means a reset every 1.5 B cycles.
    const bool steadySync = c.syncOn && c.tickA && c.incrementA > 0.0f && ! (c.fmAToB > 0.0f)
                         && ! (c.fmBToA > 0.0f) && ! (c.feedbackA > 0.0f) && ! (c.feedbackB > 0.0f);
    c.offsetA = oscA.getMean();
    c.offsetB = steadySync ? oscB.getSyncedMean (c.incrementB / c.incrementA) : oscB.getMean();
}

OscillatorSection::Layers OscillatorSection::process (float white) noexcept
{
    const auto& c = controls;

    float outA = 0.0f;
    float naiveA = 0.0f;
    float syncFraction = 0.0f;

    if (c.tickA)
    {
        // B has not ticked yet, so A's FM reads B's naive value from the previous sample. Feedback
        // averages A's last two naive values.
        const float offset = c.fmBToA * oscB.getNaiveValue() + (historyA[0] + historyA[1]) * c.feedbackA * 0.5f;
        outA = oscA.tick (c.incrementA, offset, 0.0f);
        naiveA = oscA.getNaiveValue();

        if (c.syncOn && oscA.hasWrapped())
            syncFraction = oscA.getWrapFraction();
    }

    float outB = 0.0f;

    if (c.tickB)
    {
        const float offset = c.fmAToB * naiveA + (historyB[0] + historyB[1]) * c.feedbackB * 0.5f;
        outB = oscB.tick (c.incrementB, offset, syncFraction);
        // History keeps the newest naive value in [0] and the one before in [1].
        historyB = { oscB.getNaiveValue(), historyB[0] };
    }

    historyA = { naiveA, historyA[0] };

    Layers layers;

    // The offsets known in advance are taken out here; what FM leaves is for the voice's DC
    // blocker.
    if (c.levelA > 0.0f)
        layers.a = c.levelA * (c.superA ? superA.process() : outA - c.offsetA);

    if (c.levelB > 0.0f)
        layers.b = c.levelB * (c.superB ? superB.process() : outB - c.offsetB);

    // Sub and noise go to layer b or layer a by their routing flags.
    if (c.levelSub > 0.0f)
        (c.subToB ? layers.b : layers.a) += c.levelSub * sub.process (c.incrementSub, c.subSquare);

    if (c.levelNoise > 0.0f)
        (c.noiseToB ? layers.b : layers.a) += c.levelNoise * noise.process (white);

    return layers;
}
} // namespace vorn::poly
