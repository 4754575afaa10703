/*
 * Draws a three-way tab strip as equal thirds with a highlight on the chosen tab. Mouse clicks and
 * the left and right arrow keys all go through select, which repaints and calls onSelect only when
 * the choice changes. Setting `selected` directly does neither. Screen readers get a read-only
 * value holding the chosen tab's name.
 */
#include "ui/pages/LayerTabs.h"

#include "ui/LookAndFeel.h"

namespace vorn::poly::ui
{
namespace
{
const char* const names[] = { "LAYER A", "LAYER B", "TEXTURE" };
// Must equal the number of entries in names.
constexpr int numTabs = 3;

/** Screen readers meet the tabs as a list with the chosen one as its value. */
class TabsAccessibility : public juce::AccessibilityHandler
{
public:
    explicit TabsAccessibility (LayerTabs& t)
        : juce::AccessibilityHandler (t, juce::AccessibilityRole::comboBox, {},
                                      { std::make_unique<Value> (t) })
    {
    }

private:
    struct Value : juce::AccessibilityTextValueInterface
    {
        explicit Value (LayerTabs& t) : tabs (t) {}
        bool isReadOnly() const override { return true; }
        // Clamped because `selected` is public and may be set outside 0..2.
        juce::String getCurrentValueAsString() const override { return names[juce::jlimit (0, numTabs - 1, tabs.selected)]; }
        void setValueAsString (const juce::String&) override {}
        LayerTabs& tabs;
    };
};
} // namespace

LayerTabs::LayerTabs()
{
    setWantsKeyboardFocus (true);
    setTitle ("SYNTH view");
}

int LayerTabs::indexAt (int x) const
{
    // Example: width 300, x = 150 gives 3 * 150 / 300 = 1, LAYER B. Points left of or beyond the
    // strip are clamped to the end tabs, and the width floor of 1 avoids a divide by zero.
    return juce::jlimit (0, numTabs - 1, numTabs * x / std::max (getWidth(), 1));
}

void LayerTabs::select (int index)
{
    // A click on the tab already chosen neither repaints nor calls onSelect.
    if (index == selected)
        return;
    selected = index;
    repaint();
    if (onSelect)
        onSelect (index);
}

void LayerTabs::mouseDown (const juce::MouseEvent& e)
{
    select (indexAt (e.x));
}

bool LayerTabs::keyPressed (const juce::KeyPress& key)
{
    // At either end the arrow key is still reported as handled, though select makes no change.
    if (key.isKeyCode (juce::KeyPress::leftKey))
        select (std::max (selected - 1, 0));
    else if (key.isKeyCode (juce::KeyPress::rightKey))
        select (std::min (selected + 1, numTabs - 1));
    else
        return false;
    return true;
}

void LayerTabs::paint (juce::Graphics& g)
{
    const auto& p = palette();
    const float w = (float) getWidth(), h = (float) getHeight();
    g.setFont (LookAndFeel::heading (14.0f));

    for (int i = 0; i < numTabs; ++i)
    {
        // Each third is inset 2 px per side, leaving 4 px between tabs.
        const juce::Rectangle<float> tab ((float) i * w / 3.0f + 2.0f, 0.0f, w / 3.0f - 4.0f, h);
        if (i == selected)
        {
            // The glow palette draws a nearly square tab with a translucent accent fill. The other
            // palettes draw a pill with rounded ends and the panel colour.
            const float corner = p.glow ? 3.0f : h / 2.0f;
            g.setColour (p.glow ? withAlphaByte (p.accent, 0x24) : p.panel);
            g.fillRoundedRectangle (tab, corner);
            g.setColour (p.accent);
            g.drawRoundedRectangle (tab.reduced (0.6f), corner, 1.2f);
        }
        g.setColour (i == selected ? p.text : p.textDim);
        g.drawText (names[i], tab, juce::Justification::centred, true);
    }
}

std::unique_ptr<juce::AccessibilityHandler> LayerTabs::createAccessibilityHandler()
{
    return std::make_unique<TabsAccessibility> (*this);
}
} // namespace vorn::poly::ui
