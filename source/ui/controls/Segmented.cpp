/*
 * Draws a choice parameter as equal segments, and on a mouse press selects the segment under the
 * pointer via indexAt and ChoiceControl's choose. Painting follows the palette: with glow the bar
 * is a field with an outlined, tinted segment; without it the bar is a filled capsule with a solid
 * accent segment. The chosen segment is shown only when selected is a valid index.
 */
#include "ui/controls/Segmented.h"

#include "ui/LookAndFeel.h"
#include "ui/controls/Learnable.h"

namespace vorn::poly::ui
{
Segmented::Segmented (VornPolyProcessor& p, int index)
    : ChoiceControl (p, index)
{
}

Segmented::~Segmented() = default;

int Segmented::indexAt (int x) const
{
    const int n = choices.size();
    // The pointer's share of the width is scaled to the number of choices: with 4 choices and
    // width 200, x = 120 gives 4 * 120 / 200 = 2. Points past either end clamp to 0 or 3, and max
    // (n - 1, 0) keeps the range valid when there are no choices.
    return juce::jlimit (0, std::max (0, n - 1), n * x / std::max (getWidth(), 1));
}

void Segmented::paint (juce::Graphics& g)
{
    const auto& p = palette();
    const int n = choices.size();
    const juce::Rectangle<float> r (0.0f, 0.0f, std::max ((float) getWidth() - 1.0f, 0.0f),
                                    std::max ((float) getHeight() - 1.0f, 0.0f));
    // max (n, 1) keeps the division defined when there are no choices.
    const float segment = r.getWidth() / (float) std::max (n, 1);
    const auto chosen = juce::Rectangle<float> ((float) selected * segment + 0.5f, 0.5f, segment, r.getHeight());
    const bool hasChosen = juce::isPositiveAndBelow (selected, n);

    if (p.glow)
    {
        LookAndFeel::drawField (g, r.translated (0.5f, 0.5f), false);
        if (hasChosen)
        {
            g.setColour (withAlphaByte (p.accent, 0x2e));
            g.fillRoundedRectangle (chosen, 3.0f);
            g.setColour (p.accent);
            g.drawRoundedRectangle (chosen, 3.0f, 1.2f);
        }
    }
    else
    {
        g.setColour (p.raised);
        g.fillRoundedRectangle (r, r.getHeight() / 2.0f);
        if (hasChosen)
        {
            g.setColour (p.accent);
            g.fillRoundedRectangle (chosen, chosen.getHeight() / 2.0f);
        }
    }

    g.setFont (LookAndFeel::font (12.5f));
    for (int i = 0; i < n; ++i)
    {
        // Without glow the chosen label sits on the solid accent fill, so it is drawn in the well
        // colour to stay readable.
        g.setColour (i == selected ? (p.glow ? p.accent : p.well) : p.textDim);
        g.drawText (choices[i], juce::Rectangle<float> ((float) i * segment, 0.0f, segment, (float) getHeight()),
                    juce::Justification::centred, true);
    }

    paintFocusRing (g);
}

void Segmented::mouseDown (const juce::MouseEvent& e)
{
    // The base handler always runs first, popup clicks included; only an ordinary click goes on to
    // choose a segment.
    ChoiceControl::mouseDown (e);
    if (! isPopupClick (e))
        choose (indexAt (e.x));
}
} // namespace vorn::poly::ui
