/*
 * Defines the synth's parameter table and the conversions around it. buildTable fills one
 * ParamSpec per parameter through TableBuilder, in exactly the order of the pid enum. table()
 * keeps the result in a function-local static, so it is built once on first use and reached
 * through getParamSpec. skewExponent derives a power curve from a row's centre value, which
 * toNormalised and fromNormalised apply in opposite directions between real units and the host's 0
 * .. 1 range. valueToText and textToValue format and read real values by unit, using the
 * locale-free helpers of NumberText.
 */
#include "patch/PolyParams.h"

#include "patch/NumberText.h"

#include <cmath>
#include <cstdlib>
#include <vector>

namespace vorn::poly
{
namespace
{
// Effect names shared by the two FX slots and the two send slots; a row stores an index into this
// list, so the 16 names give indices 0 .. 15.
const juce::StringArray fxTypes { "OFF", "DRIVE", "FOLD", "LOFI", "CHORUS", "PHASER", "FLANGER", "RING",
                                  "STUTTER", "RESONATOR", "TAPE STOP", "FREQ SHIFT", "ECHO", "SPACE",
                                  "FILTER", "DJ FILTER" };

// Filter modes shared by the layer A and layer B filter-type rows.
const juce::StringArray filterTypes { "LP 24", "LP 12", "BP 12", "HP 12", "HP 24" };

// Collects rows one call per parameter; each adder fills only the fields its kind uses and leaves
// the rest at the ParamSpec defaults (min 0, max 1, centre 0).
class TableBuilder
{
public:
    // Grows strictly in index order; buildTable moves it out when all rows are in.
    std::vector<ParamSpec> rows;

    // A continuous row; `centre` is the real value meant to sit at half travel, or 0 for a
    // straight line (see skewExponent).
    void real (int index, const char* id, const char* name, const char* unit, float min, float max, float def, float centre)
    {
        auto& r = add (index, id, name, unit, ParamType::Float);
        r.min = min;
        r.max = max;
        r.def = def;
        r.centre = centre;
    }

    // Whole-number row: bounds and default are stored as floats like every other value, and
    // skewExponent returns 1 for non-Float rows, so the mapping is linear.
    void integer (int index, const char* id, const char* name, const char* unit, int min, int max, int def)
    {
        auto& r = add (index, id, name, unit, ParamType::Int);
        r.min = (float) min;
        r.max = (float) max;
        r.def = (float) def;
    }

    // On/off row: the range stays 0 .. 1 from the defaults, and the default is stored as 1 or 0.
    void boolean (int index, const char* id, const char* name, bool def)
    {
        add (index, id, name, "", ParamType::Bool).def = def ? 1.0f : 0.0f;
    }

