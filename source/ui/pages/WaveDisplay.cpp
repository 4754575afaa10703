/*
 * Draws two cycles of one layer's oscillator from the WaveSettings parameters. Every 66 ms refresh
 * reads those parameters as real values and compares the whole array with the last one read; only
 * on a change, or the first read, does it rebuild the cached paths and repaint. rebuild also runs
 * on resize and makes either three detuned saws for the SUPER view or one trace from
 * WaveSettings::trace. paint only strokes the cached paths, the centre line and the caption.
 */
#include "ui/pages/WaveDisplay.h"

#include "ui/LookAndFeel.h"
#include "ui/controls/ParamChange.h"

#include <cmath>

namespace vorn::poly::ui
{
namespace
{
constexpr int timerMs = 66;
constexpr float side = 8.0f;   // plot inset left and right
constexpr float top = 16.0f;   // plot inset at the top
constexpr float bottom = 22.0f; // room for the caption
constexpr int sawSegments = 240;
constexpr int traceStride = 5; // every fifth step of the trace is a corner of its path

/** Where a value at time t (0 .. 2 cycles) is drawn. */
struct Plot
{
    float width, height;
    // t runs 0 .. 2 across the plot; v = 1 sits 0.45 of the height above the centre, so a
    // full-scale wave fills 90% of it: height 100 puts v = 1 at top + 5.
    juce::Point<float> at (float t, float v) const { return { side + t * width / 2.0f, top + height / 2.0f - 0.45f * height * v }; }
};

float frac (float x) noexcept
{
    return x - std::floor (x);
}

juce::Path sawPath (const Plot& plot, float speed, float offset)
{
    juce::Path path;
    for (int i = 0; i <= sawSegments; ++i)
    {
        const float t = 2.0f * (float) i / (float) sawSegments;
        // Each ramp climbs from -1 to 1; at speed 1 there are two over the plot. At a wrap, one
        // 1/240 segment draws a steep line rather than a vertical jump.
        const auto point = plot.at (t, 2.0f * frac (t * speed + offset) - 1.0f);
        if (i == 0)
            path.startNewSubPath (point);
        else
            path.lineTo (point);
    }
    return path;
}
} // namespace

WaveDisplay::WaveDisplay (VornPolyProcessor& p, int layerIndex)
    : layer (layerIndex),
      processor (p)
{
    // Clicks pass through to whatever lies behind the preview.
    setInterceptsMouseClicks (false, false);
    refresh();
    startTimer (timerMs);
}

void WaveDisplay::timerCallback()
{
    refresh();
}

bool WaveDisplay::refresh()
{
    const auto& indices = WaveSettings::params();
    std::array<float, WaveSettings::count> now;
    for (size_t i = 0; i < now.size(); ++i)
        now[i] = realValue (processor, indices[i]);

    // `hasRead` forces the first build even when the values equal the zero-filled `last`.
    if (hasRead && now == last)
        return false;

    hasRead = true;
    last = now;
    settings = WaveSettings::fromArray (now);
    rebuild();
    repaint();
    return true;
}

void WaveDisplay::resized()
{
    rebuild();
}

void WaveDisplay::rebuild()
{
    const Plot plot { (float) getWidth() - 2.0f * side, std::max ((float) getHeight() - top - bottom, 0.0f) };
    caption = settings.caption (layer);

    if (settings.showsSuper (layer))
    {
        // detune 0 gives d = 0.04 and speeds 0.99 and 1.01; detune 1 gives d = 0.54 and speeds
        // 0.865 and 1.135. The ±0.13 offsets keep the outer saws from starting with the centre
        // one.
        const float d = 0.5f * settings.osc (layer).detune * settings.osc (layer).detune + 0.04f;
        traces[0] = sawPath (plot, 1.0f - d / 4.0f, -0.13f);
        traces[1] = sawPath (plot, 1.0f, 0.0f);
        traces[2] = sawPath (plot, 1.0f + d / 4.0f, 0.13f);
        numTraces = 3;
        return;
    }

    std::array<float, WaveSettings::steps> values;
    settings.trace (layer, values);
    // Cleared because it may still hold the SUPER view's lower saw; traces 1 and 2 are left as
    // they are and go unused while numTraces is 1.
    traces[0].clear();
    for (int i = 0; i < WaveSettings::steps; i += traceStride)
    {
        // Step i maps to t = 2i / (steps - 1), so taking every fifth step keeps each corner where
        // the full trace has it.
        const auto point = plot.at (2.0f * (float) i / (float) (WaveSettings::steps - 1), values[(size_t) i]);
        if (i == 0)
            traces[0].startNewSubPath (point);
        else
            traces[0].lineTo (point);
    }
    numTraces = 1;
}

void WaveDisplay::paint (juce::Graphics& g)
{
    const auto& p = palette();
    const bool on = settings.isOn (layer);
    const float w = (float) getWidth(), h = (float) getHeight();
    const float corner = p.glow ? 3.0f : 8.0f;

    g.setColour (p.glow ? p.well.withAlpha (0.75f) : p.well);
    g.fillRoundedRectangle (getLocalBounds().toFloat(), corner);
    g.setColour (p.glow ? withAlphaByte (p.accent, 0x2E) : p.outline);
    g.drawRoundedRectangle (0.5f, 0.5f, std::max (w - 1.0f, 0.0f), std::max (h - 1.0f, 0.0f), corner, 1.0f);

    const float plotHeight = std::max (h - top - bottom, 0.0f);
    g.setColour (p.track);
    // The zero line, at the same height where Plot puts v = 0, truncated to a whole pixel.
    g.fillRect (side, std::trunc (top + plotHeight / 2.0f), w - 2.0f * side, 1.0f);

    const auto colour = on ? p.accent : p.textDim;
    // With glow on an active layer, a faint stroke 4 pixels wider at 15% of the alpha goes under
    // the line; an off layer never glows.
    const auto stroke = [&] (const juce::Path& path, float alpha, float width)
    {
        const juce::PathStrokeType type (width, juce::PathStrokeType::curved, juce::PathStrokeType::butt);
        if (p.glow && on)
        {
            g.setColour (colour.withAlpha (alpha * 0.15f));
            g.strokePath (path, juce::PathStrokeType (width + 4.0f, juce::PathStrokeType::curved, juce::PathStrokeType::butt));
        }
        g.setColour (colour.withAlpha (alpha));
        g.strokePath (path, type);
    };

    if (numTraces == 3)
    {
        // The outer saws are thinner and fainter than the centre one.
        stroke (traces[0], 0.4f, 1.0f);
        stroke (traces[1], 1.0f, 1.6f);
        stroke (traces[2], 0.4f, 1.0f);
    }
    else
    {
        stroke (traces[0], 1.0f, 1.6f);
    }

    g.setFont (LookAndFeel::font (12.0f));
    // The caption dims with the trace when the layer is off.
    g.setColour (on ? withAlphaByte (p.text, 0xCC) : p.textDim);
    g.drawText (caption, juce::Rectangle<float> (side, h - 18.0f, w - 2.0f * side, 14.0f), juce::Justification::centredLeft, true);
}
} // namespace vorn::poly::ui
