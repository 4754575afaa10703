#include "engine/PolyEngine.h"
#include "engine/Tempo.h"
#include "engine/lanes/LaneGather.h"
#include "engine/lanes/LaneKernels.h"

#include <algorithm>
#include <xmmintrin.h>

// The voices side by side: busy voices are packed into groups of four or eight lanes, which
// render with the vector code whenever every lane of a group is in a state that code covers,
// and with the scalar code otherwise. Groups and single voices take their turns in voice
// order within each control block, as the scalar loop does, so both render the same sound.

namespace vorn::poly
{
namespace
{
constexpr int controlBlock = 16;

/** Groups of eight (AVX2, or SSE2 as two interleaved fours) and of four for what is left. */
constexpr int wideGroup = 8, narrowGroup = 4;

/** Adds the live lanes' outputs to a bus: each sample gets its voices' parts one after the
    other in voice order, as the scalar loop adds them, four samples at a time. */
void addLanes (float* bus, const lanes::Floats* out, const lanes::VoiceLanes& group, int numSamples) noexcept
{
    int i = 0;
    for (; i + 4 <= numSamples; i += 4)
    {
        __m128 sum = _mm_loadu_ps (bus + i);
        for (int first = 0; first < group.width; first += 4)
        {
            __m128 r0 = _mm_load_ps (out[i].data() + first), r1 = _mm_load_ps (out[i + 1].data() + first);
            __m128 r2 = _mm_load_ps (out[i + 2].data() + first), r3 = _mm_load_ps (out[i + 3].data() + first);
            _MM_TRANSPOSE4_PS (r0, r1, r2, r3);
            const __m128 byLane[4] = { r0, r1, r2, r3 };
            for (int k = 0; k < 4; ++k)
                if (group.live[first + k])
                    sum = _mm_add_ps (sum, byLane[k]);
        }
        _mm_storeu_ps (bus + i, sum);
    }

    for (; i < numSamples; ++i)
        for (int lane = 0; lane < group.width; ++lane)
            if (group.live[lane])
                bus[i] += out[i][lane];
}
} // namespace

using lanes::LaneGather;

void PolyEngine::formLaneGroups() noexcept
{
    std::array<int, numVoices> busy {};
    int numBusy = 0;
    for (int i = 0; i < numVoices; ++i)
        if (voices[(size_t) i].isBusy())
            busy[(size_t) numBusy++] = i;

    numLaneUnits = 0;
    int numGroups = 0;

    for (int next = 0; next < numBusy;)
    {
        const int remaining = numBusy - next;

        // A lone voice renders faster on its own than in a group of empty lanes.
        if (remaining < 2)
        {
            laneUnits[(size_t) numLaneUnits++] = { -1, busy[(size_t) next++] };
            continue;
        }

        const int width = remaining > narrowGroup ? wideGroup : narrowGroup;
        auto& group = laneGroups[(size_t) numGroups];
        group.width = width;
        const int used = std::min (width, remaining);

        for (int lane = 0; lane < lanes::maxWidth; ++lane)
        {
            const bool real = lane < used;
            group.voice[lane] = real ? busy[(size_t) (next + lane)] : -1;
            group.live[lane] = real;
        }

        // Unused lanes repeat the first voice, so they compute ordinary values; nothing of
        // theirs is kept.
        for (int lane = 0; lane < width; ++lane)
            LaneGather::gather (voices[(size_t) busy[(size_t) (next + std::min (lane, used - 1))]], group, lane);

        laneUnits[(size_t) numLaneUnits++] = { numGroups++, 0 };
        next += used;
    }
}

void PolyEngine::renderVoicesInLanes (int start, int count, const Transport& transport) noexcept
{
    const int internalStart = start * oversampling;
    const int internalCount = count * oversampling;
    const double beatSamples = beatSeconds (transport.bpm) * hostRate;

    formLaneGroups();
    bool groups = false;
    for (int u = 0; u < numLaneUnits; ++u)
        groups = groups || laneUnits[(size_t) u].group >= 0;

    // What the groups' voices share in their control updates, unless they update one voice
    // at a time: the same for every control block of the call but for LFO 2 and a short
    // last block.
    lanes::ControlSettings settings;
    bool inLanes = false;
    int describedLength = 0;

    for (int offset = 0; offset < internalCount; offset += controlBlock)
    {
        const int length = std::min (controlBlock, internalCount - offset);
        stepLfo2 (internalStart + offset, length, transport);

        if (groups && length != describedLength)
        {
            inLanes = describeLaneControl (beatSamples, length, settings);
            describedLength = length;
        }
        settings.lfo2 = lfo2Value;

        for (int u = 0; u < numLaneUnits; ++u)
        {
            const auto unit = laneUnits[(size_t) u];
            if (unit.group >= 0)
            {
                renderLaneGroup (laneGroups[(size_t) unit.group], internalStart + offset, length, beatSamples,
                                 inLanes ? &settings : nullptr);
                continue;
            }

            auto& v = voices[(size_t) unit.voice];
            if (v.isBusy())
            {
                updateVoiceControl (v, beatSamples, length);
                renderVoice (v, internalStart + offset, length);
            }
        }
    }

    for (int u = 0; u < numLaneUnits; ++u)
        if (laneUnits[(size_t) u].group >= 0)
            scatterLanes (laneGroups[(size_t) laneUnits[(size_t) u].group]);
}

bool PolyEngine::retireIdleLanes (lanes::VoiceLanes& group) noexcept
{
    bool any = false;
    for (int lane = 0; lane < group.width; ++lane)
    {
        if (! group.live[lane])
            continue;

        auto& v = voices[(size_t) group.voice[lane]];
        if (LaneGather::isActive (group, lane) || v.pending)
        {
            any = true;
            continue;
        }

        // The voice has stopped: it keeps the state it stopped in.
        LaneGather::scatter (group, lane, v);
        group.live[lane] = false;
    }
    return any;
}

void PolyEngine::scatterLanes (lanes::VoiceLanes& group) noexcept
{
    for (int lane = 0; lane < group.width; ++lane)
        if (group.live[lane])
            LaneGather::scatter (group, lane, voices[(size_t) group.voice[lane]]);
}

void PolyEngine::gatherLanes (lanes::VoiceLanes& group) noexcept
{
    for (int lane = 0; lane < group.width; ++lane)
        if (group.live[lane])
            LaneGather::gather (voices[(size_t) group.voice[lane]], group, lane);
}

bool PolyEngine::describeLaneBlock (const lanes::VoiceLanes& group, int numSamples, lanes::BlockSettings& settings) const noexcept
{
    using namespace lanes;
    int first = -1;
    auto& s = settings;
    s = {};
    s.numSamples = numSamples;
    s.link = block.link;
    s.bSeparate = block.bSeparate;
    s.fadeLength = (float) stealFadeLength();
    const double rate = getInternalRate();
    s.halfOverRate = (float) (0.5 / rate);
    s.maxCutoffHz = (float) (vorn::Filter::maxCutoffPerRate * rate);

    for (int lane = 0; lane < group.width; ++lane)
    {
        if (! group.live[lane])
            continue;

        // A voice waiting for its stolen note to start, or ending its steal fade in this
        // block, hands over to the new note: scalar work.
        const int fade = group.fadeCounter[lane];
        if (! LaneGather::isActive (group, lane) || (fade > 0 && fade <= numSamples))
            return false;
        s.fading = s.fading || fade > 0;

        const auto flags = (std::uint32_t) group.flags[lane];
        const bool ownPathB = block.bSeparate && (flags & flagSoundB) != 0;
        const bool punch[4] = { group.filterEnvA.punch[lane] != 0, group.filterEnvB.punch[lane] != 0,
                                group.ampA.punch[lane] != 0, group.ampB.punch[lane] != 0 };
        const auto& fa = group.filterA;
        const auto& fb = group.filterB;

        if (first < 0)
        {
            first = lane;
            s.liveBits = 0;
            s.flags = flags;
            s.ownPathB = ownPathB;
            std::copy (punch, punch + 4, s.punch);
            s.typeA = fa.type[lane];
            s.typeB = fb.type[lane];
            s.drivenA = fa.driven[lane] != 0;
            s.drivenB = fb.driven[lane] != 0;
        }
        else if (flags != s.flags || ! std::equal (punch, punch + 4, s.punch) || fa.type[lane] != s.typeA
                 || (fa.driven[lane] != 0) != s.drivenA || (ownPathB && (fb.type[lane] != s.typeB || (fb.driven[lane] != 0) != s.drivenB)))
        {
            return false;
        }

        // Texture grains, a filter crossing to its driven path, or a filter that has not yet
        // seen this rate stay with the scalar code.
        if ((flags & flagTexture) != 0)
            return false;
        const auto filterReady = [&] (const FilterLanes& f)
        { return f.priming[lane] == 0 && f.fadeLeft[lane] <= 0 && ! vorn::differs (f.lastRate[lane], (float) rate); };
        if (! filterReady (fa) || (ownPathB && ! filterReady (fb)))
            return false;

        s.liveBits |= 1 << lane;
    }

    return first >= 0;
}

void PolyEngine::renderLaneGroup (lanes::VoiceLanes& group, int internalOffset, int numSamples, double beatSamples,
                                  const lanes::ControlSettings* control) noexcept
{
    if (! retireIdleLanes (group))
        return;

    if (control != nullptr)
    {
        updateLaneControl (group, *control);
    }
    else
    {
        for (int lane = 0; lane < group.width; ++lane)
        {
            if (! group.live[lane])
                continue;
            auto& v = voices[(size_t) group.voice[lane]];
            LaneGather::scatterForControl (group, lane, v, block.bSeparate);
            updateVoiceControl (v, beatSamples, numSamples);
            LaneGather::gatherAfterControl (v, group, lane, block.bSeparate);
        }
    }

    lanes::BlockSettings settings;
    if (describeLaneBlock (group, numSamples, settings))
    {
        // The noise each voice would draw sample by sample, drawn ahead; the generators are
        // put back if the block goes to the scalar code after all.
        alignas (32) float white[lanes::maxBlock * lanes::maxWidth];
        std::array<juce::int64, lanes::maxWidth> seeds {};
        const bool noise = (settings.flags & lanes::flagLevelNoise) != 0;
        if (noise)
        {
            std::fill (std::begin (white), std::end (white), 0.0f);
            for (int lane = 0; lane < group.width; ++lane)
            {
                if (! group.live[lane])
                    continue;
                auto& generator = voices[(size_t) group.voice[lane]].random;
                seeds[(size_t) lane] = generator.getSeed();
                for (int i = 0; i < numSamples; ++i)
                    white[i * lanes::maxWidth + lane] = 2.0f * generator.nextFloat() - 1.0f;
            }
        }
        settings.white = white;

        const auto render = group.width == 4 ? lanes::sse::renderBlock
                          : lanePath == LanePath::avx2 ? lanes::avx2::renderBlock : lanes::ssePair::renderBlock;
        if (render (group, settings))
        {
            ++laneCounts.vector;
            addLanesToBus (group, internalOffset, numSamples, settings.ownPathB);
            return;
        }

        if (noise)
            for (int lane = 0; lane < group.width; ++lane)
                if (group.live[lane])
                    voices[(size_t) group.voice[lane]].random.setSeed (seeds[(size_t) lane]);
    }

    ++laneCounts.scalar;
    scatterLanes (group);
    for (int lane = 0; lane < group.width; ++lane)
        if (group.live[lane])
            renderVoice (voices[(size_t) group.voice[lane]], internalOffset, numSamples);
    gatherLanes (group);
}

void PolyEngine::addLanesToBus (const lanes::VoiceLanes& group, int internalOffset, int numSamples, bool layerB) noexcept
{
    addLanes (voiceBus.getWritePointer (0) + internalOffset, group.outAL, group, numSamples);
    addLanes (voiceBus.getWritePointer (1) + internalOffset, group.outAR, group, numSamples);
    if (layerB)
    {
        addLanes (voiceBus.getWritePointer (2) + internalOffset, group.outBL, group, numSamples);
        addLanes (voiceBus.getWritePointer (3) + internalOffset, group.outBR, group, numSamples);
    }
}
} // namespace vorn::poly
