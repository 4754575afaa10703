#pragma once

#include "VornPolyProcessor.h"
#include "ui/Skin.h"
#include "ui/controls/KeyboardFocus.h"

#include <array>
#include <memory>

namespace vorn::poly::ui
{
/** The PAD page's square: dragging moves TONE (across) and EVOLVE (up) in one gesture, a
    short trail follows the finger, and the output runs behind it as an oscilloscope trace
    locked to a rising zero crossing. With the keyboard focus the arrow keys move the puck
    (shift: in bigger steps), each press one undo step. */
class XyPad : public Focusable<juce::Component>,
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
    bool keyPressed (const juce::KeyPress& key) override;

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
    void drawBackground (juce::Graphics& g, float iw, float ih);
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

    // The target, grid and axis names change only with the skin, the size and the scale, so
    // they are drawn once into an image and copied every frame.
    juce::Image background;
    Skin backgroundSkin = Skin::Space;
    float backgroundScale = 0.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XyPad)
};
} // namespace vorn::poly::ui
