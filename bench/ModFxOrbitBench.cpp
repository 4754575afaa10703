// The pages' running costs with JUCE's software renderer: one frame of the orrery
// (its 16 ms timer and a repaint) with sixteen planets and their trails, and a tick of every
// page timer while the pages are hidden, which must not repaint anything.

#include "EditorLook.h"

#include "ui/pages/FxPage.h"
#include "ui/pages/ModPage.h"
#include "ui/pages/OrbitPage.h"

using namespace vorn::poly;
using namespace vorn::poly::benchkit;

namespace
{
/** JUCE, a processor with a busy ORBIT, and the editor's look and feel as the default. */
struct PageBench
{
    explicit PageBench (const benchmark::State& state) : look (state)
    {
        juce::StringArray planets;
        for (int i = 0; i < OrbitPattern::numSlots; ++i)
            planets.add (juce::String (i % 4) + "," + juce::String (i * 4) + "," + juce::String (i % 12));
        processor.orbit.fromString (planets.joinIntoString (";"));
        set (pid::orbit_run, 1.0f);
        set (pid::orbit_beams, 4.0f);
    }

    void set (int index, float value)
    {
        auto& param = processor.param (index);
        param.setValueNotifyingHost (param.convertTo0to1 (value));
    }

    EditorLook look;
    VornPolyProcessor processor;
};
} // namespace

/** Target at scale 1.0 (second argument 100): at most 2.5 ms, so the 16 ms animation leaves
    the message thread mostly free. 175 is the editor's largest size. */
static void BM_OrreryFrame16Planets (benchmark::State& state)
{
    PageBench bench (state);
    ui::Orrery orrery (bench.processor);
    orrery.setSize (552, 552);
    const float scale = (float) state.range (1) / 100.0f;
    juce::Image image (juce::Image::ARGB, juce::roundToInt (552 * scale), juce::roundToInt (552 * scale), true, juce::SoftwareImageType());

    for (auto _ : state)
    {
        // Every planet and beam mid-flash, as in a busy pattern.
        orrery.planetFlash.fill (0.6f);
        orrery.beamFlash.fill (0.6f);
        orrery.timerCallback();
        juce::Graphics g (image);
        g.addTransform (juce::AffineTransform::scale (scale));
        orrery.paintEntireComponent (g, false);
    }
    skinLabel (state);
}
BENCHMARK (BM_OrreryFrame16Planets)->Args ({ 1, 100 })->Args ({ 0, 100 })->Args ({ 1, 175 })->Unit (benchmark::kMillisecond);

/** One tick of every page timer with the pages built but not showing. */
static void BM_HiddenPageTimers (benchmark::State& state)
{
    PageBench bench (state);
    ui::ModPage mod (bench.processor);
    ui::FxPage fx (bench.processor);
    ui::OrbitPage orbit (bench.processor);
    for (auto* page : std::initializer_list<juce::Component*> { &mod, &fx, &orbit })
    {
        page->setSize (952, 552);
        page->setVisible (false);
    }
    for (auto* timer : std::initializer_list<juce::Timer*> { &mod, &fx, &orbit.orrery })
        timer->stopTimer(); // ticked by hand below

    for (auto _ : state)
    {
        mod.timerCallback();
        fx.timerCallback();
        orbit.orrery.timerCallback();
    }
    skinLabel (state);
}
BENCHMARK (BM_HiddenPageTimers)->Arg (1)->Unit (benchmark::kMicrosecond);
