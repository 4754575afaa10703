/*
 * Draws linear and rotary sliders in two looks, chosen by the palette's glow flag. The helpers
 * build everything as filled paths: ticks as quads, and arcs as an outer edge, optional round cap
 * and inner edge traced back. Rings are pairs of ellipses filled even-odd. Both sliders light the
 * span between an origin and the value. The origin is the start, or the middle when bipolar. A
 * linear slider is bipolar when its minimum is negative; a rotary one when its "bipolar" property
 * is set.
 */
#include "ui/LookAndFeel.h"

namespace vorn::poly
{
namespace
{
// With a long tick every sixth, 24 intervals give 25 ticks, five of them long (0, 6, 12, 18, 24);
// 36 give 37 ticks, seven long.
constexpr int smallTicks = 24;
constexpr int largeTicks = 36;
constexpr float largeDial = 56.0f; // dials wider than this get the fine tick ring and thicker strokes

juce::Point<float> onCircle (juce::Point<float> centre, float radius, float angle)
{
    return centre.getPointOnCircumference (radius, angle);
}

/** A tick as a filled quad: a line `width` wide from radius `outer` in to `inner` at `angle`. */
void addTick (juce::Path& path, juce::Point<float> centre, float outer, float inner, float angle, float width)
{
    const auto a = onCircle (centre, outer, angle), b = onCircle (centre, inner, angle);
    // Half-width offset perpendicular to the radius: getPointOnCircumference measures clockwise
    // from the top (x from sin, y from minus cos), so (cos, sin) lies across the spoke.
    const juce::Point<float> side (std::cos (angle) * width / 2.0f, std::sin (angle) * width / 2.0f);
    path.addQuadrilateral (a.x - side.x, a.y - side.y, a.x + side.x, a.y + side.y, b.x + side.x, b.y + side.y, b.x - side.x,
                           b.y - side.y);
}

/** Appends an arc as a polyline with as few points as keep it within a twentieth of a device
    pixel of the circle (JUCE's own arcs take a point every 0.05 rad, whatever the radius). */
void addArc (juce::Path& path, juce::Point<float> centre, float radius, float from, float to, float pixelScale, bool startNew)
{
    // A chord of angle s on radius r strays about r·s²/8 from the circle; setting that to 0.05
    // device px gives s = sqrt(0.4 / r). E.g. r = 20 at scale 2 gives 0.1 rad. The floor of 0.1
    // avoids dividing by zero when the inner radius is clamped to 0.
    const float step = juce::jlimit (0.02f, 0.35f, std::sqrt (0.4f / std::max (radius * pixelScale, 0.1f)));
    // At least one segment, so even a zero-length arc emits its end points. E.g. 4.7 rad at 0.1
    // rad per step gives 47 segments.
    const int steps = std::max (1, (int) std::ceil (std::abs (to - from) / step));
    for (int i = 0; i <= steps; ++i)
    {
        const auto p = onCircle (centre, radius, from + (to - from) * (float) i / (float) steps);
        // Only the first arc of a shape starts a subpath; later arcs join it with lineTo, so the
        // whole outline closes as one subpath.
        if (i == 0 && startNew)
            path.startNewSubPath (p);
        else
            path.lineTo (p);
    }
}

/** An arc `width` wide centred on `radius`, from angle `from` to `to` (clockwise from the top),
    filled as its outline rather than stroked: the same shape at a fraction of the cost. */
void fillArc (juce::Graphics& g, juce::Point<float> centre, float radius, float from, float to, float width, bool roundEnds)
{
    // Pi: half a turn, the sweep of each round cap.
    constexpr float half = juce::MathConstants<float>::pi;
    const float scale = g.getInternalContext().getPhysicalPixelScaleFactor();
    // The inner edge is clamped at the centre so a stroke wider than the diameter does not get a
    // negative radius.
    const float outer = radius + width / 2.0f, inner = std::max (radius - width / 2.0f, 0.0f);
    const float cap = width / 2.0f;

    juce::Path arc;
    addArc (arc, centre, outer, from, to, scale, true);
    if (roundEnds)
        addArc (arc, onCircle (centre, radius, to), cap, to, to + half, scale, false);
    // The inner edge runs backwards, from `to` to `from`, so the outline goes round once.
    addArc (arc, centre, inner, to, from, scale, false);
    if (roundEnds)
        addArc (arc, onCircle (centre, radius, from), cap, from + half, from + 2.0f * half, scale, false);
    arc.closeSubPath();
    g.fillPath (arc);
}

/** A circle outline `width` wide, filled as a ring. */
void fillRing (juce::Graphics& g, juce::Rectangle<float> circle, float width)
{
    juce::Path ring;
    ring.addEllipse (circle.expanded (width / 2.0f));
    ring.addEllipse (circle.reduced (width / 2.0f));
    // Even-odd filling makes the inner ellipse a hole. Under non-zero winding, two ellipses wound
    // the same way would fill as a solid disc.
    ring.setUsingNonZeroWinding (false);
    g.fillPath (ring);
}
} // namespace

// Always drawn horizontally across the full width; the min/max positions and style passed in are
// not used.
void LookAndFeel::drawLinearSlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos, float,
                                    float, juce::Slider::SliderStyle, juce::Slider& slider)
{
    const auto& p = palette();
    const float t = p.glow ? 2.0f : 3.0f;
    const float left = (float) x, right = (float) (x + width);
    const float cy = (float) y + (float) height / 2.0f;
    const bool bipolar = slider.getMinimum() < 0.0;
    const float origin = bipolar ? (left + right) / 2.0f : left;
    // Ordering the ends keeps the bar's width non-negative on either side of the origin. E.g. x 0,
    // width 200, bipolar: origin 100, value at 60, so the bar spans 60..100.
    const float barFrom = std::min (origin, sliderPos), barTo = std::max (origin, sliderPos);

    g.setColour (p.track);
    g.fillRoundedRectangle (left, cy - t / 2.0f, right - left, t, t / 2.0f);

    if (p.glow)
    {
        g.setColour (withAlphaByte (p.accent, 0x33));
        g.fillRoundedRectangle (barFrom, cy - (t + 6.0f) / 2.0f, barTo - barFrom, t + 6.0f, 3.0f);
        if (bipolar)
        {
            g.setColour (p.textDim);
            g.fillRect (origin - 0.5f, cy - 5.0f, 1.0f, 10.0f);
        }
    }
    g.setColour (p.accent);
    g.fillRoundedRectangle (barFrom, cy - t / 2.0f, barTo - barFrom, t, t / 2.0f);

    if (p.glow)
        g.fillRect (sliderPos - 1.5f, cy - 6.0f, 3.0f, 12.0f);
    else
        g.fillEllipse (sliderPos - 4.5f, cy - 4.5f, 9.0f, 9.0f);
}

