/*
 * updateVoiceControl runs the numbered steps in order and leaves pitches, increments, filter
 * targets, envelope settings and ramped pan gains in the voice. describeLaneControl gathers only
 * the parts that do not depend on a voice into lanes::ControlSettings, leaving per-voice
 * randomness and matrix sums to the lane code. It returns false without filling those settings
 * when texture grains, hard sync or a non-positive rate are present. Both read the same parameter
 * snapshot, the slot table and the shared constants below, so a change to one formula must be made
 * in both.
 */
#include "engine/Lfo.h"
#include "engine/ModRouting.h"
#include "engine/OscillatorPitch.h"
#include "engine/PolyEngine.h"
#include "engine/Tempo.h"

#include <algorithm>
#include <cmath>

// The control rate: every 16 engine samples each busy voice turns the snapshot, the macros,
// its note, the LFOs, the matrix and its slow random walks into the values its audio reads.

namespace vorn::poly
{
namespace
{
using namespace mod;

constexpr float walkRates[] = { 0.071f, 0.113f, 0.167f };
// Each slot is read as three consecutive parameters: source at slot, destination at slot + 1 and
// amount at slot + 2.
constexpr int slotParams[8] = { pid::mod1_src, pid::mod2_src, pid::mod3_src, pid::mod4_src,
                                pid::mod5_src, pid::mod6_src, pid::mod7_src, pid::mod8_src };
// An envelope depth of 1 sweeps the cutoff seven octaves.
constexpr float envelopeOctaves = 7.0f;
// Per-block coefficient is 200·dt; 16 samples at 48 kHz give dt ≈ 0.333 ms and a coefficient of
// about 0.067.
constexpr float cutoffSmoothingPerSecond = 200.0f;
// A texture must have more than this many frames before grains run.
constexpr int minTextureFrames = 64;

float unit (float v) noexcept
{
    return std::clamp (v, 0.0f, 1.0f);
}

/** One layer's filter settings, A's or B's. */
struct FilterSettings
{
    int type, reso, key, env, vel;
    // Member pointer to the layer's base log cutoff in VoiceControls, read as c.*s.logCutoff.
    float VoiceControls::*logCutoff;
};

constexpr FilterSettings filterA { pid::filter_type, pid::filter_reso, pid::filter_key, pid::filter_env, pid::filter_vel, &VoiceControls::logCutoffA };
constexpr FilterSettings filterB { pid::filter_b_type, pid::filter_b_reso, pid::filter_b_key, pid::filter_b_env, pid::filter_b_vel, &VoiceControls::logCutoffB };
} // namespace

// dt is the block length in seconds; every smoothing coefficient below is derived from it, so
// results stay similar when numSamples or the rate changes.
void PolyEngine::updateVoiceControl (Voice& v, double beatSamples, int numSamples) noexcept
{
    const auto& p = values;
    const auto& c = voiceControls;
    const double internalRate = getInternalRate();
    const float dt = (float) (numSamples / internalRate);
    const float evolve = c.evolve;

    // 1. Glide: about 95 % of the interval in the glide time.
    const float glide = p[pid::glide];
    // After glide seconds the remaining fraction is exp(-3) ≈ 0.05, whatever the block length.
    if (glide > 0.0f)
        v.currentPitch += (1.0f - std::exp (-3.0f * dt / glide)) * (v.targetPitch - v.currentPitch);
    else
        v.currentPitch = v.targetPitch;

    // 2-3. Drift wander and the EVOLVE walks.
    if (v.random.nextFloat() < 1.3f * dt)
        v.wanderTarget = bipolar (v.random);
    // The min keeps the one-pole coefficient at or below 1, so a long block lands on the target
    // instead of overshooting it.
    v.wander += std::min (0.9f * dt, 1.0f) * (v.wanderTarget - v.wander);

    for (size_t k = 0; k < v.walks.size(); ++k)
    {
        auto& w = v.walks[k];
        w.phase += walkRates[k] * dt;
        if (w.phase >= 1.0f)
        {
            w.phase -= 1.0f;
            w.target = bipolar (v.random);
        }
        // Each walk eases toward its target three times faster than it retargets.
        w.value += std::min (3.0f * walkRates[k] * dt, 1.0f) * (w.target - w.value);
    }

    // 4. LFO 1, per voice, with its fade-in.
    double lfo1Rate = p[pid::lfo1_rate];
    // Beats per second divided by beats per cycle; with internalRate / oversampling = 48000,
    // beatSamples = 24000 and division index 8 (one beat), the LFO runs at 2 Hz.
    if (p[pid::lfo1_sync] >= 0.5f)
        lfo1Rate = internalRate / oversampling / beatSamples / divisionBeats (nearestInt (p[pid::lfo1_div]));
    // lfo1RateMod is last block's matrix sum, written at step 7, so rate modulation lags one
    // block; ±1 scales the rate by 16 or 1/16.
    if (std::abs (v.lfo1RateMod) > 0.0f)
        lfo1Rate *= approx::exp2 (4.0f * v.lfo1RateMod);

    v.lfo1Phase += (float) (lfo1Rate * dt);
    if (v.lfo1Phase >= 1.0f)
    {
        // floor rather than a single subtraction, since a fast LFO can pass more than one cycle in
        // a block; each wrap draws a new hold value and drift segment.
        v.lfo1Phase -= std::floor (v.lfo1Phase);
        v.lfo1Hold = bipolar (v.random);
        v.lfo1DriftStart = v.lfo1DriftTarget;
        v.lfo1DriftTarget = bipolar (v.random);
    }

    v.lfo1FadeTimer += dt;
    const float fadeTime = p[pid::lfo1_fade];
    // A linear ramp from 0 to 1 over the fade time; a fade of 0 or a finished fade gives 1.
    const float fade = fadeTime > 0.0f && v.lfo1FadeTimer / fadeTime < 1.0f ? v.lfo1FadeTimer / fadeTime : 1.0f;
    v.lfo1Value = fade * lfoWave (nearestInt (p[pid::lfo1_wave]), v.lfo1Phase, v.lfo1Hold, v.lfo1DriftStart, v.lfo1DriftTarget);

    // 5-7. Sources and the eight-slot matrix.
    const float sources[numSources] = { 0.0f, v.lfo1Value, lfo2Value, v.filterEnvA.getValue(), v.velocity,
                                        ((float) v.note - 60.0f) / 48.0f, v.noteRandom, modWheel, pressure, bend };
    float sum[numDestinations] = {};
    for (int slot : slotParams)
    {
        const int src = nearestInt (p[(size_t) slot]);
        const int dst = nearestInt (p[(size_t) slot + 1]);
        // Slots with source or destination 0 or out of range are skipped; several slots on one
        // destination add up.
        if (src >= 1 && src < numSources && dst >= 1 && dst < numDestinations)
            sum[dst] += p[(size_t) slot + 2] * sources[src];
    }
    // Kept for the next block's LFO rate at step 4.
    v.lfo1RateMod = sum[dstLfo1Rate];

    // 8. Pitches and increments.
    auto& o = v.osc.controls;
    // Wander and drift offset are in cents scaled by DRIFT, added to the unison detune in cents,
    // then divided by 100 for semitones.
    const float driftSemitones = ((v.wander * 8.0f + v.driftOffset * 3.0f) * p[pid::drift] + v.unisonDetune) / 100.0f;
    const float bendSemitones = bend * (float) nearestInt (p[pid::bend_range]);
    const float base = basePitch (v.currentPitch, bendSemitones, driftSemitones, sum[dstPitch]);
    const float pitchA = oscAPitch (base, p[pid::osc_a_oct], p[pid::osc_a_semi], p[pid::osc_a_fine], sum[dstAPitch]);
    const float ratio = oscBRatio (nearestInt (p[pid::osc_b_ratio]));
    // A positive ratio from oscBRatio derives B from A's pitch; otherwise B is set from its own
    // octave and semitone.
    const float pitchB = ratio > 0.0f ? oscBRatioPitch (pitchA, sum[dstAPitch], ratio, p[pid::osc_b_fine], sum[dstBPitch])
                                      : oscBFreePitch (base, p[pid::osc_b_oct], p[pid::osc_b_semi], p[pid::osc_b_fine], sum[dstBPitch]);
    // Oscillators that cannot sound keep their last increment: B when it is off and feeds no
    // FM into A, the sub when it is silent.
    o.incrementA = pitchToIncrement (pitchA, internalRate);
    if (p[pid::osc_b_on] >= 0.5f || p[pid::fm_b_a] + sum[dstFmBToA] > 0.0f)
        o.incrementB = pitchToIncrement (pitchB, internalRate);
    if (p[pid::sub_level] > 0.0f)
        o.incrementSub = pitchToIncrement (subPitch (base, nearestInt (p[pid::sub_oct])), internalRate);

    // 9-11. Shapes, pulse widths, SUPER, sync, FM and feedback.
    const float walk1 = evolve * v.walks[0].value;
    v.osc.oscA.setShape (unit (p[pid::osc_a_shape] + sum[dstAShape] + 0.25f * walk1));
    v.osc.oscB.setShape (unit (p[pid::osc_b_shape] + sum[dstBShape] - 0.25f * walk1));
    v.osc.oscA.setPulseWidth (std::clamp (p[pid::osc_a_pw] + 0.45f * sum[dstPulseWidth] + 0.15f * walk1, 0.03f, 0.97f));
    v.osc.oscB.setPulseWidth (std::clamp (p[pid::osc_b_pw] + 0.45f * sum[dstPulseWidth] - 0.15f * walk1, 0.03f, 0.97f));

    o.superA = p[pid::osc_a_super] >= 0.5f;
    o.superB = p[pid::osc_b_super] >= 0.5f;
    if (o.superA)
        v.osc.superA.setParameters (unit (p[pid::osc_a_detune] + sum[dstDetune]), c.superMixA, o.incrementA);
    if (o.superB)
        v.osc.superB.setParameters (unit (p[pid::osc_b_detune] + sum[dstDetune]), c.superMixB, o.incrementB);

    o.syncOn = p[pid::osc_b_sync] >= 0.5f;
    const float fmAB = unit (p[pid::osc_b_fm] + sum[dstFm]);
    const float fmBA = unit (p[pid::fm_b_a] + sum[dstFmBToA]);
    // Squaring gives finer control at low settings: 0.5 becomes 0.375 and 1 becomes 1.5.
    o.fmAToB = 1.5f * fmAB * fmAB;
    o.fmBToA = 1.5f * fmBA * fmBA;
    // Feedback is limited to 0.35 at full setting.
    o.feedbackA = 0.35f * unit (p[pid::fm_feedback_a] + sum[dstFeedback]);
    o.feedbackB = 0.35f * unit (p[pid::fm_feedback_b] + sum[dstFeedback]);

    // 12-13, 15. Levels and layer assignment.
    o.levelA = p[pid::osc_a_on] >= 0.5f ? p[pid::osc_a_level] : 0.0f;
    o.levelB = p[pid::osc_b_on] >= 0.5f ? unit (p[pid::osc_b_level] + sum[dstBLevel]) : 0.0f;
    o.levelSub = p[pid::sub_level];
    o.subSquare = nearestInt (p[pid::sub_shape]) == 1;
    o.levelNoise = unit (p[pid::noise_level] + sum[dstNoise]);
    v.osc.noise.setColour (p[pid::noise_color]);
    o.subToB = nearestInt (p[pid::sub_layer]) == 1;
    o.noiseToB = nearestInt (p[pid::noise_layer]) == 1;
    // Run after every level, layer and increment field above has been written for this block.
    v.osc.updateTickFlags();
    v.osc.updateOffsets();
    v.dcBlockA.tidy();
    v.dcBlockB.tidy();

    // 14. Texture: grain speed, size, spacing and where in the sample they start.
    auto& tex = v.texture;
    const TextureSample* sample = currentTexture;
    const int frames = sample != nullptr ? sample->numFrames() : 0;
    // Recomputed every block, so removing the texture or muting its level stops the grains on the
    // next update.
    tex.active = frames > minTextureFrames && p[pid::tex_level] > 0.0f;
    tex.toB = nearestInt (p[pid::tex_layer]) == 1;

    if (tex.active)
    {
        const float keySemitones = p[pid::tex_keytrack] >= 0.5f ? v.currentPitch - 60.0f : 0.0f;
        const float semitones = 12.0f * sum[dstPitch] + driftSemitones + bendSemitones + keySemitones + p[pid::tex_pitch];
        const float density = 1.0f + 7.0f * p[pid::tex_density];

        // A 44.1 kHz texture at a 48 kHz internal rate reads 0.91875 frames per engine sample; +12
        // semitones doubles that.
        tex.increment = sample->sampleRate / internalRate * std::exp2 ((double) semitones / 12.0);
        // Size is in milliseconds: 100 ms at 48 kHz gives 4800 samples, and nothing goes below 16.
        tex.grainLength = std::max (16.0f, (float) (internalRate * p[pid::tex_size] / 1000.0));
        // Density 0..1 maps to 1..8 grains overlapping on average, since the spacing is the length
        // divided by density.
        tex.interval = tex.grainLength / density;
        // Dividing by sqrt(density) holds the sum of uncorrelated grains near a constant power:
        // density 8 divides by about 2.83.
        tex.gain = p[pid::tex_level] / std::sqrt (density) * 1.6f;
        tex.spray = p[pid::tex_spray];
        // sampleRate / frames is one over the sample's length in seconds, so SCAN 1 moves through
        // the sample at its own speed; frac wraps it to 0..1.
        tex.scanOffset = TextureGrains::frac (tex.scanOffset + numSamples / internalRate * p[pid::tex_scan] * sample->sampleRate / frames);
        tex.position = TextureGrains::frac (0.15f * walk1 + 0.5f * sum[dstTexPosition] + p[pid::tex_position] + tex.scanOffset);
    }

    // Layer B sounds when anything is routed to it.
    v.bHasSound = o.levelB > 0.0f || (o.levelSub > 0.0f && o.subToB) || (o.levelNoise > 0.0f && o.noiseToB)
               || (tex.active && tex.toB);

    // 16-17. Filters: cutoff in octaves, smoothed over about 5 ms except on a fresh start.
    const float smoothing = std::min (cutoffSmoothingPerSecond * dt, 1.0f);
    const float walk2 = 1.2f * evolve * v.walks[1].value;

    // The target cutoff in octaves adds key tracking (1 octave per 12 semitones from note 60 at
    // full KEY), velocity (velocity 0 at full VEL gives -3 octaves), five octaves per unit of
    // cutoff modulation, the tone offset and walk2.
    auto setFilter = [&] (vorn::Filter& filter, const FilterSettings& s, float drive, float layerCutoffMod, float& octaves,
                          float& envDepth, float& pre, float& post) {
        filter.setType (std::clamp (nearestInt (p[(size_t) s.type]), 0, 4));
        const float d = unit (drive + sum[dstDrive]);
        filter.setResonanceAndDrive (unit (p[(size_t) s.reso] + sum[dstReso]), d);

        const float target = c.*s.logCutoff + p[(size_t) s.key] * ((float) v.note - 60.0f) / 12.0f
                           + p[(size_t) s.vel] * (v.velocity - 1.0f) * 3.0f + (layerCutoffMod + sum[dstCutoff]) * 5.0f
                           + c.toneOctaves + walk2;
        // The first update jumps to the target so a new note does not sweep in from the previous
        // note's cutoff.
        octaves = v.firstUpdate ? target : octaves + smoothing * (target - octaves);
        envDepth = p[(size_t) s.env] * envelopeOctaves;
        pre = vorn::filterPreGain (d);
        post = vorn::filterPostGain (d);
    };

    setFilter (v.filterA, filterA, c.driveA, sum[dstACutoff], v.cutoffOctavesA, v.envDepthA, v.preGainA, v.postGainA);

    // B's filter is left untouched when it is not separate or nothing feeds layer B; with link it
    // takes A's settings and drive but keeps its own state and smoothed cutoff.
    if (block.bSeparate && v.bHasSound)
    {
        const bool link = block.link;
        setFilter (v.filterB, link ? filterA : filterB, link ? c.driveA : c.driveB, sum[dstBCutoff], v.cutoffOctavesB,
                   v.envDepthB, v.preGainB, v.postGainB);
    }

    // 18. Envelopes.
    v.ampA.setParameters (c.ampAttackA, p[pid::env1_decay], p[pid::env1_sustain], c.ampReleaseA, nearestInt (p[pid::env1_curve]));
    v.filterEnvA.setParameters (c.filterAttackA, p[pid::env2_decay], p[pid::env2_sustain], c.filterReleaseA, nearestInt (p[pid::env2_curve]));

    // When linked, B's envelopes get no new settings and are reset if they are still running.
    if (! block.link)
    {
        v.ampB.setParameters (c.ampAttackB, p[pid::env1_b_decay], p[pid::env1_b_sustain], c.ampReleaseB, nearestInt (p[pid::env1_b_curve]));
        v.filterEnvB.setParameters (c.filterAttackB, p[pid::env2_b_decay], p[pid::env2_b_sustain], c.filterReleaseB, nearestInt (p[pid::env2_b_curve]));
    }
    else if (v.ampB.isRunning() || v.filterEnvB.isRunning())
    {
        v.ampB.reset();
        v.filterEnvB.reset();
    }

    // 19. Pan (equal power) and level, ramped across the block.
    const float t = v.spreadPosition * c.voiceSpread + v.unisonPosition * c.unisonSpread + sum[dstPan] + 0.35f * evolve * v.walks[2].value;
    // The pan law runs only when the position changes; the initial -10 forces the first
    // evaluation, and a NaN position never triggers it.
    if (t < v.panPosition || v.panPosition < t)
    {
        v.panPosition = t;
        // The angle in cycles: a quarter turn from hard left to hard right.
        const float angle = t < -1.0f ? 0.0f : (t > 1.0f ? 0.25f : (t + 1.0f) * 0.125f);
        // At the centre the angle is 0.125, and √2·cos and √2·sin both give 1, so a centred voice
        // keeps unity gain; hard left gives √2 and 0.
        v.panLeft = std::numbers::sqrt2_v<float> * approx::cosCycles (angle);
        v.panRight = std::numbers::sqrt2_v<float> * approx::sinCycles (angle);
    }

    // Velocity sensitivity scales by 1 - (1 - vel²)·amp_vel: velocity 0.5 at full sensitivity
    // gives 0.25.
    const float k = (1.0f + sum[dstAmp]) * (1.0f - (1.0f - v.velocity * v.velocity) * p[pid::amp_vel]) * p[pid::amp_level];
    // Clamped to 0..2 and halved, so the level lies in 0..1.
    const float level = std::clamp (k, 0.0f, 2.0f) / 2.0f;
    const float targetL = level * v.panLeft;
    const float targetR = level * v.panRight;

    if (v.firstUpdate)
    {
        v.gainL = targetL;
        v.gainR = targetR;
        v.gainStepL = v.gainStepR = 0.0f;
    }
    else
    {
        // The audio loop adds these steps each sample, reaching the target at the end of the block
        // with no jump in gain.
        v.gainStepL = (targetL - v.gainL) / (float) numSamples;
        v.gainStepR = (targetR - v.gainR) / (float) numSamples;
    }

    // 20.
    v.firstUpdate = false;
}

// Fills s from the snapshot with the same formulas as updateVoiceControl, minus everything that
// needs a voice's state or random numbers; returns true when s is complete.
bool PolyEngine::describeLaneControl (double beatSamples, int numSamples, lanes::ControlSettings& s) const noexcept
{
    const auto& p = values;
    const auto& c = voiceControls;
    const double internalRate = getInternalRate();

    // Texture grains and hard sync's offsets stay with the voice-by-voice update.
    const TextureSample* sample = currentTexture;
    const int frames = sample != nullptr ? sample->numFrames() : 0;
    // The negated comparison also rejects a NaN rate.
    if ((frames > minTextureFrames && p[pid::tex_level] > 0.0f) || p[pid::osc_b_sync] >= 0.5f || ! (internalRate > 0.0))
        return false;

    const float dt = (float) (numSamples / internalRate);
    s.numSamples = numSamples;
    s.dt = dt;
    s.rate = (float) internalRate;

    const float glide = p[pid::glide];
    s.glides = glide > 0.0f;
    s.glideCoefficient = s.glides ? 1.0f - std::exp (-3.0f * dt / glide) : 0.0f;
    s.wanderChance = 1.3f * dt;
    s.wanderCoefficient = std::min (0.9f * dt, 1.0f);
    for (size_t k = 0; k < std::size (walkRates); ++k)
    {
        s.walkStep[k] = walkRates[k] * dt;
        s.walkCoefficient[k] = std::min (3.0f * walkRates[k] * dt, 1.0f);
    }
    s.evolve = c.evolve;

    s.lfo1Rate = p[pid::lfo1_rate];
    if (p[pid::lfo1_sync] >= 0.5f)
        s.lfo1Rate = internalRate / oversampling / beatSamples / divisionBeats (nearestInt (p[pid::lfo1_div]));
    s.lfo1Fade = p[pid::lfo1_fade];
    s.lfo1Wave = nearestInt (p[pid::lfo1_wave]);
    s.lfo2 = lfo2Value;
    s.modWheel = modWheel;
    s.pressure = pressure;
    s.bend = bend;

    // Valid slots are packed to the front of s.slots, so numSlots runs from 0 to 8 and the lane
    // code loops over only those.
    s.numSlots = 0;
    for (int slot : slotParams)
    {
        const int src = nearestInt (p[(size_t) slot]);
        const int dst = nearestInt (p[(size_t) slot + 1]);
        if (src >= 1 && src < numSources && dst >= 1 && dst < numDestinations)
            s.slots[s.numSlots++] = { src, dst, p[(size_t) slot + 2] };
    }

    s.drift = p[pid::drift];
    s.bendSemitones = bend * (float) nearestInt (p[pid::bend_range]);
    s.octaveA = 12.0f * p[pid::osc_a_oct];
    s.semitonesA = p[pid::osc_a_semi];
    // Fine tuning is given in cents, so it is divided by 100 for semitones.
    s.fineA = p[pid::osc_a_fine] / 100.0f;
    const float ratio = oscBRatio (nearestInt (p[pid::osc_b_ratio]));
    s.ratioB = ratio > 0.0f;
    // Ratio 2 gives 12 semitones, ratio 1.5 about 7.02.
    s.ratioSemitonesB = s.ratioB ? 12.0f * std::log2 (ratio) : 0.0f;
    s.octaveB = 12.0f * p[pid::osc_b_oct];
    s.semitonesB = p[pid::osc_b_semi];
    s.fineB = p[pid::osc_b_fine] / 100.0f;
    s.bOn = p[pid::osc_b_on] >= 0.5f;
    s.fmBToA = p[pid::fm_b_a];
    s.subOn = p[pid::sub_level] > 0.0f;
    // 24 semitones when sub_oct rounds to 1 or more, otherwise 12.
    s.subDrop = nearestInt (p[pid::sub_oct]) >= 1 ? 24.0f : 12.0f;

    s.shapeA = p[pid::osc_a_shape];
    s.shapeB = p[pid::osc_b_shape];
    s.widthA = p[pid::osc_a_pw];
    s.widthB = p[pid::osc_b_pw];
    s.superA = p[pid::osc_a_super] >= 0.5f;
    s.superB = p[pid::osc_b_super] >= 0.5f;
    s.detuneA = p[pid::osc_a_detune];
    s.detuneB = p[pid::osc_b_detune];
    s.superMixA = c.superMixA;
    s.superMixB = c.superMixB;
    s.fmAToB = p[pid::osc_b_fm];
    s.feedbackA = p[pid::fm_feedback_a];
    s.feedbackB = p[pid::fm_feedback_b];
    s.levelA = p[pid::osc_a_on] >= 0.5f ? p[pid::osc_a_level] : 0.0f;
    // The raw level; whether B is on is passed separately in bOn.
    s.levelB = p[pid::osc_b_level];
    s.levelSub = p[pid::sub_level];
    s.levelNoise = p[pid::noise_level];
    s.noiseColour = p[pid::noise_color];
    s.subSquare = nearestInt (p[pid::sub_shape]) == 1;
    s.subToB = nearestInt (p[pid::sub_layer]) == 1;
    s.noiseToB = nearestInt (p[pid::noise_layer]) == 1;
    s.textureToB = nearestInt (p[pid::tex_layer]) == 1;

    s.smoothing = std::min (cutoffSmoothingPerSecond * dt, 1.0f);
    s.walkCutoff = 1.2f * c.evolve;
    s.toneOctaves = c.toneOctaves;
    s.filterB = block.bSeparate;
    s.link = block.link;
    const auto layer = [&] (const FilterSettings& f, float drive)
    {
        return lanes::ControlSettings::FilterLayer { std::clamp (nearestInt (p[(size_t) f.type]), 0, 4), c.*f.logCutoff, p[(size_t) f.key],
                                                     p[(size_t) f.vel], p[(size_t) f.env] * envelopeOctaves, p[(size_t) f.reso], drive };
    };
    s.layerA = layer (filterA, c.driveA);
    // Linked, layer B receives A's filter settings and drive.
    s.layerB = s.link ? layer (filterA, c.driveA) : layer (filterB, c.driveB);

    const auto envelope = [&] (float attack, int decay, int sustain, float release, int curve)
    {
        const float level = p[(size_t) sustain];
        const int shape = nearestInt (p[(size_t) curve]);
        // Sustain is limited to 0..1 for every curve but punch, which keeps the raw level; both
        // the raw and the chosen value are passed.
        const float clamped = level > 0.0f ? std::min (level, 1.0f) : 0.0f;
        return lanes::ControlSettings::EnvelopeSet { attack, p[(size_t) decay], level, release,
                                                     shape == Envelope::punchCurve ? level : clamped, shape };
    };
    s.ampA = envelope (c.ampAttackA, pid::env1_decay, pid::env1_sustain, c.ampReleaseA, pid::env1_curve);
    s.filterEnvA = envelope (c.filterAttackA, pid::env2_decay, pid::env2_sustain, c.filterReleaseA, pid::env2_curve);
    s.ampB = envelope (c.ampAttackB, pid::env1_b_decay, pid::env1_b_sustain, c.ampReleaseB, pid::env1_b_curve);
    s.filterEnvB = envelope (c.filterAttackB, pid::env2_b_decay, pid::env2_b_sustain, c.filterReleaseB, pid::env2_b_curve);

    s.voiceSpread = c.voiceSpread;
    s.unisonSpread = c.unisonSpread;
    // The same 0.35·EVOLVE pan scale that step 19 applies to the third walk.
    s.walkPan = 0.35f * c.evolve;
    s.ampVelocity = p[pid::amp_vel];
    s.ampLevel = p[pid::amp_level];
    return true;
}
} // namespace vorn::poly
