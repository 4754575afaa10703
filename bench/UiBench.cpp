// Painting costs of the editor kit with JUCE's software renderer, per repaint.

#include "EditorLook.h"

#include "ui/controls/Section.h"
#include "ui/gallery/KitGallery.h"

using namespace vorn::poly;
using namespace vorn::poly::benchkit;

namespace
{
/** JUCE, a processor and the editor's look and feel as the desktop default. */
struct PaintBench
{
    // The benchmark's state goes straight to the look, so each run's argument reaches the look
    // before anything is painted.
    explicit PaintBench (const benchmark::State& state) : look (state) {}

    EditorLook look;
    // Declared after the look, so it is built after the look and destroyed before it.
    VornPolyProcessor processor;
};
} // namespace

static void BM_KnobRepaint (benchmark::State& state)
{
    PaintBench bench (state);
    auto& p = bench.processor;
    // Set before the knob is built, so every timed repaint shows the cutoff at 0.6 rather than its
    // default.
    p.param (pid::filter_cutoff).setValueNotifyingHost (0.6f);
    ui::Knob knob (p, pid::filter_cutoff, "CUTOFF", false);
    knob.setSize (60, 82);
    // The canvas is made once, outside the loop, so only paintWhole is timed.
    auto image = canvas (knob);

    for (auto _ : state)
        paintWhole (knob, image);
    skinLabel (state);
}
// Each benchmark runs twice, once with argument 1 and once with 0; the argument reaches the look
// through the state, and skinLabel names the run.
BENCHMARK (BM_KnobRepaint)->Arg (1)->Arg (0)->Unit (benchmark::kMicrosecond);

static void BM_SectionOfEightKnobs (benchmark::State& state)
{
    PaintBench bench (state);
    ui::Section section;
    section.title = "OSC A";
    for (int i = 0; i < 8; ++i)
        section.addKnob (bench.processor, pid::osc_a_shape + i, "KNOB");
    section.setSize (600, 170);
    auto image = canvas (section);

    for (auto _ : state)
        paintWhole (section, image);
    skinLabel (state);
}
BENCHMARK (BM_SectionOfEightKnobs)->Arg (1)->Arg (0)->Unit (benchmark::kMicrosecond);

static void BM_WholeKitGallery (benchmark::State& state)
{
    PaintBench bench (state);
    ui::prepareShowcase (bench.processor);
    ui::KitGallery gallery (bench.processor);
    gallery.setSkin (currentSkin());
    auto image = canvas (gallery);

    for (auto _ : state)
        paintWhole (gallery, image);
    skinLabel (state);
}
// Measured in milliseconds rather than microseconds, since one pass paints the whole gallery.
BENCHMARK (BM_WholeKitGallery)->Arg (1)->Arg (0)->Unit (benchmark::kMillisecond);
