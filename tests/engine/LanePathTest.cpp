// The vector lanes against the scalar voice loop: the same sound to the bit, from the
// factory catalogue to sounds built to reach every branch of the vector code.

#include "render/PresetReport.h"
#include "engine/PolyEngine.h"
#include "patch/FactoryPresets.h"
#include "support/Render.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace
{
using vorn::poly::LanePath;
using vorn::poly::ParamValues;
namespace pid = vorn::poly::pid;

// Every render in this file runs at this rate: preset phrase times in seconds become sample
// positions through it, and 60000 samples is 1.25 s.
constexpr double rate = 48000.0;
constexpr int blockSize = 512;

/** The path under test: the one VORN_LANES chose for this run. */
LanePath pathUnderTest()
{
    // Each comparison test checks this path against LanePath::scalar; when it already is the
    // scalar path, those tests skip because they would compare the reference with itself.
    return vorn::poly::defaultLanePath();
}

// Walks the channels and samples of a, so b needs at least as many of each; the result is the
// largest absolute sample difference.
float maxDifference (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    float worst = 0.0f;
    for (int ch = 0; ch < a.getNumChannels(); ++ch)
        for (int i = 0; i < a.getNumSamples(); ++i)
        {
            const float d = std::abs (a.getSample (ch, i) - b.getSample (ch, i));
            // std::max ignores a NaN argument, since every comparison with NaN is false, so
            // without this check a NaN sample would leave worst unchanged and could pass as 0.
            // Once worst is INFINITY it stays there, and any NaN makes the equality checks fail.
            worst = std::isnan (d) ? INFINITY : std::max (worst, d);
        }
    return worst;
}

/** A factory preset on its catalogue phrase, through the whole processor. */
juce::AudioBuffer<float> renderPreset (int index, LanePath path)
{
    // Index is not range-checked; callers pass 0 to getFactoryPresets().size() - 1.
    const auto& preset = vorn::poly::getFactoryPresets()[(size_t) index];
    // The phrase depends only on the preset's category and on whether it has a chord, so both
    // paths play the same notes for a preset.
    const auto phrase = vorn::render::presetPhrase (preset.category, ! preset.chord.empty());

    VornPolyProcessor processor;
    processor.setPlayConfigDetails (0, 2, rate, blockSize);
    processor.loadFactoryPreset (index);
    processor.prepareToPlay (rate, blockSize);
    // Seed and lane path are set after prepareToPlay, so the two renders being compared start from
    // the same seed whatever prepareToPlay does.
    processor.engine.setRandomSeed (1);
    processor.engine.setLanePath (path);

    std::vector<vorn::test::TimedMidi> events;
    for (const auto& n : phrase.notes)
    {
        // Start times in seconds round to the nearest sample: a note at 0.5 s lands on sample
        // 24000.
        events.push_back (vorn::test::noteOn ((int) std::llround (n.start * rate), n.key, n.velocity));
        events.push_back (vorn::test::noteOff ((int) std::llround ((n.start + n.length) * rate), n.key));
    }
    // Length rounds up, so a phrase of 2.00001 s renders 96001 samples and the fractional end is
    // not cut.
    return vorn::test::renderProcessor (processor, (int) std::ceil (phrase.seconds * rate), events, blockSize);
}

struct EngineRender
{
    juce::AudioBuffer<float> audio;
    // Filled after the render; tests compare its vector and scalar fields as the group blocks
    // handled in lanes and by the scalar code.
    vorn::poly::PolyEngine::LaneCounts counts;
};

/** The engine alone on a patch, with a fixed seed. */
EngineRender renderEngine (const ParamValues& values, const std::vector<vorn::test::TimedMidi>& events, int numSamples,
                           LanePath path, int block = blockSize, const vorn::poly::TextureSample* texture = nullptr)
{
    vorn::poly::PolyEngine engine;
    engine.prepare (rate, block);
    // Texture defaults to nullptr; only the grain test passes one, and then both renders share the
    // same object.
    engine.setTexture (texture);
    engine.setParameters (values);
    // A fresh engine with the same seed on each call is what lets two renders of one patch match
    // to the bit.
    engine.setRandomSeed (7);
    engine.setLanePath (path);
    EngineRender r;
    r.audio = vorn::test::renderEngine (engine, numSamples, events, block);
    r.counts = engine.getLaneCounts();
    return r;
}

// Note i starts at sample 37 * i with velocity 0.4 + 0.015 * i, and ends at offSample + 53 * i.
// For 12 notes from key 40 spaced 3: keys 40 to 73, the last on at sample 407 and the last off at
// 30583.
std::vector<vorn::test::TimedMidi> chordOf (int count, int startNote, int spacing, int offSample)
{
    std::vector<vorn::test::TimedMidi> events;
    for (int i = 0; i < count; ++i)
        events.push_back (vorn::test::noteOn (37 * i, startNote + spacing * i, 0.4f + 0.015f * (float) i));
    for (int i = 0; i < count; ++i)
        events.push_back (vorn::test::noteOff (offSample + 53 * i, startNote + spacing * i));
    return events;
}

struct Sound
{
    std::string name;
    std::function<void (ParamValues&)> set;
    // When false, the test still demands bit-equal audio but skips the check that lanes took most
    // group blocks.
    bool lanesAlike = true; // false: lanes of a group differ in path, so groups go to the scalar code
};

/** Sounds that reach each part of the vector code: oscillator modes, every filter type with
    and without drive, separate layer paths, curves, modulation, fades and steals. */
std::vector<Sound> sounds()
{
    // Each set function overrides only the ids it names, on top of defaults that already carry the
    // crowd's voice count and a release of 0.08.
    return {
        { "default", [] (ParamValues&) {} },
        { "pulse and triangle", [] (ParamValues& v) { v[pid::osc_a_shape] = 0.9f; v[pid::osc_a_pw] = 0.2f; v[pid::osc_b_on] = 1.0f; v[pid::osc_b_shape] = 0.2f; } },
        { "sine with feedback and FM both ways", [] (ParamValues& v) { v[pid::osc_a_shape] = 0.0f; v[pid::osc_b_on] = 1.0f; v[pid::osc_b_shape] = 0.1f; v[pid::osc_b_fm] = 0.5f; v[pid::fm_b_a] = 0.3f; v[pid::fm_feedback_a] = 0.6f; v[pid::fm_feedback_b] = 0.4f; } },
        { "hard sync", [] (ParamValues& v) { v[pid::osc_b_on] = 1.0f; v[pid::osc_b_sync] = 1.0f; v[pid::osc_b_semi] = 7.0f; v[pid::osc_b_shape] = 0.8f; v[pid::osc_a_level] = 0.3f; } },
        { "SUPER both, B separate, sub square and noise on B", [] (ParamValues& v) { v[pid::osc_a_super] = 1.0f; v[pid::osc_b_on] = 1.0f; v[pid::osc_b_super] = 1.0f; v[pid::layer_b_link] = 0.0f; v[pid::filter_b_type] = 3.0f; v[pid::sub_level] = 0.5f; v[pid::sub_shape] = 1.0f; v[pid::sub_layer] = 1.0f; v[pid::noise_level] = 0.3f; v[pid::noise_layer] = 1.0f; v[pid::noise_color] = 0.2f; } },
        { "sine sub and bright noise on A", [] (ParamValues& v) { v[pid::sub_level] = 0.6f; v[pid::noise_level] = 0.4f; v[pid::noise_color] = 0.9f; } },
        { "LP 12", [] (ParamValues& v) { v[pid::filter_type] = 1.0f; v[pid::filter_reso] = 0.7f; } },
        { "BP 12", [] (ParamValues& v) { v[pid::filter_type] = 2.0f; v[pid::filter_reso] = 0.4f; } },
        { "HP 12", [] (ParamValues& v) { v[pid::filter_type] = 3.0f; } },
        { "HP 24", [] (ParamValues& v) { v[pid::filter_type] = 4.0f; v[pid::filter_reso] = 0.9f; } },
        { "ladder driven", [] (ParamValues& v) { v[pid::filter_drive] = 0.8f; v[pid::filter_reso] = 0.6f; } },
        { "LP 12 driven", [] (ParamValues& v) { v[pid::filter_type] = 1.0f; v[pid::filter_drive] = 0.5f; } },
        { "HP 24 driven", [] (ParamValues& v) { v[pid::filter_type] = 4.0f; v[pid::filter_drive] = 1.0f; } },
        { "LINK off, PUNCH curves, B on LP 12", [] (ParamValues& v) { v[pid::osc_b_on] = 1.0f; v[pid::layer_b_link] = 0.0f; v[pid::filter_b_type] = 1.0f; v[pid::env1_curve] = 1.0f; v[pid::env2_b_curve] = 1.0f; v[pid::env1_b_attack] = 0.3f; v[pid::env1_b_release] = 0.05f; } },
        { "modulation on cutoff, pan, pitch and B level", [] (ParamValues& v) { v[pid::osc_b_on] = 1.0f; v[pid::layer_b_link] = 0.0f; v[pid::mod1_src] = 1.0f; v[pid::mod1_dst] = 11.0f; v[pid::mod1_amt] = 0.6f; v[pid::mod2_src] = 2.0f; v[pid::mod2_dst] = 15.0f; v[pid::mod2_amt] = 0.8f; v[pid::mod3_src] = 4.0f; v[pid::mod3_dst] = 8.0f; v[pid::mod3_amt] = -0.9f; v[pid::mod4_src] = 6.0f; v[pid::mod4_dst] = 1.0f; v[pid::mod4_amt] = 0.1f; v[pid::macro_evolve] = 1.0f; } },
        { "LFO on resonance and drive, ladder and LP 12 on B", [] (ParamValues& v) { v[pid::filter_drive] = 0.4f; v[pid::lfo1_rate] = 6.0f; v[pid::mod1_src] = 1.0f; v[pid::mod1_dst] = 12.0f; v[pid::mod1_amt] = 0.5f; v[pid::mod2_src] = 1.0f; v[pid::mod2_dst] = 13.0f; v[pid::mod2_amt] = 0.3f; v[pid::osc_b_on] = 1.0f; v[pid::layer_b_link] = 0.0f; v[pid::filter_b_type] = 1.0f; } },
        { "S&H LFO 1 synced and fading in, on its own rate and SUPER A's spread; SMOOTH filter curve", [] (ParamValues& v) { v[pid::lfo1_wave] = 4.0f; v[pid::lfo1_sync] = 1.0f; v[pid::lfo1_fade] = 0.3f; v[pid::mod1_src] = 1.0f; v[pid::mod1_dst] = 16.0f; v[pid::mod1_amt] = 0.5f; v[pid::osc_a_super] = 1.0f; v[pid::mod2_src] = 1.0f; v[pid::mod2_dst] = 9.0f; v[pid::mod2_amt] = 0.7f; v[pid::env2_curve] = 0.0f; } },
        { "drift LFO 1 on B at a ratio, sub two octaves down, WIDTH, key on noise", [] (ParamValues& v) { v[pid::lfo1_wave] = 5.0f; v[pid::lfo1_rate] = 3.0f; v[pid::osc_b_on] = 1.0f; v[pid::osc_b_ratio] = 5.0f; v[pid::mod1_src] = 1.0f; v[pid::mod1_dst] = 3.0f; v[pid::mod1_amt] = 0.05f; v[pid::sub_level] = 0.4f; v[pid::sub_oct] = 1.0f; v[pid::macro_width] = 1.0f; v[pid::amp_vel] = 1.0f; v[pid::macro_evolve] = 1.0f; v[pid::noise_level] = 0.1f; v[pid::mod2_src] = 5.0f; v[pid::mod2_dst] = 10.0f; v[pid::mod2_amt] = 0.2f; } },
        { "drive from velocity (some voices undriven), glide, short release", [] (ParamValues& v) { v[pid::filter_drive] = 0.25f; v[pid::mod1_src] = 4.0f; v[pid::mod1_dst] = 13.0f; v[pid::mod1_amt] = -0.5f; v[pid::glide] = 0.05f; v[pid::env1_release] = 0.01f; }, false },
    };
}
} // namespace

