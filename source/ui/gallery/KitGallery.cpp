/*
 * Builds a fixed page of sample controls from the editor's own classes, each in a forced state:
 * hovered, toggled, disabled, focused or waiting for MIDI learn. It adds a popup list and a
 * tooltip drawn by the look and feel as still pictures. prepareShowcase puts parameter values,
 * MIDI links and held notes into the processor so the controls have something to show.
 * renderGallery builds the gallery for a skin and paints it into an image at a given scale.
 */
#include "ui/gallery/KitGallery.h"

#include "ui/HelpTexts.h"

namespace vorn::poly::ui
{
namespace
{
using namespace pid;

/** The header's icon keys and their tooltips. */
const std::pair<int, const char*> iconKeys[] = {
    { 0, "RANDOM: pick what changes (OSC, FILTER, ENV, FX ...) and how much, then ROLL" },
    { 1, "UNDO (cmd-Z)" },
    { 2, "REDO (cmd-shift-Z)" },
    { 3, "HISTORY: every change, newest at the top; click one to go back to it" },
    { 4, "RESET: choose what to reset" },
    { 5, "MIDI: what your controller is linked to" },
};

const char* const tabNames[] = { "PAD", "SYNTH", "MOD", "FX", "ORBIT" };

void hover (juce::Component& c)
{
    // Components other than buttons get a "hover" property for the look and feel to draw.
    c.getProperties().set ("hover", true);
}

void hover (juce::Button& b)
{
    // A button is put straight into its over state, and overload resolution picks this version for
    // anything derived from juce::Button.
    b.setState (juce::Button::buttonOver);
}
} // namespace

/** An open list as the chip shows it, drawn by the look and feel's own menu drawing. */
class KitGallery::MenuPreview : public juce::Component
{
public:
    MenuPreview (juce::StringArray items, int tickedItem, int highlightedItem)
        : choices (std::move (items)),
          ticked (tickedItem),
          highlighted (highlightedItem)
    {
        // The previews only paint; they take no clicks and are hidden from screen readers.
        setInterceptsMouseClicks (false, false);
        setAccessible (false);
    }

    /** The size the list takes at least `minimumWidth` wide. */
    juce::Rectangle<int> idealBounds (juce::Point<int> topLeft, int minimumWidth)
    {
        auto& lf = getLookAndFeel();
        // The list is as wide as its widest item, or minimumWidth if that is larger, and as tall
        // as the sum of its item heights, with a border added on every side. With a minimum of 84
        // and items 70 and 90 wide, the width becomes 90 plus two borders.
        int w = minimumWidth, h = 0;
        for (const auto& choice : choices)
        {
            int iw = 0, ih = 0;
            lf.getIdealPopupMenuItemSize (choice, false, 0, iw, ih);
            w = std::max (w, iw);
            h += ih;
        }
        const int border = lf.getPopupMenuBorderSize();
        return { topLeft.x, topLeft.y, w + 2 * border, h + 2 * border };
    }

    void paint (juce::Graphics& g) override
    {
        auto& lf = getLookAndFeel();
        lf.drawPopupMenuBackground (g, getWidth(), getHeight());
        const int border = lf.getPopupMenuBorderSize();
        int y = border;
        for (int i = 0; i < choices.size(); ++i)
        {
            int iw = 0, ih = 0;
            // Row heights are asked for in the same way as in idealBounds, so the rows fill
            // exactly the size computed there.
            lf.getIdealPopupMenuItemSize (choices[i], false, 0, iw, ih);
            lf.drawPopupMenuItem (g, { border, y, getWidth() - 2 * border, ih }, false, true, i == highlighted, i == ticked,
                                  false, choices[i], {}, nullptr, nullptr);
            y += ih;
        }
    }

private:
    juce::StringArray choices;
    int ticked, highlighted;
};

/** A tooltip as the tooltip window shows it for a mouse at `mouse`. */
class KitGallery::TooltipPreview : public juce::Component
{
public:
    explicit TooltipPreview (juce::String tip)
        : text (std::move (tip))
    {
        setInterceptsMouseClicks (false, false);
        setAccessible (false);
    }

    void place (juce::Point<int> mouse, juce::Rectangle<int> area)
    {
        // The look and feel picks the box for a tooltip shown at `mouse`, kept inside `area`.
        setBounds (getLookAndFeel().getTooltipBounds (text, mouse, area));
    }

