// The parameter table as hosts, stored sounds and MIDI maps know it, written out row by row, so a
// slip in an id, a range, a default, a skew centre or a choice text fails here.

#include "VornPolyProcessor.h"
#include "patch/PolyParams.h"

#include <gtest/gtest.h>

#include <iterator>

using namespace vorn::poly;

namespace
{
// Short aliases keep each row of the table on one line.
constexpr auto F = ParamType::Float;
constexpr auto I = ParamType::Int;
constexpr auto B = ParamType::Bool;
constexpr auto C = ParamType::Choice;

// The shared lists; their order is part of every stored sound.
constexpr const char* syncList = "1/32|1/16T|1/16|1/16D|1/8T|1/8|1/8D|1/4T|1/4|1/4D|1/2|1 BAR|2 BARS|4 BARS";
// Ten sources, indices 0 to 9, which is the range of each Mod Source row.
constexpr const char* sourceList = "OFF|LFO 1|LFO 2|ENV 2|VELOCITY|KEY|RANDOM|MOD WHEEL|PRESSURE|BEND";
// Twenty-two destinations, indices 0 to 21, matching each Mod Destination row's maximum.
constexpr const char* destList = "OFF|PITCH|A PITCH|B PITCH|A SHAPE|B SHAPE|PW|FM|B LEVEL|DETUNE|NOISE|CUTOFF|RESO|DRIVE|AMP|PAN|"
                                 "LFO 1 RATE|A CUTOFF|B CUTOFF|TEX POSITION|FM B>A|FEEDBACK";
// Six waves, indices 0 to 5, used by both LFO Wave rows.
constexpr const char* waveList = "SINE|TRI|SAW|SQUARE|S&H|DRIFT";
// Sixteen types, indices 0 to 15, shared by both FX Type rows and both Send Type rows.
constexpr const char* fxList = "OFF|DRIVE|FOLD|LOFI|CHORUS|PHASER|FLANGER|RING|STUTTER|RESONATOR|TAPE STOP|FREQ SHIFT|ECHO|"
                               "SPACE|FILTER|DJ FILTER";
// Five filter types, indices 0 to 4, shared by the A and B filter type rows.
constexpr const char* filterList = "LP 24|LP 12|BP 12|HP 12|HP 24";

/** One parameter: centre 0 is a linear knob; choices are "|"-separated. */
struct Row
{
    // Parameter id as hosts and stored sounds know it; compared with the spec and with the host
    // parameter's id.
    const char* id;
    // Display name; the host test reads it with a 100-character limit so it comes back whole.
    const char* name;
    // Unit label, empty for unitless knobs; compared with the host parameter's label.
    const char* unit;
    // Decides which host parameter class the second test expects and which extra checks it runs.
    ParamType type;
    // Real-unit range, default and skew centre, held as double and narrowed to float before each
    // comparison. Cutoff is 20 to 20000 Hz with default 6000 and centre 1000.
    double min, max, def, centre;
    // Null for every row that is not a choice; choicesOf turns null into an empty list.
    const char* choices;
};

// Rows must follow index order, since rows[i] is compared with getParamSpec(i) and host parameter
// i.
const Row rows[] = {
        { "osc_a_on", "A On", "", B, 0, 1, 1, 0, nullptr },
        { "osc_a_shape", "A Shape", "", F, 0, 1, 0.6666667, 0, nullptr },
        { "osc_a_pw", "A PW", "", F, 0.05, 0.95, 0.5, 0, nullptr },
        { "osc_a_super", "A Super", "", B, 0, 1, 0, 0, nullptr },
        { "osc_a_detune", "A Detune", "", F, 0, 1, 0.35, 0, nullptr },
        { "osc_a_super_mix", "A Super Mix", "", F, 0, 1, 0.5, 0, nullptr },
        { "osc_a_oct", "A Octave", "", I, -3, 3, 0, 0, nullptr },
        { "osc_a_semi", "A Semi", "st", I, -12, 12, 0, 0, nullptr },
        { "osc_a_fine", "A Fine", "ct", F, -100, 100, 0, 0, nullptr },
        { "osc_a_level", "A Level", "", F, 0, 1, 0.8, 0, nullptr },
        { "osc_b_on", "B On", "", B, 0, 1, 0, 0, nullptr },
        { "osc_b_shape", "B Shape", "", F, 0, 1, 0.6666667, 0, nullptr },
        { "osc_b_pw", "B PW", "", F, 0.05, 0.95, 0.5, 0, nullptr },
        { "osc_b_super", "B Super", "", B, 0, 1, 0, 0, nullptr },
        { "osc_b_detune", "B Detune", "", F, 0, 1, 0.35, 0, nullptr },
        { "osc_b_super_mix", "B Super Mix", "", F, 0, 1, 0.5, 0, nullptr },
        { "osc_b_oct", "B Octave", "", I, -3, 3, 0, 0, nullptr },
        { "osc_b_semi", "B Semi", "st", I, -12, 12, 0, 0, nullptr },
        { "osc_b_fine", "B Fine", "ct", F, -100, 100, 7, 0, nullptr },
        { "osc_b_level", "B Level", "", F, 0, 1, 0.7, 0, nullptr },
        { "osc_b_sync", "B Sync", "", B, 0, 1, 0, 0, nullptr },
        { "osc_b_fm", "FM A>B", "", F, 0, 1, 0, 0, nullptr },
        { "sub_level", "Sub Level", "", F, 0, 1, 0, 0, nullptr },
        { "sub_oct", "Sub Octave", "", C, 0, 1, 0, 0, "-1|-2" },
        { "sub_shape", "Sub Shape", "", C, 0, 1, 0, 0, "SINE|SQUARE" },
        { "noise_level", "Noise", "", F, 0, 1, 0, 0, nullptr },
        { "noise_color", "Noise Color", "", F, 0, 1, 0.5, 0, nullptr },
        { "drift", "Drift", "", F, 0, 1, 0.25, 0, nullptr },
        { "filter_type", "Filter Type", "", C, 0, 4, 0, 0, filterList },
        { "filter_cutoff", "Cutoff", "Hz", F, 20, 20000, 6000, 1000, nullptr },
        { "filter_reso", "Resonance", "", F, 0, 1, 0.15, 0, nullptr },
        { "filter_drive", "Drive", "", F, 0, 1, 0, 0, nullptr },
        { "filter_key", "Key Track", "", F, 0, 1, 0.5, 0, nullptr },
        { "filter_env", "Env Amount", "", F, -1, 1, 0.25, 0, nullptr },
        { "filter_vel", "Velocity", "", F, 0, 1, 0.3, 0, nullptr },
        { "env1_attack", "Amp Attack", "s", F, 0, 20, 0.004, 0.5, nullptr },
        { "env1_decay", "Amp Decay", "s", F, 0.001, 20, 0.5, 0.8, nullptr },
        { "env1_sustain", "Amp Sustain", "", F, 0, 1, 0.85, 0, nullptr },
        { "env1_release", "Amp Release", "s", F, 0.001, 30, 0.3, 1, nullptr },
        { "env1_curve", "Amp Curve", "", C, 0, 1, 0, 0, "SMOOTH|PUNCH" },
        { "env2_attack", "Filter Attack", "s", F, 0, 20, 0.002, 0.5, nullptr },
        { "env2_decay", "Filter Decay", "s", F, 0.001, 20, 0.6, 0.8, nullptr },
        { "env2_sustain", "Filter Sustain", "", F, 0, 1, 0.3, 0, nullptr },
        { "env2_release", "Filter Release", "s", F, 0.001, 30, 0.4, 1, nullptr },
        { "env2_curve", "Filter Curve", "", C, 0, 1, 1, 0, "SMOOTH|PUNCH" },
        { "amp_level", "Level", "", F, 0, 1, 0.7, 0, nullptr },
        { "amp_vel", "Amp Velocity", "", F, 0, 1, 0.5, 0, nullptr },
        { "voice_mode", "Voice Mode", "", C, 0, 2, 0, 0, "VUZO|MONO|LEGATO" },
        { "voice_count", "Voices", "", C, 0, 2, 1, 0, "8|16|32" },
        { "unison", "Unison", "", I, 1, 8, 1, 0, nullptr },
        { "unison_detune", "Unison Detune", "ct", F, 0, 100, 12, 20, nullptr },
        { "unison_spread", "Unison Spread", "", F, 0, 1, 0.7, 0, nullptr },
        { "voice_spread", "Voice Spread", "", F, 0, 1, 0.3, 0, nullptr },
        { "glide", "Glide", "s", F, 0, 5, 0, 0.3, nullptr },
        { "glide_mode", "Glide Mode", "", C, 0, 1, 0, 0, "ALWAYS|LEGATO" },
        { "bend_range", "Bend Range", "st", I, 0, 24, 2, 0, nullptr },
        { "lfo1_wave", "LFO 1 Wave", "", C, 0, 5, 0, 0, waveList },
        { "lfo1_rate", "LFO 1 Rate", "Hz", F, 0.01, 40, 5, 2, nullptr },
        { "lfo1_sync", "LFO 1 Sync", "", B, 0, 1, 0, 0, nullptr },
        { "lfo1_div", "LFO 1 Division", "", C, 0, 13, 8, 0, syncList },
        { "lfo1_retrig", "LFO 1 Retrigger", "", B, 0, 1, 1, 0, nullptr },
        { "lfo1_fade", "LFO 1 Fade In", "s", F, 0, 5, 0, 0.5, nullptr },
        { "lfo2_wave", "LFO 2 Wave", "", C, 0, 5, 1, 0, waveList },
        { "lfo2_rate", "LFO 2 Rate", "Hz", F, 0.01, 40, 0.5, 2, nullptr },
        { "lfo2_sync", "LFO 2 Sync", "", B, 0, 1, 0, 0, nullptr },
        { "lfo2_div", "LFO 2 Division", "", C, 0, 13, 11, 0, syncList },
        { "mod1_src", "Mod 1 Source", "", C, 0, 9, 0, 0, sourceList },
        { "mod1_dst", "Mod 1 Destination", "", C, 0, 21, 0, 0, destList },
        { "mod1_amt", "Mod 1 Amount", "", F, -1, 1, 0, 0, nullptr },
        { "mod2_src", "Mod 2 Source", "", C, 0, 9, 0, 0, sourceList },
        { "mod2_dst", "Mod 2 Destination", "", C, 0, 21, 0, 0, destList },
        { "mod2_amt", "Mod 2 Amount", "", F, -1, 1, 0, 0, nullptr },
        { "mod3_src", "Mod 3 Source", "", C, 0, 9, 0, 0, sourceList },
        { "mod3_dst", "Mod 3 Destination", "", C, 0, 21, 0, 0, destList },
        { "mod3_amt", "Mod 3 Amount", "", F, -1, 1, 0, 0, nullptr },
        { "mod4_src", "Mod 4 Source", "", C, 0, 9, 0, 0, sourceList },
        { "mod4_dst", "Mod 4 Destination", "", C, 0, 21, 0, 0, destList },
        { "mod4_amt", "Mod 4 Amount", "", F, -1, 1, 0, 0, nullptr },
        { "mod5_src", "Mod 5 Source", "", C, 0, 9, 0, 0, sourceList },
        { "mod5_dst", "Mod 5 Destination", "", C, 0, 21, 0, 0, destList },
        { "mod5_amt", "Mod 5 Amount", "", F, -1, 1, 0, 0, nullptr },
        { "mod6_src", "Mod 6 Source", "", C, 0, 9, 0, 0, sourceList },
        { "mod6_dst", "Mod 6 Destination", "", C, 0, 21, 0, 0, destList },
        { "mod6_amt", "Mod 6 Amount", "", F, -1, 1, 0, 0, nullptr },
        { "mod7_src", "Mod 7 Source", "", C, 0, 9, 0, 0, sourceList },
        { "mod7_dst", "Mod 7 Destination", "", C, 0, 21, 0, 0, destList },
        { "mod7_amt", "Mod 7 Amount", "", F, -1, 1, 0, 0, nullptr },
        { "mod8_src", "Mod 8 Source", "", C, 0, 9, 0, 0, sourceList },
        { "mod8_dst", "Mod 8 Destination", "", C, 0, 21, 0, 0, destList },
        { "mod8_amt", "Mod 8 Amount", "", F, -1, 1, 0, 0, nullptr },
        { "macro_bloom", "BLOOM", "", F, 0, 1, 0, 0, nullptr },
        { "macro_evolve", "EVOLVE", "", F, 0, 1, 0, 0, nullptr },
        { "macro_width", "WIDTH", "", F, 0, 1, 0, 0, nullptr },
        { "macro_tone", "TONE", "", F, 0, 1, 0.5, 0, nullptr },
        { "macro_grit", "GRIT", "", F, 0, 1, 0, 0, nullptr },
        { "macro_air", "AIR", "", F, 0, 1, 0, 0, nullptr },
        { "pad_hold", "Hold", "", B, 0, 1, 0, 0, nullptr },
        { "pad_freeze", "Freeze", "", B, 0, 1, 0, 0, nullptr },
        { "pad_chord", "Chord", "", B, 0, 1, 0, 0, nullptr },
        { "cut_amount", "CUT", "", F, 0, 1, 0.3, 0, nullptr },
        { "cut_mono_bass", "Mono Bass", "", B, 0, 1, 1, 0, nullptr },
        { "fx1_type", "FX 1 Type", "", C, 0, 15, 0, 0, fxList },
        { "fx1_a", "FX 1 A", "", F, 0, 1, 0.5, 0, nullptr },
        { "fx1_b", "FX 1 B", "", F, 0, 1, 0.5, 0, nullptr },
        { "fx1_mix", "FX 1 Mix", "", F, 0, 1, 0.5, 0, nullptr },
        { "fx2_type", "FX 2 Type", "", C, 0, 15, 0, 0, fxList },
        { "fx2_a", "FX 2 A", "", F, 0, 1, 0.5, 0, nullptr },
        { "fx2_b", "FX 2 B", "", F, 0, 1, 0.5, 0, nullptr },
        { "fx2_mix", "FX 2 Mix", "", F, 0, 1, 0.5, 0, nullptr },
        { "echo_mix", "Echo", "", F, 0, 1, 0, 0, nullptr },
        { "echo_div", "Echo Time", "", C, 0, 13, 6, 0, syncList },
        { "echo_feedback", "Echo Feedback", "", F, 0, 1, 0.35, 0, nullptr },
        { "echo_tone", "Echo Tone", "", F, 0, 1, 0.6, 0, nullptr },
        { "echo_wow", "Echo Wow", "", F, 0, 1, 0.15, 0, nullptr },
        { "echo_pingpong", "Ping Pong", "", B, 0, 1, 1, 0, nullptr },
        { "space_mix", "Space", "", F, 0, 1, 0.12, 0, nullptr },
        { "space_size", "Space Size", "", F, 0, 1, 0.55, 0, nullptr },
        { "space_decay", "Space Decay", "s", F, 0.2, 30, 3, 3, nullptr },
        { "space_damp", "Space Damp", "", F, 0, 1, 0.4, 0, nullptr },
        { "space_pre", "Space Pre-delay", "ms", F, 0, 250, 20, 0, nullptr },
        { "eq_low", "EQ Low", "dB", F, -15, 15, 0, 0, nullptr },
        { "eq_low_mid", "EQ Low Mid", "dB", F, -15, 15, 0, 0, nullptr },
        { "eq_high_mid", "EQ High Mid", "dB", F, -15, 15, 0, 0, nullptr },
        { "eq_high", "EQ High", "dB", F, -15, 15, 0, 0, nullptr },
        { "eq_low_cut", "Low Cut", "Hz", F, 20, 500, 20, 80, nullptr },
        { "master_glue", "Glue", "", F, 0, 1, 0, 0, nullptr },
        { "master_tape", "Tape", "", F, 0, 1, 0, 0, nullptr },
        { "master_tilt", "Tilt", "", F, 0, 1, 0.5, 0, nullptr },
        { "master_volume", "Volume", "", F, 0, 1.5, 1, 0, nullptr },
        { "layer_b_link", "B Link", "", B, 0, 1, 1, 0, nullptr },
        { "filter_b_type", "B Filter Type", "", C, 0, 4, 0, 0, filterList },
        { "filter_b_cutoff", "B Cutoff", "Hz", F, 20, 20000, 6000, 1000, nullptr },
        { "filter_b_reso", "B Resonance", "", F, 0, 1, 0.15, 0, nullptr },
        { "filter_b_drive", "B Drive", "", F, 0, 1, 0, 0, nullptr },
        { "filter_b_key", "B Key Track", "", F, 0, 1, 0.5, 0, nullptr },
        { "filter_b_env", "B Env Amount", "", F, -1, 1, 0.25, 0, nullptr },
        { "filter_b_vel", "B Velocity", "", F, 0, 1, 0.3, 0, nullptr },
        { "env1_b_attack", "B Amp Attack", "s", F, 0, 20, 0.004, 0.5, nullptr },
        { "env1_b_decay", "B Amp Decay", "s", F, 0.001, 20, 0.5, 0.8, nullptr },
        { "env1_b_sustain", "B Amp Sustain", "", F, 0, 1, 0.85, 0, nullptr },
        { "env1_b_release", "B Amp Release", "s", F, 0.001, 30, 0.3, 1, nullptr },
        { "env1_b_curve", "B Amp Curve", "", C, 0, 1, 0, 0, "SMOOTH|PUNCH" },
        { "env2_b_attack", "B Filter Attack", "s", F, 0, 20, 0.002, 0.5, nullptr },
        { "env2_b_decay", "B Filter Decay", "s", F, 0.001, 20, 0.6, 0.8, nullptr },
        { "env2_b_sustain", "B Filter Sustain", "", F, 0, 1, 0.3, 0, nullptr },
        { "env2_b_release", "B Filter Release", "s", F, 0.001, 30, 0.4, 1, nullptr },
        { "env2_b_curve", "B Filter Curve", "", C, 0, 1, 1, 0, "SMOOTH|PUNCH" },
        { "fx1_target", "FX 1 On", "", C, 0, 2, 0, 0, "MASTER|LAYER A|LAYER B" },
        { "fx2_target", "FX 2 On", "", C, 0, 2, 0, 0, "MASTER|LAYER A|LAYER B" },
        { "echo_send_a", "A Echo Send", "", F, 0, 1, 1, 0, nullptr },
        { "echo_send_b", "B Echo Send", "", F, 0, 1, 1, 0, nullptr },
        { "space_send_a", "A Space Send", "", F, 0, 1, 1, 0, nullptr },
        { "space_send_b", "B Space Send", "", F, 0, 1, 1, 0, nullptr },
        { "sub_layer", "Sub Layer", "", C, 0, 1, 0, 0, "SUB > A|SUB > B" },
        { "noise_layer", "Noise Layer", "", C, 0, 1, 0, 0, "NOISE > A|NOISE > B" },
        { "tex_level", "Texture Level", "", F, 0, 1, 0.7, 0, nullptr },
        { "tex_layer", "Texture Layer", "", C, 0, 1, 0, 0, "TEXTURE > A|TEXTURE > B" },
        { "tex_position", "Texture Position", "", F, 0, 1, 0.3, 0, nullptr },
        { "tex_size", "Grain Size", "ms", F, 10, 500, 90, 80, nullptr },
        { "tex_density", "Grain Density", "", F, 0, 1, 0.5, 0, nullptr },
        { "tex_spray", "Grain Spray", "", F, 0, 1, 0.15, 0, nullptr },
        { "tex_scan", "Texture Scan", "", F, -1, 1, 0, 0, nullptr },
        { "tex_pitch", "Texture Pitch", "st", F, -24, 24, 0, 0, nullptr },
        { "tex_keytrack", "Texture Keytrack", "", B, 0, 1, 1, 0, nullptr },
        { "send1_type", "Send 1 Type", "", C, 0, 15, 0, 0, fxList },
        { "send1_a", "Send 1 A", "", F, 0, 1, 0.5, 0, nullptr },
        { "send1_b", "Send 1 B", "", F, 0, 1, 0.5, 0, nullptr },
        { "send1_return", "Send 1 Return", "", F, 0, 1, 0.5, 0, nullptr },
        { "send1_send_a", "A Send 1", "", F, 0, 1, 0.5, 0, nullptr },
        { "send1_send_b", "B Send 1", "", F, 0, 1, 0.5, 0, nullptr },
        { "send2_type", "Send 2 Type", "", C, 0, 15, 0, 0, fxList },
        { "send2_a", "Send 2 A", "", F, 0, 1, 0.5, 0, nullptr },
        { "send2_b", "Send 2 B", "", F, 0, 1, 0.5, 0, nullptr },
        { "send2_return", "Send 2 Return", "", F, 0, 1, 0.5, 0, nullptr },
        { "send2_send_a", "A Send 2", "", F, 0, 1, 0.5, 0, nullptr },
        { "send2_send_b", "B Send 2", "", F, 0, 1, 0.5, 0, nullptr },
        { "fm_b_a", "FM B>A", "", F, 0, 1, 0, 0, nullptr },
        { "fm_feedback_a", "Feedback A", "", F, 0, 1, 0, 0, nullptr },
        { "fm_feedback_b", "Feedback B", "", F, 0, 1, 0, 0, nullptr },
        { "osc_b_ratio", "B Ratio", "", C, 0, 10, 0, 0, "FREE|x0.5|x1|x1.5|x2|x3|x4|x5|x6|x7|x8" },
        { "orbit_run", "Orbit Run", "", B, 0, 1, 0, 0, nullptr },
        { "orbit_rate", "Orbit Rate", "", C, 0, 4, 2, 0, "1/4x|1/2x|1x|2x|4x" },
        { "orbit_beams", "Orbit Beams", "", I, 1, 4, 1, 0, nullptr },
        { "orbit_gate", "Orbit Gate", "", F, 0.05, 1, 0.5, 0, nullptr },
        { "orbit_swing", "Orbit Swing", "", F, 0, 1, 0, 0, nullptr },
        { "orbit_gravity", "Orbit Gravity", "", F, 0, 1, 0, 0, nullptr },
        { "orbit_velocity", "Orbit Velocity", "", F, 0, 1, 0.8, 0, nullptr },
        { "orbit_source", "Orbit Source", "", C, 0, 1, 1, 0, "KEYS|SCALE" },
        { "orbit_latch", "Orbit Latch", "", B, 0, 1, 1, 0, nullptr },
        { "orbit_root", "Orbit Root", "", C, 0, 11, 0, 0, "C|C#|D|D#|E|F|F#|G|G#|A|A#|B" },
        { "orbit_scale", "Orbit Scale", "", C, 0, 11, 1, 0, "MAJOR|MINOR|DORIAN|PHRYGIAN|LYDIAN|MIXOLYDIAN|HARMONIC MINOR|MINOR PENTA|MAJOR PENTA|BLUES|WHOLE TONE|CHROMATIC" },
        { "orbit_octave", "Orbit Octave", "", I, -2, 2, 0, 0, nullptr },
        { "echo_type", "Echo Type", "", C, 0, 3, 0, 0, "TAPE|DIGITAL|BUCKET|REVERSE" },
        { "space_type", "Space Type", "", C, 0, 5, 0, 0, "HALL|ROOM|PLATE|SPRING|SHIMMER|CLOUD" },
};

juce::StringArray choicesOf (const Row& row)
{
    // Splits on "|" with no quote characters, so texts such as "S&H", "SUB > A" or "1/4x" stay
    // whole tokens.
    return row.choices == nullptr ? juce::StringArray() : juce::StringArray::fromTokens (row.choices, "|", "");
}
} // namespace

