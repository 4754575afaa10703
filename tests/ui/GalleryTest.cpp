/*
 * Checks the KitGallery control set for accessibility titles, roles, values and help text. It also
 * checks Tab traversal, skin colours, and that repeated builds leave nothing behind. roleOf gives
 * the role each control class is expected to report. collect gathers every handler reachable from
 * the gallery's root handler, so reachability can be tested per control. Each test builds its own
 * processor and gallery, and usually wraps the gallery in a Window so focus and keys work.
 */
#include "UiTestSupport.h"

#include "ui/HelpTexts.h"
#include "ui/gallery/KitGallery.h"

#include <set>

using namespace vorn::poly;
using namespace vorn::poly::test;
using namespace vorn::poly::ui;

namespace
{
// Maps a control's class to the role its handler should report. Knobs are sliders, Pill and
// TargetPill are toggle buttons, and Chip and Segmented are combo boxes. Any other control, such
// as the gallery's keys, is expected to be a plain button.
juce::AccessibilityRole roleOf (juce::Component& c)
{
    if (dynamic_cast<Knob*> (&c) != nullptr)
        return juce::AccessibilityRole::slider;
    if (dynamic_cast<Pill*> (&c) != nullptr || dynamic_cast<TargetPill*> (&c) != nullptr)
        return juce::AccessibilityRole::toggleButton;
    if (dynamic_cast<Chip*> (&c) != nullptr || dynamic_cast<Segmented*> (&c) != nullptr)
        return juce::AccessibilityRole::comboBox;
    return juce::AccessibilityRole::button;
}

// Depth-first walk from h through all children. The set keeps each handler once, so a later
// count() is only ever 0 or 1.
void collect (juce::AccessibilityHandler& h, std::set<juce::AccessibilityHandler*>& out)
{
    out.insert (&h);
    for (auto* child : h.getChildren())
        collect (*child, out);
}
} // namespace

TEST (Gallery, EveryControlTellsScreenReadersItsTitleRoleValueAndHelp)
{
    VornPolyProcessor processor;
    KitGallery gallery (processor);
    Window window (gallery);

    std::set<juce::AccessibilityHandler*> tree;
    ASSERT_NE (gallery.getAccessibilityHandler(), nullptr);
    collect (*gallery.getAccessibilityHandler(), tree);

    const auto controls = gallery.controls();
    // Guards the loop below. An empty or near-empty control list would otherwise pass every
    // per-control check without testing anything.
    EXPECT_GT (controls.size(), 40u);
    for (auto* c : controls)
    {
        auto* h = c->getAccessibilityHandler();
        ASSERT_NE (h, nullptr);
        SCOPED_TRACE (h->getTitle());
        EXPECT_TRUE (h->getTitle().isNotEmpty());
        EXPECT_EQ (h->getRole(), roleOf (*c));
        // JUCE leaves disabled components out of the tree, as it leaves them out of Tab.
        EXPECT_EQ (tree.count (h), c->isEnabled() ? 1u : 0u) << "reachable from the window";

        // Controls bound to a parameter carry its index under "vornParam". For these, the title
        // must be the parameter's spec name. The value must start with the parameter's own text,
        // so a suffix is allowed. The description must be the help text for that index, except
        // that a TargetPill is checked against its own tooltip.
        if (const auto* index = c->getProperties().getVarPointer ("vornParam"))
        {
            auto& param = processor.param ((int) *index);
            EXPECT_EQ (h->getTitle(), getParamSpec ((int) *index).name);
            ASSERT_NE (h->getValueInterface(), nullptr);
            EXPECT_TRUE (h->getValueInterface()->getCurrentValueAsString().startsWith (param.getCurrentValueAsText()));
            const auto help = dynamic_cast<TargetPill*> (c) != nullptr ? static_cast<TargetPill*> (c)->getTooltip() : getHelp ((int) *index);
            EXPECT_EQ (h->getDescription(), help);
        }
    }

    // The dial inside a knob is not a second slider for the reader.
    for (auto* h : tree)
        EXPECT_EQ (dynamic_cast<Knob*> (h->getComponent().getParentComponent()), nullptr) << h->getTitle();

    // Sections are expected to expose themselves as a named group, not as a control.
    auto* filter = gallery.filter.getAccessibilityHandler();
    ASSERT_NE (filter, nullptr);
    EXPECT_EQ (filter->getRole(), juce::AccessibilityRole::group);
    EXPECT_EQ (filter->getTitle(), "FILTER A") << "sections name the group of controls they hold";

    // The keys' order is fixed: index 0 is RANDOM and index 1 is UNDO.
    EXPECT_EQ (gallery.keys[1]->getAccessibilityHandler()->getTitle(), "UNDO");
    EXPECT_EQ (gallery.keys[0]->getAccessibilityHandler()->getTitle(), "RANDOM");
}