    void paint (juce::Graphics& g) override { getLookAndFeel().drawTooltip (g, text, getWidth(), getHeight()); }

private:
    juce::String text;
};

KitGallery::KitGallery (VornPolyProcessor& p)
    : juce::AudioProcessorEditor (p),
      processor (p),
      keyboard (p.keyboardState)
{
    setLookAndFeel (&lookAndFeel);
    // Making it the default as well covers components that never inherit from this editor. The
    // destructor clears both settings before the lookAndFeel member is destroyed.
    juce::LookAndFeel::setDefaultLookAndFeel (&lookAndFeel);

    // Header: the preset field, the icon keys and the page tabs.
    previous.getProperties().set ("style", "icon");
    next.getProperties().set ("style", "icon");
    preset.getProperties().set ("style", "preset");
    for (auto* b : { &previous, &preset, &next, &save })
        addAndMakeVisible (*b);
    hover (next);

    for (const auto& [kind, tip] : iconKeys)
        keys.push_back (std::make_unique<Learnable<IconKey>> (kind, tip));
    // The skin button is index 6, and resized gives it 2 extra pixels of space.
    keys.push_back (std::make_unique<SkinButton>());
    keys[5]->setToggleState (true, juce::dontSendNotification); // MIDI learn waits
    hover (*keys[3]);
    for (auto& key : keys)
        addAndMakeVisible (*key);

    for (int i = 0; i < 5; ++i)
    {
        tabs.push_back (std::make_unique<juce::TextButton> (tabNames[i]));
        tabs.back()->getProperties().set ("style", "tab");
        tabs.back()->setToggleState (i == 0, juce::dontSendNotification);
        addAndMakeVisible (*tabs.back());
    }
    hover (*tabs[1]);

    // OSC: pills on, off and hovered; a knob hovered, one with a learned controller, one
    // waiting for MIDI learn, integer knobs with their units.
    osc.title = "OSC A";
    osc.addHeader<Pill> (p, osc_a_on, "ON", false);
    hover (osc.addHeader<Pill> (p, osc_a_super, "SUPER", false));
    for (const auto& [index, label] : std::initializer_list<std::pair<int, const char*>> {
             { osc_a_shape, "SHAPE" }, { osc_a_pw, "PW" }, { osc_a_detune, "DETUNE" }, { osc_a_super_mix, "SIDES" },
             { osc_a_oct, "OCT" }, { osc_a_semi, "SEMI" }, { osc_a_fine, "FINE" }, { osc_a_level, "LEVEL" } })
        osc.addKnob (p, index, label);
    // knobs[2] is DETUNE in the list above; resized aims the tooltip's mouse point at the same
    // knob.
    hover (osc.knobs[2]->slider);

    // Big knobs: TONE at its centre draws no arc; dials of 60 and 61 px (boxes of 56 and 57)
    // sit either side of the fine tick ring.
    macros.title = "MACROS";
    for (const auto& [index, label] : std::initializer_list<std::pair<int, const char*>> {
             { macro_tone, "TONE" }, { macro_bloom, "56 PX" }, { macro_evolve, "57 PX" }, { macro_air, "AIR" } })
        macros.addFloating<Knob> (p, index, label, true);

    // FILTER: a segmented header, a bipolar knob below its centre, the keyboard focus ring.
    filter.title = "FILTER A";
    // Segmented is not a TextButton, so headerWidth uses the size set here; without it the segment
    // bar would fall back to 56.
    filter.addHeader<Segmented> (p, filter_type).setSize (230, 22);
    for (const auto& [index, label] : std::initializer_list<std::pair<int, const char*>> {
             { filter_cutoff, "CUTOFF" }, { filter_reso, "RESO" }, { filter_drive, "DRIVE" }, { filter_env, "ENV" },
             { filter_key, "KEY" }, { filter_vel, "VEL" } })
        filter.addKnob (p, index, label);
    // The "focus" property makes RESO draw as though it had the keyboard focus.
    filter.knobs[1]->getProperties().set ("focus", true);

    routing.title = "ROUTING A";
    routing.addHeader<TargetPill> (p, fx1_target, 0, "FX 1");
    routing.addHeader<TargetPill> (p, fx2_target, 0, "FX 2");
    routing.addKnob (p, echo_send_a, "ECHO");
    routing.addKnob (p, space_send_a, "SPACE");

    // A disabled section under its note, as a linked layer shows.
    linked.title = "AMP ENV B";
    linked.note = "LINKED TO A";
    linked.addHeader<Segmented> (p, env1_b_curve).setSize (118, 22);
    for (const auto& [index, label] : std::initializer_list<std::pair<int, const char*>> {
             { env1_b_attack, "A" }, { env1_b_decay, "D" }, { env1_b_sustain, "S" }, { env1_b_release, "R" } })
        linked.addKnob (p, index, label);
    linked.setEnabled (false);
    linked.setAlpha (0.45f);

    // SOURCES: chips with an empty slot among them, and a disabled knob.
    sources.title = "SOURCES";
    sources.addHeader<Chip> (p, sub_oct).setSize (52, 22);
    hover (sources.addHeader<Chip> (p, sub_shape));
    // header.back() is the SHAPE chip added on the previous line.
    sources.header.back()->setSize (84, 22);
    sources.addHeaderGap();
    sources.addHeader<Chip> (p, noise_layer).setSize (100, 22);
    for (const auto& [index, label] : std::initializer_list<std::pair<int, const char*>> {
             { sub_level, "SUB" }, { noise_level, "NOISE" }, { noise_color, "COLOR" }, { drift, "DRIFT" } })
        sources.addKnob (p, index, label);
    // knobs[3] is DRIFT, the last of the four knobs.
    sources.knobs[3]->setEnabled (false);

    // BUTTONS: the button styles off, on, hovered and disabled, an open list and two sliders.
    buttons.title = "BUTTONS";
    const std::pair<const char*, const char*> styles[] = { { "OFF", "pill" },  { "ON", "pill" },   { "HOVER", "pill" },
                                                           { "ACID", "acid" }, { "ACID", "acid" }, { "OFF", "pill" } };
    for (const auto& [text, style] : styles)
        buttons.addFloating<juce::TextButton> (text).getProperties().set ("style", style);
    // floating[0] to floating[5] are the six TextButtons added just above, which makes this
    // static_cast valid.
    auto button = [this] (size_t i) { return static_cast<juce::TextButton*> (buttons.floating[i].get()); };
    button (1)->setToggleState (true, juce::dontSendNotification);
    hover (*button (2));
    // Button 3 is the toggled ACID, button 4 the untoggled one, and button 5 the disabled OFF.
    button (3)->setToggleState (true, juce::dontSendNotification);
    button (5)->setEnabled (false);

    // The chip becomes floating[6] and the two sliders floating[7] and floating[8]; resized places
    // them by those indices.
    shapeChip = &buttons.addFloating<Chip> (p, space_type);
    for (const auto range : { juce::Range<double> (0.0, 1.0), juce::Range<double> (-1.0, 1.0) })
    {
        auto& slider = buttons.addFloating<juce::Slider> (juce::Slider::LinearHorizontal, juce::Slider::NoTextBox);
        slider.setRange (range, 0.0);
        // The bipolar slider starts at -0.4 and the unipolar one at 0.6.
        slider.setValue (range.getStart() < 0.0 ? -0.4 : 0.6, juce::dontSendNotification);
    }

    for (auto* s : { &osc, &macros, &filter, &routing, &linked, &sources, &buttons })
        addAndMakeVisible (*s);

    // Notes 36 to 96 run from C to C over five octaves, which is 36 white keys; resized uses that
    // count to fit the keys across 952 pixels.
    keyboard.setAvailableRange (36, 96);
    addAndMakeVisible (keyboard);

    // This needs shapeChip to be set already: the list shows the chip's choices with its selection
    // ticked and row 2 highlighted.
    menuPreview = std::make_unique<MenuPreview> (shapeChip->choices, shapeChip->selected, 2);
    tooltipPreview = std::make_unique<TooltipPreview> (getHelp (osc_a_detune));
    addAndMakeVisible (*menuPreview);
    addAndMakeVisible (*tooltipPreview);

    // Setting the size calls resized, which places everything built above.
    setSize (width, height);
}

KitGallery::~KitGallery()
{
    // Both settings are cleared before the lookAndFeel member goes away, so nothing keeps a
    // pointer to it.
    juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
    setLookAndFeel (nullptr);
}

void KitGallery::setSkin (Skin skin)
{
    // The global skin is switched first, so applyColours reads the new palette;
    // sendLookAndFeelChange then passes the change down to every child.
    currentSkin() = skin;
    lookAndFeel.applyColours();
    sendLookAndFeelChange();
    repaint();
}

std::vector<juce::Component*> KitGallery::controls()
{
    std::vector<juce::Component*> all;
    // The list collects header items, skipping gap slots, every row knob, and only those floating
    // children that are a Knob or a Chip, so plain buttons and sliders are left out. The seven
    // keys come last.
    for (auto* s : { &osc, &macros, &filter, &routing, &linked, &sources, &buttons })
    {
        for (auto& h : s->header)
            if (h != nullptr)
                all.push_back (h.get());
        for (auto& k : s->knobs)
            all.push_back (k.get());
        for (auto& f : s->floating)
            if (dynamic_cast<Knob*> (f.get()) != nullptr || dynamic_cast<Chip*> (f.get()) != nullptr)
                all.push_back (f.get());
    }
    for (auto& k : keys)
        all.push_back (k.get());
    return all;
}

void KitGallery::paint (juce::Graphics& g)
{
    const auto& p = palette();
    const float w = (float) getWidth(), h = (float) getHeight();
    g.fillAll (p.background);

    if (p.glow)
    {
        // The last argument makes the gradient radial, fading to a transparent background from a
        // point at 72 % of the width and 20 % of the height.
        g.setGradientFill (juce::ColourGradient (juce::Colour (0x8c0b1830), 0.72f * w, 0.2f * h, p.background.withAlpha (0.0f),
                                                 0.2f * w, h, true));
        g.fillAll();
        g.setColour (withAlphaByte (p.accent, 0x09));
        // A faint grid with a line every 40 pixels in both directions.
        for (float x = 0.0f; x < w; x += 40.0f)
            g.fillRect (x, 0.0f, 1.0f, h);
        for (float y = 0.0f; y < h; y += 40.0f)
            g.fillRect (0.0f, y, w, 1.0f);
    }

    g.setFont (LookAndFeel::heading (26.0f));
    g.setColour (p.text);
    g.drawText ("VORN", 24, 12, 120, 32, juce::Justification::centredLeft);
    g.setColour (p.accent);
    // "KIT" starts where "VORN " ends in the same heading font, so the two words read as one
    // title.
    g.drawText ("KIT", 24 + LookAndFeel::heading (26.0f).getStringWidth ("VORN "), 12, 120, 32, juce::Justification::centredLeft);

    // The field reaches 34 pixels past the preset on each side, so it runs under the previous and
    // next keys, which sit 32 and 6 pixels out.
    const auto field = preset.getBounds().toFloat().withX ((float) preset.getX() - 34.0f).withWidth ((float) preset.getWidth() + 68.0f);
    if (p.glow)
        LookAndFeel::drawField (g, field, false);
    else
    {
        g.setColour (p.well);
        g.fillRoundedRectangle (field, field.getHeight() / 2.0f);
        g.setColour (p.outline);
        g.drawRoundedRectangle (field.reduced (0.5f), field.getHeight() / 2.0f, 1.0f);
    }
}

void KitGallery::resized()
{
    preset.setBounds (272, 14, 124, 30);
    previous.setBounds (preset.getX() - 32, 16, 26, 26);
    next.setBounds (preset.getRight() + 6, 16, 26, 26);
    save.setBounds (next.getRight() + 12, 17, 50, 24);
    const int a = save.getRight();
    for (size_t i = 0; i < keys.size(); ++i)
        keys[i]->setBounds (a + 6 + 28 * (int) i + (i == 6 ? 2 : 0), 16, 26, 26);
    for (size_t i = 0; i < tabs.size(); ++i)
        tabs[i]->setBounds (700 + 56 * (int) i, 12, 56, 36);

    osc.setBounds (24, 64, 600, 170);
    macros.setBounds (636, 64, 340, 170);
    filter.setBounds (24, 246, 440, 150);
    routing.setBounds (476, 246, 224, 150);
    linked.setBounds (712, 246, 264, 150);
    sources.setBounds (24, 408, 444, 120);
    buttons.setBounds (480, 408, 496, 120);
    keyboard.setBounds (24, 540, 952, 76);
    keyboard.setKeyWidth (952.0f / 36.0f);

    const juce::Rectangle<int> bigKnobs[] = { { 14, 40, 100, 124 }, { 120, 40, 70, 124 }, { 196, 40, 71, 124 }, { 268, 40, 64, 124 } };
    // There are four big knobs, one for each rectangle here; the coordinates are inside the macros
    // section.
    for (size_t i = 0; i < macros.floating.size(); ++i)
        macros.floating[i]->setBounds (bigKnobs[i]);

    // The six styled buttons share a row with a pitch of 62, each 56 wide.
    for (size_t i = 0; i < 6; ++i)
        buttons.floating[i]->setBounds (16 + 62 * (int) i, 44, 56, 22);
    buttons.floating[6]->setBounds (16, 80, 110, 24);
    buttons.floating[7]->setBounds (140, 80, 160, 24);
    buttons.floating[8]->setBounds (316, 80, 160, 24);

    // The chip's bounds are in the buttons section's coordinates, so adding the section's position
    // moves them into the gallery's. The list then opens 2 pixels below the chip and at least as
    // wide as it.
    const auto chip = shapeChip->getBounds() + buttons.getPosition();
    menuPreview->setBounds (menuPreview->idealBounds (chip.getBottomLeft().translated (0, 2), chip.getWidth()));

    auto& detune = *osc.knobs[2];
    // The knob and section positions are added to move the point into gallery coordinates. It sits
    // 6 right and 4 down from the dial's centre, as a mouse resting on it would.
    const auto mouse = detune.slider.getBounds().getCentre().translated (6, 4) + detune.getPosition() + osc.getPosition();
    tooltipPreview->place (mouse, getLocalBounds());
}

void prepareShowcase (VornPolyProcessor& processor)
{
    // Real values are converted to 0..1 and sent to the host directly, with no undo transaction
    // around them.
    auto set = [&processor] (int index, float value)
    {
        auto& param = processor.param (index);
        param.setValueNotifyingHost (param.convertTo0to1 (value));
    };
    set (osc_a_shape, 0.62f);
    set (osc_a_pw, 0.35f);
    set (osc_a_detune, 0.42f);
    set (osc_a_super_mix, 0.7f);
    set (osc_a_oct, -1.0f);
    set (osc_a_semi, 7.0f);
    set (osc_a_fine, -12.0f);
    set (macro_bloom, 0.4f);
    set (macro_evolve, 0.4f);
    set (macro_air, 0.8f);
    set (filter_type, 1.0f);
    set (filter_cutoff, 1800.0f);
    set (filter_reso, 0.45f);
    set (filter_env, -0.35f);
    set (fx1_target, 1.0f);
    set (echo_send_a, 0.3f);
    set (space_send_a, 0.55f);
    set (env1_b_curve, 1.0f);
    set (sub_level, 0.5f);
    set (noise_level, 0.15f);
    set (drift, 0.6f);
    set (space_type, 4.0f);

    // A controller learned for FINE, and MIDI learn waiting for LEVEL.
    processor.midiMap->links[(size_t) 74].store (osc_a_fine + 1);
    // Both the links and learnTarget are written with store, so the map's atomics take the values
    // as they are.
    processor.midiMap->learnTarget.store (osc_a_level);

    // Holding a C major triad on channel 1 gives the keyboard pressed keys to draw.
    for (const int note : { 48, 52, 55 })
        processor.keyboardState.noteOn (1, note, 0.8f);
}

juce::Image renderGallery (VornPolyProcessor& processor, Skin skin, float scale)
{
    // The skin is set before construction, so every control is built with its colours; setSkin
    // then reapplies them and tells the children.
    currentSkin() = skin;
    KitGallery gallery (processor);
    gallery.setSkin (skin);

    // The image is the gallery's size times the scale, rounded: a scale of 2 doubles both sides.
    // The transform makes the painting fill it.
    juce::Image image (juce::Image::ARGB, juce::roundToInt ((float) KitGallery::width * scale),
                       juce::roundToInt ((float) KitGallery::height * scale), true, juce::SoftwareImageType());
    juce::Graphics g (image);
    g.addTransform (juce::AffineTransform::scale (scale));
    // Passing true paints the gallery ignoring its own alpha level, while children such as the
    // faded linked section keep theirs.
    gallery.paintEntireComponent (g, true);
    return image;
}
} // namespace vorn::poly::ui