void LookAndFeel::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height, float proportion,
                                    float start, float end, juce::Slider& slider)
{
    const auto& p = palette();
    // A 2 px margin inside the given area. The dial is the largest circle fitting the reduced box,
    // so a 64x64 area gives a 60 px diameter, which counts as large.
    const auto box = juce::Rectangle<float> ((float) x, (float) y, (float) width, (float) height).reduced (2.0f);
    const float diameter = std::min (box.getWidth(), box.getHeight());
    const float radius = diameter / 2.0f;
    const auto centre = box.getCentre();
    const bool large = diameter > largeDial;

    const float a = start + proportion * (end - start);
    const bool bipolar = (bool) slider.getProperties()["bipolar"];
    // A bipolar dial lights from mid-travel, so its arc grows either way from the top centre of
    // the sweep.
    const float o = bipolar ? (start + end) / 2.0f : start;
    const float lo = std::min (a, o), hi = std::max (a, o);
    // Within 0.01 rad of the origin no value arc is drawn. Otherwise its two round caps would
    // leave a dot, e.g. on a bipolar dial at its middle.
    const bool showArc = std::abs (a - o) > 0.01f;

    // isEnabled() is false inside a disabled parent too.
    const bool enabled = slider.isEnabled();
    const auto value = enabled ? p.accent : p.textDim;
    const auto pointer = enabled ? p.text : withAlphaByte (p.text, 0x66);
    const bool lit = drawsHovered (slider);

    if (p.glow)
    {
        // Each colour's ticks are filled as one path: one scan conversion instead of one per tick.
        const int n = large ? largeTicks : smallTicks;
        juce::Path litTicks, darkTicks;
        for (int i = 0; i <= n; ++i)
        {
            const float angle = start + (float) i * (end - start) / (float) n;
            const float length = i % 6 == 0 ? 6.0f : 4.0f;
            // A 0.001 rad tolerance so ticks exactly at the ends of the lit span still light
            // despite rounding; a disabled dial lights none.
            const bool on = enabled && angle >= lo - 0.001f && angle <= hi + 0.001f;
            addTick (on ? litTicks : darkTicks, centre, radius - 1.0f, radius - 1.0f - length, angle, 1.2f);
        }
        g.setColour (p.track.brighter (0.25f));
        g.fillPath (darkTicks);
        g.setColour (withAlphaByte (p.accent, 0xe6));
        g.fillPath (litTicks);

        // The arc sits inside the tick ring, whose long ticks reach 7 px in from the edge.
        const float arcRadius = radius - (large ? 11.0f : 9.0f);
        g.setColour (p.track);
        fillArc (g, centre, arcRadius, start, end, 1.0f, false);

        if (showArc)
        {
            g.setColour (withAlphaByte (value, 0x2e));
            // A wide faint stroke under a thin full-strength one over the same span gives the
            // glow.
            fillArc (g, centre, arcRadius, lo, hi, large ? 9.0f : 7.0f, true);
            g.setColour (value);
            fillArc (g, centre, arcRadius, lo, hi, large ? 2.5f : 2.0f, true);
        }

        const float body = radius - (large ? 8.0f : 6.0f);
        g.setColour (withAlphaByte (p.well, 0xe6));
        g.fillEllipse (juce::Rectangle<float> (body * 2.0f, body * 2.0f).withCentre (centre));
        g.setColour (withAlphaByte (p.accent, lit ? 0x99 : 0x40));
        fillRing (g, juce::Rectangle<float> (body * 2.0f, body * 2.0f).withCentre (centre), 1.0f);

        const float dot = large ? 5.0f : 4.0f;
        g.setColour (pointer);
        // The pointer dot sits at 80% of the body radius, at the value angle.
        g.fillEllipse (juce::Rectangle<float> (dot, dot).withCentre (onCircle (centre, 0.8f * body, a)));
        return;
    }

    const float w = large ? 3.0f : 2.0f;
    const float arcRadius = radius - 1.5f;
    g.setColour (p.track);
    fillArc (g, centre, arcRadius, start, end, w, true);
    if (showArc)
    {
        g.setColour (value);
        fillArc (g, centre, arcRadius, lo, hi, w, true);
    }

    // The body clears the arc's inner edge by w/2 + 4 px. E.g. radius 30, large (w 3): arc centred
    // at 28.5, body radius 21.5.
    const float rb = radius - 1.5f - w - 4.0f;
    const auto bodyBox = juce::Rectangle<float> (rb * 2.0f, rb * 2.0f).withCentre (centre);
    // A vertical gradient from a lightened background at the top to the well colour at the bottom;
    // hover lightens it further (0.18 instead of 0.1).
    g.setGradientFill (juce::ColourGradient (p.background.brighter (lit ? 0.18f : 0.1f), 0.0f, bodyBox.getY(), p.well,
                                             0.0f, bodyBox.getBottom(), false));
    g.fillEllipse (bodyBox);
    g.setColour (p.outline.brighter (0.15f));
    fillRing (g, bodyBox.reduced (0.5f), 1.0f);

    g.setColour (withAlphaByte (p.text, enabled ? 0xf2 : 0x66));
    juce::Path hand;
    // The hand runs from 35% to 85% of the body radius along the value angle.
    hand.addLineSegment (juce::Line<float> (onCircle (centre, 0.35f * rb, a), onCircle (centre, 0.85f * rb, a)), large ? 2.5f : 1.8f);
    g.fillPath (hand);
}
} // namespace vorn::poly
