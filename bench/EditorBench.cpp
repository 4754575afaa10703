// The editor shell: a whole repaint of the editor with JUCE's software renderer, and the
// 83 ms timer's tick when nothing has changed.

#include "VornPolyEditor.h"

#include <benchmark/benchmark.h>

using namespace vorn::poly;

namespace
{
/** JUCE, a processor and an editor with its settings kept out of the user's. */
struct EditorBench
{
    // HOME is pointed at a fresh temporary directory before the editor is built, so anything the
    // editor reads or writes under the home directory lands there instead of in the user's. This
    // happens in the body, after the processor member already exists.
    explicit EditorBench (Skin skin, double scale, int page = 0)
    {
        setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
        processor.loadFactoryPreset (1);
        editor = std::make_unique<VornPolyEditor> (processor);
        editor->applySkin (skin, false);
        editor->setScale (scale);
        editor->showPage (page);
        // One tick runs before any timing. The idle-tick benchmark then measures ticks where the
        // timer's state is already up to date.
        editor->timerCallback();
    }

    ~EditorBench()
    {
        // The editor is destroyed first, while the processor it was built on still exists. Only
        // then are the global skin reset and the settings directory removed.
        editor.reset();
        // The skin is global, so it goes back to SPACE whatever this run chose, and the next
        // benchmark starts the same way.
        currentSkin() = Skin::Space;
        home.deleteRecursively();
    }

    juce::ScopedJuceInitialiser_GUI gui;
    // The name is one not yet taken in the temp folder, so a run never reuses another run's
    // settings.
    juce::File home = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("vorn-bench", "", false);
    VornPolyProcessor processor;
    std::unique_ptr<VornPolyEditor> editor;
};

Skin skinOf (const benchmark::State& state)
{
    // Zero picks VORN and any other value SPACE. The argument list gives 1 first, so SPACE runs
    // before VORN.
    return state.range (0) == 0 ? Skin::Vorn : Skin::Space;
}
} // namespace

static void BM_WholeEditorPaint (benchmark::State& state)
{
    // The second argument is a percentage: 175 gives a scale of 1.75.
    const double scale = (double) state.range (1) / 100.0;
    EditorBench bench (skinOf (state), scale, (int) state.range (2));
    auto& editor = *bench.editor;
    // The image takes the editor's size after setScale and is cleared once. Later frames paint
    // over the previous one.
    juce::Image image (juce::Image::ARGB, editor.getWidth(), editor.getHeight(), true, juce::SoftwareImageType());

    for (auto _ : state)
    {
        juce::Graphics g (image);
        editor.paintEntireComponent (g, true);
    }
    // The third argument indexes this table, so its range must stay 0 to 4, as in ArgsProduct
    // below.
    static const char* const pages[] = { "PAD", "SYNTH", "MOD", "FX", "ORBIT" };
    state.SetLabel ((juce::String (skinOf (state) == Skin::Vorn ? "VORN " : "SPACE ") + juce::String (state.range (1)) + " % "
                     + pages[state.range (2)])
                        .toStdString());
}
// This gives 2 skins × 2 scales × 5 pages = 20 runs.
BENCHMARK (BM_WholeEditorPaint)
    ->ArgsProduct ({ { 1, 0 }, { 100, 175 }, { 0, 1, 2, 3, 4 } })
    ->Unit (benchmark::kMillisecond);

static void BM_IdleTimerTick (benchmark::State& state)
{
    EditorBench bench (Skin::Space, 1.0);
    auto& editor = *bench.editor;

    for (auto _ : state)
        editor.timerCallback();
}
BENCHMARK (BM_IdleTimerTick)->Unit (benchmark::kMicrosecond);
