/*
 * Sets the plugin's fonts, colours and drawing of shared shapes: fields, panels, focus rings, the
 * corner resizer, popup menus and tooltips. Two embedded fonts are loaded through makeTypeface,
 * which screens the bytes before the font engine sees them. The text face becomes the default
 * sans-serif face, and the display face is made lazily in HeadingFace. Each drawing method reads
 * the current palette and takes one of two styles, depending on whether the palette's `glow` flag
 * is set.
 */
#include "ui/LookAndFeel.h"

#include "BinaryData.h"

namespace vorn::poly
{
namespace
{
constexpr float textKerning = 0.06f;
constexpr float headingKerning = 0.18f;
constexpr float headingScale = 0.72f; // the display face is wide: a smaller size fills the same line

/** The display face, made on first use and kept while JUCE runs. It goes when JUCE shuts
    down, before the process's static objects, so JUCE's leak checks see its glyphs freed. */
class HeadingFace : public juce::DeletedAtShutdown
{
public:
    // Built on first use, then returned from the same instance. If the font data is rejected,
    // `face` is null and the same null comes back on every call, which heading() handles.
    static juce::Typeface::Ptr get()
    {
        if (instance == nullptr)
            instance = new HeadingFace();
        return instance->face;
    }

    // Clearing the pointer means a get() after JUCE's shutdown builds a fresh face rather than
    // touching a freed one.
    ~HeadingFace() override { instance = nullptr; }

private:
    HeadingFace()
        : face (LookAndFeel::makeTypeface (BinaryData::SyncopateBold_ttf, (size_t) BinaryData::SyncopateBold_ttfSize))
    {
    }

