/*
 * Tests OrbitPage as a whole: the orrery, the three right-hand panels and the controls inside
 * them, and the built-in pattern buttons and Big Bang, each recorded as one undo step. It also
 * checks the help label's colour and line count, and follows one path from a mouse click on the
 * orrery through audible playback to a drag and its undo. click() waits before clicking, so
 * consecutive clicks on the same button never merge into a double-click.
 */
#include "PageTestSupport.h"

#include "ui/controls/Chip.h"
#include "ui/controls/Pill.h"
#include "ui/pages/OrbitPage.h"

#include <cmath>

using namespace vorn::poly;
using namespace vorn::poly::test;
using namespace vorn::poly::ui;

namespace
{
struct OrbitPageTest : ::testing::Test
{
    VornPolyProcessor processor;
    PageHost<OrbitPage> view { processor };
    OrbitPage& page = view.page;

    void click (Window& window, juce::Component& c)
    {
        window.wait();
        window.click (c, c.getLocalBounds().getCentre().toFloat());
    }
};
} // namespace

TEST_F (OrbitPageTest, OrreryOnTheLeftAndThreePanelsOnTheRight)
{
    using R = juce::Rectangle<int>;
    // The first four bounds are page coordinates. The panels start at x 564, 12 past the 552-wide
    // orrery, and stack with 12-unit gaps: 0 + 180 + 12 = 192 and 192 + 150 + 12 = 354, ending at
    // 354 + 198 = 552. The remaining bounds are relative to their own panel.
    const std::pair<juce::Component*, R> expected[] = {
        { &page.orrery, { 0, 0, 552, 552 } },
        { &page.orbitSection, { 564, 0, 388, 180 } },
        { &page.notesSection, { 564, 192, 388, 150 } },
        { &page.systemSection, { 564, 354, 388, 198 } },
        { page.notesSection.knobs.front().get(), { 16, 48, 90, 102 } },
        { page.notesSection.floating[0].get(), { 116, 62, 70, 26 } },
        { page.notesSection.floating[1].get(), { 116, 102, 170, 26 } },
        { &page.bigBangButton, { 16, 52, 110, 30 } },
        { &page.clearButton, { 302, 52, 70, 30 } },
        { &page.pulsarButton, { 16, 92, 100, 30 } },
        { &page.tripletsButton, { 124, 92, 100, 30 } },
        { &page.spiralButton, { 232, 92, 100, 30 } },
        { &page.helpLabel, { 16, 134, 356, 58 } },
    };
    for (const auto& [c, bounds] : expected)
        EXPECT_EQ (c->getBounds(), bounds) << c->getName() << c->getTitle();

    EXPECT_EQ (dynamic_cast<Chip&> (*page.notesSection.floating[0]).paramIndex, pid::orbit_root);
    EXPECT_EQ (dynamic_cast<Chip&> (*page.notesSection.floating[1]).paramIndex, pid::orbit_scale);
    EXPECT_EQ (page.bigBangButton.getProperties()["style"].toString(), "acid");
    EXPECT_EQ (page.clearButton.getProperties()["style"].toString(), "pill");
    EXPECT_TRUE (page.helpLabel.getText().startsWith ("CLICK A RING: ADD A PLANET\nCLICK A PLANET: NEXT NOTE\n"));

    page.setSize (400, 300); // narrower than the orrery is high: nothing negative
    for (auto* c : { (juce::Component*) &page.helpLabel, (juce::Component*) &page.spiralButton, (juce::Component*) &page.systemSection })
    {
        EXPECT_GE (c->getWidth(), 0);
        EXPECT_GE (c->getHeight(), 0);
    }
}

TEST_F (OrbitPageTest, PatternButtonsAreOneUndoStepEach)
{
    Window window (view.host);
    auto& pattern = processor.orbit.pattern;
    processor.undoManager.clearUndoHistory();
    pattern.setWord (9, OrbitPattern::pack ({ 3, 5, 1 })); // a planet in a late slot: undo must put it back there
    // Every word is captured, empty or not, so the final comparison covers all slots.
    const auto start = pattern.getWords();

    // Each button's expected pattern text, compared through toString(). CLEAR leaves an empty
    // string.
    const std::pair<juce::TextButton*, const char*> builtIns[] = {
        { &page.pulsarButton, "2,0,0;2,16,2;2,32,4;2,48,2;0,16,4;0,48,6;3,0,0" },
        { &page.tripletsButton, "1,0,0;1,21,2;1,43,4;2,0,7;2,32,6;3,0,0" },
        { &page.spiralButton, "0,0,7;0,32,9;1,8,4;1,40,5;2,16,2;2,48,3;3,24,0" },
        { &page.clearButton, "" },
    };
    for (const auto& [button, text] : builtIns)
    {
        click (window, *button);
        EXPECT_EQ (processor.orbit.toString(), text) << button->getButtonText();
    }
    EXPECT_EQ (pattern.countPlanets(), 0);

    // Twenty rolls of BIG BANG exercise the random choice, each checked for placement, phase and
    // degree bounds.
    for (int roll = 0; roll < 20; ++roll)
    {
        click (window, page.bigBangButton);
        const int count = pattern.countPlanets();
        EXPECT_TRUE (count >= 5 && count <= 7) << count;
        for (int slot = 0; slot < OrbitPattern::numSlots; ++slot)
        {
            const auto p = OrbitPattern::unpack (pattern.getWord (slot));
            EXPECT_EQ (OrbitPattern::isActive (pattern.getWord (slot)), slot < count) << "packed from slot 0";
            if (slot < count)
            {
                EXPECT_EQ (p.phase % 4, 0);
                EXPECT_LT (p.degree, 8);
            }
        }
    }

    // undoLabels lists newest first. Four button steps plus 20 rolls make 24, so index 0 is the
    // last roll, 20 is CLEAR and 23 is PULSAR.
    const auto labels = undoLabels (processor);
    EXPECT_EQ (labels.size(), 24);
    EXPECT_EQ (labels[0], "ORBIT  BIG BANG");
    EXPECT_EQ (labels[20], "ORBIT  CLEAR");
    EXPECT_EQ (labels[23], "ORBIT  PULSAR");

    // Undoing every step must restore the exact words captured before the first click, slot 9
    // included.
    while (processor.undoManager.canUndo())
        processor.undoManager.undo();
    EXPECT_EQ (pattern.getWords(), start);

    // CLEAR on an empty pattern changes nothing, so it records nothing.
    processor.undoManager.clearUndoHistory();
    // The first CLEAR has the restored planets to remove, so only it records a step.
    click (window, page.clearButton);
    click (window, page.clearButton);
    EXPECT_EQ (undoLabels (processor).size(), 1);
}

