/*
 * Draws the header's icon keys and makes them reachable by keyboard and screen reader. The tooltip
 * also becomes the button's name, which shortName trims into the accessible title. paintButton
 * picks a colour from the enabled, toggle and hover states, then drawIcon draws the chosen shape
 * in it. Space, Return and a reader's press all go through triggerClick, so each acts as a mouse
 * click would.
 */
#include "ui/controls/IconKey.h"

#include "ui/LookAndFeel.h"
#include "ui/controls/ControlAccessibility.h"

namespace vorn::poly::ui
{
namespace
{
constexpr float iconSize = 14.0f;
// Stroke width shared by the outlines, which are inset by half of it so the stroke stays inside
// the box.
constexpr float line = 1.3f;

/** UNDO's arc over the top, ending on the left in an arrowhead pointing down. */
void drawTurnArrow (juce::Graphics& g, juce::Point<float> centre)
{
    const auto c = centre.translated (0.0f, 1.5f);
    juce::Path arc;
    arc.addCentredArc (c.x, c.y, 5.5f, 5.0f, 0.0f, -juce::MathConstants<float>::halfPi + 0.25f,
                       juce::MathConstants<float>::halfPi + 0.55f, true);
    g.strokePath (arc, juce::PathStrokeType (line, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));

    // Uses the arc's start angle, so the arrowhead sits on the arc's start.
    const auto tip = c.getPointOnCircumference (5.5f, 5.0f, -juce::MathConstants<float>::halfPi + 0.25f);
    juce::Path head;
    head.addTriangle (tip.x - 2.6f, tip.y - 1.0f, tip.x + 2.4f, tip.y - 1.4f, tip.x - 0.4f, tip.y + 2.9f);
    g.fillPath (head);
}
} // namespace

IconKey::IconKey (int iconKind, const juce::String& tooltip)
    : Focusable (tooltip),
      kind (juce::jlimit (0, 5, iconKind))
{
    setTooltip (tooltip);
    setTitle (shortName());
    setDescription (tooltip);
}

IconKey::~IconKey() = default;

juce::String IconKey::shortName() const
{
    // For example, a name "Random: new sound" or "Random (R)" gives "Random". With neither a colon
    // nor a bracket, the whole trimmed name is used.
    const auto name = getName();
    const int colon = name.indexOfChar (':'), bracket = name.indexOfChar ('(');
    int end = name.length();
    if (colon >= 0)
        end = std::min (end, colon);
    if (bracket >= 0)
        end = std::min (end, bracket);
    return name.substring (0, end).trim();
}

void IconKey::drawIcon (juce::Graphics& g, int kind, juce::Rectangle<float> box)
{
    const auto centre = box.getCentre();
    const auto outline = box.reduced (line / 2.0f);
    const juce::PathStrokeType stroke (line, juce::PathStrokeType::curved, juce::PathStrokeType::rounded);

    switch (kind)
    {
        case 0: // a die showing five
        {
            g.drawRoundedRectangle (outline, 2.5f, line);
            const float in = 3.92f, pip = 2.4f;
            // Four pips sit a fixed inset in from the corners and the fifth on the centre.
            const juce::Point<float> pips[] = { { box.getX() + in, box.getY() + in },
                                                { box.getRight() - in, box.getY() + in },
                                                centre,
                                                { box.getX() + in, box.getBottom() - in },
                                                { box.getRight() - in, box.getBottom() - in } };
            for (auto p : pips)
                g.fillEllipse (juce::Rectangle<float> (pip, pip).withCentre (p));
            break;
        }
        case 1:
            drawTurnArrow (g, centre);
            break;
        case 2:
        {
            // Restores the transform when the block ends, so the mirror never reaches later
            // drawing.
            juce::Graphics::ScopedSaveState state (g);
            // Mirroring across the vertical line through the centre turns the UNDO arrow into
            // REDO.
            g.addTransform (juce::AffineTransform::scale (-1.0f, 1.0f, centre.x, centre.y));
            drawTurnArrow (g, centre);
            break;
        }
        case 3: // a clock
        {
            g.drawEllipse (outline, line);
            juce::Path hands;
            hands.startNewSubPath (centre.translated (0.0f, -4.0f));
            hands.lineTo (centre);
            hands.lineTo (centre.translated (3.5f, 1.5f));
            g.strokePath (hands, stroke);
            break;
        }
        case 4: // a dial turned back to its start mark
        {
            g.drawEllipse (box.reduced (2.0f), line);
            g.drawLine (juce::Line<float> (centre, centre.translated (-2.70f, 2.95f)), 1.4f);
            g.fillEllipse (juce::Rectangle<float> (2.2f, 2.2f).withCentre (centre.translated (-5.00f, 5.46f)));
            break;
        }
        case 5: // a five-pin socket with its key on top
        {
            g.drawEllipse (outline, line);
            for (int i = 0; i < 5; ++i)
            {
                // For i = 0 .. 4 the angles run from a half to one and a half times pi. Measured
                // clockwise from twelve o'clock, that puts the pins from three o'clock round the
                // bottom to nine o'clock, 45 degrees apart, leaving the top for the key.
                const float angle = juce::MathConstants<float>::halfPi * (1.0f + 0.5f * (float) i);
                g.fillEllipse (juce::Rectangle<float> (2.2f, 2.2f).withCentre (centre.getPointOnCircumference (3.7f, angle)));
            }
            g.fillRect (juce::Rectangle<float> (centre.x - 1.3f, box.getY() + 0.6f, 2.6f, 2.0f));
            break;
        }
        default:
            break;
    }
}

void IconKey::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    const auto& p = palette();
    const bool on = getToggleState();

    // The backing shows while toggled on or held down: a faint box of radius 3 on a glowing skin,
    // otherwise a pill.
    if (on || down)
    {
        const auto r = getLocalBounds().toFloat().reduced (1.0f);
        g.setColour (withAlphaByte (p.accent, p.glow ? 0x24 : 0x33));
        g.fillRoundedRectangle (r, p.glow ? 3.0f : r.getHeight() / 2.0f);
    }

    // Disabled wins over on, and on over hover.
    juce::Colour colour = p.textDim;
    if (! isEnabled())
        colour = withAlphaByte (p.textDim, 0x59);
    else if (on)
        colour = p.accent;
    else if (highlighted)
        colour = p.text;

    g.setColour (colour);
    drawIcon (g, kind, juce::Rectangle<float> (iconSize, iconSize).withCentre (getLocalBounds().toFloat().getCentre()));

    // Drawn last, so the ring lies above backing and icon.
    paintFocusRing (g);
}

bool IconKey::keyPressed (const juce::KeyPress& key)
{
    // Space and Return click only while enabled, but the key claims the press either way and the
    // ring shows.
    return pressOnKey (key, [this] { triggerClick(); });
}

std::unique_ptr<juce::AccessibilityHandler> IconKey::createAccessibilityHandler()
{
    return pushButtonHandler (*this, [this] { triggerClick(); });
}
} // namespace vorn::poly::ui
