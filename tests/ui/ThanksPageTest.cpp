/*
 * Tests the thanks page and its data: how name size and scrolling follow the window height, that a
 * tall window centres the list, where scrolling stops, that any click or a plain Return, Escape or
 * Space closes it, and how lines fade in and a hovered name grows. The fixture opens the page over
 * a 1000 x 640 host and jumps `elapsed` forward, so tests that need the fade set `elapsed`
 * themselves. Two free tests check every entry of the table for order and fit, and that a NameSpot
 * reacts only to a plain left click released inside it.
 */
#include "UiTestSupport.h"

#include "ui/thanks/Entries.h"
#include "ui/thanks/NameSpot.h"
#include "ui/thanks/ThanksPage.h"

#include <set>

using namespace vorn::poly::test;
using vorn::thanks::Page;

namespace
{
struct ThanksTest : ::testing::Test
{
    ThanksTest() { host.setSize (1000, 640); }

    /** Opens the page over the host and lets the fade-in finish. */
    void open()
    {
        // onClose only counts, so tests can check how many times the page closed.
        page.onClose = [this] { ++closes; };
        page.open (host);
        // Jumps the clock well past the times the fade test uses, up to 3 s, so paints show every
        // line.
        page.elapsed = 10.0f;
    }

    const Page::Item& firstName() const
    {
        for (const auto& item : page.getItems())
            if (item.style == Page::Item::name)
                return item;
        // Throwing makes a test with no names fail instead of reading past the list.
        throw std::runtime_error ("no names");
    }

    ScopedLookAndFeel lookAndFeel;
    juce::Component host;
    Page page;
    int closes = 0;
};

/** Turns the mouse wheel by `deltaY` over the middle of the window. */
void wheel (Window& window, float deltaY)
{
    // Static, so the timestamp keeps rising across every call in the run; each wheel event comes
    // 100 ms after the last.
    static juce::int64 time = juce::Time::currentTimeMillis();
    time += 100;
    window.peer().handleMouseWheel (juce::MouseInputSource::InputSourceType::mouse, { 500.0f, 300.0f }, time,
                                    { 0.0f, deltaY, false, false, false });
}

/** The brightest pixel of `area` in `image`, by its brightness (0 .. 1). */
float brightest (const juce::Image& image, juce::Rectangle<int> area)
{
    float most = 0.0f;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            most = std::max (most, image.getPixelAt (x, y).getBrightness());
    return most;
}
} // namespace

TEST_F (ThanksTest, NamesShrinkToElevenThenTheListScrolls)
{
    open();
    EXPECT_FLOAT_EQ (page.getNameSize(), 11.0f) << "the editor's 640 are not enough for the whole list";
    EXPECT_GT (page.getContentHeight(), page.getViewHeight());
    EXPECT_EQ (page.hint(), "SCROLL = MOVE   CLICK OR ESC = CLOSE");

    // Taller windows give larger names, and whatever is larger than 11 fits without scrolling.
    float previous = 0;
    // From 640 up to 2400 in steps of 80: the size never shrinks, any size above 11 must fit
    // without scrolling, and at 2400 it reaches 17.
    for (int height = 640; height <= 2400; height += 80)
    {
        page.setSize (1000, height);
        SCOPED_TRACE (height);
        EXPECT_GE (page.getNameSize(), previous);
        if (page.getNameSize() > 11.0f)
        {
            EXPECT_LE (page.getContentHeight(), page.getViewHeight());
        }
        previous = page.getNameSize();
    }
    EXPECT_FLOAT_EQ (previous, 17.0f);
    EXPECT_EQ (page.hint(), "CLICK OR ESC = CLOSE");
}

TEST_F (ThanksTest, ATallWindowCentresTheList)
{
    open();
    page.setSize (1000, 2400);
    ASSERT_LT (page.getContentHeight(), page.getViewHeight());

    const auto& items = page.getItems();
    float bottom = 0;
    for (const auto& item : items)
        bottom = std::max (bottom, item.y + item.height);
    // Margins scale with the name size, 34 above and 24 below at size 17, so k = size / 17; at
    // size 17, k is 1.
    const float k = page.getNameSize() / 17.0f;
    // above is the free space over the first item less its 34k margin; below is the space under
    // the lowest item less its 24k margin.
    const float above = items.front().y - 34.0f * k, below = page.getViewHeight() - bottom - 24.0f * k;
    EXPECT_NEAR (above, below, 0.5f) << "the same room above and below the list";
    EXPECT_GT (above, 300.0f);

    // When content is shorter than the view the scroll range is empty, so scrollBy clamps to 0.
    page.scrollBy (500.0f);
    EXPECT_EQ (page.getScroll(), 0.0f) << "nothing to scroll";
}

