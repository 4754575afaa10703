/*
 * Folds the four macros (BLOOM, WIDTH, GRIT, TONE) plus EVOLVE into the voice parameters they
 * touch, returning a fresh VoiceControls from the given snapshot and nothing else.
 */
#include "engine/VoiceControls.h"

#include <algorithm>
#include <cmath>

namespace vorn::poly
{
namespace
{
float unit (float v) noexcept
{
    // Macro amounts and mixes must stay in 0..1, so a value of 1.3 becomes 1 and -0.2 becomes 0.
    return std::clamp (v, 0.0f, 1.0f);
}
} // namespace

VoiceControls makeVoiceControls (const ParamValues& v) noexcept
{
    const float bloom = unit (v[pid::macro_bloom]);
    const float width = unit (v[pid::macro_width]);
    const float grit = unit (v[pid::macro_grit]);
    // BLOOM acts through its square, so it adds little at first: bloom 0.5 adds 4 * 0.25 = 1.0 to
    // each amp attack, full bloom adds 4.0.
    const float bloom2 = bloom * bloom;

    VoiceControls c;
    c.ampAttackA = v[pid::env1_attack] + 4.0f * bloom2;
    c.ampAttackB = v[pid::env1_b_attack] + 4.0f * bloom2;
    c.ampReleaseA = v[pid::env1_release] + 6.0f * bloom2;
    c.ampReleaseB = v[pid::env1_b_release] + 6.0f * bloom2;
    c.filterAttackA = v[pid::env2_attack] + 3.0f * bloom2;
    c.filterAttackB = v[pid::env2_b_attack] + 3.0f * bloom2;
    c.filterReleaseA = v[pid::env2_release] + 4.0f * bloom2;
    c.filterReleaseB = v[pid::env2_b_release] + 4.0f * bloom2;
    c.driveA = unit (v[pid::filter_drive] + 0.7f * grit);
    c.driveB = unit (v[pid::filter_b_drive] + 0.7f * grit);
    c.voiceSpread = unit (v[pid::voice_spread] + width);
    c.unisonSpread = unit (v[pid::unison_spread] + width);
    // WIDTH scales the detune instead of adding to it, up to 1.5x at full width, so zero detune
    // stays zero.
    c.unisonDetuneCents = v[pid::unison_detune] * (1.0f + 0.5f * width);
    c.superMixA = unit (v[pid::osc_a_super_mix] + 0.3f * width);
    c.superMixB = unit (v[pid::osc_b_super_mix] + 0.3f * width);
    // TONE 0.5 is neutral; 0 and 1 shift both cutoffs by -3 and +3 octaves.
    c.toneOctaves = (v[pid::macro_tone] - 0.5f) * 6.0f;
    // The 20 Hz floor keeps log2 finite for zero or negative cutoffs, and storing log2 lets octave
    // offsets simply be added.
    c.logCutoffA = std::log2 (std::max (v[pid::filter_cutoff], 20.0f));
    c.logCutoffB = std::log2 (std::max (v[pid::filter_b_cutoff], 20.0f));
    c.evolve = unit (v[pid::macro_evolve]);
    return c;
}
} // namespace vorn::poly