TEST (LanePaths, EveryFactoryPresetRendersAsTheScalarPathDoes)
{
    const auto path = pathUnderTest();
    if (path == LanePath::scalar)
        GTEST_SKIP() << "the scalar path is the reference";

    // Exact zero is required per preset: the vector lanes must reproduce the scalar loop to the
    // bit, not within a tolerance.
    const int count = (int) vorn::poly::getFactoryPresets().size();
    for (int i = 0; i < count; ++i)
    {
        const float d = maxDifference (renderPreset (i, LanePath::scalar), renderPreset (i, path));
        EXPECT_EQ (d, 0.0f) << vorn::poly::getFactoryPresets()[(size_t) i].name << ": largest difference from the scalar render";
    }
}

TEST (LanePaths, SoundsReachingEveryVectorBranchRenderAsTheScalarPathDoes)
{
    const auto path = pathUnderTest();
    if (path == LanePath::scalar)
        GTEST_SKIP() << "the scalar path is the reference";

    // Twelve notes on eight voices and twenty on sixteen: steals with fades, voices ending
    // mid-block, groups of every width, and groups that shrink as notes end.
    struct Crowd
    {
        // Voice count goes in as the parameter's float value, not as a number of voices.
        float voiceCount;
        int notes;
    };
    auto values = vorn::poly::defaultParamValues();
    // Set before each sound's function runs, so a sound may still override the release.
    values[pid::env1_release] = 0.08f;
    // 60000 samples reach well past the note-offs that start at sample 30000, so release tails and
    // voice ends are inside the render.
    const int length = 60000;

    for (const auto& sound : sounds())
    {
        SCOPED_TRACE (sound.name);
        for (const auto crowd : { Crowd { 0.0f, 12 }, Crowd { 1.0f, 20 } })
        {
            // A fresh copy per crowd keeps one sound's or crowd's settings from leaking into the
            // next.
            auto v = values;
            v[pid::voice_count] = crowd.voiceCount;
            sound.set (v);
            const auto events = chordOf (crowd.notes, 40, 3, 30000);

            // With 37-sample blocks every note-on (at 37 * i) falls on a block's first sample,
            // while 512-sample blocks put most note-ons and note-offs mid-block.
            for (int block : { 512, 37 })
            {
                const auto scalar = renderEngine (v, events, length, LanePath::scalar, block);
                const auto lanes = renderEngine (v, events, length, path, block);
                EXPECT_EQ (maxDifference (scalar.audio, lanes.audio), 0.0f) << crowd.notes << " notes, block " << block;
                if (sound.lanesAlike)
                {
                    // A sound whose lanes differ in path would send groups to the scalar code, so
                    // this is checked only for lanesAlike sounds.
                    EXPECT_GT (lanes.counts.vector, lanes.counts.scalar) << crowd.notes << " notes, block " << block
                                                                          << ": most group blocks in lanes";
                }
            }
        }
    }
}