TEST_F (ThanksTest, ScrollingStopsAtBothEnds)
{
    open();
    Window window (host);
    ASSERT_TRUE (window.focus (page));
    const float end = page.getContentHeight() - page.getViewHeight();
    ASSERT_GT (end, 150.0f);

    // A positive wheel delta moves toward the top, so at the top it does nothing.
    wheel (window, 1.0f);
    EXPECT_EQ (page.getScroll(), 0.0f);

    EXPECT_TRUE (window.key (juce::KeyPress (juce::KeyPress::downKey)));
    EXPECT_FLOAT_EQ (page.getScroll(), 120.0f);
    // Ten Page Downs are more than enough to reach the end, where the offset is clamped.
    for (int i = 0; i < 10; ++i)
        window.key (juce::KeyPress (juce::KeyPress::pageDownKey));
    EXPECT_FLOAT_EQ (page.getScroll(), end);
    wheel (window, -3.0f);
    EXPECT_FLOAT_EQ (page.getScroll(), end);

    EXPECT_TRUE (window.key (juce::KeyPress (juce::KeyPress::upKey)));
    EXPECT_FLOAT_EQ (page.getScroll(), end - 120.0f);
    wheel (window, 0.5f);
    // A wheel delta of 0.5 moves 80 px back toward the top: end - 120 becomes end - 200.
    EXPECT_FLOAT_EQ (page.getScroll(), end - 200.0f);
    window.key (juce::KeyPress (juce::KeyPress::pageUpKey));
    window.key (juce::KeyPress (juce::KeyPress::pageUpKey));
    // Two Page Ups from end - 200 pass the top and clamp at 0.
    EXPECT_EQ (page.getScroll(), 0.0f);

    page.scrollBy (end);
    page.setSize (1000, 2400); // the window grows: the offset comes back into range
    EXPECT_EQ (page.getScroll(), 0.0f);
}

TEST_F (ThanksTest, AnyClickClosesAlsoOnAName)
{
    open();
    Window window (host);
    const auto& name = firstName();
    const auto centre = name.bounds().getCentre();

    // Hover is tracked as an index into getItems(); -1 means no name.
    window.move (page, centre);
    ASSERT_GE (page.getHovered(), 0);
    EXPECT_EQ (page.getItems()[(size_t) page.getHovered()].text, name.text);
    window.move (page, { 5.0f, 5.0f });
    EXPECT_EQ (page.getHovered(), -1) << "off the names nothing is hovered";

    window.click (page, centre);
    EXPECT_FALSE (page.isVisible());
    EXPECT_EQ (closes, 1);

    open();
    // (990, 600) is near the lower-right corner of the 1000 x 640 page, away from the names.
    window.click (page, { 990.0f, 600.0f }, juce::ModifierKeys::rightButtonModifier);
    EXPECT_FALSE (page.isVisible()) << "a right click too";
}

TEST_F (ThanksTest, ReturnEscapeAndSpaceCloseWithoutModifiers)
{
    Window window (host);
    for (const int code : { juce::KeyPress::returnKey, juce::KeyPress::escapeKey, juce::KeyPress::spaceKey })
    {
        open();
        ASSERT_TRUE (window.focus (page));
        // With Shift held the key is not consumed and the page stays open.
        EXPECT_FALSE (window.key (juce::KeyPress (code, juce::ModifierKeys::shiftModifier, 0)));
        EXPECT_TRUE (page.isVisible());
        EXPECT_TRUE (window.key (juce::KeyPress (code)));
        EXPECT_FALSE (page.isVisible()) << code;
    }
    EXPECT_EQ (closes, 3);
    // By now the page is hidden, and a letter key is not consumed.
    EXPECT_FALSE (window.key (juce::KeyPress ('a')));
}

TEST_F (ThanksTest, LinesFadeInFromTheTop)
{
    open();
    page.setSize (1000, 2400); // every line in view
    const auto& items = page.getItems();
    const auto& first = items.front();
    // The last name in the list, found by searching from the end, must fade in later than the
    // first line.
    const auto& name = *std::find_if (items.rbegin(), items.rend(), [] (auto& i) { return i.style == Page::Item::name; });

    auto shows = [&] (const Page::Item& item, float elapsed)
    {
        page.elapsed = elapsed;
        // A line counts as shown when the brightest pixel in its bounds is above 0.25.
        return brightest (paintImage (page), item.bounds().toNearestInt()) > 0.25f;
    };
    EXPECT_FALSE (shows (first, 0.2f)) << "nothing at first";
    EXPECT_TRUE (shows (first, 0.9f));
    EXPECT_FALSE (shows (name, 0.9f)) << "later lines still to come";
    EXPECT_TRUE (shows (name, 3.0f));
    EXPECT_FLOAT_EQ (Page::fadeIn (0.0f, 0.55f), 0.5f);
}

