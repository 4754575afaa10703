/*
 * Tests that the look and feel paints rotary dials, styled buttons, panels, tooltips, fonts and
 * keys as intended. Each component is drawn into an image under a chosen skin, and its pixels are
 * then counted or sampled. Dial builds a slider with the knob's 270 degree sweep inside its own
 * parent, so a test can disable the parent alone. The helpers near, count and countTicks turn an
 * image into numbers the expectations can compare. A ScopedSkin must be in place before painting,
 * so that palette() names the colours that were actually drawn.
 */
#include "UiTestSupport.h"

#include "ui/controls/IconKey.h"
#include "ui/controls/Keyboard.h"

#include "BinaryData.h"

using namespace vorn::poly;
using namespace vorn::poly::test;

namespace
{
// Kept as a float so that every angle below stays in float arithmetic, as setRotaryParameters and
// getPointOnCircumference take it.
constexpr float pi = juce::MathConstants<float>::pi;

/** A rotary slider as the knobs make it: a 270 degree sweep centred on the top. */
struct Dial
{
    // The look and feel is attached before the slider joins its parent. The parent gets the same
    // size so that its enabled state can govern the slider's painting.
    explicit Dial (int size, double value, bool bipolar = false)
    {
        slider.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
        slider.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
        // The sweep runs from 1.25π to 2.75π, which is 1.5π (270 degrees) centred on 2π. Angles
        // here run clockwise from twelve o'clock, so the middle of the sweep sits at the top.
        slider.setRotaryParameters (1.25f * pi, 2.75f * pi, true);
        slider.setRange (0.0, 1.0);
        // No notification, so no listener reacts while the dial is only being built for a picture.
        slider.setValue (value, juce::dontSendNotification);
        // The flag the bipolar test flips; at 0.5 with it set, that test expects no accent arc at
        // all.
        slider.getProperties().set ("bipolar", bipolar);
        slider.setLookAndFeel (&lookAndFeel);
        parent.addAndMakeVisible (slider);
        parent.setBounds (0, 0, size, size);
        slider.setBounds (0, 0, size, size);
    }

    // Clears the slider's pointer to the member look and feel before any member is destroyed.
    ~Dial() { slider.setLookAndFeel (nullptr); }

    juce::Image paint (float scale = 1.0f) { return paintImage (slider, scale); }

    // Declared first, so it is destroyed last, after the slider that uses it.
    LookAndFeel lookAndFeel;
    juce::Component parent;
    juce::Slider slider;
};

// Compares red, green and blue only, each strictly within the tolerance, and ignores alpha. With
// the default of 40, (200, 100, 0) matches (230, 100, 0), but (200, 100, 0) does not match (240,
// 100, 0).
bool near (juce::Colour a, juce::Colour b, int tolerance = 40)
{
    return std::abs (a.getRed() - b.getRed()) < tolerance && std::abs (a.getGreen() - b.getGreen()) < tolerance
        && std::abs (a.getBlue() - b.getBlue()) < tolerance;
}

/** Pixels close to `colour` (and mostly opaque) in the image. */
int count (const juce::Image& image, juce::Colour colour)
{
    // A pixel counts only when its alpha is above 150, so faint antialiased edges of a near colour
    // are left out.
    int n = 0;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (const auto c = image.getPixelAt (x, y); c.getAlpha() > 150 && near (c, colour))
                ++n;
    return n;
}

/** The ticks met walking the sweep at `radius` from the centre of a dial painted at `scale`. */
int countTicks (const juce::Image& image, float scale, float radius)
{
    // Assumes the dial fills the whole image, so the image centre is the dial's centre.
    const auto centre = juce::Point<float> ((float) image.getWidth(), (float) image.getHeight()) / 2.0f;
    int ticks = 0;
    bool inTick = false;
    // Takes 3600 steps across the sweep, each 1.5π/3600 (0.075 degrees), plus 20 steps beyond each
    // end so that the first and last ticks are met in full.
    for (int i = -20; i <= 3620; ++i)
    {
        const float angle = 1.25f * pi + 1.5f * pi * (float) i / 3600.0f;
        // The radius is given in dial units and is multiplied by the scale, because the image was
        // painted that many times larger.
        const auto p = centre.getPointOnCircumference (radius * scale, angle);
        const int alpha = image.getPixelAt ((int) p.x, (int) p.y).getAlpha();
        // A tick is counted when alpha first rises above 160.
        if (! inTick && alpha > 160)
            ++ticks;
        // Hysteresis: once inside a tick, the walk stays there until alpha falls to 60 or below.
        // The alphas 170, 100, 50, 170 give two ticks, not three, so a soft edge cannot split one
        // tick.
        inTick = inTick ? alpha > 60 : alpha > 160;
    }
    return ticks;
}
} // namespace

