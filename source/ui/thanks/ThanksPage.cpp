/*
 * Implements the full-editor thanks overlay. open() adds the page to its owner and starts a timer;
 * resized() rebuilds the layout through a Builder, which turns the credit entries into positioned
 * Items and shrinks the name size until the list fits or reaches its smallest size. Each item's
 * sequence number drives a staggered fade-in, measured against elapsed time that the timer
 * advances, while scroll and hover state offset and enlarge items in paint. A click, or Return,
 * Escape or Space, calls close(), which hides the page and runs onClose.
 */
#include "ui/thanks/ThanksPage.h"

#include "ui/LookAndFeel.h"
#include "ui/thanks/Entries.h"

namespace vorn::thanks
{
namespace
{
/** Capitals that do not depend on the process's locale: a host in the "C" locale would leave
    the accented letters of a name like Välimäki small. Latin-1 letters are what the list uses. */
juce::String capitals (const juce::String& text)
{
    juce::String result;
    // Every Latin-1 letter changed here keeps its UTF-8 length when capitalised, so one allocation
    // of the input's size is enough.
    result.preallocateBytes (text.getNumBytesAsUTF8());
    for (auto c : text)
    {
        // Lower-case Latin-1 letters sit 0x20 above their capitals: 'ä' (0xe4) becomes 'Ä' (0xc4).
        // 0xf7 is skipped because it is not a letter.
        if ((c >= 'a' && c <= 'z') || (c >= 0xe0 && c <= 0xfe && c != 0xf7))
            c -= 0x20;
        result += c;
    }
    return result;
}

const juce::String productTitle = "VORN VUZO";

// resized() starts names at 17 and steps down by 0.5 to no less than 11, which allows at most 13
// shrink steps.
constexpr float startSize = 17.0f, smallestSize = 11.0f, sizeStep = 0.5f;
// The content column is at most 1100 wide and leaves at least 80 of side room; 30 at the bottom is
// kept for the hint line.
constexpr float maxContentWidth = 1100.0f, sideRoom = 80.0f, hintRoom = 30.0f;
constexpr float sentenceWrap = 600.0f;
// The timer ticks every 16 ms for the first 3 seconds while lines fade in, then every 66 ms.
constexpr int fastTimerMs = 16, slowTimerMs = 66;
constexpr float fastSeconds = 3.0f;

// Warm greys of engraved stone, the same in both skins.
const juce::Colour lineColour { 0xffdcd8cc };
const juce::Colour sentenceColour { 0xff8a867e };
const juce::Colour headingColour { 0xff56544e };
const juce::Colour slabColour { 0xe6060605 };
// The greatest width of the slab's fade to each side.
constexpr float slabFade = 140.0f;

/** Lays the entries out top-down at a running y. Names on their own flow into centred rows;
    a work and the names after it form a column, and the columns of a group flow side by
    side in centred rows of their own. */
struct Builder
{
    // k scales spacing with the name size: at size 11, k = 11/17 ≈ 0.65.
    Builder (std::vector<Page::Item>& list, float contentLeft, float contentWidth, float nameSize)
        : items (list), left (contentLeft), width (contentWidth), size (nameSize), k (nameSize / startSize),
          nameFont (Page::engraved (nameSize, 0.1f))
    {
    }

    std::vector<Page::Item>& items;
    float left, width; // the content column
    float size;        // the name size s
    float k;
    // The running top of the next item; each add or row advances it.
    float y = 0;

    juce::Font nameFont;
    juce::Font workFont = Page::engraved (11.5f, 0.05f);
    // rowWidth is the row's width including the gaps between names.
    std::vector<std::pair<juce::String, float>> row; // names waiting, with their widths
    float rowWidth = 0;

    struct Column
    {
        juce::String work;
        juce::StringArray names;
    };
    // While any column is waiting, addName adds names to the last column instead of the loose row.
    std::vector<Column> columns; // the works of the current group, waiting

    // A gap of 30 at size 17, about 19.4 at size 11.
    float nameGap() const { return 30.0f * k; }
    float rowHeight() const { return 1.75f * size; }

    void push (const juce::String& text, const juce::Font& font, float x, float top, float w, float h, int style)
    {
        // The sequence is the item's index, so lines fade in from the top of the page down.
        items.push_back ({ text, font, x, top, w, h, style, (float) items.size() });
    }

