#pragma once

#include <juce_core/juce_core.h>

#include <array>
#include <optional>

namespace vorn::poly
{
/** How a parameter's value is stored: its type decides the host parameter class and how a
    value in the snapshot is read (a Choice is an index into its texts). */
enum class ParamType : int
{
    Float = 0,
    Int = 1,
    Bool = 2,
    Choice = 3
};

/** One row of the parameter table. Values are in real units everywhere inside the synth;
    only host-facing calls see the normalised 0 .. 1 form. */
struct ParamSpec
{
    juce::String id;
    juce::String name;
    juce::String unit;
    ParamType type = ParamType::Float;
    float min = 0.0f;
    float max = 1.0f;
    float def = 0.0f;
    float centre = 0.0f; // real value at half travel; 0 means linear
    juce::StringArray choices;
};

constexpr int numParams = 194;

/** The patch as the engine, the sequencer and the randomizer see it: one real value per
    parameter, in table order. */
using ParamValues = std::array<float, numParams>;

/** Parameter indices, in table order (the host parameter index is the same number). */
namespace pid
{
enum Index : int
{
    osc_a_on,
    osc_a_shape,
    osc_a_pw,
    osc_a_super,
    osc_a_detune,
    osc_a_super_mix,
    osc_a_oct,
    osc_a_semi,
    osc_a_fine,
    osc_a_level,
    osc_b_on,
    osc_b_shape,
    osc_b_pw,
    osc_b_super,
    osc_b_detune,
    osc_b_super_mix,
    osc_b_oct,
    osc_b_semi,
    osc_b_fine,
    osc_b_level,
    osc_b_sync,
    osc_b_fm,
    sub_level,
    sub_oct,
    sub_shape,
    noise_level,
    noise_color,
    drift,
    filter_type,
    filter_cutoff,
    filter_reso,
    filter_drive,
    filter_key,
    filter_env,
    filter_vel,
    env1_attack,
    env1_decay,
    env1_sustain,
    env1_release,
    env1_curve,
    env2_attack,
    env2_decay,
    env2_sustain,
    env2_release,
    env2_curve,
    amp_level,
    amp_vel,
    voice_mode,
    voice_count,
    unison,
    unison_detune,
    unison_spread,
    voice_spread,
    glide,
    glide_mode,
    bend_range,
    lfo1_wave,
    lfo1_rate,
    lfo1_sync,
    lfo1_div,
    lfo1_retrig,
    lfo1_fade,
    lfo2_wave,
    lfo2_rate,
    lfo2_sync,
    lfo2_div,
    mod1_src,
    mod1_dst,
    mod1_amt,
    mod2_src,
    mod2_dst,
    mod2_amt,
    mod3_src,
    mod3_dst,
    mod3_amt,
    mod4_src,
    mod4_dst,
    mod4_amt,
    mod5_src,
    mod5_dst,
    mod5_amt,
    mod6_src,
    mod6_dst,
    mod6_amt,
    mod7_src,
    mod7_dst,
    mod7_amt,
    mod8_src,
    mod8_dst,
    mod8_amt,
    macro_bloom,
    macro_evolve,
    macro_width,
    macro_tone,
    macro_grit,
    macro_air,
    pad_hold,
    pad_freeze,
    pad_chord,
    cut_amount,
    cut_mono_bass,
    fx1_type,
    fx1_a,
    fx1_b,
    fx1_mix,
    fx2_type,
    fx2_a,
    fx2_b,
    fx2_mix,
    echo_mix,
    echo_div,
    echo_feedback,
    echo_tone,
    echo_wow,
    echo_pingpong,
    space_mix,
    space_size,
    space_decay,
    space_damp,
    space_pre,
    eq_low,
    eq_low_mid,
    eq_high_mid,
    eq_high,
    eq_low_cut,
    master_glue,
    master_tape,
    master_tilt,
    master_volume,
    layer_b_link,
    filter_b_type,
    filter_b_cutoff,
    filter_b_reso,
    filter_b_drive,
    filter_b_key,
    filter_b_env,
    filter_b_vel,
    env1_b_attack,
    env1_b_decay,
    env1_b_sustain,
    env1_b_release,
    env1_b_curve,
    env2_b_attack,
    env2_b_decay,
    env2_b_sustain,
    env2_b_release,
    env2_b_curve,
    fx1_target,
    fx2_target,
    echo_send_a,
    echo_send_b,
    space_send_a,
    space_send_b,
    sub_layer,
    noise_layer,
    tex_level,
    tex_layer,
    tex_position,
    tex_size,
    tex_density,
    tex_spray,
    tex_scan,
    tex_pitch,
    tex_keytrack,
    send1_type,
    send1_a,
    send1_b,
    send1_return,
    send1_send_a,
    send1_send_b,
    send2_type,
    send2_a,
    send2_b,
    send2_return,
    send2_send_a,
    send2_send_b,
    fm_b_a,
    fm_feedback_a,
    fm_feedback_b,
    osc_b_ratio,
    orbit_run,
    orbit_rate,
    orbit_beams,
    orbit_gate,
    orbit_swing,
    orbit_gravity,
    orbit_velocity,
    orbit_source,
    orbit_latch,
    orbit_root,
    orbit_scale,
    orbit_octave,
    echo_type,
    space_type
};
} // namespace pid

/** The row at `index`, clamped into 0 .. 193. The table is built on first use. */
const ParamSpec& getParamSpec (int index);

/** Choice lists that several parameters share. */
const juce::StringArray& syncNames();
const juce::StringArray& modSources();
const juce::StringArray& modDests();
const juce::StringArray& lfoWaves();

/** Every parameter at its default. */
ParamValues defaultParamValues();

/** The skew exponent k of a Float row: p = ((v - min) / (max - min))^k. 1 for linear rows. */
double skewExponent (const ParamSpec& spec);

/** Real value -> host position 0 .. 1, and back, following the row's skew. */
float toNormalised (const ParamSpec& spec, float value);
float fromNormalised (const ParamSpec& spec, float normalised);

/** The text the host shows for a Float parameter's real value. */
juce::String valueToText (const ParamSpec& spec, float value);

/** Reads a typed value back ("6.00 kHz", "4 ms", "+25%", "440") into real units, clamped into
    the range; nothing when the text does not start with a finite number ("nan", "loud"). */
std::optional<float> textToValue (const ParamSpec& spec, const juce::String& text);
} // namespace vorn::poly