TEST (ParamTable, EveryRowHoldsItsIdRangeDefaultSkewAndTexts)
{
    // A parameter added to the table without a row here, or the reverse, stops the build rather
    // than failing at run time.
    static_assert (std::size (rows) == numParams);

    for (int i = 0; i < numParams; ++i)
    {
        const auto& row = rows[i];
        const auto& spec = getParamSpec (i);
        // Failures name both the index and the id, which shows where a table and these rows drift
        // apart.
        SCOPED_TRACE (std::to_string (i) + " " + row.id);

        EXPECT_EQ (spec.id, row.id);
        EXPECT_EQ (spec.name, row.name);
        EXPECT_EQ (spec.unit, row.unit);
        EXPECT_EQ (spec.type, row.type);
        // EXPECT_FLOAT_EQ allows only a few units in the last place, so these checks catch small
        // slips in the table numbers.
        EXPECT_FLOAT_EQ (spec.min, (float) row.min);
        EXPECT_FLOAT_EQ (spec.max, (float) row.max);
        EXPECT_FLOAT_EQ (spec.def, (float) row.def);
        EXPECT_FLOAT_EQ (spec.centre, (float) row.centre);
        // Non-choice specs must hold an empty list, since choicesOf gives one for a null choices
        // field.
        EXPECT_EQ (spec.choices, choicesOf (row));
    }
}