    void add (const juce::String& text, const juce::Font& font, int style, float lineHeight, float wrap = 0)
    {
        // A wrap narrower than the column centres a narrower box; with no wrap, the item spans the
        // column.
        const float w = wrap > 0 ? std::min (wrap, width) : width;
        push (text, font, left + (width - w) / 2.0f, y, w, lineHeight, style);
        y += lineHeight;
    }

    // A name goes to the current work's column when there is one; otherwise it joins the loose
    // row.
    void addName (const juce::String& text)
    {
        if (! columns.empty())
        {
            columns.back().names.add (text);
            return;
        }
        const float w = nameFont.getStringWidthFloat (text);
        // With width 1000, rowWidth 950, gap 30 and a 40-wide name, 1020 exceeds 1000, so the row
        // is placed first. The first name of a row is always accepted, even when it is too wide.
        if (! row.empty() && rowWidth + nameGap() + w > width)
            flush();
        rowWidth += (row.empty() ? 0.0f : nameGap()) + w;
        row.emplace_back (text, w);
    }

    void addWork (const juce::String& text)
    {
        // Names collected before the work are placed as their own row before its column opens.
        flush();
        columns.push_back ({ text, {} });
    }

    /** Places a row of names centred on `centre` at the running y. */
    void placeNames (const std::vector<std::pair<juce::String, float>>& names, float total, float centre)
    {
        float x = centre - total / 2.0f;
        for (const auto& [text, w] : names)
        {
            // Each name's box reaches 2 past its text on each side.
            push (text, nameFont, x - 2.0f, y, w + 4.0f, rowHeight(), Page::Item::name);
            x += w + nameGap();
        }
    }

    void flush()
    {
        if (row.empty())
            return;
        // The row is centred in the content column, and y then advances by one row height.
        placeNames (row, rowWidth, left + width / 2.0f);
        y += rowHeight();
        row.clear();
        rowWidth = 0;
    }

    /** A column's names in lines no wider than the column may grow. */
    std::vector<std::vector<std::pair<juce::String, float>>> nameLines (const Column& column, float limit) const
    {
        // The column starts with one empty line, so a work with no names still counts as one row
        // in its height.
        std::vector<std::vector<std::pair<juce::String, float>>> lines (1);
        float lineWidth = 0;
        for (const auto& name : column.names)
        {
            const float w = nameFont.getStringWidthFloat (name);
            if (! lines.back().empty() && lineWidth + nameGap() + w > limit)
            {
                lines.emplace_back();
                lineWidth = 0;
            }
            lineWidth += (lines.back().empty() ? 0.0f : nameGap()) + w;
            lines.back().emplace_back (name, w);
        }
        return lines;
    }

    static float lineWidth (const std::vector<std::pair<juce::String, float>>& line, float gap)
    {
        // Starting at -gap means n names add only n-1 gaps: names 100 and 80 wide with gap 30 give
        // 210.
        float total = line.empty() ? 0.0f : -gap;
        for (const auto& name : line)
            total += name.second + gap;
        return total;
    }

    void flushColumns()
    {
        if (columns.empty())
            return;

        // Names in a column wrap at 330·k, but never wider than the content column.
        const float columnGap = 48.0f * k, workHeight = 16.0f;
        const float limit = std::min (width, 330.0f * k);
        struct Placed
        {
            const Column* column;
            float width, height;
            std::vector<std::vector<std::pair<juce::String, float>>> lines;
        };
        std::vector<Placed> placed;
        for (const auto& column : columns)
        {
            // The column is as wide as its work title (capped at the content width), and a title
            // wider than the limit lets the names spread to its width.
            Placed p { &column, std::min (width, workFont.getStringWidthFloat (column.work)), 0.0f, {} };
            p.lines = nameLines (column, std::max (limit, p.width));
            for (const auto& line : p.lines)
                p.width = std::max (p.width, std::min (width, lineWidth (line, nameGap())));
            // A work line of 16 plus one row height per name line.
            p.height = workHeight + (float) p.lines.size() * rowHeight();
            placed.push_back (std::move (p));
        }

        // Columns are packed into rows greedily. With width 1000, gap 48 and columns 400, 300 and
        // 300, the first two take 748, and adding the third would make 1096, so it starts the next
        // row.
        for (size_t first = 0; first < placed.size();)
        {
            size_t last = first + 1;
            float total = placed[first].width, tallest = placed[first].height;
            while (last < placed.size() && total + columnGap + placed[last].width <= width)
            {
                total += columnGap + placed[last].width;
                tallest = std::max (tallest, placed[last].height);
                ++last;
            }

            // Each row of columns is centred as a whole.
            float x = left + (width - total) / 2.0f;
            const float top = y;
            for (size_t i = first; i < last; ++i)
            {
                const auto& p = placed[i];
                const float centre = x + p.width / 2.0f;
                // Each column starts again at the row's top, so the columns stand side by side.
                y = top;
                push (p.column->work, workFont, x - 2.0f, y, p.width + 4.0f, workHeight, Page::Item::sentence);
                y += workHeight;
                for (const auto& line : p.lines)
                {
                    placeNames (line, lineWidth (line, nameGap()), centre);
                    y += rowHeight();
                }
                x += p.width + columnGap;
            }
            // The next row starts below the tallest column, plus 6·k.
            y = top + tallest + 6.0f * k;
            first = last;
        }
        columns.clear();
    }