TEST (LanePaths, ThirtyTwoVoicesRepeatToTheBitAndStayInLanes)
{
    const auto path = pathUnderTest();
    auto v = vorn::poly::defaultParamValues();
    // Thirty-two notes from key 30 spaced 2 (keys 30 to 92), released from sample 40000 within the
    // 48000-sample render.
    v[pid::voice_count] = 2.0f;
    const auto events = chordOf (32, 30, 2, 40000);

    const auto first = renderEngine (v, events, 48000, path);
    const auto second = renderEngine (v, events, 48000, path);
    // Two fresh engines on the same path and seed must agree exactly, which catches state carried
    // between renders or unseeded randomness.
    EXPECT_EQ (maxDifference (first.audio, second.audio), 0.0f);
    // Guards against a silent render, in which the equality checks would pass trivially.
    EXPECT_GT (vorn::test::peakOf (first.audio), 0.05f);

    if (path != LanePath::scalar)
    {
        EXPECT_EQ (maxDifference (first.audio, renderEngine (v, events, 48000, LanePath::scalar).audio), 0.0f);
        // Under 2%: with 33 vector group blocks, fewer than one may go to the scalar code.
        EXPECT_LT ((double) first.counts.scalar, 0.02 * (double) first.counts.vector) << "group blocks left to the scalar code";
    }
}

