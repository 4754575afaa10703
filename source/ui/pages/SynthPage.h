#pragma once

#include "ui/controls/Pill.h"
#include "ui/controls/Section.h"
#include "ui/pages/LayerTabs.h"
#include "ui/pages/TextureDisplay.h"
#include "ui/pages/WaveDisplay.h"

#include <array>
#include <functional>
#include <memory>

namespace vorn::poly::ui
{
/** The second page, everything about the sound sources: layer A or B (oscillator, routing,
    filter and both envelopes, with a live wave preview) or the TEXTURE sample with its grains,
    chosen by the tabs, above the shared SOURCES, FM and OUTPUT. Layer B can lean on layer A's
    filter and envelopes (LINK TO A); letting go of the link starts B from A's settings. */
class SynthPage : public juce::Component,
                  public juce::Timer
{
public:
    enum View
    {
        layerA = 0,
        layerB = 1,
        texture = 2
    };

    /** One layer's block: OSC, ROUTING, FILTER, AMP ENV, FILTER ENV and the wave preview. */
    struct Layer
    {
        enum Part
        {
            osc,
            routing,
            filter,
            ampEnv,
            filterEnv,
            numParts
        };

        std::array<std::unique_ptr<Section>, numParts> sections;
        std::unique_ptr<WaveDisplay> wave;
    };

    explicit SynthPage (VornPolyProcessor& processor);
    ~SynthPage() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    /** Follows LINK TO A: B's filter and envelopes grey out while it is on. */
    void timerCallback() override;

    /** Shows LAYER A (0), LAYER B (1) or TEXTURE (2). */
    void showLayer (int view);
    int getView() const noexcept { return view; }

    /** LOAD: the sample dialog; the file chosen goes to loadTextureFile. */
    void loadTextureWithChooser();

    /** Loads `file` as the texture, as one undo step. A file that cannot be used changes
        nothing and says so on the status line. */
    bool loadTextureFile (const juce::File& file);

    /** CLEAR: no texture, and no missing one remembered either, as one undo step. */
    void clearTexture();

    /** Where status lines go; without it, to the processor's. */
    std::function<void (const juce::String&)> reportStatus;

    VornPolyProcessor& processor;
    Section textureSection, grainsSection;
    std::unique_ptr<TextureDisplay> textureDisplay;
    juce::TextButton* loadButton = nullptr;
    juce::TextButton* clearButton = nullptr;
    Section sourcesSection, fmSection, outputSection;
    std::array<Layer, 2> layers;
    LayerTabs layerTabs;
    std::unique_ptr<Pill> linkPill;

private:
    void buildLayer (int layer);
    void applyLink (bool on);
    void copyAToB();
    void status (const juce::String& text);

    std::unique_ptr<juce::FileChooser> chooser;
    int view = layerA;
    bool linked = true;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SynthPage)
};
} // namespace vorn::poly::ui
