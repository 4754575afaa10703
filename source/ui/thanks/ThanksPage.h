#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

namespace vorn::thanks
{
/** The credits: a full-window overlay listing the people this synthesizer is built on, in
    centred, widely spaced capitals that fade in line by line. Names shrink (down to 11) to
    fit the window, then the list scrolls; a list shorter than the window sits in its middle.
    Any click, Return, Escape or Space closes it. */
class Page : public juce::Component,
             private juce::Timer
{
public:
    /** One laid-out line or name. */
    struct Item
    {
        enum Style
        {
            large = 1,
            sentence = 2,
            smallHeading = 3,
            name = 4
        };

        juce::String text;
        juce::Font font;
        float x = 0, y = 0, width = 0, height = 0;
        int style = sentence;
        float sequence = 0; // order of creation: lines fade in one after another

        juce::Rectangle<float> bounds() const { return { x, y, width, height }; }
    };

    Page();
    ~Page() override;

    /** The page's lettering at `size` with `kerning` as the extra kerning factor. */
    static juce::Font engraved (float size, float kerning);

    /** Shows the page over the whole of `owner`, on top, fading in from the start. */
    void open (juce::Component& owner);

    /** Stops the animation and hides the page. */
    void close();

    void scrollBy (float deltaPx);

    float getScroll() const noexcept { return scroll; }
    float getContentHeight() const noexcept { return contentHeight; }
    float getViewHeight() const noexcept { return (float) getHeight() - 30.0f; }
    float getNameSize() const noexcept { return nameSize; }
    int getHovered() const noexcept { return hovered; }
    const std::vector<Item>& getItems() const noexcept { return items; }

    /** The hint at the bottom: it mentions scrolling only when there is something to scroll. */
    juce::String hint() const;

    /** How far item `sequence` has faded in after `elapsedSeconds` (0 .. 1). */
    static float fadeIn (float sequence, float elapsedSeconds);

    void paint (juce::Graphics& g) override;
    void resized() override;
    void mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;
    void mouseMove (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    bool keyPressed (const juce::KeyPress& key) override;
    void visibilityChanged() override;

    /** Runs after the page closed itself (click or key). */
    std::function<void()> onClose;

    /** Seconds since opening; the fade-in reads it. */
    float elapsed = 0;

private:
    void timerCallback() override;
    bool layout (float size);
    int nameAt (juce::Point<float> p) const;
    float maxScroll() const;

    std::vector<Item> items;
    float scroll = 0, contentHeight = 0, nameSize = 17;
    int hovered = -1;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Page)
};
} // namespace vorn::thanks