TEST (ParamTable, HostParametersFollowTheRows)
{
    VornPolyProcessor processor;

    for (int i = 0; i < numParams; ++i)
    {
        const auto& row = rows[i];
        auto& p = processor.param (i);
        SCOPED_TRACE (std::to_string (i) + " " + row.id);

        EXPECT_EQ (p.getParameterID(), row.id);
        EXPECT_EQ (p.getName (100), row.name);
        EXPECT_EQ (p.getLabel(), row.unit);

        const float span = (float) (row.max - row.min);
        // Scales with the range: cutoff (span 19980) allows about 0.2 Hz, a 0 to 1 knob allows
        // 1e-5.
        const float tolerance = 1.0e-5f * std::max (1.0f, span);
        EXPECT_NEAR (p.convertFrom0to1 (0.0f), (float) row.min, tolerance);
        EXPECT_NEAR (p.convertFrom0to1 (1.0f), (float) row.max, tolerance);
        // The default is read from the host's normalised default, so range, skew and default are
        // checked together.
        EXPECT_NEAR (p.convertFrom0to1 (p.getDefaultValue()), (float) row.def, tolerance);

        switch (row.type)
        {
            case ParamType::Float:
            {
                EXPECT_NE (dynamic_cast<juce::AudioParameterFloat*> (&p), nullptr);
                // Half travel lands on the skew centre, or half way for a linear knob.
                const double half = row.centre > 0.0 ? row.centre : (row.min + row.max) / 2.0;
                EXPECT_NEAR (p.convertFrom0to1 (0.5f), (float) half, tolerance);
                break;
            }
            case ParamType::Int:
                EXPECT_NE (dynamic_cast<juce::AudioParameterInt*> (&p), nullptr);
                // Counts both ends, so unison 1 to 8 has 8 steps and A Octave −3 to 3 has 7.
                EXPECT_EQ (p.getNumSteps(), (int) (row.max - row.min) + 1);
                break;
            case ParamType::Bool:
                EXPECT_NE (dynamic_cast<juce::AudioParameterBool*> (&p), nullptr);
                break;
            case ParamType::Choice:
            {
                auto* choice = dynamic_cast<juce::AudioParameterChoice*> (&p);
                // ASSERT stops the test here if the cast fails, before choice is read as null.
                ASSERT_NE (choice, nullptr);
                EXPECT_EQ (choice->choices, choicesOf (row));
                break;
            }
        }
    }
}
