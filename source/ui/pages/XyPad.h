#pragma once

#include "VornPolyProcessor.h"

#include <array>
#include <memory>

namespace vorn::poly::ui
{
/** The PAD page's square: dragging moves TONE (across) and EVOLVE (up) in one gesture, a
    short trail follows the finger, and the output runs behind it as an oscilloscope trace
    locked to a rising zero crossing. */
class XyPad : public juce::Component,
              public juce::Timer
{
public:
    static constexpr float margin = 18.0f;
    static constexpr int trailSize = 24;
    static constexpr int scopePoints = 512;

    explicit XyPad (VornPolyProcessor& processor);
    ~XyPad() override;

    void paint (juce::Graphics& g) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;

    /** Follows the scope ring; repaints only when the trace moved. */
    void timerCallback() override;

    /** The pad position (0..1 each, up is high) under a mouse position. */
    juce::Point<float> positionAt (juce::Point<float> mouse) const;

    /** Where a pad position (0..1 each) is drawn. */
    juce::Point<float> pointFor (float x, float y) const;

    const std::array<float, scopePoints>& getScope() const noexcept { return scope; }

    float xValue = 0.0f; // TONE
    float yValue = 0.0f; // EVOLVE

private:
    void moveTo (juce::Point<float> mouse);
    void paintBackground (juce::Graphics& g, float iw, float ih) const;
    void paintTrace (juce::Graphics& g, float iw, float ih) const;
    void paintAxisNames (juce::Graphics& g) const;

    VornPolyProcessor& processor;
    std::unique_ptr<juce::ParameterAttachment> xAttachment, yAttachment;
    std::array<juce::Point<float>, trailSize> trail;
    int trailWrite = 0;
    std::array<float, scopePoints> scope {};
    std::array<float, 2 * scopePoints> latest {};
    bool dragging = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XyPad)
};
} // namespace vorn::poly::ui
