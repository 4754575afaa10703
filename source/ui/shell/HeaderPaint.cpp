/*
 * Paints the editor header from fixed design coordinates: a backdrop that adds a gridded,
 * star-filled sky when the palette glows, the two-coloured title, the voice-count dots, the status
 * line and the preset field. The area functions return rectangles that enclose what the matching
 * paint functions draw, so a caller can repaint only that part. Each function reads palette() when
 * it runs, so a skin change shows on the next paint.
 */
#include "ui/shell/HeaderPaint.h"

#include "ui/LookAndFeel.h"

namespace vorn::poly::ui::header
{
namespace
{
constexpr int starSeed = 2026;
constexpr int numStars = 140;
constexpr float gridStep = 40.0f;
constexpr juce::uint8 gridAlpha = 0x09;
constexpr juce::uint32 skyGlow = 0x8c0b1830;
constexpr float titleHeight = 26.0f;
constexpr float dotSize = 3.5f;

/** A draw of the star field's generator, kept below 1 so a star never lands on the far edge. */
float draw (juce::Random& random)
{
    // Keeping each draw below 1 keeps x * w and y * h inside the area.
    return std::min (random.nextFloat(), 0.9999999f);
}

void paintSky (juce::Graphics& g, juce::Rectangle<float> r)
{
    const auto& p = palette();
    const float w = r.getWidth(), h = r.getHeight();

    // A radial glow centred 72% across and 20% down, fading into a transparent background towards
    // the lower left.
    g.setGradientFill (juce::ColourGradient (juce::Colour (skyGlow), r.getX() + 0.72f * w, r.getY() + 0.2f * h,
                                             p.background.withAlpha ((juce::uint8) 0), r.getX() + 0.2f * w, r.getBottom(), true));
    g.fillRect (r);

    juce::RectangleList<float> grid;
    // One-unit lines every 40 units from the top-left corner, gathered into one list so they fill
    // in a single call.
    for (float x = 0.0f; x < w; x += gridStep)
        grid.addWithoutMerging ({ r.getX() + x, r.getY(), 1.0f, h });
    for (float y = 0.0f; y < h; y += gridStep)
        grid.addWithoutMerging ({ r.getX(), r.getY() + y, w, 1.0f });
    g.setColour (withAlphaByte (p.accent, gridAlpha));
    g.fillRectList (grid);

    // The same sky on every repaint: the field is drawn again from its seed, and stars
    // outside the area being repainted are skipped.
    juce::Random random (starSeed);
    for (int i = 0; i < numStars; ++i)
    {
        // All four draws are taken before the clip test, so skipping a star never shifts the
        // values of the stars after it.
        const float x = draw (random) * w, y = draw (random) * h;
        // About one star in ten is 1.6 units across instead of 1.
        const float d = draw (random) < 0.1f ? 1.6f : 1.0f;
        // Alpha runs from 0.08 to 0.33 of full, about 20 to 84 out of 255.
        const auto alpha = (juce::uint8) juce::roundToInt ((draw (random) * 0.25f + 0.08f) * 255.0f);
        const auto star = juce::Rectangle<float> (d, d).withCentre ({ r.getX() + x, r.getY() + y });
        if (! g.clipRegionIntersects (star.getSmallestIntegerContainer()))
            continue;
        g.setColour (withAlphaByte (p.text, alpha));
        g.fillEllipse (star);
    }
}
} // namespace

juce::Rectangle<int> meterArea()
{
    return { 20, 40, 130, 12 };
}

juce::Rectangle<int> statusArea()
{
    return { 150, 48, 540, 15 };
}

juce::Rectangle<int> titleArea()
{
    const auto f = LookAndFeel::heading (titleHeight);
    // The width is the heading's width of the whole title plus 8 units.
    return { 20, 12, juce::roundToInt (f.getStringWidthFloat ("VORN VUZO")) + 8, 32 };
}

void paintBackdrop (juce::Graphics& g, juce::Rectangle<float> surface)
{
    g.setColour (palette().background);
    g.fillRect (surface);
    if (palette().glow)
        paintSky (g, surface);
}

void paintTitle (juce::Graphics& g)
{
    const auto& p = palette();
    const auto f = LookAndFeel::heading (titleHeight);
    g.setFont (f);
    g.setColour (p.text);
    g.drawText ("VORN", juce::Rectangle<float> (24.0f, 12.0f, 120.0f, 32.0f), juce::Justification::centredLeft, false);
    g.setColour (p.accent);
    // VUZO starts after the width of "VORN " including its space, so the gap follows the font.
    g.drawText ("VUZO", juce::Rectangle<float> (24.0f + f.getStringWidthFloat ("VORN "), 12.0f, 120.0f, 32.0f),
                juce::Justification::centredLeft, false);
}

void paintVoiceMeter (juce::Graphics& g, int voices)
{
    const auto& p = palette();
    for (int i = 0; i < meterDots; ++i)
    {
        g.setColour (i < voices ? p.accent : p.track);
        // Dots step 7 units from x 26; the sixteenth ends at 134.5, inside meterArea's 20 to 150.
        g.fillEllipse (26.0f + 7.0f * (float) i, 46.0f, dotSize, dotSize);
    }
}

void paintStatus (juce::Graphics& g, const juce::String& status)
{
    if (status.isEmpty())
        return;
    g.setColour (palette().accent);
    g.setFont (LookAndFeel::font (11.0f));
    // Drawn one unit inside statusArea, centred and squeezed down to 70% before any cutting.
    g.drawFittedText (status, { 150, 49, 540, 13 }, juce::Justification::centred, 1, 0.7f);
}

void paintPresetField (juce::Graphics& g, juce::Rectangle<int> presetButton)
{
    const auto& p = palette();
    // The field reaches 34 units past the name button on each side to take in the arrows.
    const auto box = juce::Rectangle<int> (presetButton.getX() - 34, presetButton.getY(), presetButton.getWidth() + 68,
                                           presetButton.getHeight())
                         .toFloat();
    if (p.glow)
    {
        LookAndFeel::drawField (g, box, false);
        return;
    }

    const float corner = box.getHeight() / 2.0f;
    g.setColour (p.well);
    g.fillRoundedRectangle (box, corner);
    g.setColour (p.outline);
    // Inset by half a unit so the one-unit outline stays within the fill.
    g.drawRoundedRectangle (box.reduced (0.5f), corner - 0.5f, 1.0f);
}
} // namespace vorn::poly::ui::header