TEST (LanePaths, GroupsWithTextureGrainsRenderAsTheScalarPathDoes)
{
    const auto path = pathUnderTest();
    if (path == LanePath::scalar)
        GTEST_SKIP() << "the scalar path is the reference";

    // Grains keep a group's control update and render voice by voice; the oscillators and
    // modulation around them carry on from and into the lanes.
    vorn::poly::TextureSample texture;
    texture.sampleRate = rate;
    // One second of texture at this rate: a fast sine shaped by a slow one, so grains read
    // varying, non-silent material.
    texture.data.resize (48000);
    for (size_t i = 0; i < texture.data.size(); ++i)
        texture.data[i] = 0.7f * std::sin (0.05f * (float) i) * std::sin (0.0007f * (float) i);

    auto v = vorn::poly::defaultParamValues();
    v[pid::voice_count] = 1.0f;
    // Texture level and density make grains sound, and the modulation with evolve at 1 keeps the
    // lanes' oscillators and modulation busy around them.
    v[pid::tex_level] = 0.5f;
    v[pid::tex_density] = 0.6f;
    v[pid::mod1_src] = 1.0f;
    v[pid::mod1_dst] = 11.0f;
    v[pid::mod1_amt] = 0.4f;
    v[pid::macro_evolve] = 1.0f;
    const auto events = chordOf (12, 45, 2, 25000);

    // The same texture, events and seed go to both paths, so any difference comes from the lane
    // code alone.
    const auto scalar = renderEngine (v, events, 40000, LanePath::scalar, blockSize, &texture);
    const auto lanes = renderEngine (v, events, 40000, path, blockSize, &texture);
    EXPECT_EQ (maxDifference (scalar.audio, lanes.audio), 0.0f);
    // Confirms the grain render is audible, so the bit-equality above is not met by silence.
    EXPECT_GT (vorn::test::peakOf (lanes.audio), 0.05f);
}
