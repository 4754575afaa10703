#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace vorn::poly::ui
{
/** The SYNTH page's three-way switch: LAYER A, LAYER B, TEXTURE. The arrow keys move it too. */
class LayerTabs : public juce::Component
{
public:
    LayerTabs();

    void paint (juce::Graphics& g) override;
    void mouseDown (const juce::MouseEvent& e) override;
    bool keyPressed (const juce::KeyPress& key) override;

    /** The tab under x. */
    int indexAt (int x) const;

    int selected = 0;
    std::function<void (int)> onSelect;

private:
    void select (int index);
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LayerTabs)
};
} // namespace vorn::poly::ui
