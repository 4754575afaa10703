/*
 * Tests how the processor loads audio files into its grain texture. The fixture gives each test a
 * fresh temporary folder and a fresh processor. Its helpers write fixtures through JUCE's audio
 * formats, or cut and overwrite bytes of a written WAV to damage it. The tests cover decoding to a
 * normalised mono sample, the one-minute limit, untouched near-silence and averaging of the first
 * two channels. They also check that bad files are refused and leave the texture in place, that
 * retired samples are freed only after two seconds, and that `processBlock` allocates nothing
 * while textures are swapped under 32 voices.
 */
#include "support/AllocationGuard.h"
#include "support/Render.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>

using namespace vorn::poly;
using vorn::test::AllocationGuard;
using vorn::test::noteOn;

namespace
{
/** Channel c, frame i of a generated file. */
using Generator = std::function<float (int c, int i)>;

// A sine of amplitude 0.3 at 0.01 cycles per frame on channel 0, 0.003 more on each further
// channel, so channels differ. Its peak stays below 0.89, so normalising must scale it up.
float tone (int c, int i)
{
    return (float) (0.3 * std::sin (2.0 * std::numbers::pi * (0.01 + 0.003 * c) * i));
}

/** Writes fixtures into a fresh temporary folder, removed again after each test. */
struct TextureFiles : ::testing::Test
{
    // `getNonexistentChildFile` picks an unused name, so each test starts with an empty folder.
    TextureFiles()
    {
        folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                     .getNonexistentChildFile ("vorn-texture-test", "", false);
        folder.createDirectory();
    }

    ~TextureFiles() override { folder.deleteRecursively(); }

    // Quality option 5 is passed only when the format lists quality options, as Ogg does; other
    // formats get 0. The writer takes over the stream once it exists, so the stream is released
    // only on success. On failure the `unique_ptr` deletes it.
    juce::File write (const juce::String& name, juce::AudioFormat& format, double rate, int channels, int frames,
                      int bits = 16, const Generator& generate = tone)
    {
        const auto file = folder.getChildFile (name);
        auto stream = std::make_unique<juce::FileOutputStream> (file);
        std::unique_ptr<juce::AudioFormatWriter> writer (
            format.createWriterFor (stream.get(), rate, (unsigned int) channels, bits, {}, format.getQualityOptions().isEmpty() ? 0 : 5));
        EXPECT_NE (writer, nullptr) << "fixture writer for " << name;
        if (writer == nullptr)
            return file;
        stream.release();

        juce::AudioBuffer<float> audio (channels, frames);
        for (int c = 0; c < channels; ++c)
            for (int i = 0; i < frames; ++i)
                audio.setSample (c, i, generate (c, i));
        // The writer is destroyed on return, which finishes the file before it is read.
        writer->writeFromAudioSampleBuffer (audio, 0, frames);
        return file;
    }

    juce::File wav (const juce::String& name, int channels, int frames, int bits = 16, const Generator& generate = tone,
                    double rate = 48000.0)
    {
        juce::WavAudioFormat format;
        return write (name, format, rate, channels, frames, bits, generate);
    }

    /** A copy of `source` cut to `bytes`. */
    juce::File cut (const juce::File& source, const juce::String& name, juce::int64 bytes)
    {
        juce::MemoryBlock data;
        source.loadFileAsData (data);
        // A smaller size drops the tail, leaving a truncated copy.
        data.setSize ((size_t) bytes);
        const auto file = folder.getChildFile (name);
        file.replaceWithData (data.getData(), data.getSize());
        return file;
    }

