#pragma once

#include "ui/Skin.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace vorn::poly
{
/** Drawn as if the mouse were over it: the real hover, or the "hover" property that
    previews and pictures of the kit set. */
inline bool drawsHovered (const juce::Component& c)
{
    return c.isMouseOverOrDragging() || (bool) c.getProperties()["hover"];
}

/** The editor's look: colours from the current skin's palette, the embedded Saira Condensed
    face for all text, and the drawing of buttons, menus, sliders and tooltips.

    Buttons read their "style" property ("tab", "preset", "icon", "acid"; anything else is a
    pill); rotary sliders read "bipolar". Every drawing call asks for the current palette, so
    switching the skin needs only applyColours() and a repaint. */
class LookAndFeel : public juce::LookAndFeel_V4
{
public:
    LookAndFeel();
    ~LookAndFeel() override;

    /** Writes the current palette into JUCE's colour table. */
    void applyColours();

    /** The "field" look of inactive buttons and read-outs. */
    static void drawField (juce::Graphics& g, juce::Rectangle<float> r, bool lit);

    /** The framed panel behind every section; an empty title draws none. */
    static void drawPanel (juce::Graphics& g, juce::Rectangle<float> r, float cornerSize, const juce::String& title);

    /** The keyboard focus ring, drawn just inside `r`. */
    static void drawFocusRing (juce::Graphics& g, juce::Rectangle<float> r, float cornerSize);

    /** Tooltip text laid out in lines of balanced length, at most `maxWidth` wide. */
    static juce::TextLayout tooltipLayout (const juce::String& text, float maxWidth);

    /** The text face (the default sans-serif typeface) at `height`. */
    static juce::Font font (float height);

    /** Headings: the display face under a glowing skin, else the text face. */
    static juce::Font heading (float height);

    /** A typeface made from font file bytes, or nullptr when the bytes hold no usable font. */
    static juce::Typeface::Ptr makeTypeface (const void* data, size_t size);

    bool hasEmbeddedTextFace() const noexcept { return textFace != nullptr; }

    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour,
                               bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
    void drawButtonText (juce::Graphics&, juce::TextButton&, bool shouldDrawButtonAsHighlighted,
                         bool shouldDrawButtonAsDown) override;

    void drawPopupMenuBackground (juce::Graphics&, int width, int height) override;
    juce::Font getPopupMenuFont() override;
    int getPopupMenuBorderSize() override;

    void drawLinearSlider (juce::Graphics&, int x, int y, int width, int height, float sliderPos, float minSliderPos,
                           float maxSliderPos, juce::Slider::SliderStyle, juce::Slider&) override;
    void drawRotarySlider (juce::Graphics&, int x, int y, int width, int height, float sliderPosProportional,
                           float rotaryStartAngle, float rotaryEndAngle, juce::Slider&) override;

    void drawCornerResizer (juce::Graphics&, int w, int h, bool isMouseOver, bool isMouseDragging) override;

    juce::Rectangle<int> getTooltipBounds (const juce::String& tipText, juce::Point<int> screenPos,
                                           juce::Rectangle<int> parentArea) override;
    void drawTooltip (juce::Graphics&, const juce::String& text, int width, int height) override;

private:
    juce::Typeface::Ptr textFace;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LookAndFeel)
};
} // namespace vorn::poly