TEST (RotaryDial, TheFineTickRingStartsAbove56Pixels)
{
    ScopedSkin skin (Skin::Space);
    const float scale = 4.0f;
    // The box is the slider less 2 on each side: 60 gives 56 (24 steps), 61 gives 57 (36 steps);
    // the ring has a tick at both ends.
    const std::pair<int, int> cases[] = { { 60, 25 }, { 61, 37 }, { 40, 25 }, { 100, 37 } };
    for (const auto& [size, ticks] : cases)
    {
        Dial dial (size, 0.0);
        // The ring radius: the box is the slider less 2 on each side, halved, less 3. For 60 px
        // this gives (60 − 4) / 2 − 3 = 25, the radius the bipolar test also samples.
        const float radius = ((float) size - 4.0f) / 2.0f - 3.0f;
        // The case table covers both sides of the threshold: 40 and 60 px give 25 ticks, while 61
        // and 100 px give 37.
        EXPECT_EQ (countTicks (dial.paint (scale), scale, radius), ticks) << size << " px";
    }
}

TEST (RotaryDial, BipolarAtItsCentreDrawsNoArcButLightsTheCentreTick)
{
    {
        ScopedSkin skin (Skin::Vorn);
        const auto accent = palette().accent;
        // The Dial temporary lives until the end of the full expression, so its image is painted
        // and counted before it goes.
        EXPECT_EQ (count (Dial (60, 0.5, true).paint(), accent), 0) << "no arc at the centre";
        EXPECT_GT (count (Dial (60, 0.56, true).paint(), accent), 5) << "an arc just off it";
        EXPECT_GT (count (Dial (60, 0.5, false).paint(), accent), 40) << "a plain knob at half way";
    }
    {
        ScopedSkin skin (Skin::Space);
        Dial dial (60, 0.5, true);
        // At scale 4, the 60 px dial becomes a 240 × 240 image whose centre is (120, 120). The
        // tick ring then lies at 4 × 25 = 100 px from that centre.
        const auto image = dial.paint (4.0f);
        const auto top = juce::Point<float> (120.0f, 120.0f).getPointOnCircumference (4.0f * 25.0f, 0.0f);
        // Angle 0 is the top, where the centre tick lies. One step of the 24-step ring (1.5π/24)
        // clockwise lands on its neighbour.
        const auto beside = juce::Point<float> (120.0f, 120.0f).getPointOnCircumference (4.0f * 25.0f, 1.5f * pi / 24.0f);
        EXPECT_TRUE (near (image.getPixelAt ((int) top.x, (int) top.y), palette().accent)) << "the centre tick is lit";
        EXPECT_FALSE (near (image.getPixelAt ((int) beside.x, (int) beside.y), palette().accent)) << "its neighbour is not";
    }
}

TEST (RotaryDial, DisabledDrawsTheArcInTextDimAndAFadedPointer)
{
    ScopedSkin skin (Skin::Vorn);
    const auto& p = palette();

    Dial enabled (60, 0.8);
    Dial disabled (60, 0.8);
    // The slider's own flag stays true; it is painted as disabled only because its parent is.
    disabled.parent.setEnabled (false); // a disabled parent is enough
    const auto on = enabled.paint(), off = disabled.paint();

    EXPECT_GT (count (on, p.accent), 40);
    EXPECT_EQ (count (off, p.accent), 0);
    EXPECT_GT (count (off, p.textDim), 40) << "the value arc in textDim";

    // Searches only the middle 30 × 30 of the 60 px dial, where the pointer lies, leaving the
    // outer arc out of the reading.
    auto brightest = [] (const juce::Image& image)
    {
        float b = 0.0f;
        for (int y = 15; y < 45; ++y)
            for (int x = 15; x < 45; ++x)
                b = std::max (b, image.getPixelAt (x, y).getBrightness());
        return b;
    };
    EXPECT_GT (brightest (on), 0.85f) << "the pointer in text";
    EXPECT_LT (brightest (off), 0.5f) << "the pointer at alpha 0x66";
}

