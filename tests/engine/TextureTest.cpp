#include "engine/PolyEngine.h"
#include "support/Render.h"
#include "support/Spectrum.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

using namespace vorn::poly;
using vorn::test::noteOn;

namespace
{
/** A sine texture of `seconds` at `rate`. */
TextureSample sineTexture (double hz, double rate, double seconds)
{
    TextureSample t;
    t.sampleRate = rate;
    t.data.resize ((size_t) (rate * seconds));
    for (size_t i = 0; i < t.data.size(); ++i)
        t.data[i] = (float) (0.8 * std::sin (2.0 * std::numbers::pi * hz * (double) i / rate));
    return t;
}

/** An engine whose only sound is the texture: oscillator A off, open filter, no drift, no
    EVOLVE, no CUT, echo or space; grains land where POSITION says (no spray). */
struct TextureFixture : ::testing::Test
{
    TextureFixture()
    {
        v[pid::osc_a_on] = 0.0f;
        v[pid::drift] = 0.0f;
        v[pid::filter_cutoff] = 20000.0f;
        v[pid::filter_env] = 0.0f;
        v[pid::cut_amount] = 0.0f;
        v[pid::cut_mono_bass] = 0.0f;
        v[pid::echo_mix] = 0.0f;
        v[pid::space_mix] = 0.0f;
        v[pid::macro_evolve] = 0.0f;
        v[pid::tex_level] = 0.7f;
        v[pid::tex_spray] = 0.0f;
        engine.prepare (rate, 512);
    }

    juce::AudioBuffer<float> render (double seconds, const std::vector<vorn::test::TimedMidi>& events = {}, int block = 512)
    {
        engine.setParameters (v);
        return vorn::test::renderEngine (engine, (int) (seconds * rate), events, block);
    }

    /** The voice playing the one note of a test. */
    const Voice& playing() const
    {
        for (int i = 0; i < PolyEngine::numVoices; ++i)
            if (engine.getVoice (i).isBusy())
                return engine.getVoice (i);
        return engine.getVoice (0);
    }

    /** The newest grain start, 0..1 of the sample. */
    float newestGrain() const
    {
        const auto& d = engine.getGrainDisplay();
        return d.getPosition ((d.getWriteIndex() + GrainDisplay::size - 1) % GrainDisplay::size);
    }

    ParamValues v = defaultParamValues();
    PolyEngine engine;
    double rate = 48000.0;
};
} // namespace

TEST_F (TextureFixture, LevelZeroSchedulesNoGrainAndOtherLevelsDo)
{
    const auto texture = sineTexture (440.0, 48000.0, 2.0);
    engine.setTexture (&texture);

    for (float level : { 0.0f, 0.7f })
    {
        SCOPED_TRACE ("tex_level " + std::to_string (level));
        engine.prepare (rate, 512);
        v[pid::tex_level] = level;
        const int startIndex = engine.getGrainDisplay().getWriteIndex();
        const auto out = render (0.5, { noteOn (0, 60) }, 64);

        const bool scheduled = engine.getGrainDisplay().getWriteIndex() != startIndex;
        EXPECT_EQ (scheduled, level > 0.0f) << "grain starts written to the display ring";
        EXPECT_EQ (playing().texture.active, level > 0.0f);
        if (level > 0.0f)
            EXPECT_GT (vorn::test::peakOf (out), 0.05f) << "the texture alone is heard";
        else
            EXPECT_EQ (vorn::test::peakOf (out), 0.0f) << "nothing else sounds in this patch";
    }
}

