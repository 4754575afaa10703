// One animation frame of each live display of the PAD and SYNTH pages: the timer's work plus
// the repaint of that component alone, with JUCE's software renderer at scale 1.0.

#include "EditorLook.h"

#include "ui/gallery/PageScene.h"
#include "ui/pages/TextureDisplay.h"
#include "ui/pages/WaveDisplay.h"
#include "ui/pages/XyPad.h"

#include <cmath>

using namespace vorn::poly;
using namespace vorn::poly::benchkit;

namespace
{
/** JUCE, a prepared processor with a key held, and the editor's look in the skin of range(0). */
struct FrameBench
{
    // The look member is built before this body runs, so the skin and default look are in place
    // before the processor is prepared.
    explicit FrameBench (const benchmark::State& state) : look (state)
    {
        // The rate and block size are set before prepareToPlay, so the processor's own
        // getSampleRate and getBlockSize report 48 kHz and 512.
        processor.setRateAndBufferSizeDetails (48000.0, 512);
        processor.prepareToPlay (48000.0, 512);
    }

    /** The audio the display follows moves on between frames, outside the timing. */
    void nextBlock (benchmark::State& state)
    {
        state.PauseTiming();
        // Each block starts from silence in both channels of the 2 × 512 buffer.
        buffer.clear();
        processor.processBlock (buffer, midi);
        state.ResumeTiming();
    }

    EditorLook look;
    VornPolyProcessor processor;
    juce::AudioBuffer<float> buffer { 2, 512 };
    juce::MidiBuffer midi;
};

/** A second of struck partials, for the grains to read. */
juce::File writeTexture()
{
    const auto file = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("vorn-bench-texture.wav");
    // This is one second at 44.1 kHz. The envelope falls by 1/e every 12000 samples, and a step of
    // 0.05 rad per sample is about 351 Hz.
    std::vector<float> frames (44100);
    for (size_t i = 0; i < frames.size(); ++i)
        frames[i] = 0.5f * std::exp (-(float) i / 12000.0f) * std::sin ((float) i * 0.05f);
    // Any earlier file is removed, so the new stream starts on an empty file.
    file.deleteFile();
    juce::WavAudioFormat wav;
    // The writer owns the stream. It is destroyed when this function returns, so the file is
    // complete before the caller loads it.
    std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (new juce::FileOutputStream (file), 44100.0, 1, 16, {}, 0));
    const float* channels[] = { frames.data() };
    writer->writeFromFloatArrays (channels, 1, (int) frames.size());
    return file;
}
} // namespace

static void BM_XyPadFrame (benchmark::State& state)
{
    FrameBench bench (state);
    ui::XyPad pad (bench.processor);
    pad.setSize (452, 452);
    ui::holdNotes (bench.processor, { 48, 55, 60 }, 0.5);
    auto image = canvas (pad);

    for (auto _ : state)
    {
        bench.nextBlock (state);
        pad.timerCallback();
        paintWhole (pad, image);
    }
    skinLabel (state);
}
BENCHMARK (BM_XyPadFrame)->Arg (1)->Arg (0)->Unit (benchmark::kMillisecond);

static void BM_TextureDisplayFrame (benchmark::State& state)
{
    FrameBench bench (state);
    const auto file = writeTexture();
    bench.processor.loadTexture (file);
    auto& level = bench.processor.param (pid::tex_level);
    // This value is normalised, so 1.0 sets the level to the top of its range.
    level.setValueNotifyingHost (1.0f);
    ui::TextureDisplay display (bench.processor);
    display.setSize (924, 122);
    ui::holdNotes (bench.processor, { 48, 60 }, 0.5, [&] { display.timerCallback(); });
    auto image = canvas (display);

    for (auto _ : state)
    {
        bench.nextBlock (state);
        display.timerCallback();
        paintWhole (display, image);
    }
    // The count comes from the last frame drawn.
    state.counters["grains"] = display.visibleGrains();
    skinLabel (state);
    // The temporary sample is removed once the run is over.
    file.deleteFile();
}
BENCHMARK (BM_TextureDisplayFrame)->Arg (1)->Arg (0)->Unit (benchmark::kMillisecond);

static void BM_WaveDisplayFrame (benchmark::State& state)
{
    FrameBench bench (state);
    auto& fm = bench.processor.param (pid::fm_b_a);
    // This is a normalised value, not a value in the parameter's own units.
    bench.processor.param (pid::fm_feedback_a).setValueNotifyingHost (0.3f);
    ui::WaveDisplay display (bench.processor, 0);
    display.setSize (138, 102);
    auto image = canvas (display);

    int frame = 0;
    for (auto _ : state)
    {
        // A knob moving: every frame draws a new wave.
        state.PauseTiming();
        // The normalised value steps 0.01 to 0.99, then 0.0 every hundredth frame, so every frame
        // sets a different value from the one before.
        fm.setValueNotifyingHost ((float) (++frame % 100) / 100.0f);
        state.ResumeTiming();
        // The component is painted only when refresh returns true.
        if (display.refresh())
            paintWhole (display, image);
    }
    skinLabel (state);
}
BENCHMARK (BM_WaveDisplayFrame)->Arg (1)->Arg (0)->Unit (benchmark::kMillisecond);

static void BM_WaveDisplayUnchanged (benchmark::State& state)
{
    FrameBench bench (state);
    ui::WaveDisplay display (bench.processor, 0);
    display.setSize (138, 102);
    auto image = canvas (display);

    int repaints = 0;
    for (auto _ : state)
        if (display.refresh())
        {
            ++repaints;
            paintWhole (display, image);
        }
    // This is the total over the whole run, not a per-iteration average.
    state.counters["repaints"] = repaints;
    skinLabel (state);
}
BENCHMARK (BM_WaveDisplayUnchanged)->Arg (1)->Arg (0)->Unit (benchmark::kMicrosecond);
