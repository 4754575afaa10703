/*
 * Draws button backgrounds and labels in one of five looks, picked by styleOf from the button's
 * "style" property. Both methods fetch the current palette on every call, so a skin change appears
 * at the next repaint. Background and text are chosen separately but from the same style and
 * toggle state. Preset buttons get no background, only tinted text. Tabs show an accent underline
 * only when on. Icons get a plate only on hover or press. Pill and acid buttons look like a field
 * when off and are filled or outlined when on.
 */
#include "ui/LookAndFeel.h"

namespace vorn::poly
{
namespace
{
// The look a button is drawn in; pill is the fallback.
enum class ButtonStyle
{
    pill,
    acid,
    tab,
    preset,
    icon
};

ButtonStyle styleOf (const juce::Component& c)
{
    // An absent property yields an empty string, and the match is exact and case-sensitive, so
    // anything unrecognised falls through to pill.
    const auto style = c.getProperties()["style"].toString();
    if (style == "acid")
        return ButtonStyle::acid;
    if (style == "tab")
        return ButtonStyle::tab;
    if (style == "preset")
        return ButtonStyle::preset;
    if (style == "icon")
        return ButtonStyle::icon;
    return ButtonStyle::pill;
}
} // namespace

void LookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&,
                                        bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown)
{
    const auto& p = palette();
    const auto bounds = button.getLocalBounds().toFloat();
    // Inset by half a pixel so one-pixel outlines sit on pixel centres; clamped at zero so a
    // button under one pixel wide gives an empty rectangle, not a negative one.
    const juce::Rectangle<float> r (0.5f, 0.5f, std::max (bounds.getWidth() - 1.0f, 0.0f),
                                    std::max (bounds.getHeight() - 1.0f, 0.0f));
    const auto style = styleOf (button);

    switch (style)
    {
        case ButtonStyle::preset:
            return;

        case ButtonStyle::tab:
        {
            // An off tab draws no background at all; only its text colour (drawButtonText) sets it
            // apart.
            if (! button.getToggleState())
                return;
            if (p.glow)
            {
                g.setColour (withAlphaByte (p.accent, 0x40));
                // Under the glowing skin a faint 32x5 halo goes under the bar, which is then
                // 24x1.5; the plain skin draws an 18x2.5 bar, both 3 px above the bottom.
                g.fillRoundedRectangle (r.getCentreX() - 16.0f, r.getBottom() - 5.0f, 32.0f, 5.0f, 2.5f);
            }
            const float w = p.glow ? 24.0f : 18.0f;
            const float h = p.glow ? 1.5f : 2.5f;
            g.setColour (p.accent);
            g.fillRoundedRectangle (r.getCentreX() - w / 2.0f, r.getBottom() - 3.0f, w, h, 1.0f);
            return;
        }

        case ButtonStyle::icon:
            if (shouldDrawButtonAsHighlighted || shouldDrawButtonAsDown)
            {
                g.setColour (p.glow ? withAlphaByte (p.accent, 0x1f) : p.raised);
                // A radius of half the height makes a capsule, or a circle for a square icon
                // button.
                g.fillRoundedRectangle (r, r.getHeight() / 2.0f);
            }
            return;

        case ButtonStyle::pill:
        case ButtonStyle::acid:
            break;
    }

    const auto colour = style == ButtonStyle::acid ? p.accent2 : p.accent;
    // Glowing skin: 3 px corners; plain skin: half the height, e.g. 11 px on a 22 px button,
    // giving a full pill.
    const float corner = p.glow ? 3.0f : r.getHeight() / 2.0f;

    if (! button.getToggleState())
    {
        // The off state is the shared field look, lit by hover.
        drawField (g, r, shouldDrawButtonAsHighlighted);
        return;
    }

    if (p.glow)
    {
        // Glow: translucent tint plus a 1.2 px outline. Plain: a solid accent fill, which is why
        // drawButtonText switches on-text to the well colour.
        g.setColour (colour.withAlpha ((juce::uint8) 0x2e));
        g.fillRoundedRectangle (r, corner);
        g.setColour (colour);
        g.drawRoundedRectangle (r, corner, 1.2f);
    }
    else
    {
        g.setColour (colour);
        g.fillRoundedRectangle (r, corner);
    }
}

// The pressed state is ignored; the colour depends only on style, toggle state and hover.
void LookAndFeel::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool shouldDrawButtonAsHighlighted, bool)
{
    const auto& p = palette();
    const bool on = button.getToggleState();
    const bool hover = shouldDrawButtonAsHighlighted;
    const auto style = styleOf (button);

    juce::Colour colour;
    juce::Font f = font (12.5f);

    switch (style)
    {
        case ButtonStyle::tab:
            colour = on ? p.text : (hover ? withAlphaByte (p.text, 0xcc) : p.textDim);
            // Under glow the heading face is the display face at 12.5; otherwise the text face at
            // 15.
            f = heading (p.glow ? 12.5f : 15.0f);
            break;
        case ButtonStyle::icon:
            colour = hover ? p.text : p.textDim;
            f = font (16.0f);
            break;
        case ButtonStyle::preset:
            colour = hover ? p.accent : p.text;
            f = font (16.5f);
            break;
        case ButtonStyle::pill:
        case ButtonStyle::acid:
            if (on)
                colour = p.glow ? (style == ButtonStyle::acid ? p.accent2 : p.accent) : p.well;
            else
                colour = hover ? p.text : p.textDim;
            break;
    }

    // A switch that cannot be used now fades, as disabled icon keys do.
    g.setColour (button.isEnabled() ? colour : withAlphaByte (p.textDim, 0x59));
    g.setFont (f);
    g.drawText (button.getButtonText(), button.getLocalBounds(), juce::Justification::centred, true);
}
} // namespace vorn::poly