    /** Ends whatever names and works are waiting, before a line of another kind. */
    void finish()
    {
        flush();
        flushColumns();
    }
};

/** A sentence's line height: one line when short, two when it wraps. */
float sentenceHeight (const juce::String& text)
{
    // Text under 91 characters gets a one-line height of 20; longer text gets 38, which is room
    // for two lines.
    return text.length() < 91 ? 20.0f : 38.0f;
}
} // namespace

Page::Page()
{
    // Keyboard focus lets keyPressed handle closing and scrolling; the title and description are
    // given for accessibility.
    setWantsKeyboardFocus (true);
    setTitle ("THANK YOU");
    setDescription (productTitle + " exists because of these people.");
}

Page::~Page() = default;

juce::Font Page::engraved (float size, float kerning)
{
    return vorn::poly::LookAndFeel::font (size).withExtraKerningFactor (kerning);
}

float Page::fadeIn (float sequence, float elapsedSeconds)
{
    // An item begins 0.25 s + 0.018 s × sequence after opening and takes 0.6 s to reach full
    // alpha. Item 10 at 1.0 s gives (1.0 − 0.25 − 0.18) / 0.6 = 0.95.
    return juce::jlimit (0.0f, 1.0f, (elapsedSeconds - 0.25f - 0.018f * sequence) / 0.6f);
}

void Page::open (juce::Component& owner)
{
    // The page is added to the owner only if it is not already its child, so opening it again does
    // not add it twice.
    if (getParentComponent() != &owner)
        owner.addChildComponent (this);
    scroll = 0;
    hovered = -1;
    // Resetting elapsed replays the fade-in each time the page opens.
    elapsed = 0;
    setBounds (owner.getLocalBounds());
    setVisible (true);
    toFront (true);
    startTimer (fastTimerMs);
}

void Page::close()
{
    // The timer is stopped before hiding, and onClose runs last.
    stopTimer();
    setVisible (false);
    if (onClose)
        onClose();
}

void Page::visibilityChanged()
{
    // Hiding the page by any other route also stops the timer.
    if (! isVisible())
        stopTimer();
}

void Page::timerCallback()
{
    // elapsed advances by the timer's own interval. The period check switches to the 66 ms timer
    // once; after that the period exceeds 59, so the switch is not repeated.
    const int period = getTimerInterval();
    elapsed += (float) period / 1000.0f;
    if (elapsed > fastSeconds && period <= 59)
        startTimer (slowTimerMs);

    // Once the last line has faded in, nothing moves until the mouse does.
    if (items.empty() || fadeIn (items.back().sequence, elapsed - (float) period / 1000.0f) < 1.0f)
        repaint();
}

// Rebuilds every item at name size `size` and returns whether the content is taller than the view.
// A 900-wide page gives an 820-wide column starting at 40.
bool Page::layout (float size)
{
    items.clear();
    const float width = juce::jmax (1.0f, juce::jmin (maxContentWidth, (float) getWidth() - sideRoom));
    Builder b (items, ((float) getWidth() - width) / 2.0f, width, size);
    const float k = b.k;

    b.y = 34.0f * k;
    b.add ("THANK YOU", engraved (12.0f, 0.5f), Item::smallHeading, 18.0f);
    b.add (productTitle + " exists because of these people.", engraved (11.5f, 0.05f), Item::sentence, 18.0f);
    b.y += 22.0f * k;

    for (const auto& entry : entries)
    {
        // Entries are UTF-8, so accented letters survive the conversion.
        const juce::String text = juce::CharPointer_UTF8 (entry.text), second = juce::CharPointer_UTF8 (entry.second);
        // Any entry other than a name or a work first places the names and columns still waiting.
        if (entry.kind != person && entry.kind != work)
            b.finish();

        switch (entry.kind)
        {
            case featured:
                b.add (capitals (text), engraved (2.1f * size, 0.22f), Item::large, 2.6f * size);
                b.add (second, engraved (13.0f, 0.04f), Item::sentence, sentenceHeight (second), sentenceWrap);
                break;
            case heading:
                b.y += 18.0f * k;
                b.add (capitals (text), engraved (10.5f, 0.6f), Item::smallHeading, 20.0f);
                b.y += 8.0f * k;
                break;
            case work:
                b.addWork (text);
                break;
            case person:
                b.addName (capitals (text));
                break;
            case closing:
                b.y += 34.0f * k;
                b.add (capitals (text), engraved (1.15f * size, 0.16f), Item::large, 1.9f * size);
                b.add (second, engraved (13.0f, 0.04f), Item::sentence, 20.0f, sentenceWrap);
                break;
            default:
                break;
        }
    }
    // Places the names and columns left after the last entry.
    b.finish();

    nameSize = size;
    // 24·k of bottom margin is added below the last line.
    contentHeight = b.y + 24.0f * k;
    return contentHeight > getViewHeight();
}

void Page::resized()
{
    // The layout is rebuilt at 17, 16.5 and so on until it fits or the size reaches 11; the last
    // layout tried stays in items even if it overflows.
    float size = startSize;
    while (layout (size) && size > smallestSize)
        size -= sizeStep;

    // A list shorter than the window sits in its middle.
    const float spare = getViewHeight() - contentHeight;
    // Each item is shifted down by half the spare height.
    if (spare > 0)
        for (auto& item : items)
            item.y += spare / 2.0f;

    // The layout may be shorter than before, so scroll is clamped again; hover is reset because
    // item indices may have changed.
    scroll = juce::jlimit (0.0f, maxScroll(), scroll);
    hovered = -1;
}

float Page::maxScroll() const
{
    return std::max (0.0f, contentHeight - getViewHeight());
}

void Page::scrollBy (float deltaPx)
{
    // Scroll stays within 0 and maxScroll, and nothing is repainted when the clamp leaves it
    // unchanged.
    const float next = juce::jlimit (0.0f, maxScroll(), scroll + deltaPx);
    if (juce::approximatelyEqual (next, scroll))
        return;
    scroll = next;
    repaint();
}

juce::String Page::hint() const
{
    // The scroll hint appears only when the content overflows.
    return maxScroll() > 0 ? "SCROLL = MOVE   CLICK OR ESC = CLOSE" : "CLICK OR ESC = CLOSE";
}

int Page::nameAt (juce::Point<float> p) const
{
    // The point is moved into content coordinates by adding the scroll; only name items can be
    // hit.
    const juce::Point<float> inList (p.x, p.y + scroll);
    for (size_t i = 0; i < items.size(); ++i)
        if (items[i].style == Item::name && items[i].bounds().contains (inList))
            return (int) i;
    return -1;
}

void Page::mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails& wheel)
{
    // A wheel deltaY of 0.5 upward scrolls 80 pixels toward the top.
    scrollBy (-160.0f * wheel.deltaY);
}