    /** A copy of the WAV file `source` with bytes replaced at `offset` from the start of its
        "fmt " chunk (channels at 10, rate at 12, bits per sample at 22), or from the start
        of the file when `offset` is negative (then -offset). */
    juce::File patch (const juce::File& source, const juce::String& name, int offset, std::initializer_list<juce::uint8> bytes)
    {
        juce::MemoryBlock data;
        source.loadFileAsData (data);
        const auto* bytesBegin = static_cast<const char*> (data.getData());
        const char tag[] = "fmt ";
        // Offset of the first "fmt " tag in the file; positive offsets count from it.
        const auto fmt = std::search (bytesBegin, bytesBegin + data.getSize(), tag, tag + 4) - bytesBegin;
        // A negative offset is absolute: -8 starts at byte 8.
        auto at = (size_t) (offset < 0 ? -offset : fmt + offset);
        for (auto b : bytes)
            data[at++] = (char) b;
        const auto file = folder.getChildFile (name);
        file.replaceWithData (data.getData(), data.getSize());
        return file;
    }

    // Largest absolute sample, used to check the 0.89 normalisation target.
    static float peakOf (const TextureSample& t)
    {
        float peak = 0.0f;
        for (float x : t.data)
            peak = std::max (peak, std::abs (x));
        return peak;
    }

    juce::File folder;
    VornPolyProcessor processor;
};
} // namespace

TEST_F (TextureFiles, EveryFormatDecodesToANormalisedMonoSample)
{
    juce::AiffAudioFormat aiff;
    juce::FlacAudioFormat flac;
    juce::OggVorbisAudioFormat ogg;

    struct Case
    {
        juce::File file;
        int frames;
        double rate;
        const char* name;
    };

    // The cases cover 16-bit mono WAV, 32-bit float stereo WAV, 24-bit AIFF at 44.1 kHz, 24-bit
    // FLAC at 96 kHz and Ogg Vorbis. The expected name is each file's stem.
    const Case cases[] = { { wav ("short.wav", 1, 256), 256, 48000.0, "short" },
                           { wav ("float.wav", 2, 5000, 32), 5000, 48000.0, "float" },
                           { write ("loop.aif", aiff, 44100.0, 1, 3000, 24), 3000, 44100.0, "loop" },
                           { write ("pad.flac", flac, 96000.0, 2, 9000, 24), 9000, 96000.0, "pad" },
                           { write ("air.ogg", ogg, 44100.0, 2, 20000), 20000, 44100.0, "air" } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.file.getFileName().toStdString());
        ASSERT_TRUE (processor.loadTexture (c.file));
        const auto* t = processor.getTexture();
        ASSERT_NE (t, nullptr);
        // Ogg's frame count gets 2048 frames of slack; every other format must match exactly.
        EXPECT_NEAR (t->numFrames(), c.frames, c.file.hasFileExtension ("ogg") ? 2048 : 0) << "frames";
        EXPECT_EQ (t->sampleRate, c.rate);
        EXPECT_EQ (t->name, c.name);
        EXPECT_NEAR (peakOf (*t), 0.89f, 1.0e-5f) << "peak after normalising";
        EXPECT_EQ (processor.getTexturePath(), c.file.getFullPathName());
    }
}

TEST_F (TextureFiles, KeepsOnlyTheFirstMinute)
{
    // Three minutes at 8 kHz; the second minute onwards is loud, so it must not set the peak.
    const auto file = wav ("long.wav", 1, 3 * 60 * 8000, 16, [] (int, int i) { return i < 60 * 8000 ? 0.2f : 0.9f; }, 8000.0);
    ASSERT_TRUE (processor.loadTexture (file));
    const auto& t = *processor.getTexture();
    EXPECT_EQ (t.numFrames(), 60 * 8000);
    // A looser tolerance covers 16-bit quantisation of 0.2.
    EXPECT_NEAR (t.data.back(), 0.89f, 1.0e-4f) << "the last kept frame is from the quiet first minute";
}

TEST_F (TextureFiles, SilenceIsKeptAsItIs)
{
    // Below the 1e-4 threshold nothing is scaled; float data keeps the exact value.
    const auto file = wav ("hush.wav", 1, 1000, 32, [] (int, int i) { return i % 2 == 0 ? 5.0e-5f : -8.0e-5f; });
    ASSERT_TRUE (processor.loadTexture (file));
    const auto& t = *processor.getTexture();
    EXPECT_EQ (t.data[0], 5.0e-5f);
    EXPECT_EQ (t.data[1], -8.0e-5f);
}

