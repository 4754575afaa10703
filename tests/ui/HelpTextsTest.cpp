/*
 * Checks the help text that getHelp returns for each parameter index. The first test compares a
 * table of indices against their exact text, word for word. The second checks relations across all
 * parameters: twins share text, none is empty, one phrase is limited to the amp attacks, and mod
 * slots are numbered. The last test calls the filterHelp and envHelp block helpers with indices
 * outside their blocks and with the B suffix.
 */
#include "patch/PolyParams.h"
#include "ui/HelpTexts.h"

#include <gtest/gtest.h>

using namespace vorn::poly;

// The help texts are the controls' vocabulary: every one is checked word for word.
TEST (HelpTexts, EveryTextAsWritten)
{
    using namespace pid;
    // Each row is a parameter index and the exact string getHelp must return for it. The rows show
    // the patterns the helpers follow. Filter B texts repeat the filter A text with " B" after the
    // leading name ("CUTOFF B:"). Envelope texts name AMP for env1 and FILTER for env2, and add "
    // B" for layer B ("the AMP B envelope"). The mod slots appear through three samples, one
    // source, one amount and one destination. The last two rows, -1 and numParams, are one below
    // and one past the valid range, and both expect an empty string.
    const std::pair<int, const char*> table[] = {
        { filter_type, "FILTER: its kind. LP = darker, HP = thinner, BP = a band, COMB = a metallic ring. LP 24 is the ladder: every note drives its own." },
        { filter_cutoff, "CUTOFF: where the filter cuts." },
        { filter_reso, "RESO: the peak at the cutoff; high = it sings." },
        { filter_drive, "DRIVE: warmth and grit inside the filter, every note on its own." },
        { filter_key, "KEY: the cutoff follows the keyboard, so high notes stay as bright as low ones." },
        { filter_env, "ENV: how far the FILTER envelope moves the cutoff, up (+) or down (-)." },
        { filter_vel, "VEL: harder playing opens the filter more." },
        { env1_attack, "ATTACK: how fast the AMP envelope rises (slow = the note swells in)." },
        { env1_decay, "DECAY: how fast the AMP envelope falls to the sustain." },
        { env1_sustain, "SUSTAIN: where the AMP envelope stays while you hold the key." },
        { env1_release, "RELEASE: how long the AMP envelope takes to fall after you let go (pads: long)." },
        { env1_curve, "CURVE: SMOOTH (soft, for pads) or PUNCH (a fast front edge with a snap, for plucks, basses and leads)." },
        { env2_attack, "ATTACK: how fast the FILTER envelope rises." },
        { env2_decay, "DECAY: how fast the FILTER envelope falls to the sustain." },
        { env2_sustain, "SUSTAIN: where the FILTER envelope stays while you hold the key." },
        { env2_release, "RELEASE: how long the FILTER envelope takes to fall after you let go (pads: long)." },
        { filter_b_type, "FILTER B: its kind. LP = darker, HP = thinner, BP = a band, COMB = a metallic ring. LP 24 is the ladder: every note drives its own." },
        { filter_b_cutoff, "CUTOFF B: where the filter cuts." },
        { filter_b_reso, "RESO B: the peak at the cutoff; high = it sings." },
        { filter_b_drive, "DRIVE B: warmth and grit inside the filter, every note on its own." },
        { filter_b_key, "KEY B: the cutoff follows the keyboard, so high notes stay as bright as low ones." },
        { filter_b_env, "ENV B: how far the FILTER envelope moves the cutoff, up (+) or down (-)." },
        { filter_b_vel, "VEL B: harder playing opens the filter more." },
        { env1_b_attack, "ATTACK: how fast the AMP B envelope rises (slow = the note swells in)." },
        { env1_b_decay, "DECAY: how fast the AMP B envelope falls to the sustain." },
        { env1_b_sustain, "SUSTAIN: where the AMP B envelope stays while you hold the key." },
        { env1_b_release, "RELEASE: how long the AMP B envelope takes to fall after you let go (pads: long)." },
        { env2_b_attack, "ATTACK: how fast the FILTER B envelope rises." },
        { env2_b_decay, "DECAY: how fast the FILTER B envelope falls to the sustain." },
        { env2_b_sustain, "SUSTAIN: where the FILTER B envelope stays while you hold the key." },
        { env2_b_release, "RELEASE: how long the FILTER B envelope takes to fall after you let go (pads: long)." },
        { mod1_src, "MOD 1 SOURCE: what moves it (an LFO, the FILTER envelope, velocity, the key, a new random value per note, the mod wheel, pressure, bend)." },
        { mod3_amt, "MOD 3 AMOUNT: how far, up (+) or down (-). Double-click: 0." },
        { mod8_dst, "MOD 8 DESTINATION: what it moves (pitch, shape, cutoff, level, pan ...)." },
        { osc_a_on, "ON / OFF: the oscillator sounds or not; every setting stays." },
        { osc_a_shape, "SHAPE: one knob through the classic waves, sine > triangle > saw > square." },
        { osc_a_pw, "PW: the pulse width of the square (thin and nasal at the ends)." },
        { osc_a_super, "SUPER: seven detuned saws instead of one: the big trance and pad sound." },
        { osc_a_detune, "DETUNE: how far apart the SUPER saws are (a little = lush, a lot = wild)." },
        { osc_a_super_mix, "MIX: the SUPER saws on the sides against the one in the middle." },
        { osc_a_oct, "OCTAVE: up or down in octaves." },
        { osc_a_semi, "SEMI: up or down in semitones (7 = a fifth)." },
        { osc_a_fine, "FINE: up or down in cents. A few cents between A and B = a fat, moving sound." },
        { osc_a_level, "LEVEL: how loud this oscillator is in the mix." },
        { osc_b_sync, "SYNC: B restarts with every cycle of A. Move B's pitch for the screaming sync lead." },
        { osc_b_fm, "FM A>B: A wobbles B's pitch at audio speed: bells, glass, metal." },
        { sub_level, "SUB: a sine or square one or two octaves under the note: weight." },
        { sub_oct, "SUB OCTAVE: one (-1) or two (-2) octaves down." },
        { sub_shape, "SUB SHAPE: SINE (round, felt more than heard) or SQUARE (rougher, it shows on small speakers)." },
        { noise_level, "NOISE: breath, air, a hiss on top of the notes." },
        { noise_color, "NOISE COLOR: bright white (right) to soft pink (left)." },
        { drift, "DRIFT: every voice wanders a little in pitch on its own, as an analog poly does. Chords come alive." },
        { amp_level, "LEVEL: how loud the voices are, before the effects." },
        { amp_vel, "VELOCITY: how much harder playing makes it louder (0 = every note the same)." },
        { voice_mode, "VUZO: chords. MONO: one note at a time. LEGATO: one note, and the envelopes don't restart while you hold." },
        { voice_count, "VOICES: how many notes can sound at once." },
        { unison, "UNISON: how many voices play every note (stacked and detuned: huge)." },
        { unison_detune, "UNISON DETUNE: how far apart the stacked voices are, in cents." },
        { unison_spread, "UNISON SPREAD: the stacked voices across the stereo field." },
        { voice_spread, "SPREAD: every new note lands somewhere else left to right, so chords get wide without a chorus." },
        { glide, "GLIDE: notes slide into each other; how long the slide takes." },
        { glide_mode, "GLIDE MODE: ALWAYS slides, LEGATO only slides when you play a note before letting go of the last." },
        { bend_range, "BEND: how far the pitch wheel bends, in semitones." },
        { lfo1_wave, "WAVE: the LFO's shape. S&H = random steps, DRIFT = a slow random wander." },
        { lfo1_rate, "RATE: how fast the LFO moves, in Hz (when SYNC is off)." },
        { lfo1_sync, "SYNC: the LFO follows the DAW's tempo (DIV sets how long one cycle is)." },
        { lfo1_div, "DIV: one LFO cycle in note lengths (with SYNC on)." },
        { lfo1_retrig, "RETRIG: every note starts the LFO from the start (off: it runs free)." },
        { lfo1_fade, "FADE IN: the LFO comes in slowly after the note starts (a vibrato that grows)." },
        { macro_bloom, "BLOOM: how the sound opens. Slower swells, longer tails, more SPACE." },
        { macro_evolve, "EVOLVE: slow motion that never repeats: every voice's shape, cutoff and place drift on their own." },
        { macro_width, "WIDTH: wider. Voices and unison spread out and the SUPER sides come up." },
        { macro_tone, "TONE: dark (left) to bright (right); the middle is the patch as it is." },
        { macro_grit, "GRIT: dirt. More filter drive, CUT and tape." },
        { macro_air, "AIR: more ECHO and a bigger, longer SPACE." },
        { pad_hold, "HOLD: notes keep sounding after you let go, until the next chord. Press again: let go." },
        { pad_freeze, "FREEZE: the SPACE tail holds forever; what you play keeps going into it. Press again: let go." },
        { pad_chord, "CHORD: one key plays the stored chord (hold a chord, press LEARN), moved to the key you press." },
        { cut_amount, "CUT: helps the synth sit in a mix: less mud around 300 Hz, more presence and bite up top." },
        { cut_mono_bass, "MONO BASS: everything under 120 Hz in mono, so wide sounds stay solid on a club system." },
        { fx1_type, "The effect in this slot (DRIVE, LOFI, CHORUS, PHASER ...). Its A and B knobs are named after it." },
        { fx1_a, "A: the effect's first control (its name changes with the effect)." },
        { fx1_b, "B: the effect's second control (its name changes with the effect)." },
        { fx1_mix, "MIX: how much of the effect." },
        { echo_mix, "ECHO: how loud the echoes are." },
        { echo_div, "ECHO TIME, in time with the music." },
        { echo_feedback, "FEEDBACK: how many repeats." },
        { echo_tone, "TONE: dark repeats (left) to bright (right)." },
        { echo_wow, "WOW: the echo's tape wobbles." },
        { echo_pingpong, "PING PONG: the echoes bounce left and right." },
        { space_mix, "SPACE: how much reverb." },
        { space_size, "SIZE: a small room to a huge hall." },
        { space_decay, "DECAY: how long the reverb rings." },
        { space_damp, "DAMP: how dark the tail gets." },
        { space_pre, "PRE: a gap before the reverb starts (it keeps the notes clear)." },
        { eq_low, "LOW: the bottom, up or down. Double-click: flat." },
        { eq_low_mid, "LOW MID: the body (and the mud), up or down." },
        { eq_high_mid, "HIGH MID: the presence, up or down." },
        { eq_high, "HIGH: the top and the air, up or down." },
        { eq_low_cut, "LOW CUT: takes away everything under this (rumble, mud under a pad)." },
        { master_glue, "GLUE: a gentle bus compressor that holds the sound together." },
        { master_tape, "TAPE: warm tape saturation on everything." },
        { master_tilt, "TILT: the whole sound darker (left) or brighter (right) around the middle." },
        { master_volume, "VOLUME: the level at the very end." },
        { layer_b_link, "LINK: layer B uses layer A's filter and envelopes. Off: B gets its own (starting from A's)." },
        { fx1_target, "Where the effect sits: on everything (MASTER) or on layer A or B only." },
        { echo_send_a, "How much of layer A goes to the ECHO." },
        { echo_send_b, "How much of layer B goes to the ECHO." },
        { space_send_a, "How much of layer A goes to the SPACE." },
        { space_send_b, "How much of layer B goes to the SPACE." },
        { sub_layer, "Which layer the SUB plays in (and so which filter and envelopes it goes through)." },
        { noise_layer, "Which layer the NOISE plays in." },
        { tex_level, "TEXTURE: how loud the sample's grain cloud is (drop a sample on the TEXTURE display)." },
        { tex_layer, "Which layer the TEXTURE plays in." },
        { tex_position, "POSITION: where in the sample the grains come from." },
        { tex_size, "SIZE: how long each grain is (short = buzzy, long = smooth)." },
        { tex_density, "DENSITY: how many grains at once (a few = sparkles, many = a cloud)." },
        { tex_spray, "SPRAY: the grains scatter around the POSITION." },
        { tex_scan, "SCAN: the POSITION moves through the sample by itself, forward (+) or backward (-)." },
        { tex_pitch, "PITCH: the texture higher or lower, in semitones." },
        { tex_keytrack, "KEY: the texture follows the notes you play (off: one pitch for every key)." },
        { send1_type, "SEND: any VORN effect fed from the layers and mixed back (OFF: none)." },
        { send1_a, "A: the send effect's first control (its name changes with the effect)." },
        { send1_b, "B: the send effect's second control (its name changes with the effect)." },
        { send1_return, "RETURN: how loud the send effect comes back." },
        { send1_send_a, "How much of layer A goes to this send." },
        { send1_send_b, "How much of layer B goes to this send." },
        { fm_b_a, "FM B>A: B wobbles A's pitch at audio speed (the other way round)." },
        { fm_feedback_a, "FEEDBACK A: A modulates itself: from a sine to a buzzing saw, then noise." },
        { fm_feedback_b, "FEEDBACK B: B modulates itself: from a sine to a buzzing saw, then noise." },
        { osc_b_ratio, "RATIO: B locked to a multiple of A's pitch (x2 = an octave up), the FM way. FREE: B's own tuning." },
        { orbit_run, "RUN: ORBIT plays (with the DAW's transport, or on its own clock when the DAW is stopped)." },
        { orbit_rate, "RATE: how fast the planets circle." },
        { orbit_beams, "BEAMS: how many beams a lap has. A planet plays each time it crosses one." },
        { orbit_gate, "GATE: how long each note lasts, of the time to the next." },
        { orbit_swing, "SWING: every other note comes a little late." },
        { orbit_gravity, "GRAVITY: looser, more human timing and velocity." },
        { orbit_velocity, "VELOCITY: how hard the planets play." },
        { orbit_source, "KEYS: the planets play the notes you hold (like an arpeggiator). SCALE: steps of ROOT + SCALE." },
        { orbit_latch, "LATCH: the held notes stay after you let go (KEYS)." },
        { orbit_root, "ROOT: the scale's key note (SCALE)." },
        { orbit_scale, "SCALE: which notes the planets may play (SCALE)." },
        { orbit_octave, "OCTAVE: everything ORBIT plays, up or down in octaves." },
        { echo_type, "ECHO TYPE: TAPE (warm, wobbling), DIGITAL (clean, exact), BUCKET (dark and gritty, an old analog chip), REVERSE (each repeat plays backwards)." },
        { space_type, "SPACE TYPE: HALL, ROOM (small, close), PLATE (dense, bright), SPRING (the drip of an amp tank), SHIMMER (an octave rises in the tail), CLOUD (long, smeared, moving)." },
        { -1, "" },
        { numParams, "" },
    };

    // Structured bindings give each row's index and expected text. Every row is checked, and a
    // failure does not stop the remaining rows.
    for (const auto& [index, text] : table)
    {
        // The trace names the parameter by its id when the index is valid. Otherwise it shows the
        // number itself, so the -1 and numParams rows never pass an out-of-range index to
        // getParamSpec.
        SCOPED_TRACE (index >= 0 && index < numParams ? getParamSpec (index).id : juce::String (index));
        // Converting the expected text to juce::String makes this a String-to-String comparison.
        // It is exact: case, spacing and punctuation all count.
        EXPECT_EQ (getHelp (index), juce::String (text));
    }
}