TEST_F (TextureFixture, OverlappingGrainsNeverExceedEightSlots)
{
    const auto texture = sineTexture (440.0, 48000.0, 4.0);
    engine.setTexture (&texture);

    struct Case
    {
        float density, sizeMs;
        int lowest, highest; // the most grains seen at once
    };

    // Density 1 with 500 ms grains asks for about eight at once: all eight slots fill and
    // further starts wait. Density 0 starts the next grain as the last one ends.
    const Case cases[] = { { 1.0f, 500.0f, 8, 8 }, { 1.0f, 40.0f, 8, 8 }, { 0.0f, 500.0f, 1, 2 }, { 0.5f, 200.0f, 4, 6 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE ("density " + std::to_string (c.density) + ", size " + std::to_string (c.sizeMs) + " ms");
        engine.prepare (rate, 512);
        v[pid::tex_density] = c.density;
        v[pid::tex_size] = c.sizeMs;
        v[pid::tex_spray] = 1.0f; // the most timing jitter
        engine.setParameters (v);

        int most = 0;
        juce::AudioBuffer<float> block (2, 8);
        juce::MidiBuffer midi;
        midi.addEvent (juce::MidiMessage::noteOn (1, 60, 0.8f), 0);
        for (int b = 0; b < (int) rate * 2 / 8; ++b)
        {
            block.clear();
            engine.process (block, midi, {});
            midi.clear();
            most = std::max (most, playing().texture.activeGrains());
        }

        EXPECT_GE (most, c.lowest) << "most grains sounding at once";
        EXPECT_LE (most, c.highest) << "most grains sounding at once";
    }
}

TEST_F (TextureFixture, PitchFollowsKeytrackTexturePitchAndTheSampleRate)
{
    // Recorded at 44.1 kHz and played by a 48 kHz engine: 1 kHz stays 1 kHz at the root.
    const auto texture = sineTexture (1000.0, 44100.0, 4.0);
    engine.setTexture (&texture);
    v[pid::tex_density] = 1.0f;
    v[pid::tex_size] = 500.0f; // long grains keep the cloud's spectrum narrow

    struct Case
    {
        bool keytrack;
        int note;
        float pitch;
        double hz;
    };

    const Case cases[] = { { false, 48, 0.0f, 1000.0 }, { false, 60, 0.0f, 1000.0 }, { false, 84, 0.0f, 1000.0 },
                           { false, 36, 7.0f, 1000.0 * std::exp2 (7.0 / 12.0) },
                           { true, 60, 0.0f, 1000.0 }, { true, 72, 0.0f, 2000.0 }, { true, 48, 5.0f, 1000.0 * std::exp2 (-7.0 / 12.0) } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE ("keytrack " + std::to_string (c.keytrack) + ", note " + std::to_string (c.note) + ", tex_pitch "
                      + std::to_string (c.pitch));
        engine.prepare (rate, 512);
        v[pid::tex_keytrack] = c.keytrack ? 1.0f : 0.0f;
        v[pid::tex_pitch] = c.pitch;
        const auto out = render (2.2, { noteOn (0, c.note) });

        const int skip = (int) (0.2 * rate);
        const vorn::test::Spectrum spectrum (out.getReadPointer (0) + skip, out.getNumSamples() - skip, rate);
        const double measured = spectrum.peakFrequency (100.0, 8000.0);
        EXPECT_NEAR (1200.0 * std::log2 (measured / c.hz), 0.0, 15.0) << "pitch of the texture in cents, measured " << measured << " Hz";
    }
}

TEST_F (TextureFixture, ScanMovesThroughTheSampleInRealTime)
{
    // Eight seconds at 32 kHz: one second of sample is an eighth of it, whatever the engine rate.
    const auto texture = sineTexture (440.0, 32000.0, 8.0);
    const double sampleSeconds = 8.0;
    engine.setTexture (&texture);
    v[pid::tex_position] = 0.5f;
    v[pid::tex_density] = 1.0f;
    v[pid::tex_size] = 20.0f;

    for (float scan : { 1.0f, -1.0f, 0.5f, 0.0f })
    {
        SCOPED_TRACE ("tex_scan " + std::to_string (scan));
        engine.prepare (rate, 512);
        v[pid::tex_scan] = scan;
        render (0.25, { noteOn (0, 60) }, 64);
        const float first = newestGrain();
        render (1.0, {}, 64);
        const float second = newestGrain();

        double moved = second - first;
        moved -= std::round (moved); // the shorter way round the loop
        // Each start is scattered by up to 5 ms and waits up to one 2.5 ms spacing.
        EXPECT_NEAR (moved * sampleSeconds, scan * 1.0, 0.016) << "seconds of sample passed in one second of playing";
    }
}

TEST_F (TextureFixture, GrainsOfAReplacedSampleNeverReadPastTheNewOne)
{
    // The short sample's storage holds NaN just past its last frame: any read outside it
    // poisons the grain sum.
    TextureSample longOne = sineTexture (440.0, 48000.0, 10.0);
    TextureSample shortOne;
    shortOne.sampleRate = 48000.0;
    shortOne.data.assign (longOne.data.size(), std::numeric_limits<float>::quiet_NaN());
    shortOne.data.resize (300);
    std::fill (shortOne.data.begin(), shortOne.data.end(), 0.5f);

    TextureGrains grains;
    grains.interval = 50.0f;
    grains.grainLength = 40000.0f;
    grains.gain = 1.0f;
    grains.spray = 1.0f;
    grains.increment = 1.3;
    grains.position = 0.7;
    juce::Random random (7);
    GrainDisplay display;

    for (int i = 0; i < 2000; ++i)
        grains.next (longOne, random, display);
    ASSERT_EQ (grains.activeGrains(), 8);

    for (int i = 0; i < 48000; ++i)
    {
        const float x = grains.next (shortOne, random, display);
        ASSERT_TRUE (std::isfinite (x)) << "sample " << i << " after the swap";
        for (const auto& g : grains.grains)
            ASSERT_TRUE (! g.active || g.position < shortOne.numFrames() - 3) << "a grain left the sample";
    }
}

TEST_F (TextureFixture, SwappingTheSampleUnderThirtyTwoVoicesStaysInside)
{
    TextureSample longOne = sineTexture (440.0, 48000.0, 30.0);
    TextureSample shortOne = sineTexture (440.0, 48000.0, 0.01);
    v[pid::voice_count] = 2.0f; // 32
    v[pid::tex_density] = 1.0f;
    v[pid::tex_size] = 500.0f;
    v[pid::tex_spray] = 1.0f;
    v[pid::tex_position] = 0.6f;
    engine.setTexture (&longOne);

    std::vector<vorn::test::TimedMidi> notes;
    for (int n = 0; n < 32; ++n)
        notes.push_back (noteOn (n, 40 + n));
    render (0.3, notes);

    int beyond = 0;
    for (int i = 0; i < PolyEngine::numVoices; ++i)
        for (const auto& g : engine.getVoice (i).texture.grains)
            beyond += g.active && g.position >= shortOne.numFrames() ? 1 : 0;
    ASSERT_GT (beyond, 100) << "grains placed where the short sample has no frames";

    // Back and forth in the middle of the notes: each swap lands on a different call.
    for (int swap = 0; swap < 6; ++swap)
    {
        const auto& now = swap % 2 == 0 ? shortOne : longOne;
        engine.setTexture (&now);
        const auto out = render (0.05, {}, 128);
        ASSERT_TRUE (vorn::test::allFinite (out)) << "swap " << swap;
        EXPECT_LT (vorn::test::peakOf (out), 4.0f) << "swap " << swap;

        for (int i = 0; i < PolyEngine::numVoices; ++i)
            for (const auto& g : engine.getVoice (i).texture.grains)
                ASSERT_TRUE (! g.active || g.position < now.numFrames() - 3) << "voice " << i << " after swap " << swap;
    }
}
