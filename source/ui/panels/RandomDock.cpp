/*
 * Builds and runs a floating panel of toggle chips, quick-selection buttons, an optional amount
 * slider and a bottom row of action buttons. The constructor creates the chips and quicks from the
 * given lists, wires every click to a callback or to pick(), then applies setOriginal (false,
 * false) and the initial ticks. Ticks live only in the chips' toggle states, and tickedKeys()
 * reads them back for roll(), getState() and the ROLL button's state. resized() lays out chips,
 * the quick row and the bottom row; statusArea() and paint() read those bounds, so they rely on a
 * layout having run.
 */
#include "ui/panels/RandomDock.h"

#include "ui/LookAndFeel.h"

namespace vorn::poly::ui
{
namespace
{
constexpr int margin = 16;
constexpr int titleHeight = 38;
// Only the column count uses this width; the cells themselves are stretched to fill the inner
// width.
constexpr int chipWidth = 78; // a chip cell with its gap, for counting columns
constexpr int cellHeight = 24;
constexpr int gap = 6;
constexpr int bottomRow = 36;
constexpr int rollWidth = 88, closeWidth = 76, originalWidth = 92, backWidth = 128;
constexpr int amountAfterQuicks = 4, amountAfterQuicksWide = 70, wideDock = 540, amountWidth = 160;
constexpr int statusGap = 28;
// Both the slider's starting value and its double-click value, matching the 60% in amountTip.
constexpr double defaultAmount = 60.0;

const juce::String amountTip = "AMOUNT: subtle (a nudge from where it is) .. wild (anything goes). Double-click = 60%";
const juce::String originalTip = "ORIGINAL: the sound you had before you rolled (one undo step). Click again: back to the roll";
const juce::String backTip = "BACK TO RANDOM: the last roll again (one undo step)";

void makePill (juce::Button& b)
{
    b.getProperties().set ("style", "pill");
    // Clicks leave the focus on the panel, so Return and Escape keep their meaning.
    b.setWantsKeyboardFocus (false);
}

juce::Font panelFont()
{
    return LookAndFeel::font (12.5f);
}
} // namespace

// The chip's key is its button text, which is what tickedKeys() and pick() match against; a click
// flips the toggle and then runs onClick.
RandomDock::ChipButton::ChipButton (const Chip& chip) : juce::TextButton (chip.key)
{
    setTooltip (chip.tip);
    setClickingTogglesState (true);
    makePill (*this);
}

RandomDock::RandomDock (std::vector<Chip> chipList, std::vector<Quick> quickList, const juce::StringArray& initial, Words w)
    : quickKeys (std::move (quickList)),
      words (std::move (w))
{
    setWantsKeyboardFocus (true);
    setTitle (words.title);
    shadow.setOwner (this);

    for (const auto& chip : chipList)
    {
        auto button = std::make_unique<ChipButton> (chip);
        button->onClick = [this] { updateRollButton(); };
        addAndMakeVisible (*button);
        chips.push_back (std::move (button));
    }

    for (const auto& quick : quickKeys)
    {
        auto button = std::make_unique<juce::TextButton> (quick.name);
        makePill (*button);
        // A quick whose key count equals the number of chips is described as ticking everything;
        // any other lists its keys.
        button->setTooltip (quick.keys.size() == (int) chips.size() ? juce::String ("Tick everything")
                                                                    : "Tick " + quick.keys.joinIntoString (", "));
        // Clicking a quick replaces all ticks with exactly its keys, through pick().
        button->onClick = [this, keys = quick.keys] { pick (keys); };
        addAndMakeVisible (*button);
        quicks.push_back (std::move (button));
    }

    rollButton.setButtonText (words.ok);
    rollButton.setTooltip (words.okTip);
    rollButton.onClick = [this] { roll(); };
    closeButton.setButtonText (words.cancel);
    closeButton.setTooltip (words.cancelTip);
    closeButton.onClick = [this] {
        if (onClose)
            onClose();
    };
    originalButton.onClick = [this] {
        if (onOriginal)
            onOriginal();
    };
    // All three are added hidden; roll and close are shown next, while the original button stays
    // hidden until setOriginal() is told there is an original.
    for (auto* b : { &rollButton, &closeButton, &originalButton })
    {
        makePill (*b);
        addChildComponent (*b);
    }
    rollButton.setVisible (true);
    closeButton.setVisible (true);

    amount.setSliderStyle (juce::Slider::LinearHorizontal);
    amount.setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
    amount.setRange (0.0, 100.0, 1.0);
    amount.setValue (defaultAmount, juce::dontSendNotification);
    amount.setDoubleClickReturnValue (true, defaultAmount);
    amount.setTooltip (amountTip);
    amount.setTitle ("AMOUNT");
    amount.setWantsKeyboardFocus (false);
    // paint() draws the amount's word and percent, so every change repaints.
    amount.onValueChange = [this] { repaint(); };
    addChildComponent (amount);
    amount.setVisible (words.hasAmount);

    // originalState starts at -1, so this first call always applies and leaves the original button
    // hidden, reading ORIGINAL.
    setOriginal (false, false);
    // pick() also enables or disables ROLL for the starting ticks.
    pick (initial);
}

RandomDock::~RandomDock() = default;

juce::StringArray RandomDock::tickedKeys() const
{
    juce::StringArray keys;
    for (const auto& chip : chips)
        if (chip->getToggleState())
            keys.add (chip->getButtonText());
    return keys;
}

// A slider value of 60 reaches onRoll as 0.6; with nothing ticked or no callback set the call does
// nothing.
void RandomDock::roll()
{
    const auto keys = tickedKeys();
    if (keys.isEmpty() || onRoll == nullptr)
        return;
    onRoll (keys, (float) amount.getValue() / 100.0f);
}

// Toggles are set without notification, so no chip onClick fires here and the ROLL button is
// updated explicitly instead. Keys that match no chip are ignored.
void RandomDock::pick (const juce::StringArray& keys)
{
    for (auto& chip : chips)
        chip->setToggleState (keys.contains (chip->getButtonText()), juce::dontSendNotification);
    updateRollButton();
    repaint();
}

void RandomDock::updateRollButton()
{
    const bool any = ! tickedKeys().isEmpty();
    rollButton.setEnabled (any);
    // The accent marks the action only while it can be taken.
    rollButton.setToggleState (any, juce::dontSendNotification);
}

void RandomDock::setOriginal (bool hasOriginal, bool showingOriginal)
{
    // Packs the two flags into bits 0 and 1 so that an unchanged pair returns early.
    const int state = (hasOriginal ? 1 : 0) | (showingOriginal ? 2 : 0);
    if (state == originalState)
        return;
    originalState = state;

    originalButton.setVisible (hasOriginal);
    originalButton.setButtonText (showingOriginal ? "BACK TO RANDOM" : "ORIGINAL");
    originalButton.setTooltip (showingOriginal ? backTip : originalTip);
    originalButton.setToggleState (showingOriginal, juce::dontSendNotification);
    // Showing, hiding or widening the original button moves the left edge of the bottom buttons
    // and with it the status strip, so the layout runs again.
    resized();
    repaint();
}

juce::String RandomDock::getState() const
{
    // For example, amount 60 with OSC and ENV ticked gives "60|OSC ENV".
    return juce::String (juce::roundToInt (amount.getValue())) + "|" + tickedKeys().joinIntoString (" ");
}

void RandomDock::setState (const juce::String& text)
{
    const int bar = text.indexOfChar ('|');
    if (bar < 0)
        return;

    // Reads the digits at the very start of the text, stopping at the bar or any other character:
    // "75|OSC" gives 75, "250|OSC" gives 100 after clamping, "x|OSC" gives 0.
    int percent = 0;
    for (auto p = text.getCharPointer(); ! p.isEmpty() && p.isDigit(); ++p)
        percent = std::min (percent * 10 + (int) (*p - '0'), 1000); // stops long digit runs from overflowing
    amount.setValue (juce::jlimit (0, 100, percent), juce::dontSendNotification);

    // Everything after the first bar is split on spaces and handed to pick(), which replaces all
    // ticks.
    pick (juce::StringArray::fromTokens (text.substring (bar + 1), " ", ""));
}

void RandomDock::setStatus (const juce::String& text)
{
    status = text;
    repaint (statusArea());
}

// Bands: 0 to 24 SUBTLE, 25 to 49 MILD, 50 to 79 BOLD, 80 and up WILD; the default 60 reads BOLD.
juce::String RandomDock::amountWord (int percent)
{
    if (percent < 25)
        return "SUBTLE";
    if (percent < 50)
        return "MILD";
    if (percent < 80)
        return "BOLD";
    return "WILD";
}

juce::Rectangle<int> RandomDock::statusArea() const
{
    // The strip runs from the left margin to 28 units short of the leftmost visible bottom button
    // and is never narrower than zero; it is only as current as the last resized().
    const auto& leftmost = originalButton.isVisible() ? originalButton : closeButton;
    return { margin, getHeight() - bottomRow, std::max (0, leftmost.getX() - statusGap - margin), cellHeight };
}

void RandomDock::resized()
{
    const int w = getWidth(), h = getHeight();
    const int inner = std::max (0, w - 2 * margin);

    const int numChips = (int) chips.size();
    // Fits as many 78-unit cells as the inner width plus one trailing gap allows, between 1 and
    // the chip count. At width 500: (500 - 32 + 6) / 78 = 6 columns, each (468 - 5 * 6) / 6 = 73
    // wide.
    const int columns = std::max (1, std::min ((w - 2 * margin + gap) / chipWidth, numChips));
    const int cell = std::max (0, (inner - (columns - 1) * gap) / columns);
    // With no chips the quick row starts right under the title.
    int bottom = titleHeight;
    for (int i = 0; i < numChips; ++i)
    {
        const int row = i / columns, column = i % columns;
        chips[(size_t) i]->setBounds (margin + column * (cell + gap), titleHeight + row * (cellHeight + gap), cell, cellHeight);
        bottom = chips[(size_t) i]->getBottom();
    }

    // The quick row takes what is left above the bottom row, up to its full height.
    const int room = std::max (0, h - bottomRow - bottom);
    // The gap above the quick row shrinks to fit: with 10 units of room the row sits 4 below the
    // chips and is 6 tall; with no room both are zero.
    const int rowY = bottom + std::min (4, room);
    const int rowHeight = std::min (cellHeight, room - (rowY - bottom));
    int x = margin;
    for (auto& quick : quicks)
    {
        // Each quick is as wide as its text plus 22 units of padding.
        const int width = juce::roundToInt (panelFont().getStringWidthFloat (quick->getButtonText())) + 22;
        quick->setBounds (x, rowY, width, rowHeight);
        x += width + gap;
    }
    // The slider starts after the last quick's right edge (x minus the trailing gap), or at the
    // margin with no quicks, and is cut so it ends by the right margin.
    const int amountX = quicks.empty() ? margin : x - gap + (w >= wideDock ? amountAfterQuicksWide : amountAfterQuicks);
    amount.setBounds (amountX, rowY, std::max (0, std::min (amountWidth, w - margin - amountX)), rowHeight);

    int right = w - margin;
    const int y = h - bottomRow;
    // Places buttons right to left along the bottom row; each width is clamped so a button never
    // reaches past the left margin, and right then moves left by that width plus a gap.
    auto place = [&] (juce::Component& c, int width)
    {
        width = std::min (width, std::max (0, right - margin));
        c.setBounds (right - width, y, width, cellHeight);
        right -= width + gap;
    };
    place (rollButton, rollWidth);
    place (closeButton, closeWidth);
    if (originalButton.isVisible())
        place (originalButton, originalButton.getToggleState() ? backWidth : originalWidth);
}

void RandomDock::paint (juce::Graphics& g)
{
    const auto& p = palette();
    const auto bounds = getLocalBounds().toFloat();
    g.setColour (withAlphaByte (p.background, 0xf0));
    g.fillRoundedRectangle (bounds, 3.0f);
    LookAndFeel::drawPanel (g, bounds, 3.0f, words.title);

    if (words.hasAmount)
    {
        g.setFont (panelFont());
        const auto slider = amount.getBounds();
        // The caption is measured with 2 units to spare and drawn right-aligned, one gap left of
        // the slider.
        const int captionWidth = juce::roundToInt (panelFont().getStringWidthFloat ("AMOUNT")) + 2;
        const int quicksRight = quicks.empty() ? margin : quicks.back()->getRight();
        // Narrow panels have no room for the caption between the quicks and the slider.
        if (slider.getX() - gap - captionWidth >= quicksRight + gap)
        {
            g.setColour (p.textDim);
            g.drawText ("AMOUNT", slider.getX() - gap - captionWidth, slider.getY(), captionWidth, slider.getHeight(),
                        juce::Justification::centredRight, false);
        }

        // The slider leaves little room at the dock's width: the longer words are squeezed a
        // little rather than cut off.
        const int percent = juce::roundToInt (amount.getValue());
        g.setColour (p.text);
        // The word and percent, for example "BOLD  60%", fill the space right of the slider up to
        // the margin.
        g.drawFittedText (amountWord (percent) + "  " + juce::String (percent) + "%",
                          { slider.getRight() + 8, slider.getY(), std::max (0, getWidth() - margin - slider.getRight() - 8),
                            slider.getHeight() },
                          juce::Justification::centredLeft, 1, 0.75f);
    }

    const auto area = statusArea();
    g.setFont (LookAndFeel::font (13.0f));
    // The owner's status takes the strip whenever it is set; otherwise the hint is shown dimmed.
    if (status.isNotEmpty())
    {
        g.setColour (withAlphaByte (p.text, 0xcc));
        g.drawFittedText (status, area, juce::Justification::centredLeft, 1, 0.75f);
    }
    else
    {
        g.setColour (p.textDim);
        g.drawFittedText (words.hint, area, juce::Justification::centredLeft, 1, 0.75f);
    }
}

bool RandomDock::keyPressed (const juce::KeyPress& key)
{
    // Return is consumed even when roll() does nothing; keys other than Return and Escape are left
    // for the parent.
    if (key == juce::KeyPress (juce::KeyPress::returnKey))
    {
        roll();
        return true;
    }
    if (key == juce::KeyPress (juce::KeyPress::escapeKey))
    {
        if (onClose)
            onClose();
        return true;
    }
    return false;
}
} // namespace vorn::poly::ui