// Checks relations rather than wording. Paired parameters return the same text, every index below
// numParams has some text, only the two amp attacks mention "swells in", and each mod slot's
// amount names its slot number. The slot check steps mod1_amt by 3, so the test assumes each slot
// takes three consecutive indices. For example, slot 2 reads mod1_amt + 6 and expects "MOD 3
// AMOUNT:", which agrees with the table's mod3_amt row.
TEST (HelpTexts, TwinsShareTheirTextAndEveryParameterHasOne)
{
    using namespace pid;
    // Pairs whose texts must match word for word. The oscillator, LFO, insert and send texts never
    // name which of the pair they belong to, so the B copies can reuse them. The four curve
    // parameters all map to env1_curve's text, because the CURVE text names no envelope. The
    // attack, decay, sustain and release texts do name their envelope, so they differ per
    // envelope.
    const std::pair<int, int> twins[] = {
        { osc_a_on, osc_b_on },       { osc_a_shape, osc_b_shape },   { osc_a_pw, osc_b_pw },
        { osc_a_super, osc_b_super }, { osc_a_detune, osc_b_detune }, { osc_a_super_mix, osc_b_super_mix },
        { osc_a_oct, osc_b_oct },     { osc_a_semi, osc_b_semi },     { osc_a_fine, osc_b_fine },
        { osc_a_level, osc_b_level }, { lfo1_wave, lfo2_wave },       { lfo1_rate, lfo2_rate },
        { lfo1_sync, lfo2_sync },     { lfo1_div, lfo2_div },         { fx1_type, fx2_type },
        { fx1_a, fx2_a },             { fx1_b, fx2_b },               { fx1_mix, fx2_mix },
        { fx1_target, fx2_target },   { send1_type, send2_type },     { send1_a, send2_a },
        { send1_b, send2_b },         { send1_return, send2_return }, { send1_send_a, send2_send_a },
        { send1_send_b, send2_send_b }, { env1_curve, env2_curve },   { env1_curve, env1_b_curve },
        { env1_curve, env2_b_curve },
    };
    // On a mismatch the message names the second parameter of the pair, the one expected to copy
    // the first.
    for (const auto& [a, b] : twins)
        EXPECT_EQ (getHelp (a), getHelp (b)) << getParamSpec (b).id;

    // Covers every index from 0 to numParams - 1, including those the table above leaves out.
    // Adding a parameter without help text fails here with its id.
    for (int i = 0; i < numParams; ++i)
        EXPECT_TRUE (getHelp (i).isNotEmpty()) << getParamSpec (i).id << " has no help";

    // Only the amp envelopes' attack speaks of the swell.
    for (int i = 0; i < numParams; ++i)
        EXPECT_EQ (getHelp (i).contains ("swells in"), i == env1_attack || i == env1_b_attack) << getParamSpec (i).id;

    // Every mod slot names its own number.
    for (int slot = 0; slot < 8; ++slot)
        EXPECT_TRUE (getHelp (mod1_amt + 3 * slot).startsWith ("MOD " + juce::String (slot + 1) + " AMOUNT:"));
}

// The helpers return an empty string when the index falls outside their block, instead of
// borrowing text from elsewhere. The last call checks that a valid index with the " B" suffix
// still builds the full envelope text.
TEST (HelpTexts, HelpersOutsideTheirBlocksGiveNothing)
{
    // 7 is one past the seven filter texts in the table (type through vel). An empty suffix is the
    // layer A form.
    EXPECT_EQ (filterHelp (7, {}), "");
    // -1 is one before the block. The empty result holds even with the " B" suffix given.
    EXPECT_EQ (filterHelp (-1, " B"), "");
    // 5 is one past the five envelope entries: attack, decay, sustain, release and curve.
    EXPECT_EQ (envHelp (5, false, {}), "");
    // Index 0 is attack. The true flag selects the FILTER envelope and the suffix adds " B",
    // giving the same text the table expects for env2_b_attack.
    EXPECT_EQ (envHelp (0, true, " B"), "ATTACK: how fast the FILTER B envelope rises.");
}
