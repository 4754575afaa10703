#pragma once

#include "ui/LookAndFeel.h"
#include "ui/controls/Chip.h"
#include "ui/controls/IconKey.h"
#include "ui/controls/Keyboard.h"
#include "ui/controls/Learnable.h"
#include "ui/controls/Pill.h"
#include "ui/controls/Section.h"
#include "ui/controls/Segmented.h"
#include "ui/controls/SkinButton.h"
#include "ui/controls/TargetPill.h"

namespace vorn::poly::ui
{
/** Every control of the kit on one 1000 x 640 surface, in the states a player meets: on and
    off, hovered, focused, disabled, bipolar at its centre, the two dial sizes either side of
    the fine tick ring, a tooltip and an open list. It is an editor of the processor (so the
    section RESET menu finds it) with its own look and feel installed as the default. */
class KitGallery : public juce::AudioProcessorEditor
{
public:
    static constexpr int width = 1000;
    static constexpr int height = 640;

    explicit KitGallery (VornPolyProcessor& processor);
    ~KitGallery() override;

    /** Switches the skin and recolours everything. */
    void setSkin (Skin skin);

    void paint (juce::Graphics& g) override;
    void resized() override;

    /** Every kit control, for tests that walk them. */
    std::vector<juce::Component*> controls();

    VornPolyProcessor& processor;
    LookAndFeel lookAndFeel;

    Section osc, macros, filter, routing, linked, sources, buttons;
    Chip* shapeChip = nullptr;

    juce::TextButton previous { "<" }, preset { "Glass Bloom" }, next { ">" }, save { "SAVE" };
    std::vector<std::unique_ptr<juce::Button>> keys;
    std::vector<std::unique_ptr<juce::TextButton>> tabs;
    Keyboard keyboard;

private:
    class MenuPreview;
    class TooltipPreview;
    std::unique_ptr<MenuPreview> menuPreview;
    std::unique_ptr<TooltipPreview> tooltipPreview;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KitGallery)
};

/** Puts the processor in the states the gallery shows: a chord held on the keyboard, a
    learned controller, MIDI learn waiting, and values away from their defaults. */
void prepareShowcase (VornPolyProcessor& processor);

/** The gallery in `skin`, painted with the software renderer at `scale`. */
juce::Image renderGallery (VornPolyProcessor& processor, Skin skin, float scale);
} // namespace vorn::poly::ui