void Page::mouseMove (const juce::MouseEvent& e)
{
    const int under = nameAt (e.position);
    if (under != hovered)
    {
        hovered = under;
        repaint();
    }
}

void Page::mouseExit (const juce::MouseEvent&)
{
    if (hovered >= 0)
    {
        hovered = -1;
        repaint();
    }
}

void Page::mouseUp (const juce::MouseEvent&)
{
    // Any release anywhere on the page closes it, even over a name.
    close();
}

bool Page::keyPressed (const juce::KeyPress& key)
{
    using K = juce::KeyPress;
    if (key == K (K::returnKey) || key == K (K::escapeKey) || key == K (K::spaceKey))
    {
        close();
        return true;
    }

    // Arrow keys move 120 pixels and page keys move 500.
    const std::pair<int, float> moves[] = { { K::upKey, -120.0f }, { K::downKey, 120.0f }, { K::pageUpKey, -500.0f },
                                            { K::pageDownKey, 500.0f } };
    for (const auto& [code, delta] : moves)
        if (key == K (code))
        {
            scrollBy (delta);
            return true;
        }
    // Other keys are passed on unhandled.
    return false;
}

void Page::paint (juce::Graphics& g)
{
    const auto bounds = getLocalBounds().toFloat();
    // A translucent black veil over the whole editor.
    g.fillAll (juce::Colours::black.withAlpha ((juce::uint8) 0x59));

    // A dark slab behind the list, fading out to the sides, so the lettering reads over any
    // page while the editor still shows around it.
    const float contentWidth = std::max (1.0f, std::min (maxContentWidth, bounds.getWidth() - sideRoom));
    // The fade cannot exceed the side margin: on a 900-wide page the content is 820, so the fade
    // is min(140, 40) = 40.
    const float fadeWidth = std::min (slabFade, (bounds.getWidth() - contentWidth) / 2.0f);
    const auto slab = bounds.withSizeKeepingCentre (contentWidth + 2.0f * fadeWidth, bounds.getHeight());
    juce::ColourGradient shade (slabColour.withAlpha (0.0f), slab.getX(), 0.0f, slabColour.withAlpha (0.0f), slab.getRight(), 0.0f, false);
    // The gradient is transparent at the slab's edges and solid from `fade` to `1 − fade` of its
    // width.
    const double fade = fadeWidth / std::max (1.0f, slab.getWidth());
    shade.addColour (fade, slabColour);
    shade.addColour (1.0 - fade, slabColour);
    g.setGradientFill (shade);
    g.fillRect (slab);

    const float view = getViewHeight();
    {
        juce::Graphics::ScopedSaveState clip (g);
        // Lines are clipped to the view height so that scrolled text stops above the hint at the
        // bottom.
        g.reduceClipRegion (0, 0, getWidth(), (int) std::ceil (std::max (0.0f, view)));

        for (size_t i = 0; i < items.size(); ++i)
        {
            const auto& item = items[i];
            const float alpha = fadeIn (item.sequence, elapsed);
            const auto box = item.bounds().translated (0.0f, -scroll);
            // Items not yet fading in, or lying wholly above or below the view, are skipped.
            if (alpha <= 0.0f || box.getBottom() < 0.0f || box.getY() > view)
                continue;

            const auto colour = item.style == Item::sentence ? sentenceColour
                                : item.style == Item::smallHeading ? headingColour
                                                                   : lineColour;
            auto font = item.font;
            auto area = box;
            if ((int) i == hovered)
            {
                // The hovered name is drawn 1.25 times larger, in a box widened to the enlarged
                // text.
                font = font.withHeight (font.getHeight() * 1.25f);
                area = box.withSizeKeepingCentre (font.getStringWidthFloat (item.text) + 4.0f, box.getHeight() * 1.25f);
            }
            g.setFont (font);

            // Cut letters: a dark edge above each stroke before the letter itself.
            const bool cut = item.style == Item::large || item.style == Item::name;
            // The dark edge pass, shifted 1 pixel up, is drawn before the letter, and only large
            // lines and names get it.
            for (const bool edge : { true, false })
            {
                if (edge && ! cut)
                    continue;
                g.setColour (edge ? juce::Colours::black.withAlpha (0.85f * alpha) : colour.withMultipliedAlpha (alpha));
                const auto at = edge ? area.translated (0.0f, -1.0f) : area;
                // Sentences use as many lines as their height holds at 17 per line: 38 gives two,
                // 20 gives one.
                if (item.style == Item::sentence)
                    g.drawFittedText (item.text, at.toNearestInt(), juce::Justification::centred,
                                      std::max (1, (int) (at.getHeight() / 17.0f)), 1.0f);
                else
                    g.drawText (item.text, at, juce::Justification::centred, false);
            }
        }
    }

    g.setColour (headingColour);
    g.setFont (engraved (11.0f, 0.3f));
    // The hint is drawn last, centred in the room kept at the bottom, outside the list's clip.
    g.drawText (hint(), bounds.withTop (bounds.getBottom() - hintRoom + 6.0f).withHeight (16.0f), juce::Justification::centred, false);
}
} // namespace vorn::thanks