TEST_F (ThanksTest, HoveredNameIsDrawnLarger)
{
    open();
    Window window (host);
    const auto& name = firstName();
    // The search box is widened by 20% of the name's width on each side, 1.4 times in all, so a
    // name drawn 1.25 times wider still fits inside it.
    const auto around = name.bounds().expanded (name.width * 0.2f, 4.0f).toNearestInt();
    auto width = [&]
    {
        const auto image = paintImage (page);
        // Left starts at the right edge and right at the left edge, so the first bright pixel sets
        // both.
        int left = around.getRight(), right = around.getX();
        for (int y = around.getY(); y < around.getBottom(); ++y)
            for (int x = around.getX(); x < around.getRight(); ++x)
                if (image.getPixelAt (x, y).getBrightness() > 0.5f)
                {
                    left = std::min (left, x);
                    right = std::max (right, x);
                }
        return right - left;
    };

    const int plain = width();
    window.move (page, name.bounds().getCentre());
    const int hovered = width();
    // The hovered name's ink must be about 1.25 times as wide, within 0.08.
    EXPECT_NEAR ((float) hovered / (float) plain, 1.25f, 0.08f);
}

TEST_F (ThanksTest, NamesAreSetInCapitalsAccentsIncluded)
{
    open();
    juce::StringArray names;
    for (const auto& item : page.getItems())
        if (item.style == Page::Item::name)
            names.add (item.text);
    // Both strings are built as UTF-8, so multibyte capitals compare as whole characters.
    EXPECT_TRUE (names.contains (juce::CharPointer_UTF8 ("VESA V\xc3\x84LIM\xc3\x84KI")));
    for (const auto& name : names)
        EXPECT_FALSE (name.containsAnyOf (juce::CharPointer_UTF8 ("abcdefghijklmnopqrstuvwxyz\xc3\xa4\xc3\xb6\xc3\xbc\xc3\xa9"))) << name;
}

TEST (ThanksEntries, EveryNameStandsBesideAWorkAndEveryTextFits)
{
    ScopedLookAndFeel lookAndFeel;
    using namespace vorn::thanks;
    int names = 0, dedications = 0, closings = 0;
    // -1 is no kind, so a person as the very first entry fails the order check.
    int kindBefore = -1;
    for (const auto& entry : entries)
    {
        const juce::String text = juce::CharPointer_UTF8 (entry.text), second = juce::CharPointer_UTF8 (entry.second);
        SCOPED_TRACE (text);
        EXPECT_TRUE (text.isNotEmpty());
        switch (entry.kind)
        {
            case person:
                EXPECT_TRUE (kindBefore == work || kindBefore == person) << "each name follows the work it made";
                ++names;
                break;
            case work:
                // Each work title must fit in 600 px at the smaller engraved size.
                EXPECT_LE (Page::engraved (11.5f, 0.05f).getStringWidthFloat (text), 600.0f);
                break;
            case featured:
            {
                ++dedications;
                juce::GlyphArrangement lines;
                // Wraps the dedication into a centred 600 px box and counts distinct glyph
                // baselines, which gives its number of lines.
                lines.addJustifiedText (Page::engraved (13.0f, 0.04f), second, 0, 0, 600.0f, juce::Justification::centred);
                std::set<float> baselines;
                for (int i = 0; i < lines.getNumGlyphs(); ++i)
                    baselines.insert (lines.getGlyph (i).getBaselineY());
                const int count = (int) baselines.size();
                // Texts shorter than 91 characters must set on one line, longer ones on exactly
                // two.
                EXPECT_EQ (count, second.length() < 91 ? 1 : 2) << "the dedication takes the lines its height allows";
                break;
            }
            case closing:
                ++closings;
                EXPECT_LE (Page::engraved (13.0f, 0.04f).getStringWidthFloat (second), 600.0f) << "one line";
                break;
            case heading:
                EXPECT_EQ (second, "");
                break;
            default:
                ADD_FAILURE() << "unknown kind " << entry.kind;
        }
        kindBefore = entry.kind;
    }
    EXPECT_EQ (dedications, 1);
    EXPECT_EQ (closings, 1);
    EXPECT_EQ (entries.back().kind, closing);
    EXPECT_GT (names, 20);
}

TEST (NameSpot, RunsItsActionOnAPlainClickInside)
{
    juce::Component host;
    host.setSize (200, 100);
    vorn::thanks::NameSpot spot;
    host.addAndMakeVisible (spot);
    // Click points are local to the spot, so (60, 16) is inside its 120 x 32 bounds and x = 160 on
    // the drag is past its right edge.
    spot.setBounds (20, 10, 120, 32);
    int clicks = 0;
    spot.onClick = [&] { ++clicks; };
    Window window (host);

    window.click (spot, { 60.0f, 16.0f });
    EXPECT_EQ (clicks, 1);
    // Each wait keeps the next click from being read as a double-click with the one before.
    window.wait();
    window.click (spot, { 60.0f, 16.0f }, juce::ModifierKeys::rightButtonModifier);
    window.wait();
    window.click (spot, { 60.0f, 16.0f }, juce::ModifierKeys::leftButtonModifier, juce::ModifierKeys::ctrlModifier);
    EXPECT_EQ (clicks, 1) << "popup clicks belong to the MIDI menu";

    window.wait();
    window.press (spot, { 60.0f, 16.0f });
    window.drag (spot, { 160.0f, 16.0f });
    window.release (spot, { 160.0f, 16.0f });
    EXPECT_EQ (clicks, 1) << "released outside: no click";
}
