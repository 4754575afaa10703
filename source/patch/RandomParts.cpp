/*
 * Lists the parameter groups the randomizer can roll, each with a key, a description and the
 * parameter indices it covers. The table is built once on the first call to getRandomParts and
 * shared by every later call. Randomizer walks it in this order to pick which parameters move and
 * to build the roll's name, so the order here is the order of the joined name.
 */
#include "patch/RandomParts.h"

#include "patch/PolyParams.h"

namespace vorn::poly
{
namespace
{
std::vector<RandomPart> buildParts()
{
    using namespace pid;

    // MOD carries no indices: the randomizer checks for the "MOD" key on its own and writes matrix
    // slots directly, so listing slot parameters here would move them a second time through the
    // per-parameter path.
    return {
        { "OSC", "OSC: shapes, pulse width, SUPER, octave / semitone, B level, sync, FM",
          { osc_a_shape, osc_a_pw, osc_a_super, osc_a_detune, osc_a_super_mix, osc_a_oct, osc_a_semi,
            osc_b_on, osc_b_shape, osc_b_pw, osc_b_super, osc_b_detune, osc_b_super_mix, osc_b_oct,
            osc_b_semi, osc_b_fine, osc_b_level, osc_b_sync, osc_b_fm, fm_b_a, fm_feedback_a,
            fm_feedback_b, osc_b_ratio } },
        { "SUB", "SUB / NOISE / DRIFT",
          { sub_level, sub_oct, sub_shape, noise_level, noise_color, drift } },
        { "FILTER", "FILTER (both layers): type, cutoff, resonance, drive, key, envelope, velocity",
          { filter_type, filter_cutoff, filter_reso, filter_drive, filter_key, filter_env, filter_vel,
            filter_b_type, filter_b_cutoff, filter_b_reso, filter_b_drive, filter_b_key, filter_b_env,
            filter_b_vel } },
        { "ENV", "ENVELOPES: amp and filter (both layers)",
          { env1_attack, env1_decay, env1_sustain, env1_release, env1_curve,
            env2_attack, env2_decay, env2_sustain, env2_release, env2_curve,
            env1_b_attack, env1_b_decay, env1_b_sustain, env1_b_release, env1_b_curve,
            env2_b_attack, env2_b_decay, env2_b_sustain, env2_b_release, env2_b_curve } },
        { "LFO", "LFO 1 / 2: wave, rate, sync, division",
          { lfo1_wave, lfo1_rate, lfo1_sync, lfo1_div, lfo2_wave, lfo2_rate, lfo2_sync, lfo2_div } },
        { "MOD", "MOD MATRIX: sources, destinations, amounts", {} },
        { "PAD", "PAD: BLOOM, EVOLVE, WIDTH, TONE, GRIT, AIR",
          { macro_bloom, macro_evolve, macro_width, macro_tone, macro_grit, macro_air } },
        { "FX", "FX 1 / 2 and SEND 1 / 2: the effects and their knobs",
          { fx1_type, fx1_a, fx1_b, fx1_mix, fx2_type, fx2_a, fx2_b, fx2_mix,
            send1_type, send1_a, send1_b, send1_return, send2_type, send2_a, send2_b, send2_return } },
        { "ECHO", "ECHO: type, mix, time, feedback, tone, wow, ping pong",
          { echo_type, echo_mix, echo_div, echo_feedback, echo_tone, echo_wow, echo_pingpong } },
        { "SPACE", "SPACE: type, mix, size, decay, damp, pre-delay",
          { space_type, space_mix, space_size, space_decay, space_damp, space_pre } },
    };
}
} // namespace

const std::vector<RandomPart>& getRandomParts()
{
    // A function-local static is initialised once, thread-safely under C++11, on the first call.
    // Every caller gets a reference to the same vector, so it must never be changed.
    static const std::vector<RandomPart> parts = buildParts();
    return parts;
}
} // namespace vorn::poly