TEST (Gallery, TabReachesEveryEnabledControl)
{
    VornPolyProcessor processor;
    KitGallery gallery (processor);
    Window window (gallery);

    auto controls = gallery.controls();
    // The walk starts from the first control. The focus is recorded before each Tab press, so the
    // starting control counts as reached.
    ASSERT_TRUE (window.focus (*controls.front()));
    std::set<juce::Component*> reached;
    // 200 presses bound the walk, so the test assumes Tab visits every enabled control within that
    // many steps. Disabled controls must never get focus, which matches their absence from the
    // accessibility tree above.
    for (int i = 0; i < 200; ++i)
    {
        reached.insert (juce::Component::getCurrentlyFocusedComponent());
        window.key (juce::KeyPress (juce::KeyPress::tabKey));
    }
    for (auto* c : controls)
        EXPECT_EQ (reached.count (c), c->isEnabled() ? 1u : 0u) << c->getTitle();
}

TEST (Gallery, ReadsTheCurrentSkinEverywhere)
{
    VornPolyProcessor processor;
    for (const auto skin : { Skin::Space, Skin::Vorn })
    {
        // ScopedSkin sets the skin for this pass of the loop only, so the Space and Vorn passes
        // don't leak into each other.
        ScopedSkin scoped (skin);
        const auto image = renderGallery (processor, skin, 1.0f);
        const auto& p = getPalette (skin);
        // A fixed point of the rendered gallery is expected to show the palette's background
        // colour exactly.
        const auto corner = image.getPixelAt (10, 630);
        EXPECT_EQ (corner.getARGB(), p.background.getARGB());

        KitGallery gallery (processor);
        // A gallery built separately and switched with setSkin must hand the palette's well and
        // raised colours to its own look and feel. The popup menu background and button colour are
        // used as the samples.
        gallery.setSkin (skin);
        EXPECT_EQ (gallery.lookAndFeel.findColour (juce::PopupMenu::backgroundColourId), p.well);
        EXPECT_EQ (gallery.lookAndFeel.findColour (juce::TextButton::buttonColourId), p.raised);
    }
}

TEST (Gallery, BuildsAndTearsDownAHundredTimes)
{
    VornPolyProcessor processor;
    // Counted before the loop. If any gallery left a window on the desktop, the count after 100
    // builds would differ.
    const int windowsBefore = juce::Desktop::getInstance().getNumComponents();
    auto* fallback = &juce::LookAndFeel::getDefaultLookAndFeel();

    for (int i = 0; i < 100; ++i)
    {
        KitGallery gallery (processor);
        // Even passes use Vorn and odd passes Space, so every build after the first switches skin.
        // Every tenth gallery is also painted at half scale.
        gallery.setSkin (i % 2 == 0 ? Skin::Vorn : Skin::Space);
        if (i % 10 == 0)
            paintImage (gallery, 0.5f);
    }
    // Puts the shared currentSkin() back to Space before the checks.
    currentSkin() = Skin::Space;

    EXPECT_EQ (juce::Desktop::getInstance().getNumComponents(), windowsBefore);
    // The default look and feel must be the same object as before the loop, so no gallery leaves
    // its own look and feel installed.
    EXPECT_EQ (&juce::LookAndFeel::getDefaultLookAndFeel(), fallback) << "the gallery's look and feel is gone with it";
}