TEST_F (TextureFiles, OnlyTheFirstTwoChannelsAreAveraged)
{
    // Channels 0 and 1 carry opposite ramps plus a common tone; channels 2..5 are loud and
    // would change both the mix and the peak if they were read.
    auto generate = [] (int c, int i) {
        const float common = 0.2f * std::sin (0.05f * (float) i);
        if (c == 0)
            return common + 0.3f * (float) (i % 100) / 100.0f;
        if (c == 1)
            return common - 0.3f * (float) (i % 100) / 100.0f;
        return 0.95f;
    };

    for (int channels : { 2, 6 })
    {
        SCOPED_TRACE (std::to_string (channels) + " channels");
        ASSERT_TRUE (processor.loadTexture (wav ("multi" + juce::String (channels) + ".wav", channels, 4000, 32, generate)));
        const auto& t = *processor.getTexture();

        // Expected peak of the two-channel mean. Reading channels 2 to 5 at 0.95 would change both
        // the mix and this peak.
        float peak = 0.0f;
        for (int i = 0; i < 4000; ++i)
            peak = std::max (peak, std::abs (0.5f * (generate (0, i) + generate (1, i))));

        for (int i : { 0, 13, 250, 3999 })
            EXPECT_NEAR (t.data[(size_t) i], 0.5f * (generate (0, i) + generate (1, i)) * 0.89f / peak, 1.0e-5f) << "frame " << i;
    }
}

TEST_F (TextureFiles, BadFilesAreRefusedAndTheTextureStays)
{
    // The pointer and path after a good load, compared after every refused file.
    const auto good = wav ("good.wav", 1, 4096);
    ASSERT_TRUE (processor.loadTexture (good));
    const auto* kept = processor.getTexture();
    const auto keptPath = processor.getTexturePath();

    const auto full = wav ("full.wav", 2, 4096);
    juce::AiffAudioFormat aiff;
    const auto fullAiff = write ("full.aif", aiff, 48000.0, 2, 4096);
    juce::FlacAudioFormat flac;

    folder.getChildFile ("notes.txt").replaceWithText ("not audio at all\n");
    folder.getChildFile ("fake.wav").replaceWithText ("RIFF but really just some text pretending to be a wave file\n");
    folder.getChildFile ("folder.wav").createDirectory();

    // Damaged WAV headers (zero channels, zero rate, 7-bit samples, bytes 8 to 19 overwritten),
    // truncations and a header-only file. Then zero frames, 255 frames (256 loads in the first
    // test), a 100-frame FLAC, text files, a folder and a missing file.
    const juce::File bad[] = {
        cut (full, "truncated.wav", full.getSize() / 2),
        cut (fullAiff, "truncated.aif", fullAiff.getSize() - 100),
        cut (full, "header-only.wav", 30),
        patch (full, "no-channels.wav", 10, { 0, 0 }),
        patch (full, "no-rate.wav", 12, { 0, 0, 0, 0 }),
        patch (full, "odd-bits.wav", 22, { 7, 0 }),
        patch (full, "garbage.wav", -8, { 'X', 'Y', 'Z', 'W', 1, 2, 3, 4, 5, 6, 7, 8 }),
        wav ("empty.wav", 1, 0),
        wav ("tiny.wav", 2, 255),
        write ("tiny.flac", flac, 48000.0, 1, 100),
        folder.getChildFile ("notes.txt"),
        folder.getChildFile ("fake.wav"),
        folder.getChildFile ("folder.wav"),
        folder.getChildFile ("missing.wav"),
    };

    for (const auto& file : bad)
    {
        SCOPED_TRACE (file.getFileName().toStdString());
        EXPECT_FALSE (processor.loadTexture (file));
        EXPECT_EQ (processor.getTexture(), kept) << "the current texture stays";
        EXPECT_EQ (processor.getTexturePath(), keptPath);
        // A refused file must not push the current texture onto the retired list.
        EXPECT_EQ (processor.getNumRetiredTextures(), 0) << "nothing was retired";
    }
}

