#pragma once

#include "ui/controls/Knob.h"

#include <memory>
#include <vector>

namespace vorn::poly::ui
{
/** The framed panel that arranges a group of controls: a title, header items right-aligned
    in the title row, an optional side display, and a row of knobs sharing the rest. A popup
    click on its own area offers to reset everything in it as one undo step. */
class Section : public juce::Component
{
public:
    Section();
    ~Section() override;

    /** Adds a knob to the row (in order) and returns it. */
    Knob& addKnob (VornPolyProcessor& processor, int paramIndex, const juce::String& label, bool big = false);

    /** Adds a header item (laid out right to left, so the last added sits rightmost). */
    template <typename C, typename... Args>
    C& addHeader (Args&&... args)
    {
        auto item = std::make_unique<C> (std::forward<Args> (args)...);
        auto& ref = *item;
        addAndMakeVisible (ref);
        header.push_back (std::move (item));
        return ref;
    }

    /** Leaves an 8-unit gap among the header items. */
    void addHeaderGap();

    /** Adds a child that the page places itself. */
    template <typename C, typename... Args>
    C& addFloating (Args&&... args)
    {
        auto item = std::make_unique<C> (std::forward<Args> (args)...);
        auto& ref = *item;
        addAndMakeVisible (ref);
        floating.push_back (std::move (item));
        return ref;
    }

    void paint (juce::Graphics& g) override;
    void paintOverChildren (juce::Graphics& g) override;
    void resized() override;
    void mouseDown (const juce::MouseEvent& e) override;

    /** The parameters of every learnable control in the section. */
    std::vector<int> params();

    /** Offers the RESET menu; nothing without a title, a learnable control or a processor. */
    void showResetMenu();

    /** Puts every parameter of the section back to its default as one undo step
        "RESET  " + title; records nothing when all are there already. */
    void resetToDefaults (VornPolyProcessor& processor);

    juce::String title;
    juce::String note;
    std::vector<std::unique_ptr<Knob>> knobs;
    std::vector<std::unique_ptr<juce::Component>> header; // nullptr is an empty slot
    std::vector<std::unique_ptr<juce::Component>> floating;
    juce::Component* side = nullptr;
    int sideWidth = 0;

private:
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;
    VornPolyProcessor* findProcessor() const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Section)
};
} // namespace vorn::poly::ui
