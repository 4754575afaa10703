/*
 * Works out, once per engine call, what the three macros add to the effect and output amounts,
 * each result clamped. It also decides whether layer B needs its own path.
 */
#include "engine/BlockValues.h"

#include <algorithm>
#include <cmath>

namespace vorn::poly
{
namespace
{
constexpr int targetMaster = 0;
constexpr float sendTolerance = 0.0001f;

float unit (float v) noexcept
{
    return std::clamp (v, 0.0f, 1.0f);
}
} // namespace

BlockValues makeBlockValues (const ParamValues& v) noexcept
{
    const float bloom = unit (v[pid::macro_bloom]);
    const float grit = unit (v[pid::macro_grit]);
    const float air = unit (v[pid::macro_air]);

    BlockValues b;
    // For example, cut 0.7 with grit 0.5 gives 0.7 + 0.2, clamped to 0.9.
    b.cut = unit (v[pid::cut_amount] + 0.4f * grit);
    b.tape = unit (v[pid::master_tape] + 0.4f * grit);
    b.echoMix = unit (v[pid::echo_mix] + 0.35f * air);
    b.spaceMix = unit (v[pid::space_mix] + 0.35f * bloom + 0.5f * air);
    b.spaceSize = unit (v[pid::space_size] + 0.3f * air);
    // Air scales the decay by up to three times: a decay of 4 s with air 0.5 gives 8 s, kept
    // within 0.2 to 30 s.
    b.spaceDecaySeconds = std::clamp (v[pid::space_decay] * (1.0f + 2.0f * air), 0.2f, 30.0f);
    b.link = v[pid::layer_b_link] >= 0.5f;
    // B is kept apart when it is unlinked, when either effect targets something other than the
    // master, or when any A/B send pair differs by more than the tolerance.
    b.bSeparate = ! b.link
               || nearestInt (v[pid::fx1_target]) != targetMaster
               || nearestInt (v[pid::fx2_target]) != targetMaster
               || std::abs (v[pid::echo_send_a] - v[pid::echo_send_b]) > sendTolerance
               || std::abs (v[pid::space_send_a] - v[pid::space_send_b]) > sendTolerance;
    return b;
}
} // namespace vorn::poly
