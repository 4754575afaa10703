/*
 * A framed panel that lays out its header items, optional side view and knob row on every resize,
 * and paints its title frame and an optional note over the children. Header items are placed right
 * to left, with nullptr entries standing for fixed gaps. The knobs share whatever width the side
 * view leaves. A popup click on the panel's own background opens a RESET menu. Choosing it
 * collects every "vornParam" found in the component tree and writes their defaults through one
 * setValues call.
 */
#include "ui/controls/Section.h"

#include "ui/LookAndFeel.h"
#include "ui/controls/Learnable.h"
#include "patch/HistoryNames.h"

namespace vorn::poly::ui
{
namespace
{
// Together with the constants below, this is in pixels relative to the section's own bounds.
constexpr int headerRight = 12; // the header row ends this far from the right edge
constexpr int headerY = 10;
constexpr int headerHeight = 22;
constexpr int headerSpacing = 6;
constexpr int emptySlot = 8;

/** Appends the "vornParam" of `c` and its descendants, depth first in child order, once each. */
void collectParams (juce::Component& c, std::vector<int>& out)
{
    if (const auto* v = c.getProperties().getVarPointer ("vornParam"))
    {
        const int index = (int) *v;
        // Duplicates are found by a linear search, so two controls on the same parameter yield a
        // single index, kept at its first position.
        if (std::find (out.begin(), out.end(), index) == out.end())
            out.push_back (index);
    }
    for (auto* child : c.getChildren())
        collectParams (*child, out);
}

/** Screen readers meet a section as a group named by its title. */
class SectionAccessibility : public juce::AccessibilityHandler
{
public:
    explicit SectionAccessibility (Section& s)
        : juce::AccessibilityHandler (s, juce::AccessibilityRole::group),
          section (s)
    {
    }

    juce::String getTitle() const override { return section.title; }

private:
    Section& section;
};

int headerWidth (juce::Component& c)
{
    // A text button is sized by its caption in the 12.5 font plus 22 of padding, and never
    // narrower than 44: a caption 30.2 wide gives ceil 31 + 22 = 53.
    if (auto* button = dynamic_cast<juce::TextButton*> (&c))
    {
        const float text = LookAndFeel::font (12.5f).getStringWidthFloat (button->getButtonText());
        return std::max (44, (int) std::ceil (text) + 22);
    }
    // Other items keep the width they were given, or take 56 while still zero wide.
    return c.getWidth() > 0 ? c.getWidth() : 56;
}
} // namespace

Section::Section() = default;

Section::~Section() = default;

Knob& Section::addKnob (VornPolyProcessor& processor, int paramIndex, const juce::String& label, bool big)
{
    knobs.push_back (std::make_unique<Knob> (processor, paramIndex, label, big));
    addAndMakeVisible (*knobs.back());
    return *knobs.back();
}

void Section::addHeaderGap()
{
    header.push_back (nullptr);
}

void Section::paint (juce::Graphics& g)
{
    LookAndFeel::drawPanel (g, getLocalBounds().toFloat(), 10.0f, title);
}

void Section::paintOverChildren (juce::Graphics& g)
{
    if (note.isEmpty())
        return;
    g.setColour (palette().text);
    g.setFont (LookAndFeel::heading (14.0f));
    g.drawText (note, juce::Rectangle<int> (0, 40, getWidth(), std::max (getHeight() - 40, 0)), juce::Justification::centred,
                true);
}

void Section::resized()
{
    const int w = getWidth(), h = getHeight();

    // Walking the header backwards places the last added item rightmost. For a width of 300, x
    // starts at 288, and an item 53 wide goes at 235..288, leaving x at 288 - 59 = 229 for the
    // next one.
    int x = w - headerRight;
    for (auto it = header.rbegin(); it != header.rend(); ++it)
    {
        if (*it == nullptr)
        {
            x -= emptySlot;
            continue;
        }
        const int width = headerWidth (**it);
        (*it)->setBounds (x - width, headerY, width, headerHeight);
        x -= width + headerSpacing;
    }

    // The margins take 16, and a section 16 or narrower gets no room rather than a negative width.
    int room = w < 17 ? 0 : w - 16;
    // This works out to h - 60 with a floor of 0: h = 100 gives 40, and h = 50 gives max (10, 20)
    // - 20 = 0.
    const int row = std::max (h - 40, 20) - 20;
    int knobX = 8;
    if (side != nullptr)
    {
        // The side view takes up to sideWidth of the room, never more than there is. The knobs
        // then start just after it and share only what remains.
        const int s = std::min (room, sideWidth);
        side->setBounds (14, 54, std::max (s - 12, 0), std::max (h - 40, 28) - 28);
        room -= s;
        knobX = s + 8;
    }

    if (knobs.empty())
        return;
    // Integer division leaves any remainder unused at the right. For example, 584 across 8 knobs
    // gives 73 each, and min (each, left) keeps the total within room.
    const int each = room / (int) knobs.size();
    int left = room;
    for (auto& knob : knobs)
    {
        const int width = std::min (each, left);
        knob->setBounds (knobX, 50, width, row);
        knobX += width;
        left -= width;
    }
}

std::vector<int> Section::params()
{
    std::vector<int> indices;
    collectParams (*this, indices);
    return indices;
}

std::unique_ptr<juce::AccessibilityHandler> Section::createAccessibilityHandler()
{
    return std::make_unique<SectionAccessibility> (*this);
}

VornPolyProcessor* Section::findProcessor() const
{
    if (auto* editor = findParentComponentOfClass<juce::AudioProcessorEditor>())
        return dynamic_cast<VornPolyProcessor*> (editor->getAudioProcessor());
    return nullptr;
}

void Section::mouseDown (const juce::MouseEvent& e)
{
    // The eventComponent check restricts this to clicks on the panel itself. Clicks on child
    // controls come here too, but their own handlers deal with them.
    if (isPopupClick (e) && e.eventComponent == this)
        showResetMenu();
}

void Section::showResetMenu()
{
    auto* processor = findProcessor();
    if (title.isEmpty() || processor == nullptr || params().empty())
        return;

    juce::PopupMenu menu;
    menu.addSectionHeader (title);
    menu.addItem (1, "RESET " + title + "  (everything in this panel back to the start; UNDO takes it back)");
    // The menu is asynchronous, so the section may be gone when it returns. The SafePointer is
    // checked before anything is reset, and result 1 is the only item.
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (this),
                        [safe = juce::Component::SafePointer<Section> (this), processor] (int result)
                        {
                            if (safe != nullptr && result == 1)
                                safe->resetToDefaults (*processor);
                        });
}

void Section::resetToDefaults (VornPolyProcessor& processor)
{
    // Starting from a full copy of the current values, only this section's parameters are changed.
    // Every change then goes through a single setValues call under one history name.
    auto values = processor.currentValues();
    for (const int index : params())
        values[(size_t) index] = getParamSpec (index).def;
    processor.setValues (values, historyName ("RESET  " + title));
}
} // namespace vorn::poly::ui