    // Min stays 0 and max becomes the last index, so fxTypes rows span 0 .. 15; `def` is an index
    // into `texts`, not a value.
    void choice (int index, const char* id, const char* name, int def, const juce::StringArray& texts)
    {
        auto& r = add (index, id, name, "", ParamType::Choice);
        r.max = (float) (texts.size() - 1);
        r.def = (float) def;
        r.choices = texts;
    }

private:
    // Appends the next row and hands back a reference that the caller fills in before any other
    // row is added.
    ParamSpec& add (int index, const char* id, const char* name, const char* unit, ParamType type)
    {
        // The index enum and the rows are written side by side; a row out of place is a build fault.
        if (index != (int) rows.size())
            std::abort();

        auto& r = rows.emplace_back();
        r.id = id;
        r.name = name;
        r.unit = unit;
        r.type = type;
        return r;
    }
};

// Pairs each row with its index constant so the two can never drift apart.
#define ID(x) pid::x, #x

std::vector<ParamSpec> buildTable()
{
    TableBuilder t;
    // Capacity for every row up front, so the vector never reallocates while rows are added.
    t.rows.reserve (numParams);
    // Thin forwarders so each row below reads as one short call.
    auto real = [&t] (auto... a) { t.real (a...); };
    auto integer = [&t] (auto... a) { t.integer (a...); };
    auto boolean = [&t] (auto... a) { t.boolean (a...); };
    // Spelled out because a braced list such as { "-1", "-2" } cannot be deduced through a pack of
    // auto parameters; with a named StringArray parameter it converts implicitly.
    auto choice = [&t] (int i, const char* id, const char* name, int def, const juce::StringArray& texts) { t.choice (i, id, name, def, texts); };

    // From here each call is one row, and its ID (...) must name the enum entry for that position
    // or add aborts. ID expands to the index and its own spelling, so this row's id text is
    // "osc_a_on".
    boolean (ID (osc_a_on), "A On", true);
    real (ID (osc_a_shape), "A Shape", "", 0.0f, 1.0f, 2.0f / 3.0f, 0.0f);
    real (ID (osc_a_pw), "A PW", "", 0.05f, 0.95f, 0.5f, 0.0f);
    boolean (ID (osc_a_super), "A Super", false);
    real (ID (osc_a_detune), "A Detune", "", 0.0f, 1.0f, 0.35f, 0.0f);
    real (ID (osc_a_super_mix), "A Super Mix", "", 0.0f, 1.0f, 0.5f, 0.0f);
    integer (ID (osc_a_oct), "A Octave", "", -3, 3, 0);
    integer (ID (osc_a_semi), "A Semi", "st", -12, 12, 0);
    real (ID (osc_a_fine), "A Fine", "ct", -100.0f, 100.0f, 0.0f, 0.0f);
    real (ID (osc_a_level), "A Level", "", 0.0f, 1.0f, 0.8f, 0.0f);
    boolean (ID (osc_b_on), "B On", false);
    real (ID (osc_b_shape), "B Shape", "", 0.0f, 1.0f, 2.0f / 3.0f, 0.0f);
    real (ID (osc_b_pw), "B PW", "", 0.05f, 0.95f, 0.5f, 0.0f);
    boolean (ID (osc_b_super), "B Super", false);
    real (ID (osc_b_detune), "B Detune", "", 0.0f, 1.0f, 0.35f, 0.0f);
    real (ID (osc_b_super_mix), "B Super Mix", "", 0.0f, 1.0f, 0.5f, 0.0f);
    integer (ID (osc_b_oct), "B Octave", "", -3, 3, 0);
    integer (ID (osc_b_semi), "B Semi", "st", -12, 12, 0);
    real (ID (osc_b_fine), "B Fine", "ct", -100.0f, 100.0f, 7.0f, 0.0f);
    real (ID (osc_b_level), "B Level", "", 0.0f, 1.0f, 0.7f, 0.0f);
    boolean (ID (osc_b_sync), "B Sync", false);
    real (ID (osc_b_fm), "FM A>B", "", 0.0f, 1.0f, 0.0f, 0.0f);
    real (ID (sub_level), "Sub Level", "", 0.0f, 1.0f, 0.0f, 0.0f);
    choice (ID (sub_oct), "Sub Octave", 0, { "-1", "-2" });
    choice (ID (sub_shape), "Sub Shape", 0, { "SINE", "SQUARE" });
    real (ID (noise_level), "Noise", "", 0.0f, 1.0f, 0.0f, 0.0f);
    real (ID (noise_color), "Noise Color", "", 0.0f, 1.0f, 0.5f, 0.0f);
    real (ID (drift), "Drift", "", 0.0f, 1.0f, 0.25f, 0.0f);
    choice (ID (filter_type), "Filter Type", 0, filterTypes);
    // Centre 1000 bends the curve so that half travel lands on 1000 Hz instead of about 10 kHz;
    // skewExponent gives k of about 0.2299 for this row.
    real (ID (filter_cutoff), "Cutoff", "Hz", 20.0f, 20000.0f, 6000.0f, 1000.0f);
    real (ID (filter_reso), "Resonance", "", 0.0f, 1.0f, 0.15f, 0.0f);
    real (ID (filter_drive), "Drive", "", 0.0f, 1.0f, 0.0f, 0.0f);
    real (ID (filter_key), "Key Track", "", 0.0f, 1.0f, 0.5f, 0.0f);
    real (ID (filter_env), "Env Amount", "", -1.0f, 1.0f, 0.25f, 0.0f);
    real (ID (filter_vel), "Velocity", "", 0.0f, 1.0f, 0.3f, 0.0f);
    // Centre 0.5 over 0 .. 20 s gives k = log 0.5 / log 0.025, about 0.188, so half travel is 0.5
    // s.
    real (ID (env1_attack), "Amp Attack", "s", 0.0f, 20.0f, 0.004f, 0.5f);
    real (ID (env1_decay), "Amp Decay", "s", 0.001f, 20.0f, 0.5f, 0.8f);
    real (ID (env1_sustain), "Amp Sustain", "", 0.0f, 1.0f, 0.85f, 0.0f);
    real (ID (env1_release), "Amp Release", "s", 0.001f, 30.0f, 0.3f, 1.0f);
    choice (ID (env1_curve), "Amp Curve", 0, { "SMOOTH", "PUNCH" });
    real (ID (env2_attack), "Filter Attack", "s", 0.0f, 20.0f, 0.002f, 0.5f);
    real (ID (env2_decay), "Filter Decay", "s", 0.001f, 20.0f, 0.6f, 0.8f);
    real (ID (env2_sustain), "Filter Sustain", "", 0.0f, 1.0f, 0.3f, 0.0f);
    real (ID (env2_release), "Filter Release", "s", 0.001f, 30.0f, 0.4f, 1.0f);
    choice (ID (env2_curve), "Filter Curve", 1, { "SMOOTH", "PUNCH" });
    real (ID (amp_level), "Level", "", 0.0f, 1.0f, 0.7f, 0.0f);
    real (ID (amp_vel), "Amp Velocity", "", 0.0f, 1.0f, 0.5f, 0.0f);
    choice (ID (voice_mode), "Voice Mode", 0, { "VUZO", "MONO", "LEGATO" });
    // Default index 1 selects "16" voices.
    choice (ID (voice_count), "Voices", 1, { "8", "16", "32" });
    integer (ID (unison), "Unison", "", 1, 8, 1);
    real (ID (unison_detune), "Unison Detune", "ct", 0.0f, 100.0f, 12.0f, 20.0f);
    real (ID (unison_spread), "Unison Spread", "", 0.0f, 1.0f, 0.7f, 0.0f);
    real (ID (voice_spread), "Voice Spread", "", 0.0f, 1.0f, 0.3f, 0.0f);
    real (ID (glide), "Glide", "s", 0.0f, 5.0f, 0.0f, 0.3f);
    choice (ID (glide_mode), "Glide Mode", 0, { "ALWAYS", "LEGATO" });
    integer (ID (bend_range), "Bend Range", "st", 0, 24, 2);
    choice (ID (lfo1_wave), "LFO 1 Wave", 0, lfoWaves());
    real (ID (lfo1_rate), "LFO 1 Rate", "Hz", 0.01f, 40.0f, 5.0f, 2.0f);
    boolean (ID (lfo1_sync), "LFO 1 Sync", false);
    // Division defaults are indices into syncNames: 8 is "1/4", and LFO 2's 11 below is "1 BAR".
    choice (ID (lfo1_div), "LFO 1 Division", 8, syncNames());
    boolean (ID (lfo1_retrig), "LFO 1 Retrigger", true);
    real (ID (lfo1_fade), "LFO 1 Fade In", "s", 0.0f, 5.0f, 0.0f, 0.5f);
    choice (ID (lfo2_wave), "LFO 2 Wave", 1, lfoWaves());
    real (ID (lfo2_rate), "LFO 2 Rate", "Hz", 0.01f, 40.0f, 0.5f, 2.0f);
    boolean (ID (lfo2_sync), "LFO 2 Sync", false);
    choice (ID (lfo2_div), "LFO 2 Division", 11, syncNames());
    // Every mod slot defaults to source and destination index 0 ("OFF" in both lists) and amount
    // 0.
    choice (ID (mod1_src), "Mod 1 Source", 0, modSources());
    choice (ID (mod1_dst), "Mod 1 Destination", 0, modDests());
    real (ID (mod1_amt), "Mod 1 Amount", "", -1.0f, 1.0f, 0.0f, 0.0f);
    choice (ID (mod2_src), "Mod 2 Source", 0, modSources());
    choice (ID (mod2_dst), "Mod 2 Destination", 0, modDests());
    real (ID (mod2_amt), "Mod 2 Amount", "", -1.0f, 1.0f, 0.0f, 0.0f);
    choice (ID (mod3_src), "Mod 3 Source", 0, modSources());
    choice (ID (mod3_dst), "Mod 3 Destination", 0, modDests());
    real (ID (mod3_amt), "Mod 3 Amount", "", -1.0f, 1.0f, 0.0f, 0.0f);
    choice (ID (mod4_src), "Mod 4 Source", 0, modSources());
    choice (ID (mod4_dst), "Mod 4 Destination", 0, modDests());
    real (ID (mod4_amt), "Mod 4 Amount", "", -1.0f, 1.0f, 0.0f, 0.0f);
    choice (ID (mod5_src), "Mod 5 Source", 0, modSources());
    choice (ID (mod5_dst), "Mod 5 Destination", 0, modDests());
    real (ID (mod5_amt), "Mod 5 Amount", "", -1.0f, 1.0f, 0.0f, 0.0f);
    choice (ID (mod6_src), "Mod 6 Source", 0, modSources());
    choice (ID (mod6_dst), "Mod 6 Destination", 0, modDests());
    real (ID (mod6_amt), "Mod 6 Amount", "", -1.0f, 1.0f, 0.0f, 0.0f);
    choice (ID (mod7_src), "Mod 7 Source", 0, modSources());
    choice (ID (mod7_dst), "Mod 7 Destination", 0, modDests());
    real (ID (mod7_amt), "Mod 7 Amount", "", -1.0f, 1.0f, 0.0f, 0.0f);
    choice (ID (mod8_src), "Mod 8 Source", 0, modSources());
    choice (ID (mod8_dst), "Mod 8 Destination", 0, modDests());
    real (ID (mod8_amt), "Mod 8 Amount", "", -1.0f, 1.0f, 0.0f, 0.0f);
    real (ID (macro_bloom), "BLOOM", "", 0.0f, 1.0f, 0.0f, 0.0f);
    real (ID (macro_evolve), "EVOLVE", "", 0.0f, 1.0f, 0.0f, 0.0f);
    real (ID (macro_width), "WIDTH", "", 0.0f, 1.0f, 0.0f, 0.0f);
    real (ID (macro_tone), "TONE", "", 0.0f, 1.0f, 0.5f, 0.0f);
    real (ID (macro_grit), "GRIT", "", 0.0f, 1.0f, 0.0f, 0.0f);
    real (ID (macro_air), "AIR", "", 0.0f, 1.0f, 0.0f, 0.0f);
    boolean (ID (pad_hold), "Hold", false);
    boolean (ID (pad_freeze), "Freeze", false);
    boolean (ID (pad_chord), "Chord", false);
    real (ID (cut_amount), "CUT", "", 0.0f, 1.0f, 0.3f, 0.0f);
    boolean (ID (cut_mono_bass), "Mono Bass", true);
    choice (ID (fx1_type), "FX 1 Type", 0, fxTypes);
    real (ID (fx1_a), "FX 1 A", "", 0.0f, 1.0f, 0.5f, 0.0f);
    real (ID (fx1_b), "FX 1 B", "", 0.0f, 1.0f, 0.5f, 0.0f);
    real (ID (fx1_mix), "FX 1 Mix", "", 0.0f, 1.0f, 0.5f, 0.0f);
    choice (ID (fx2_type), "FX 2 Type", 0, fxTypes);
    real (ID (fx2_a), "FX 2 A", "", 0.0f, 1.0f, 0.5f, 0.0f);
    real (ID (fx2_b), "FX 2 B", "", 0.0f, 1.0f, 0.5f, 0.0f);
    real (ID (fx2_mix), "FX 2 Mix", "", 0.0f, 1.0f, 0.5f, 0.0f);
    real (ID (echo_mix), "Echo", "", 0.0f, 1.0f, 0.0f, 0.0f);
    // Index 6 of syncNames is "1/8D".
    choice (ID (echo_div), "Echo Time", 6, syncNames());
    real (ID (echo_feedback), "Echo Feedback", "", 0.0f, 1.0f, 0.35f, 0.0f);
    real (ID (echo_tone), "Echo Tone", "", 0.0f, 1.0f, 0.6f, 0.0f);
    real (ID (echo_wow), "Echo Wow", "", 0.0f, 1.0f, 0.15f, 0.0f);
    boolean (ID (echo_pingpong), "Ping Pong", true);
    real (ID (space_mix), "Space", "", 0.0f, 1.0f, 0.12f, 0.0f);
    real (ID (space_size), "Space Size", "", 0.0f, 1.0f, 0.55f, 0.0f);
    real (ID (space_decay), "Space Decay", "s", 0.2f, 30.0f, 3.0f, 3.0f);
    real (ID (space_damp), "Space Damp", "", 0.0f, 1.0f, 0.4f, 0.0f);
    real (ID (space_pre), "Space Pre-delay", "ms", 0.0f, 250.0f, 20.0f, 0.0f);
    real (ID (eq_low), "EQ Low", "dB", -15.0f, 15.0f, 0.0f, 0.0f);
    real (ID (eq_low_mid), "EQ Low Mid", "dB", -15.0f, 15.0f, 0.0f, 0.0f);
    real (ID (eq_high_mid), "EQ High Mid", "dB", -15.0f, 15.0f, 0.0f, 0.0f);
    real (ID (eq_high), "EQ High", "dB", -15.0f, 15.0f, 0.0f, 0.0f);
    real (ID (eq_low_cut), "Low Cut", "Hz", 20.0f, 500.0f, 20.0f, 80.0f);
    real (ID (master_glue), "Glue", "", 0.0f, 1.0f, 0.0f, 0.0f);
    real (ID (master_tape), "Tape", "", 0.0f, 1.0f, 0.0f, 0.0f);
    real (ID (master_tilt), "Tilt", "", 0.0f, 1.0f, 0.5f, 0.0f);
    // Max 1.5 is still within the percent limit in valueToText, so 1.0 shows as "100%".
    real (ID (master_volume), "Volume", "", 0.0f, 1.5f, 1.0f, 0.0f);
    boolean (ID (layer_b_link), "B Link", true);
    choice (ID (filter_b_type), "B Filter Type", 0, filterTypes);
    real (ID (filter_b_cutoff), "B Cutoff", "Hz", 20.0f, 20000.0f, 6000.0f, 1000.0f);
    real (ID (filter_b_reso), "B Resonance", "", 0.0f, 1.0f, 0.15f, 0.0f);
    real (ID (filter_b_drive), "B Drive", "", 0.0f, 1.0f, 0.0f, 0.0f);
    real (ID (filter_b_key), "B Key Track", "", 0.0f, 1.0f, 0.5f, 0.0f);
    real (ID (filter_b_env), "B Env Amount", "", -1.0f, 1.0f, 0.25f, 0.0f);
    real (ID (filter_b_vel), "B Velocity", "", 0.0f, 1.0f, 0.3f, 0.0f);
    real (ID (env1_b_attack), "B Amp Attack", "s", 0.0f, 20.0f, 0.004f, 0.5f);
    real (ID (env1_b_decay), "B Amp Decay", "s", 0.001f, 20.0f, 0.5f, 0.8f);
    real (ID (env1_b_sustain), "B Amp Sustain", "", 0.0f, 1.0f, 0.85f, 0.0f);
    real (ID (env1_b_release), "B Amp Release", "s", 0.001f, 30.0f, 0.3f, 1.0f);
    choice (ID (env1_b_curve), "B Amp Curve", 0, { "SMOOTH", "PUNCH" });
    real (ID (env2_b_attack), "B Filter Attack", "s", 0.0f, 20.0f, 0.002f, 0.5f);
    real (ID (env2_b_decay), "B Filter Decay", "s", 0.001f, 20.0f, 0.6f, 0.8f);
    real (ID (env2_b_sustain), "B Filter Sustain", "", 0.0f, 1.0f, 0.3f, 0.0f);
    real (ID (env2_b_release), "B Filter Release", "s", 0.001f, 30.0f, 0.4f, 1.0f);
    choice (ID (env2_b_curve), "B Filter Curve", 1, { "SMOOTH", "PUNCH" });
    choice (ID (fx1_target), "FX 1 On", 0, { "MASTER", "LAYER A", "LAYER B" });
    choice (ID (fx2_target), "FX 2 On", 0, { "MASTER", "LAYER A", "LAYER B" });
    real (ID (echo_send_a), "A Echo Send", "", 0.0f, 1.0f, 1.0f, 0.0f);
    real (ID (echo_send_b), "B Echo Send", "", 0.0f, 1.0f, 1.0f, 0.0f);
    real (ID (space_send_a), "A Space Send", "", 0.0f, 1.0f, 1.0f, 0.0f);
    real (ID (space_send_b), "B Space Send", "", 0.0f, 1.0f, 1.0f, 0.0f);
    choice (ID (sub_layer), "Sub Layer", 0, { "SUB > A", "SUB > B" });
    choice (ID (noise_layer), "Noise Layer", 0, { "NOISE > A", "NOISE > B" });
    real (ID (tex_level), "Texture Level", "", 0.0f, 1.0f, 0.7f, 0.0f);
    choice (ID (tex_layer), "Texture Layer", 0, { "TEXTURE > A", "TEXTURE > B" });
    real (ID (tex_position), "Texture Position", "", 0.0f, 1.0f, 0.3f, 0.0f);
    real (ID (tex_size), "Grain Size", "ms", 10.0f, 500.0f, 90.0f, 80.0f);
    real (ID (tex_density), "Grain Density", "", 0.0f, 1.0f, 0.5f, 0.0f);
    real (ID (tex_spray), "Grain Spray", "", 0.0f, 1.0f, 0.15f, 0.0f);
    real (ID (tex_scan), "Texture Scan", "", -1.0f, 1.0f, 0.0f, 0.0f);
    real (ID (tex_pitch), "Texture Pitch", "st", -24.0f, 24.0f, 0.0f, 0.0f);
    boolean (ID (tex_keytrack), "Texture Keytrack", true);
    choice (ID (send1_type), "Send 1 Type", 0, fxTypes);
    real (ID (send1_a), "Send 1 A", "", 0.0f, 1.0f, 0.5f, 0.0f);
    real (ID (send1_b), "Send 1 B", "", 0.0f, 1.0f, 0.5f, 0.0f);
    real (ID (send1_return), "Send 1 Return", "", 0.0f, 1.0f, 0.5f, 0.0f);
    real (ID (send1_send_a), "A Send 1", "", 0.0f, 1.0f, 0.5f, 0.0f);
    real (ID (send1_send_b), "B Send 1", "", 0.0f, 1.0f, 0.5f, 0.0f);
    choice (ID (send2_type), "Send 2 Type", 0, fxTypes);
    real (ID (send2_a), "Send 2 A", "", 0.0f, 1.0f, 0.5f, 0.0f);
    real (ID (send2_b), "Send 2 B", "", 0.0f, 1.0f, 0.5f, 0.0f);
    real (ID (send2_return), "Send 2 Return", "", 0.0f, 1.0f, 0.5f, 0.0f);
    real (ID (send2_send_a), "A Send 2", "", 0.0f, 1.0f, 0.5f, 0.0f);
    real (ID (send2_send_b), "B Send 2", "", 0.0f, 1.0f, 0.5f, 0.0f);
    real (ID (fm_b_a), "FM B>A", "", 0.0f, 1.0f, 0.0f, 0.0f);
    real (ID (fm_feedback_a), "Feedback A", "", 0.0f, 1.0f, 0.0f, 0.0f);
    real (ID (fm_feedback_b), "Feedback B", "", 0.0f, 1.0f, 0.0f, 0.0f);
    choice (ID (osc_b_ratio), "B Ratio", 0, { "FREE", "x0.5", "x1", "x1.5", "x2", "x3", "x4", "x5", "x6", "x7", "x8" });
    boolean (ID (orbit_run), "Orbit Run", false);
    // Orbit defaults by index: rate 2 is "1x", source 1 below is "SCALE", root 0 is "C" and scale
    // 1 is "MINOR".
    choice (ID (orbit_rate), "Orbit Rate", 2, { "1/4x", "1/2x", "1x", "2x", "4x" });
    integer (ID (orbit_beams), "Orbit Beams", "", 1, 4, 1);
    real (ID (orbit_gate), "Orbit Gate", "", 0.05f, 1.0f, 0.5f, 0.0f);
    real (ID (orbit_swing), "Orbit Swing", "", 0.0f, 1.0f, 0.0f, 0.0f);
    real (ID (orbit_gravity), "Orbit Gravity", "", 0.0f, 1.0f, 0.0f, 0.0f);
    real (ID (orbit_velocity), "Orbit Velocity", "", 0.0f, 1.0f, 0.8f, 0.0f);
    choice (ID (orbit_source), "Orbit Source", 1, { "KEYS", "SCALE" });
    boolean (ID (orbit_latch), "Orbit Latch", true);
    choice (ID (orbit_root), "Orbit Root", 0, { "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B" });
    choice (ID (orbit_scale), "Orbit Scale", 1, { "MAJOR", "MINOR", "DORIAN", "PHRYGIAN", "LYDIAN", "MIXOLYDIAN", "HARMONIC MINOR", "MINOR PENTA", "MAJOR PENTA", "BLUES", "WHOLE TONE", "CHROMATIC" });
    integer (ID (orbit_octave), "Orbit Octave", "", -2, 2, 0);
    choice (ID (echo_type), "Echo Type", 0, { "TAPE", "DIGITAL", "BUCKET", "REVERSE" });
    // Last row, index 193; the 194 calls above match numParams.
    choice (ID (space_type), "Space Type", 0, { "HALL", "ROOM", "PLATE", "SPRING", "SHIMMER", "CLOUD" });

    // rows is a member of the local builder rather than a local itself, so it needs an explicit
    // move to avoid a copy.
    return std::move (t.rows);
}

#undef ID

// Function-local static: the first caller builds it, the language makes that initialisation
// thread-safe, and afterwards it is only read.
const std::vector<ParamSpec>& table()
{
    static const std::vector<ParamSpec> rows = buildTable();
    return rows;
}

// Only strictly positive values get "+"; negatives already carry "-" from the number text, and 0
// gets no sign.
juce::String signedPrefix (float v)
{
    return v > 0.0f ? "+" : "";
}

// Rounds half away from zero and prints an integer: 0.004 s × 1000 gives "4", 12.5 gives "13".
juce::String whole (double v)
{
    return juce::String ((juce::int64) std::round (v));
}
} // namespace

// Out-of-range indices clamp to the nearest end instead of failing: -1 gives row 0, 500 gives row
// 193.
const ParamSpec& getParamSpec (int index)
{
    return table()[(size_t) juce::jlimit (0, numParams - 1, index)];
}

// Tempo divisions shared by both LFOs and the echo; as function-local statics these lists exist
// whenever buildTable first asks for them.
const juce::StringArray& syncNames()
{
    static const juce::StringArray list { "1/32", "1/16T", "1/16", "1/16D", "1/8T", "1/8", "1/8D", "1/4T", "1/4",
                                          "1/4D", "1/2", "1 BAR", "2 BARS", "4 BARS" };
    return list;
}

const juce::StringArray& modSources()
{
    static const juce::StringArray list { "OFF", "LFO 1", "LFO 2", "ENV 2", "VELOCITY", "KEY", "RANDOM",
                                          "MOD WHEEL", "PRESSURE", "BEND" };
    return list;
}

const juce::StringArray& modDests()
{
    static const juce::StringArray list { "OFF", "PITCH", "A PITCH", "B PITCH", "A SHAPE", "B SHAPE", "PW", "FM",
                                          "B LEVEL", "DETUNE", "NOISE", "CUTOFF", "RESO", "DRIVE", "AMP", "PAN",
                                          "LFO 1 RATE", "A CUTOFF", "B CUTOFF", "TEX POSITION", "FM B>A",
                                          "FEEDBACK" };
    return list;
}

const juce::StringArray& lfoWaves()
{
    static const juce::StringArray list { "SINE", "TRI", "SAW", "SQUARE", "S&H", "DRIFT" };
    return list;
}

// Starts zeroed, then takes each row's default in real units, e.g. 6000 for filter_cutoff and
// index 0 for sub_oct.
ParamValues defaultParamValues()
{
    ParamValues v {};
    for (int i = 0; i < numParams; ++i)
        v[(size_t) i] = getParamSpec (i).def;
    return v;
}

// Solves 0.5 = ((centre - min) / (max - min))^k for k. For cutoff: (1000 - 20) / 19980 ≈ 0.04905,
// and log 0.5 / log 0.04905 ≈ 0.2299. Because both logs are negative, k is always positive. A
// centre of 0 gives 1 in two ways: with min 0 the strict test fails, and on a range symmetric
// about 0 (such as -15 .. 15) the proportion is exactly 0.5, so k = 1.
double skewExponent (const ParamSpec& spec)
{
    if (spec.type != ParamType::Float || ! (spec.centre > spec.min && spec.centre < spec.max))
        return 1.0;

    return std::log (0.5) / std::log (((double) spec.centre - spec.min) / ((double) spec.max - spec.min));
}

// Clamps first, so values outside the range map to 0 or 1, and a zero or NaN span returns 0. Since
// k > 0, 0 stays 0 and 1 stays 1 after the power. Cutoff 1000 Hz: 0.04905^0.2299 = 0.5.
float toNormalised (const ParamSpec& spec, float value)
{
    const double span = (double) spec.max - spec.min;
    if (! (span > 0.0))
        return 0.0f;

    const double proportion = juce::jlimit (0.0, 1.0, ((double) value - spec.min) / span);
    return (float) std::pow (proportion, skewExponent (spec));
}

// Inverse of toNormalised: p^(1/k) undoes the skew. Cutoff at 0.5: 0.5^(1/0.2299) ≈ 0.04905, times
// 19980 plus 20 gives 1000 Hz.
float fromNormalised (const ParamSpec& spec, float normalised)
{
    const double p = juce::jlimit (0.0, 1.0, (double) normalised);
    return (float) (spec.min + ((double) spec.max - spec.min) * std::pow (p, 1.0 / skewExponent (spec)));
}

// The unit is checked first; unitless rows then fall back on their range. The order of the tests
// decides which format a row gets.
juce::String valueToText (const ParamSpec& spec, float v)
{
    const auto& unit = spec.unit;

    if (unit == "Hz")
    {
        // For example, 6000 gives "6.00 kHz" and 440 gives "440 Hz".
        if (v >= 1000.0f)
            return fixedText (v / 1000.0f, 2) + " kHz";
        // Slow LFO rates need their fractions: 0.5 Hz must not read "1 Hz".
        return (v < 10.0f ? fixedText (v, 2) : whole (v)) + " Hz";
    }
    // Below one second the value reads in milliseconds: 0.004 gives "4 ms", and 3 gives "3.00 s".
    if (unit == "s")
        return v < 1.0f ? whole ((double) v * 1000.0) + " ms" : fixedText (v, 2) + " s";
    if (unit == "ms")
        return whole (v) + " ms";
    // Signed units with one decimal: 3 gives "+3.0 dB", and -7 gives "-7.0 ct". Int rows with
    // these units, such as osc_a_semi, take this path too.
    if (unit == "dB" || unit == "ct" || unit == "st")
        return signedPrefix (v) + fixedText (v, 1) + " " + unit;
    // Unitless ranges below zero read as a signed percent (filter_env 0.25 gives "+25%"). This is
    // tested before the max check because those ranges also end at 1.
    if (spec.min < 0.0f)
        return signedPrefix (v) + whole ((double) v * 100.0) + "%";
    // Unitless ranges from 0 up to 1.5 read as a percent; wider ranges such as unison's fall
    // through to two decimals.
    if (spec.max <= 1.5f)
        return whole ((double) v * 100.0) + "%";
    return fixedText (v, 2);
}

std::optional<float> textToValue (const ParamSpec& spec, const juce::String& text)
{
    const auto t = text.trim();
    std::size_t used = 0;
    double v = readNumber (t.toRawUTF8(), &used);
    // Rejects text that does not begin with a number, and also "inf" and "nan", which readNumber
    // accepts.
    if (used == 0 || ! std::isfinite (v))
        return std::nullopt;

    if (t.endsWithIgnoreCase ("khz"))
        v *= 1000.0;
    else if (spec.unit == "s" && t.endsWithIgnoreCase ("ms"))
        v /= 1000.0;
    else if (t.endsWithChar ('%'))
        v /= 100.0;

    // Out-of-range input is clamped, not refused: "50 kHz" on a cutoff row gives 20000.
    return juce::jlimit (spec.min, spec.max, (float) v);
}
} // namespace vorn::poly
