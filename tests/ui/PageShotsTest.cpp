// Pictures of the MOD, FX and ORBIT pages for looking at: written only when VORN_SHOT_DIR
// names a folder.

#include "PageTestSupport.h"

#include "ui/pages/FxPage.h"
#include "ui/pages/ModPage.h"
#include "ui/pages/OrbitPage.h"

using namespace vorn::poly;
using namespace vorn::poly::test;
using namespace vorn::poly::ui;

namespace
{
void writePng (const juce::Image& image, const juce::String& name)
{
    const juce::File dir (juce::SystemStats::getEnvironmentVariable ("VORN_SHOT_DIR", {}));
    dir.createDirectory();
    const auto file = dir.getChildFile (name + ".png");
    file.deleteFile();
    juce::FileOutputStream out (file);
    juce::PNGImageFormat png;
    ASSERT_TRUE (out.openedOk() && png.writeImageToStream (image, out)) << file.getFullPathName();
}
} // namespace

TEST (PageShots, WritesEveryPageInBothSkins)
{
    if (juce::SystemStats::getEnvironmentVariable ("VORN_SHOT_DIR", {}).isEmpty())
        GTEST_SKIP() << "set VORN_SHOT_DIR to write the pictures";

    for (const auto skin : { Skin::Space, Skin::Vorn })
    {
        ScopedSkin scoped (skin);
        ScopedLookAndFeel lookAndFeel;
        lookAndFeel.lookAndFeel.applyColours();
        const juce::String suffix = skin == Skin::Space ? "-space" : "-vorn";

        VornPolyProcessor busy;
        busy.loadFactoryPreset (busiestPreset());
        setReal (busy, pid::lfo2_sync, 1.0f);
        {
            ModPage mod (busy);
            mod.setSize (pageWidth, pageHeight);
            writePng (paintPage (mod), "mod" + suffix);
            FxPage fx (busy);
            fx.setSize (pageWidth, pageHeight);
            writePng (paintPage (fx), "fx" + suffix);
        }

        VornPolyProcessor p;
        p.prepareToPlay (48000.0, 512);
        p.orbit.loadPattern (2);
        setReal (p, pid::orbit_run, 1.0f);
        setReal (p, pid::orbit_beams, 4.0f);
        OrbitPage orbit (p);
        orbit.setSize (pageWidth, pageHeight);
        play (p, 2.3, [&] (auto&) { orbit.orrery.timerCallback(); });
        writePng (paintPage (orbit), "orbit" + suffix);
        writePng (paintPage (orbit.orrery, 1.75f), "orrery-175" + suffix);

        setReal (p, pid::orbit_run, 0.0f);
        setReal (p, pid::orbit_source, 0.0f);
        play (p, 0.1, [] (auto&) {});
        orbit.orrery.timerCallback();
        writePng (paintPage (orbit), "orbit-stopped" + suffix);
    }
}
