#pragma once

#include "engine/PolyEngine.h"
#include "support/Render.h"
#include "support/Spectrum.h"

#include <gtest/gtest.h>

namespace vorn::test
{
/** An engine with a clean patch: no drift, an open filter, no CUT, mono bass, echo or space. */
struct EngineFixture : ::testing::Test
{
    EngineFixture()
    {
        v[vorn::poly::pid::drift] = 0.0f;
        v[vorn::poly::pid::filter_cutoff] = 20000.0f;
        v[vorn::poly::pid::filter_env] = 0.0f;
        v[vorn::poly::pid::cut_amount] = 0.0f;
        v[vorn::poly::pid::cut_mono_bass] = 0.0f;
        v[vorn::poly::pid::space_mix] = 0.0f;
        prepare();
    }

    void prepare (double newRate = 48000.0, int block = 512)
    {
        rate = newRate;
        engine.prepare (rate, block);
        engine.setParameters (v);
    }

    juce::AudioBuffer<float> render (int numSamples, const std::vector<TimedMidi>& events = {},
                                     int block = 512, vorn::poly::PolyEngine::Transport transport = {})
    {
        engine.setParameters (v);
        return renderEngine (engine, numSamples, events, block, transport);
    }

    /** Renders until `seconds` have passed, in small blocks so voice state can be read. */
    juce::AudioBuffer<float> run (double seconds, const std::vector<TimedMidi>& events = {})
    {
        return render ((int) (seconds * rate), events, 64);
    }

    const vorn::poly::Voice& voice (int i) const { return engine.getVoice (i); }

    /** A sine on A only, for pitch measurements. */
    void sinePatch()
    {
        v[vorn::poly::pid::osc_a_shape] = 0.0f;
        v[vorn::poly::pid::env1_attack] = 0.0f;
    }

    double pitchOf (const juce::AudioBuffer<float>& out, double lowHz, double highHz, int skip)
    {
        const Spectrum s (out.getReadPointer (0) + skip, out.getNumSamples() - skip, rate);
        return s.peakFrequency (lowHz, highHz);
    }

    vorn::poly::ParamValues v = vorn::poly::defaultParamValues();
    vorn::poly::PolyEngine engine;
    double rate = 48000.0;
};
} // namespace vorn::test
