#include "engine/TextureFile.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>
#include <limits>
#include <new>

namespace vorn::poly
{
namespace
{
constexpr juce::int64 minFrames = 256;
constexpr double maxSeconds = 60.0;
constexpr float targetPeak = 0.89f;
constexpr float silentPeak = 1.0e-4f;
constexpr float tinyValue = 1.0e-30f;
constexpr int chunkFrames = 32768;

/** Uncompressed data is copied, not decoded: a reader opens on a file cut short (and fills
    the missing end with silence) or on a sample size it cannot convert (and gives silence).
    Such files are refused; compressed formats are taken as they decode. */
bool pcmIsComplete (juce::AudioFormat& format, const juce::File& file)
{
    std::unique_ptr<juce::MemoryMappedAudioFormatReader> mapped (format.createMemoryMappedReader (file));
    if (mapped == nullptr)
        return true;

    const auto bits = mapped->bitsPerSample;
    return (bits == 8 || bits == 16 || bits == 24 || bits == 32) && mapped->mapEntireFile()
        && mapped->getMappedSection().getEnd() >= mapped->lengthInSamples;
}
} // namespace

std::unique_ptr<TextureSample> readTextureFile (const juce::File& file)
{
    // Tried in this order; the first that accepts the file's name and opens a reader wins.
    juce::AudioFormatManager formats;
    formats.registerFormat (new juce::WavAudioFormat(), true);
    formats.registerFormat (new juce::AiffAudioFormat(), false);
    formats.registerFormat (new juce::FlacAudioFormat(), false);
    formats.registerFormat (new juce::OggVorbisAudioFormat(), false);

    const std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file));
    if (reader == nullptr)
        return nullptr;

    juce::AudioFormat* format = nullptr;
    for (auto* f : formats)
        if (f->getFormatName() == reader->getFormatName())
            format = f;

    const double rate = reader->sampleRate;
    if (! (std::isfinite (rate) && rate > 0.0) || reader->numChannels == 0 || reader->lengthInSamples < minFrames
        || format == nullptr || ! pcmIsComplete (*format, file))
        return nullptr;

    const double limit = std::min ({ (double) reader->lengthInSamples, std::floor (rate * maxSeconds),
                                     (double) std::numeric_limits<int>::max() });
    const auto frames = (juce::int64) limit;

    auto sample = std::make_unique<TextureSample>();
    sample->sampleRate = rate;
    sample->name = file.getFileNameWithoutExtension().toStdString();

    try
    {
        sample->data.resize ((size_t) frames);
    }
    catch (const std::bad_alloc&)
    {
        return nullptr;
    }

    // A mono file arrives in both channels, so the average is the channel itself.
    juce::AudioBuffer<float> chunk (2, chunkFrames);
    float peak = 0.0f;

    for (juce::int64 start = 0; start < frames; start += chunkFrames)
    {
        const int n = (int) std::min ((juce::int64) chunkFrames, frames - start);
        chunk.clear();
        if (! reader->read (&chunk, 0, n, start, true, true))
            return nullptr;

        const float* left = chunk.getReadPointer (0);
        const float* right = chunk.getReadPointer (1);
        float* out = sample->data.data() + start;

        for (int i = 0; i < n; ++i)
        {
            // Float files can hold anything: non-finite and vanishing values become silence.
            float x = 0.5f * (left[i] + right[i]);
            if (! std::isfinite (x) || std::abs (x) < tinyValue)
                x = 0.0f;
            out[i] = x;
            peak = std::max (peak, std::abs (x));
        }
    }

    if (peak > silentPeak)
    {
        const float scale = targetPeak / peak;
        for (auto& x : sample->data)
            x *= scale;
    }

    return sample;
}
} // namespace vorn::poly
