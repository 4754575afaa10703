#pragma once

#include "ui/pages/WavePreview.h"

#include "VornPolyProcessor.h"

namespace vorn::poly::ui
{
/** The live picture of one layer's oscillator: two cycles of its wave as the knobs set it,
    with sync, FM and feedback bending it, or the SUPER stack's saws, and a caption. It only
    repaints when one of the settings it draws from has changed. */
class WaveDisplay : public juce::Component,
                    public juce::Timer
{
public:
    WaveDisplay (VornPolyProcessor& processor, int layer);

    void paint (juce::Graphics& g) override;
    void resized() override;

    /** Reads the settings; rebuilds and repaints when any changed. */
    void timerCallback() override;

    /** Rebuilds the picture when the settings changed; true when it did (and repainted). */
    bool refresh();

    const WaveSettings& getSettings() const noexcept { return settings; }
    juce::String getCaption() const { return settings.caption (layer); }
    bool showsSuper() const noexcept { return settings.showsSuper (layer); }

    const int layer;

private:
    void rebuild();

    VornPolyProcessor& processor;
    std::array<float, WaveSettings::count> last {};
    WaveSettings settings;
    juce::Path traces[3]; // the single trace, or the SUPER view's lower, centre and upper saw
    int numTraces = 0;
    juce::String caption;
    bool hasRead = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WaveDisplay)
};
} // namespace vorn::poly::ui