TEST_F (OrbitPageTest, HelpTextFollowsTheSkin)
{
    for (const auto skin : { Skin::Space, Skin::Vorn })
    {
        ScopedSkin scoped (skin);
        const auto image = paintImage (page.helpLabel);
        // The text's most opaque pixels are the skin's secondary text colour.
        juce::Colour strongest;
        // Keeps the first pixel with the highest alpha. Antialiased edges are fainter, so the
        // pixel kept is a fully covered glyph pixel.
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                if (image.getPixelAt (x, y).getAlpha() > strongest.getAlpha())
                    strongest = image.getPixelAt (x, y);
        EXPECT_EQ (strongest.getAlpha(), 255);
        // Alpha is forced to 255 before comparing, so only the colour is tested against the
        // palette's textDim.
        EXPECT_EQ (strongest.withAlpha ((juce::uint8) 255), palette().textDim);
    }
}

TEST_F (OrbitPageTest, EveryLineOfTheHelpIsDrawnDownToTheKeysHint)
{
    const auto image = paintImage (page.helpLabel);
    int bands = 0, lowest = -1;
    bool inBand = false;
    // A band is a run of rows that each hold a pixel above alpha 100. bands counts where such runs
    // start, and lowest keeps the last row with ink.
    for (int y = 0; y < image.getHeight(); ++y)
    {
        bool ink = false;
        for (int x = 0; x < image.getWidth() && ! ink; ++x)
            ink = image.getPixelAt (x, y).getAlpha() > 100;
        if (ink && ! inBand)
            ++bands;
        if (ink)
            lowest = y;
        inBand = ink;
    }
    EXPECT_EQ (bands, 5) << "five lines of text, the blank one between them";
    EXPECT_GT (lowest, image.getHeight() - 12) << "the KEYS hint reaches the bottom of the box";
    EXPECT_LT (lowest, image.getHeight());
}

TEST_F (OrbitPageTest, APlanetAddedWithTheMouseIsHeardAndUndoneWithIt)
{
    Window window (view.host);
    // Prepares the audio side at 48 kHz with 512-sample blocks so that play() below can render.
    processor.prepareToPlay (48000.0, 512);
    auto& pattern = processor.orbit.pattern;
    click (window, page.clearButton);
    Pill* run = nullptr;
    // RUN is found among the section header's items by its button text, not by its position.
    for (auto& item : page.orbitSection.header)
        if (auto* pill = dynamic_cast<Pill*> (item.get()); pill != nullptr && pill->getButtonText() == "RUN")
            run = pill;
    ASSERT_NE (run, nullptr);
    click (window, *run);
    ASSERT_GE (real (processor, pid::orbit_run), 0.5f);

    auto& orrery = page.orrery;
    // Straight to the right of the centre on ring 2, so the click lands on the ring's outline
    // itself.
    const auto onRing2 = orrery.centre() + juce::Point<float> (orrery.ringRadius (2), 0.0f);
    window.wait();
    window.click (orrery, onRing2);
    ASSERT_EQ (pattern.countPlanets(), 1);

    // One lap of ring 2 is a bar: within two seconds at 120 BPM it crosses the beam and sounds.
    float peak = 0.0f;
    // Renders 2.2 seconds, keeping the largest magnitude seen on channel 0 across all blocks.
    play (processor, 2.2, [&] (juce::AudioBuffer<float>& b) { peak = std::max (peak, b.getMagnitude (0, b.getNumSamples())); });
    EXPECT_GT (processor.orbit.getHits (0), 0u);
    EXPECT_GT (peak, 0.01f) << "the planet's note is heard";

    // Drag it (at the clock's current beat) to the inner ring, then undo the move and the add.
    pump (40);
    const auto at = orrery.planetCentre (OrbitPattern::unpack (pattern.getWord (0)));
    window.wait();
    window.press (orrery, at);
    // Scales the offset from the centre by ring 0's radius over ring 2's, which keeps the planet's
    // angle while moving the point onto the inner ring.
    const auto inner = orrery.centre() + (at - orrery.centre()) * (orrery.ringRadius (0) / orrery.ringRadius (2));
    window.drag (orrery, inner);
    window.release (orrery, inner);
    EXPECT_EQ (OrbitPattern::unpack (pattern.getWord (0)).ring, 0);

    // Newest first: the drag is the latest step, and the add is the one before it.
    EXPECT_EQ (undoLabels (processor)[0], "ORBIT  MOVE PLANET");
    processor.undoManager.undo();
    EXPECT_EQ (OrbitPattern::unpack (pattern.getWord (0)).ring, 2);
    EXPECT_EQ (undoLabels (processor)[0], "ORBIT  ADD PLANET");
    processor.undoManager.undo();
    EXPECT_EQ (pattern.countPlanets(), 0);
}