TEST (Buttons, EachStyleDrawsItsOwnBackground)
{
    struct Case
    {
        const char* style;
        bool on, hovered, drawsSomething;
    };
    // A row holds a style, its toggle and hover state, and whether any pixel at all is expected.
    // For example, an icon button draws nothing until it is hovered.
    const Case cases[] = {
        { "preset", false, false, false }, { "preset", true, true, false }, // the preset name floats on its field
        { "tab", false, true, false },     { "tab", true, false, true },
        { "icon", false, false, false },   { "icon", false, true, true },
        { "pill", false, false, true },    { "acid", true, false, true },
    };
    for (const auto skin : { Skin::Space, Skin::Vorn })
    {
        ScopedSkin scoped (skin);
        // One look and feel serves every button of a skin. Each button detaches from it before it
        // is destroyed at the end of its iteration.
        LookAndFeel lookAndFeel;
        for (const auto& c : cases)
        {
            SCOPED_TRACE (juce::String (c.style) + (c.on ? " on" : " off") + (c.hovered ? " hovered" : ""));
            juce::TextButton button;
            button.setLookAndFeel (&lookAndFeel);
            button.setSize (60, 24);
            button.getProperties().set ("style", c.style);
            button.setToggleState (c.on, juce::dontSendNotification);
            if (c.hovered)
                button.setState (juce::Button::buttonOver);
            const auto image = paintImage (button);
            int painted = 0;
            for (int y = 0; y < 24; ++y)
                for (int x = 0; x < 60; ++x)
                    painted += image.getPixelAt (x, y).getAlpha() > 0 ? 1 : 0;
            EXPECT_EQ (painted > 0, c.drawsSomething);
            button.setLookAndFeel (nullptr);
        }

        // A button without a style is a pill.
        juce::TextButton plain ("ON"), pill ("ON");
        pill.getProperties().set ("style", "pill");
        for (auto* b : { &plain, &pill })
        {
            b->setLookAndFeel (&lookAndFeel);
            b->setSize (60, 24);
            b->setToggleState (true, juce::dontSendNotification);
        }
        const auto a = paintImage (plain), b = paintImage (pill);
        for (int y = 0; y < 24; ++y)
            for (int x = 0; x < 60; ++x)
                ASSERT_EQ (a.getPixelAt (x, y), b.getPixelAt (x, y));
        plain.setLookAndFeel (nullptr);
        pill.setLookAndFeel (nullptr);
    }
}

TEST (Panels, CornerBracketsOnlyUnderTheGlowingSkin)
{
    for (const auto skin : { Skin::Space, Skin::Vorn })
    {
        ScopedSkin scoped (skin);
        // A cleared, fully transparent image, so whatever drawPanel paints is all that shows.
        juce::Image image (juce::Image::ARGB, 200, 100, true, juce::SoftwareImageType());
        {
            juce::Graphics g (image);
            LookAndFeel::drawPanel (g, { 0.0f, 0.0f, 200.0f, 100.0f }, 10.0f, {});
        }
        // Along the left edge: 6 px down lies on the top-left bracket's arm, 50 px down does not.
        const auto arm = image.getPixelAt (0, 6), edge = image.getPixelAt (0, 50);
        // With glow, the bracket arm must be at least 0.3 brighter than the bare edge. Without
        // glow, the two may differ by no more than 0.05.
        if (palette().glow)
            EXPECT_GT (arm.getBrightness(), edge.getBrightness() + 0.3f);
        else
            EXPECT_NEAR (arm.getBrightness(), edge.getBrightness(), 0.05f);
    }
}

TEST (Tooltips, OpenAwayFromTheNearEdgesAndStayInside)
{
    LookAndFeel lookAndFeel;
    const juce::Rectangle<int> editor (0, 0, 1000, 640);
    const juce::String tip = "DETUNE: how far apart the SUPER saws are (a little = lush, a lot = wild).";

    // The mouse is near the bottom-right corner, so the tip must open up and to the left. It must
    // leave gaps of 12 px across and 8 px down, and still stay inside the editor.
    const auto corner = lookAndFeel.getTooltipBounds (tip, { 990, 630 }, editor);
    EXPECT_LE (corner.getRight(), 990 - 12) << "left of the mouse";
    EXPECT_LE (corner.getBottom(), 630 - 8) << "above it";
    EXPECT_TRUE (editor.contains (corner));

    const auto near = lookAndFeel.getTooltipBounds (tip, { 100, 100 }, editor);
    // In the near half, the tip sits at the mouse plus (16, 20), and its width is capped at 300
    // plus 22.
    EXPECT_EQ (near.getPosition(), juce::Point<int> (116, 120));
    EXPECT_LE (near.getWidth(), 300 + 22);

    const auto centre = lookAndFeel.getTooltipBounds (tip, { 500, 320 }, editor);
    // (500, 320) is exactly half of 1000 × 640, and it still takes the same near-half offset of
    // (16, 20).
    EXPECT_EQ (centre.getPosition(), juce::Point<int> (516, 340)) << "the centre counts as the near half";

    const juce::Rectangle<int> small (0, 0, 120, 30);
    // A 120 × 30 window is smaller than the long tip would be, yet the bounds must still fit
    // inside it.
    EXPECT_TRUE (small.contains (lookAndFeel.getTooltipBounds (tip, { 60, 15 }, small))) << "never larger than the window";
}

