#pragma once

#include "patch/PolyParams.h"

namespace vorn::poly
{
/** What the macros make of the voice parameters, derived once per block before any voice
    renders: BLOOM lengthens attacks and releases, GRIT drives the filters, WIDTH spreads and
    detunes, TONE shifts both cutoffs. */
struct VoiceControls
{
    float ampAttackA = 0.0f, ampAttackB = 0.0f;
    float ampReleaseA = 0.0f, ampReleaseB = 0.0f;
    float filterAttackA = 0.0f, filterAttackB = 0.0f;
    float filterReleaseA = 0.0f, filterReleaseB = 0.0f;
    float driveA = 0.0f, driveB = 0.0f;
    float voiceSpread = 0.0f;
    float unisonSpread = 0.0f;
    float unisonDetuneCents = 0.0f;
    float superMixA = 0.0f, superMixB = 0.0f;
    float toneOctaves = 0.0f;
    float logCutoffA = 0.0f, logCutoffB = 0.0f; // log2 of the cutoffs in Hz
    float evolve = 0.0f;
};

VoiceControls makeVoiceControls (const ParamValues& values) noexcept;
} // namespace vorn::poly
