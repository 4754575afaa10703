#pragma once

#include "VornPolyProcessor.h"

#include <array>
#include <memory>
#include <vector>

namespace vorn::poly::ui
{
/** The texture sample at a glance: its overview, the POSITION marker with the SPRAY window
    around it, and the grains the voices start, fading with age. Dragging sets POSITION. The
    editor lights it up while files are dragged over the window. */
class TextureDisplay : public juce::Component,
                       public juce::Timer
{
public:
    static constexpr int maxPeaks = 600;
    static constexpr int numGrains = GrainDisplay::size;

    explicit TextureDisplay (VornPolyProcessor& processor);
    ~TextureDisplay() override;

    void paint (juce::Graphics& g) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;

    /** Follows the texture and the grains; repaints while anything on it moves. */
    void timerCallback() override;

    /** The outline and hint in the accent while files are dragged over the editor. */
    void setDropHighlight (bool on);
    bool isDropHighlighted() const noexcept { return dropHighlight; }

    /** The overview's (min, max) pairs, one per column; empty without a sample. */
    const std::vector<std::pair<float, float>>& getPeaks() const noexcept { return peaks; }

    /** The grains drawn now (position >= 0 and not yet faded). */
    int visibleGrains() const noexcept;

    /** What the display shows of the sample: copied when it appears, so drawing never
        touches a sample the processor may have replaced since. */
    struct Shown
    {
        bool present = false;
        juce::String name;
        int frames = 0;
        double sampleRate = 0.0;
    };
    const Shown& getShown() const noexcept { return shown; }

    float position = 0.0f; // tex_position
    float spray = 0.0f;    // tex_spray, as last drawn

private:
    bool followTexture();
    void setPositionFrom (float mouseX);

    VornPolyProcessor& processor;
    std::unique_ptr<juce::ParameterAttachment> attachment;
    const TextureSample* seen = nullptr;
    Shown shown;
    juce::String missingPath; // the sound's sample that could not be found, as last drawn
    std::vector<std::pair<float, float>> peaks;
    std::array<float, numGrains> grainPositions {};
    std::array<float, numGrains> grainAges {};
    bool dropHighlight = false;
    bool dragging = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TextureDisplay)
};
} // namespace vorn::poly::ui