TEST (Fonts, EmbeddedFacesForTextAndGlowingHeadings)
{
    ScopedLookAndFeel scoped;
    // Stops here if no embedded face was loaded, since every name check below would fail for the
    // same reason.
    ASSERT_TRUE (scoped.lookAndFeel.hasEmbeddedTextFace());
    EXPECT_EQ (LookAndFeel::font (13.0f).getTypefacePtr()->getName(), "Saira Condensed");
    EXPECT_FLOAT_EQ (LookAndFeel::font (13.0f).getExtraKerningFactor(), 0.06f);

    {
        ScopedSkin skin (Skin::Space);
        const auto heading = LookAndFeel::heading (26.0f);
        EXPECT_EQ (heading.getTypefacePtr()->getName(), "Syncopate");
        // Headings come out at 0.72 of the requested height: 26 gives 18.72.
        EXPECT_FLOAT_EQ (heading.getHeight(), 26.0f * 0.72f);
        EXPECT_FLOAT_EQ (heading.getExtraKerningFactor(), 0.18f);
    }
    {
        ScopedSkin skin (Skin::Vorn);
        // Under VORN, a heading is simply the body font at the same size.
        EXPECT_EQ (LookAndFeel::heading (14.0f), LookAndFeel::font (14.0f));
    }

    // Bytes that are no font, or a font cut short, give no typeface (and the default face stays).
    const char garbage[] = "not a font at all";
    EXPECT_EQ (LookAndFeel::makeTypeface (garbage, sizeof (garbage)), nullptr);
    EXPECT_EQ (LookAndFeel::makeTypeface (nullptr, 0), nullptr);
    // The real font data cut off after 5000 bytes must be refused just as garbage is. Only the
    // full size at the next line gives a typeface.
    EXPECT_EQ (LookAndFeel::makeTypeface (BinaryData::SyncopateBold_ttf, 5000), nullptr);
    EXPECT_NE (LookAndFeel::makeTypeface (BinaryData::SyncopateBold_ttf, (size_t) BinaryData::SyncopateBold_ttfSize), nullptr);
}

TEST (Keys, PressedKeysAndIconKeysLightInTheAccent)
{
    ScopedSkin skin (Skin::Vorn);
    ScopedLookAndFeel scoped;
    const auto& p = palette();

    juce::MidiKeyboardState state;
    vorn::poly::ui::Keyboard keyboard (state);
    // Notes 48 to 72 span two octaves from C to C, which is 15 white keys. At 20 units each they
    // fill the 300 px width exactly.
    keyboard.setAvailableRange (48, 72);
    keyboard.setKeyWidth (20.0f);
    keyboard.setSize (15 * 20, 80);
    // Note 60 on channel 1 is held in the shared state, so the keyboard paints it down without any
    // mouse.
    state.noteOn (1, 60, 0.8f);

    const auto image = paintImage (keyboard);
    // Sampled at y 70 of 80, below the black keys, so only the white key's own colour is read.
    const auto down = keyboard.getRectangleForKey (60).getCentre().withY (70.0f);
    const auto up = keyboard.getRectangleForKey (62).getCentre().withY (70.0f);
    // The tolerance here is 8 rather than 40, so the pressed key must really carry the accent, not
    // something close to it.
    EXPECT_TRUE (near (image.getPixelAt ((int) down.x, (int) down.y), p.accent, 8));
    // An unpressed white key shows the raised colour brightened by 0.12.
    EXPECT_TRUE (near (image.getPixelAt ((int) up.x, (int) up.y), p.raised.brighter (0.12f), 8));

    juce::Component parent;
    vorn::poly::ui::IconKey key (5, "MIDI: what your controller is linked to");
    parent.addAndMakeVisible (key);
    key.setSize (26, 26);
    // Off, the icon key uses no accent at all; toggled on, more than 10 pixels must carry it.
    EXPECT_EQ (count (paintImage (key), p.accent), 0);
    key.setToggleState (true, juce::dontSendNotification);
    EXPECT_GT (count (paintImage (key), p.accent), 10) << "on: the icon in the accent";

    parent.setEnabled (false);
    const auto faded = paintImage (key);
    int strongest = 0;
    // Only the middle 14 × 14 of the 26 px key is searched, and only pixels in the dim text colour
    // are weighed.
    for (int y = 6; y < 20; ++y)
        for (int x = 6; x < 20; ++x)
            if (near (faded.getPixelAt (x, y), p.textDim, 10))
                strongest = std::max (strongest, (int) faded.getPixelAt (x, y).getAlpha());
    // The strongest dim-text pixel may reach at most 2 above 0x59 in alpha, which allows for
    // rounding.
    EXPECT_LE (strongest, 0x59 + 2) << "inside a disabled parent the icon fades";
}
