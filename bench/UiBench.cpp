// Painting costs of the editor kit with JUCE's software renderer, per repaint.

#include "ui/LookAndFeel.h"
#include "ui/controls/Section.h"
#include "ui/gallery/KitGallery.h"

#include <benchmark/benchmark.h>

using namespace vorn::poly;

namespace
{
/** JUCE, a processor and the editor's look and feel as the desktop default. */
struct PaintBench
{
    explicit PaintBench (const benchmark::State& state)
    {
        currentSkin() = state.range (0) == 0 ? Skin::Vorn : Skin::Space;
        lookAndFeel.applyColours();
        juce::LookAndFeel::setDefaultLookAndFeel (&lookAndFeel);
    }

    ~PaintBench()
    {
        juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
        currentSkin() = Skin::Space;
    }

    /** Paints `c` into `image` as a repaint of the whole component does. The image is not
        cleared in between: what lies behind belongs to the parent's paint, and blending costs
        the same whatever the pixels hold. */
    static void paint (juce::Component& c, juce::Image& image)
    {
        juce::Graphics g (image);
        c.paintEntireComponent (g, false);
    }

    juce::ScopedJuceInitialiser_GUI gui;
    VornPolyProcessor processor;
    LookAndFeel lookAndFeel;
};

juce::Image canvas (const juce::Component& c)
{
    return { juce::Image::ARGB, c.getWidth(), c.getHeight(), true, juce::SoftwareImageType() };
}

void skinLabel (benchmark::State& state)
{
    state.SetLabel (state.range (0) == 0 ? "VORN" : "SPACE");
}
} // namespace

static void BM_KnobRepaint (benchmark::State& state)
{
    PaintBench bench (state);
    auto& p = bench.processor;
    p.param (pid::filter_cutoff).setValueNotifyingHost (0.6f);
    ui::Knob knob (p, pid::filter_cutoff, "CUTOFF", false);
    knob.setSize (60, 82);
    auto image = canvas (knob);

    for (auto _ : state)
        PaintBench::paint (knob, image);
    skinLabel (state);
}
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
        PaintBench::paint (section, image);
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
        PaintBench::paint (gallery, image);
    skinLabel (state);
}
BENCHMARK (BM_WholeKitGallery)->Arg (1)->Arg (0)->Unit (benchmark::kMillisecond);
