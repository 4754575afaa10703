#pragma once

#include "UiTestSupport.h"

#include "patch/FactoryPresets.h"
#include "ui/gallery/PageScene.h"

#include <cmath>
#include <vector>

namespace vorn::poly::test
{
/** A page at the editor's standard page size. */
constexpr int pageWidth = 952;
constexpr int pageHeight = 552;

/** Sets a parameter in real units, as the host would. */
inline void setReal (VornPolyProcessor& p, int index, float value)
{
    auto& param = p.param (index);
    param.setValueNotifyingHost (param.convertTo0to1 (value));
}

/** The page painted standalone on the skin's background, as it sits in the editor. */
inline juce::Image paintPage (juce::Component& page, float scale = 1.0f)
{
    juce::Image image (juce::Image::ARGB, juce::roundToInt ((float) page.getWidth() * scale),
                       juce::roundToInt ((float) page.getHeight() * scale), true, juce::SoftwareImageType());
    juce::Graphics g (image);
    g.fillAll (palette().background);
    g.addTransform (juce::AffineTransform::scale (scale));
    page.paintEntireComponent (g, true);
    return image;
}

/** The factory preset that uses the most effect slots and matrix slots. */
inline int busiestPreset()
{
    const auto& presets = getFactoryPresets();
    int best = 0, bestScore = -1;
    for (size_t i = 0; i < presets.size(); ++i)
    {
        int score = 0;
        for (const auto& [param, value] : presets[i].values)
        {
            const bool effect = param == pid::fx1_type || param == pid::fx2_type || param == pid::send1_type || param == pid::send2_type;
            const bool matrix = param >= pid::mod1_amt && param <= pid::mod8_amt && (param - pid::mod1_amt) % 3 == 0;
            score += (effect && value > 0.5f) || (matrix && std::abs (value) > 0.0f) ? 1 : 0;
        }
        if (score > bestScore)
        {
            best = (int) i;
            bestScore = score;
        }
    }
    return best;
}

/** Runs the processor's audio for `seconds` in host blocks of 512 at 48 kHz, calling `tick`
    after every block (a 16 ms timer sees about every second block). */
template <typename Tick>
void play (VornPolyProcessor& p, double seconds, Tick&& tick)
{
    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;
    const int blocks = (int) std::ceil (seconds * 48000.0 / 512.0);
    for (int i = 0; i < blocks; ++i)
    {
        buffer.clear();
        midi.clear();
        p.processBlock (buffer, midi);
        tick (buffer);
    }
}

/** A page as the editor holds it: 952 x 552 inside an editor of the processor, on the skin's
    background, with our look and feel as the default. */
template <typename Page>
struct PageHost
{
    explicit PageHost (VornPolyProcessor& processor) : host (processor, 952, 552), page (processor)
    {
        lookAndFeel.lookAndFeel.applyColours();
        host.addAndMakeVisible (page);
        page.setBounds (0, 0, 952, 552);
    }

    ScopedLookAndFeel lookAndFeel;
    Host host;
    Page page;
};

/** Writes mono `frames` at `rate` as a 24-bit WAV file. */
inline juce::File writeWav (const juce::File& file, const std::vector<float>& frames, double rate)
{
    file.deleteFile();
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (new juce::FileOutputStream (file), rate, 1, 24, {}, 0));
    const float* channels[] = { frames.data() };
    writer->writeFromFloatArrays (channels, 1, (int) frames.size());
    return file;
}

/** A few seconds of struck bells with a breath of noise: a sample whose overview has shape. */
inline std::vector<float> bells (double rate, double seconds)
{
    std::vector<float> out ((size_t) (rate * seconds));
    juce::Random random (7);
    const double starts[] = { 0.0, 0.45, 0.9, 1.6, 2.2, 2.5 };
    const double hz[] = { 220.0, 330.0, 277.2, 440.0, 164.8, 392.0 };
    for (size_t n = 0; n < out.size(); ++n)
    {
        const double t = (double) n / rate;
        double v = 0.02 * (random.nextFloat() * 2.0 - 1.0);
        for (int k = 0; k < 6; ++k)
            if (t >= starts[k])
            {
                const double age = t - starts[k];
                v += 0.5 * std::exp (-age * 2.5) * (std::sin (2.0 * juce::MathConstants<double>::pi * hz[k] * age)
                                                    + 0.3 * std::sin (2.0 * juce::MathConstants<double>::pi * hz[k] * 2.76 * age));
            }
        out[n] = (float) (0.4 * v);
    }
    return out;
}

/** A scratch folder for files a test writes, removed with it. */
struct TempFolder
{
    TempFolder() { folder.createDirectory(); }
    ~TempFolder() { folder.deleteRecursively(); }
    juce::File file (const juce::String& name) const { return folder.getChildFile (name); }
    juce::File folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("vorn-pages", "");
};

/** A parent that counts its paints: a child that repaints makes its parent paint too. */
struct PaintCounter : juce::Component
{
    void paint (juce::Graphics&) override { ++paints; }

    /** Runs the message loop until the window's first paints are done (no new paint for
        150 ms), so a busy machine's late first paint is not counted as a repaint. */
    void settle()
    {
        for (int round = 0, still = 0; round < 80 && still < 3; ++round)
        {
            const int before = paints;
            pump (50);
            still = paints == before ? still + 1 : 0;
        }
    }

    int paints = 0;
};

/** The output's RMS over a few blocks, with whatever keys are down now. */
inline float outputRms (VornPolyProcessor& p, int blocks = 8)
{
    juce::AudioBuffer<float> buffer (2, p.getBlockSize());
    juce::MidiBuffer midi;
    double sum = 0.0;
    int count = 0;
    for (int b = 0; b < blocks; ++b)
    {
        buffer.clear();
        p.processBlock (buffer, midi);
        for (int i = 0; i < buffer.getNumSamples(); ++i, ++count)
            sum += (double) buffer.getSample (0, i) * buffer.getSample (0, i);
    }
    return (float) std::sqrt (sum / std::max (count, 1));
}

/** Prepares the processor at 48 kHz in blocks of 512. */
inline void prepare (VornPolyProcessor& p)
{
    p.setRateAndBufferSizeDetails (48000.0, 512);
    p.prepareToPlay (48000.0, 512);
}
} // namespace vorn::poly::test