    const juce::Typeface::Ptr face;
    static inline HeadingFace* instance = nullptr;
};

/** True when `data` looks like a whole TrueType or OpenType file: a known version tag and a
    table directory whose tables all lie inside the data. The font engine is not asked about
    anything else, since some engines crash on bytes that are no font. */
bool isFontFile (const void* data, size_t size)
{
    // Twelve bytes is the size of the header that holds the version tag and the table count read
    // below.
    if (data == nullptr || size < 12)
        return false;
    const auto* bytes = static_cast<const juce::uint8*> (data);
    auto read16 = [bytes] (size_t at) { return (juce::uint32) ((bytes[at] << 8) | bytes[at + 1]); };
    auto read32 = [bytes] (size_t at) { return (juce::uint32) (bytes[at] << 24 | bytes[at + 1] << 16 | bytes[at + 2] << 8 | bytes[at + 3]); };

    const auto version = read32 (0);
    if (version != 0x00010000 && version != 0x74727565 /* true */ && version != 0x4f54544f /* OTTO */)
        return false;

    const size_t tables = read16 (4);
    // Each table record is 16 bytes after the 12-byte header, so three tables need at least 60
    // bytes.
    if (tables == 0 || 12 + 16 * tables > size)
        return false;
    for (size_t t = 0; t < tables; ++t)
    {
        const size_t record = 12 + 16 * t;
        const auto offset = (size_t) read32 (record + 8), length = (size_t) read32 (record + 12);
        // Compared as `length > size - offset` rather than `offset + length > size`, so a huge
        // length cannot wrap the sum around. `offset > size` is tested first, so the subtraction
        // never goes below zero.
        if (offset > size || length > size - offset)
            return false;
    }
    return true;
}

/** `r` inset by half a pixel so a 1 px stroke lands on whole pixels; never negative. */
juce::Rectangle<float> halfPixelInset (juce::Rectangle<float> r)
{
    return { r.getX() + 0.5f, r.getY() + 0.5f, std::max (r.getWidth() - 1.0f, 0.0f), std::max (r.getHeight() - 1.0f, 0.0f) };
}
/** The outline of a rounded rectangle, `width` wide and centred on its edge, filled as a ring. */
void fillOutline (juce::Graphics& g, juce::Rectangle<float> r, float corner, float width)
{
    juce::Path ring;
    ring.addRoundedRectangle (r.expanded (width / 2.0f), corner + width / 2.0f);
    ring.addRoundedRectangle (r.reduced (width / 2.0f), std::max (corner - width / 2.0f, 0.0f));
    // Even-odd filling makes the inner rectangle a hole, so only the band between the two outlines
    // is painted.
    ring.setUsingNonZeroWinding (false);
    g.fillPath (ring);
}
} // namespace

LookAndFeel::LookAndFeel()
    : textFace (makeTypeface (BinaryData::SairaCondensedSemiBold_ttf, (size_t) BinaryData::SairaCondensedSemiBold_ttfSize))
{
    // When the embedded face is rejected, the system's default sans-serif face is kept.
    if (textFace != nullptr)
        setDefaultSansSerifTypeface (textFace);
    applyColours();
}

LookAndFeel::~LookAndFeel() = default;

juce::Typeface::Ptr LookAndFeel::makeTypeface (const void* data, size_t size)
{
    if (! isFontFile (data, size))
        return nullptr;
    auto face = juce::Typeface::createSystemTypefaceFor (data, size);
    // A file the font engine cannot read still gives an object, but one without a name.
    return face != nullptr && face->getName().isNotEmpty() ? face : nullptr;
}

void LookAndFeel::applyColours()
{
    const auto& p = palette();
    const std::pair<int, juce::Colour> table[] = {
        { juce::ResizableWindow::backgroundColourId, p.background },
        { juce::PopupMenu::backgroundColourId, p.well },
        { juce::PopupMenu::textColourId, p.text },
        { juce::PopupMenu::headerTextColourId, p.textDim },
        { juce::PopupMenu::highlightedBackgroundColourId, p.accent },
        { juce::PopupMenu::highlightedTextColourId, p.well },
        { juce::TooltipWindow::backgroundColourId, p.well },
        { juce::TooltipWindow::textColourId, p.text },
        { juce::AlertWindow::backgroundColourId, p.panel },
        { juce::AlertWindow::textColourId, p.text },
        { juce::TextEditor::backgroundColourId, p.well },
        { juce::TextEditor::textColourId, p.text },
        { juce::TextEditor::outlineColourId, p.track },
        { juce::TextEditor::focusedOutlineColourId, p.accent },
        { juce::TextButton::buttonColourId, p.raised },
        { juce::TextButton::textColourOffId, p.text },
        { juce::BubbleComponent::backgroundColourId, p.well },
        { juce::BubbleComponent::outlineColourId, p.outline },
    };
    for (const auto& [id, colour] : table)
        setColour (id, colour);
}

juce::Font LookAndFeel::font (float height)
{
    return juce::Font (height, juce::Font::plain).withExtraKerningFactor (textKerning);
}

juce::Font LookAndFeel::heading (float height)
{
    // Without glow, headings use the plain text font at full size, with no scale and no extra
    // kerning.
    if (! palette().glow)
        return font (height);

    if (auto face = HeadingFace::get())
        return juce::Font (face).withHeight (height * headingScale).withExtraKerningFactor (headingKerning);
    // The display face failed to load, so the text face stands in, scaled and spaced like a
    // heading.
    return font (height * headingScale).withExtraKerningFactor (headingKerning);
}

void LookAndFeel::drawField (juce::Graphics& g, juce::Rectangle<float> r, bool lit)
{
    const auto& p = palette();
    if (p.glow)
    {
        g.setColour (withAlphaByte (p.well, lit ? 0xf2 : 0xb2));
        g.fillRoundedRectangle (r, 3.0f);
        g.setColour (withAlphaByte (p.accent, lit ? 0x80 : 0x40));
        g.drawRoundedRectangle (r, 3.0f, 1.0f);
        return;
    }

    // Half the height as the corner radius makes the field a pill with fully round ends.
    const float corner = r.getHeight() / 2.0f;
    g.setColour (lit ? p.raised.brighter (0.08f) : p.raised);
    g.fillRoundedRectangle (r, corner);
    g.setColour (p.outline.brighter (0.1f));
    g.drawRoundedRectangle (r, corner, 1.0f);
}

void LookAndFeel::drawPanel (juce::Graphics& g, juce::Rectangle<float> r, float cornerSize, const juce::String& title)
{
    const auto& p = palette();
    const auto inset = halfPixelInset (r);

    if (p.glow)
    {
        // A vertical gradient from a slightly brighter panel at the top to the well colour at the
        // bottom, both nearly opaque.
        g.setGradientFill (juce::ColourGradient (withAlphaByte (p.panel.brighter (0.06f), 0xeb), 0.0f, r.getY(),
                                                 withAlphaByte (p.well, 0xeb), 0.0f, r.getBottom(), false));
        g.fillRoundedRectangle (r, 3.0f);
        g.setColour (withAlphaByte (p.accent, 0x24));
        fillOutline (g, inset, 3.0f, 1.0f);

        // Corner brackets: two 12 px arms along the edges at each corner, drawn as the 1.5 px
        // lines they are (filled rectangles scan-convert far faster than stroked paths).
        const float arm = 12.0f, w = 1.5f, h = w / 2.0f;
        const float l = inset.getX(), t = inset.getY(), rt = inset.getRight(), b = inset.getBottom();
        juce::RectangleList<float> brackets;
        // Each corner gets one horizontal arm centred on the edge line and one vertical arm
        // starting just below it, so the two meet without overlapping. With arm 12 and w 1.5, the
        // top-left pair is 12.75 by 1.5 and 1.5 by 11.25.
        brackets.addWithoutMerging ({ l - h, t - h, arm + h, w });
        brackets.addWithoutMerging ({ l - h, t + h, w, arm - h });
        brackets.addWithoutMerging ({ rt - arm, t - h, arm + h, w });
        brackets.addWithoutMerging ({ rt - h, t + h, w, arm - h });
        brackets.addWithoutMerging ({ rt - arm, b - h, arm + h, w });
        brackets.addWithoutMerging ({ rt - h, b - arm, w, arm - h });
        brackets.addWithoutMerging ({ l - h, b - h, arm + h, w });
        brackets.addWithoutMerging ({ l - h, b - arm, w, arm - h });
        g.setColour (withAlphaByte (p.accent, 0xa6));
        g.fillRectList (brackets);
    }
    else
    {
        g.setColour (p.panel);
        g.fillRoundedRectangle (r, cornerSize);
        g.setColour (p.outline);
        fillOutline (g, inset, cornerSize, 1.0f);
    }

    if (title.isEmpty())
        return;

    // The title sits 16 px in and 10 px down on a 22 px line. In glow mode the 4 px square at oy +
    // 9 is centred on that line.
    const float ox = r.getX() + 16.0f, oy = r.getY() + 10.0f;
    if (p.glow)
    {
        g.setColour (p.accent);
        g.fillRect (ox, oy + 9.0f, 4.0f, 4.0f);
        g.setColour (withAlphaByte (p.text, 0xbf));
        g.setFont (heading (11.0f));
        // 249 = 260 - 11, so the glow title, shifted past its square, ends at the same x as the
        // plain title.
        g.drawText (title, juce::Rectangle<float> (ox + 11.0f, oy, 249.0f, 22.0f), juce::Justification::centredLeft, true);
    }
    else
    {
        g.setColour (p.textDim);
        g.setFont (font (13.5f));
        g.drawText (title, juce::Rectangle<float> (ox, oy, 260.0f, 22.0f), juce::Justification::centredLeft, true);
    }
}

void LookAndFeel::drawFocusRing (juce::Graphics& g, juce::Rectangle<float> r, float cornerSize)
{
    const auto& p = palette();
    const auto ring = r.reduced (1.0f);
    if (p.glow)
    {
        g.setColour (withAlphaByte (p.accent, 0x40));
        g.drawRoundedRectangle (ring, cornerSize, 3.0f);
    }
    g.setColour (p.accent);
    g.drawRoundedRectangle (ring, cornerSize, p.glow ? 1.2f : 1.5f);
}

void LookAndFeel::drawCornerResizer (juce::Graphics& g, int w, int h, bool isMouseOver, bool isMouseDragging)
{
    // Three short grip lines, quiet until the pointer finds them.
    const auto& p = palette();
    // Accent while dragging, full text colour under the pointer, dimmed otherwise.
    g.setColour (isMouseDragging ? p.accent : (isMouseOver ? p.text : p.textDim));
    const float size = (float) std::min (w, h);
    for (int i = 1; i <= 3; ++i)
    {
        // The lines step out at 0.28, 0.56 and 0.84 of the shorter side. A 20 px corner gives
        // offsets of 5.6, 11.2 and 16.8.
        const float d = size * 0.28f * (float) i;
        g.drawLine ((float) w - d, (float) h - 2.0f, (float) w - 2.0f, (float) h - d, 1.2f);
    }
}

void LookAndFeel::drawPopupMenuBackground (juce::Graphics& g, int width, int height)
{
    const auto& p = palette();
    g.fillAll (p.well);
    g.setColour (p.glow ? withAlphaByte (p.accent, 0x4c) : p.outline);
    g.drawRect (0, 0, width, height, 1);
}

juce::Font LookAndFeel::getPopupMenuFont() { return font (15.0f); }

int LookAndFeel::getPopupMenuBorderSize() { return 4; }

juce::TextLayout LookAndFeel::tooltipLayout (const juce::String& text, float maxWidth)
{
    juce::AttributedString s;
    s.setJustification (juce::Justification::topLeft);
    s.append (text, font (13.5f), palette().text);

    juce::TextLayout layout;
    layout.createLayoutWithBalancedLineLengths (s, maxWidth);
    return layout;
}

juce::Rectangle<int> LookAndFeel::getTooltipBounds (const juce::String& tipText, juce::Point<int> screenPos,
                                                    juce::Rectangle<int> parentArea)
{
    const auto layout = tooltipLayout (tipText, 300.0f);
    // Adds 11 px of padding on each side and 8 px top and bottom, the same insets drawTooltip lays
    // its text into.
    const int w = (int) std::ceil (layout.getWidth()) + 22;
    const int h = (int) std::ceil (layout.getHeight()) + 16;

    // Open away from the nearer edges so the tip never covers the pointer or leaves the window.
    const int x = screenPos.x <= parentArea.getCentreX() ? screenPos.x + 16 : screenPos.x - 12 - w;
    const int y = screenPos.y <= parentArea.getCentreY() ? screenPos.y + 20 : screenPos.y - 8 - h;
    return juce::Rectangle<int> (x, y, w, h).constrainedWithin (parentArea);
}

void LookAndFeel::drawTooltip (juce::Graphics& g, const juce::String& text, int width, int height)
{
    const auto& p = palette();
    const juce::Rectangle<float> box (0.0f, 0.0f, (float) width, (float) height);
    const float corner = p.glow ? 3.0f : 6.0f;

    g.setColour (withAlphaByte (p.well, 0xf7));
    g.fillRoundedRectangle (box, corner);
    g.setColour (p.glow ? withAlphaByte (p.accent, 0x80) : p.outline.brighter (0.2f));
    g.drawRoundedRectangle (halfPixelInset (box), corner, 1.0f);

    // The text is laid out again at the inner width of the box, the width minus both 11 px
    // paddings, and drawn inside the same 11 px and 8 px insets.
    tooltipLayout (text, (float) width - 22.0f).draw (g, { 11.0f, 8.0f, (float) width - 22.0f, (float) height - 16.0f });
}
} // namespace vorn::poly