TEST_F (TextureFiles, RetiredSamplesAreFreedOnlyAfterTwoSeconds)
{
    ASSERT_TRUE (processor.loadTexture (wav ("a.wav", 1, 1000)));
    // Taken after the first load and before the second, so both retirements happen no earlier than
    // `before`.
    const auto before = juce::Time::getMillisecondCounter();
    ASSERT_TRUE (processor.loadTexture (wav ("b.wav", 1, 1000)));
    // Loading b retired a, and this retires b as well, leaving no texture and two retired.
    processor.retireTexture();
    const auto after = juce::Time::getMillisecondCounter();

    EXPECT_EQ (processor.getTexture(), nullptr);
    EXPECT_EQ (processor.getNumRetiredTextures(), 2);

    // Neither retirement is more than 2000 ms older than this time, so both stay.
    processor.freeRetiredTextures (before + 2000);
    EXPECT_EQ (processor.getNumRetiredTextures(), 2) << "at 2000 ms both are kept";
    // Runs at real time just after retiring, so both are still fresh.
    processor.timerCallback();
    EXPECT_EQ (processor.getNumRetiredTextures(), 2) << "the timer keeps fresh ones";
    // Both retirements happened no later than `after`, so both are past 2000 ms.
    processor.freeRetiredTextures (after + 2001);
    EXPECT_EQ (processor.getNumRetiredTextures(), 0) << "past 2000 ms both are freed";
}

TEST_F (TextureFiles, SwappingTexturesUnderThirtyTwoVoicesAllocatesNothingAndStaysFinite)
{
    // A 20-second stereo file against a 300-frame mono file, so swaps change length and channel
    // count.
    const auto longFile = wav ("long.wav", 2, 48000 * 20);
    const auto shortFile = wav ("short.wav", 1, 300);

    auto set = [this] (int index, float value) {
        auto& param = processor.param (index);
        param.setValueNotifyingHost (param.convertTo0to1 (value));
    };
    // A stored 2.0 means 32 voices; the texture settings push density, grain size and spray to
    // high values.
    set (pid::voice_count, 2.0f); // 32
    set (pid::tex_density, 1.0f);
    set (pid::tex_size, 500.0f);
    set (pid::tex_spray, 1.0f);
    processor.prepareToPlay (48000.0, 512);
    ASSERT_TRUE (processor.loadTexture (longFile));

    std::vector<vorn::test::TimedMidi> notes;
    // 32 notes, 3 samples apart, from 36 to 67, rendered for half a second so that all voices
    // sound.
    for (int n = 0; n < 32; ++n)
        notes.push_back (noteOn (n * 3, 36 + n));
    vorn::test::renderProcessor (processor, 48000 / 2, notes);
    ASSERT_GE (processor.engine.getSoundingVoices(), 32);

    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;
    std::size_t allocations = 0;

    for (int b = 0; b < 240; ++b)
    {
        // A swap every 20 blocks, alternating the short file (blocks 0, 40, …) and the long one
        // (20, 60, …): 12 swaps in 240 blocks. The timer also runs here, outside the guard.
        if (b % 20 == 0)
        {
            ASSERT_TRUE (processor.loadTexture (b % 40 == 0 ? shortFile : longFile));
            processor.timerCallback();
        }

        buffer.clear();
        {
            // Only allocations inside `processBlock` are counted; loading and the timer run
            // outside the guard.
            const AllocationGuard guard;
            processor.processBlock (buffer, midi);
            allocations += guard.count();
        }
        ASSERT_TRUE (vorn::test::allFinite (buffer)) << "block " << b;
    }

    EXPECT_EQ (allocations, 0u) << "allocations in processBlock while textures were swapped";
}
