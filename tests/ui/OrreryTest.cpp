/*
 * Tests the Orrery component on its own, sized as a pageHeight square inside a Host. It covers the
 * geometry and drawing, hit tests for rings and planets, and snapping a pointer angle to a step.
 * It also covers the mouse gestures that add, renote, move and remove planets with their undo
 * labels, the text labels, beam and sun flashes during playback, the stopped state, and drawing of
 * extreme patterns. The fixture prepares audio, empties the pattern and the undo history, and
 * collects onStatus messages. at() turns a radius and a clockwise angle from straight up into
 * component coordinates, and planet() and put() read and write packed slot words.
 */
#include "PageTestSupport.h"

#include "ui/pages/Orrery.h"

#include <cmath>

using namespace vorn::poly;
using namespace vorn::poly::test;
using namespace vorn::poly::ui;

namespace
{
constexpr float degreesToRadians = juce::MathConstants<float>::pi / 180.0f;

struct OrreryTest : ::testing::Test
{
    ScopedLookAndFeel lookAndFeel;
    VornPolyProcessor processor;
    Host host { processor, pageHeight, pageHeight };
    Orrery orrery { processor };
    OrbitPattern& pattern = processor.orbit.pattern;
    juce::StringArray statuses;

    OrreryTest()
    {
        processor.prepareToPlay (48000.0, 512);
        pattern.clear();
        processor.undoManager.clearUndoHistory();
        host.addAndMakeVisible (orrery);
        orrery.setBounds (0, 0, pageHeight, pageHeight);
        orrery.onStatus = [this] (const juce::String& s) { statuses.add (s); };
    }

    /** The point at `radius` from the centre, `degrees` clockwise from straight up. */
    juce::Point<float> at (float radius, float degrees) const
    {
        const auto c = orrery.centre();
        const float a = degrees * degreesToRadians;
        // Screen y grows downward, so y subtracts the cosine. 0° is straight up, and 90° gives
        // (c.x + radius, c.y), to the right of the centre.
        return { c.x + radius * std::sin (a), c.y - radius * std::cos (a) };
    }

    juce::Point<float> onRing (int ring, float degrees, float off = 0.0f) const
    {
        return at (orrery.ringRadius (ring) + off, degrees);
    }

    OrbitPlanet planet (int slot) const { return OrbitPattern::unpack (pattern.getWord (slot)); }
    void put (int slot, OrbitPlanet p) { pattern.setWord (slot, OrbitPattern::pack (p)); }
};
} // namespace

TEST_F (OrreryTest, RingsAndBeamsAtTheStandardSize)
{
    EXPECT_EQ (orrery.centre(), juce::Point<float> (276.0f, 276.0f));
    // The rings sit 50.8 apart, and the beam runs to the outer radius plus 14: 238.76 + 14 =
    // 252.76.
    const float radii[] = { 86.36f, 137.16f, 187.96f, 238.76f };
    for (int ring = 0; ring < 4; ++ring)
        EXPECT_NEAR (orrery.ringRadius (ring), radii[ring], 0.01f) << "ring " << ring;
    EXPECT_NEAR (orrery.beamLength(), 252.76f, 0.01f);

    // Drawn where they are: each ring's outline (between its dots), and the first beam's end.
    ScopedSkin vorn (Skin::Vorn);
    const auto image = paintImage (orrery);
    // The panel colour comes from a corner. (40, 520) is about 339 units from the centre, well
    // past the beam's end.
    const auto panel = image.getPixelAt (40, 520);
    auto pixel = [&] (juce::Point<float> p) { return image.getPixelAt ((int) p.x, (int) p.y); };
    for (int ring = 0; ring < 4; ++ring)
    {
        // Sampling 0.4 units inside each outline hits ink, while 5 units outside must be bare
        // panel.
        EXPECT_NE (pixel (onRing (ring, 10.0f, -0.4f)), panel) << "ring " << ring;
        EXPECT_EQ (pixel (onRing (ring, 10.0f, 5.0f)), panel) << "ring " << ring;
    }
    EXPECT_NE (pixel (at (250.0f, 0.0f)), panel) << "the beam reaches past the outer ring";
    EXPECT_EQ (pixel (at (256.0f, 0.0f)), panel) << "and ends at 0.94 R + 14";
}

TEST_F (OrreryTest, FindsRingsAndPlanetsUnderThePointer)
{
    struct RingCase
    {
        juce::Point<float> point;
        float tolerance;
        int ring;
    };
    // between12 is (137.16 + 187.96) / 2 = 162.56, which is 25.4 from both rings. At tolerance 16
    // it matches nothing, so −1. At tolerance 60 it is within range of both, and the tie goes to
    // the inner ring, 1. between23 likewise gives 2.
    const float between12 = (orrery.ringRadius (1) + orrery.ringRadius (2)) / 2.0f;
    const float between23 = (orrery.ringRadius (2) + orrery.ringRadius (3)) / 2.0f;
    // In the other cases, 15.9 inside ring 0 still counts at tolerance 16, while 16.5 outside ring
    // 3 does not. Radius 20 is 66.36 from ring 0, too far even at tolerance 60, but 59 outside
    // ring 3 still counts at 60.
    const RingCase rings[] = {
        { onRing (2, 30.0f), 16.0f, 2 },          { onRing (0, 200.0f, -15.9f), 16.0f, 0 },
        { onRing (3, 90.0f, 16.5f), 16.0f, -1 },   { at (between12, 90.0f), 16.0f, -1 },
        { at (between12, 90.0f), 60.0f, 1 },       { at (between23, 250.0f), 60.0f, 2 },
        { at (20.0f, 0.0f), 60.0f, -1 },           { onRing (3, 0.0f, 59.0f), 60.0f, 3 },
    };
    for (const auto& c : rings)
        EXPECT_EQ (orrery.ringAt (c.point, c.tolerance), c.ring) << c.point.toString() << " within " << c.tolerance;

    put (3, { 1, 16, 0 });
    put (7, { 1, 16, 5 });
    put (9, { 2, 16, 5 });
    // Slot 1 holds the same ring and phase as slot 3 but with its active bit cleared, so planetAt
    // must skip it.
    pattern.setWord (1, OrbitPattern::pack ({ 1, 16, 0 }) & ~OrbitPattern::activeBit); // an empty slot keeps no planet
    EXPECT_EQ (orrery.planetAt (onRing (1, 90.0f)), 3) << "the lowest slot wins";
    // A planet is hit up to about 15 units from its centre: 14.9 outward still finds slot 3, while
    // 15.1 inward finds nothing.
    EXPECT_EQ (orrery.planetAt (onRing (1, 90.0f, 14.9f)), 3);
    EXPECT_EQ (orrery.planetAt (onRing (1, 90.0f, -15.1f)), -1);
    EXPECT_EQ (orrery.planetAt (onRing (2, 90.0f)), 9);
}

TEST_F (OrreryTest, StepsSnapToSixteenthsOrWithFineTo64ths)
{
    struct Case
    {
        float degrees;
        int ring;
        double beat;
        float rate;
        int coarse, fine;
    };
    // At beat 0 the fine column is the angle in 64ths of a lap, rounded: 95° is 16.9 and 100° is
    // 17.8, giving 17 and 18. Other beats turn the rings, so the same angle maps to another step,
    // and the result depends on the ring. At beat 1, 90° is step 0 on ring 2 but step 48 on ring
    // 0. Ring 7 lies outside the four rings; its case pins the step that stepAt still returns.
    const Case cases[] = {
        { 90.0f, 2, 0.0, 2.0f, 16, 16 },  { 95.0f, 2, 0.0, 2.0f, 16, 17 },  { 100.0f, 2, 0.0, 2.0f, 20, 18 },
        { 270.0f, 2, 0.0, 2.0f, 48, 48 }, { 359.0f, 3, 0.0, 2.0f, 0, 0 },   { 90.0f, 2, 1.0, 2.0f, 0, 0 },
        { 90.0f, 0, 1.0, 2.0f, 48, 48 },  { 90.0f, 2, 0.5, 4.0f, 48, 48 },  { 90.0f, 7, 1.0, 2.0f, 8, 8 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.degrees) + " deg, ring " + juce::String (c.ring) + ", beat " + juce::String (c.beat));
        setReal (processor, pid::orbit_rate, c.rate);
        orrery.beat = c.beat;
        EXPECT_EQ (orrery.stepAt (at (150.0f, c.degrees), c.ring, false), c.coarse);
        EXPECT_EQ (orrery.stepAt (at (150.0f, c.degrees), c.ring, true), c.fine);
    }
}

TEST_F (OrreryTest, PressOnARingAddsAPlanetInTheFirstEmptySlot)
{
    Window window (host);
    // Slots 0, 1 and 3 are taken, so the new planet must go into slot 2, the first gap.
    put (0, { 0, 0, 0 });
    put (1, { 1, 0, 0 });
    put (3, { 3, 0, 0 });

    window.click (orrery, onRing (2, 90.0f, 10.0f));
    ASSERT_TRUE (OrbitPattern::isActive (pattern.getWord (2)));
    EXPECT_EQ (planet (2).ring, 2);
    EXPECT_EQ (planet (2).phase, 16);
    EXPECT_LT (planet (2).degree, 8);
    EXPECT_EQ (undoLabels (processor), juce::StringArray ({ "ORBIT  ADD PLANET" }));

    window.wait();
    window.click (orrery, onRing (3, 45.0f, 17.0f)); // 17 units off every ring
    window.wait();
    // (8, 8) is a corner far from every ring. Neither this click nor the one above adds a planet,
    // so the count is the three planets put plus the one clicked in.
    window.click (orrery, { 8.0f, 8.0f });
    EXPECT_EQ (pattern.countPlanets(), 4);

    // Fills every free slot so the pattern is full. A further click on a ring must then leave
    // every word as it was.
    for (int slot = 0; slot < OrbitPattern::numSlots; ++slot)
        if (! OrbitPattern::isActive (pattern.getWord (slot)))
            put (slot, { slot % 4, 4 * slot, 1 });
    const auto full = pattern.getWords();
    window.wait();
    window.click (orrery, onRing (1, 160.0f));
    EXPECT_EQ (pattern.getWords(), full) << "a 17th planet is refused";
    EXPECT_EQ (statuses.size(), 1) << "and the player is told why";
    EXPECT_EQ (undoLabels (processor).size(), 1);
}

TEST_F (OrreryTest, ClickOnAPlanetGivesItTheNextNote)
{
    Window window (host);
    // Each pair is a degree before and after one click, which pins where the next note wraps
    // around.
    const std::pair<int, int> steps[] = { { 0, 1 }, { 11, 0 }, { 15, 4 }, { 6, 7 } };
    for (const auto& [from, to] : steps)
    {
        SCOPED_TRACE (from);
        put (0, { 1, 8, from });
        const auto centre = orrery.planetCentre (planet (0));
        window.wait();
        window.press (orrery, centre);
        window.drag (orrery, centre.translated (1.5f, 1.5f)); // moving less than 3 units is still a click
        window.release (orrery, centre.translated (1.5f, 1.5f));
        EXPECT_EQ (planet (0), (OrbitPlanet { 1, 8, to }));
    }
    EXPECT_EQ (undoLabels (processor)[0], "ORBIT  NEXT NOTE");
}

TEST_F (OrreryTest, DraggingANewPlanetMovesItAndKeepsItsNote)
{
    Window window (host);
    window.press (orrery, onRing (2, 90.0f));
    const auto added = planet (0);
    window.drag (orrery, onRing (2, 130.0f));
    window.drag (orrery, onRing (3, 180.0f));
    window.release (orrery, onRing (3, 180.0f));

    // The release at 180° on ring 3 gives phase 32, half of the 64-step lap, and the note chosen
    // on press is kept.
    EXPECT_EQ (planet (0), (OrbitPlanet { 3, 32, added.degree }));
    EXPECT_EQ (undoLabels (processor), juce::StringArray ({ "ORBIT  ADD PLANET" })) << "one gesture, one step";
    processor.undoManager.undo();
    EXPECT_EQ (pattern.countPlanets(), 0);
}

TEST_F (OrreryTest, DraggingPrefersTheInnerRingAndFarAwayOnlyTurnsThePlanet)
{
    Window window (host);
    put (0, { 1, 0, 9 });
    const auto start = orrery.planetCentre (planet (0));
    const float between12 = (orrery.ringRadius (1) + orrery.ringRadius (2)) / 2.0f;
    const float between23 = (orrery.ringRadius (2) + orrery.ringRadius (3)) / 2.0f;

    window.press (orrery, start);
    window.drag (orrery, at (between12, 90.0f));
    EXPECT_EQ (planet (0), (OrbitPlanet { 1, 16, 9 })) << "halfway between rings 1 and 2";
    window.drag (orrery, at (between23, 90.0f));
    EXPECT_EQ (planet (0), (OrbitPlanet { 2, 16, 9 })) << "halfway between rings 2 and 3";

    // 95° is step 16.9, and coarse snapping keeps 16. With Shift at 96°, which is step 17.07, the
    // fine step becomes 17.
    window.drag (orrery, at (20.0f, 95.0f)); // more than 60 units from every ring
    EXPECT_EQ (planet (0), (OrbitPlanet { 2, 16, 9 })) << "sixteenths without SHIFT";
    juce::ModifierKeys::currentModifiers = juce::ModifierKeys::shiftModifier;
    window.drag (orrery, at (20.0f, 96.0f));
    juce::ModifierKeys::currentModifiers = {};
    EXPECT_EQ (planet (0), (OrbitPlanet { 2, 17, 9 })) << "64ths with SHIFT";

    window.release (orrery, at (20.0f, 96.0f));
    EXPECT_EQ (planet (0).degree, 9) << "a drag is not a click";
    EXPECT_EQ (undoLabels (processor), juce::StringArray ({ "ORBIT  MOVE PLANET" }));
    processor.undoManager.undo();
    EXPECT_EQ (planet (0), (OrbitPlanet { 1, 0, 9 }));
}

TEST_F (OrreryTest, DoubleClickRemovesThePlanet)
{
    Window window (host);
    put (4, { 0, 40, 3 });
    const auto centre = orrery.planetCentre (planet (4));
    // Two clicks with no wait between them: the first counts as a click and moves the note from 3
    // to 4, then the second removes the planet. So two undo entries result.
    window.click (orrery, centre);
    window.click (orrery, centre);

    EXPECT_FALSE (OrbitPattern::isActive (pattern.getWord (4)));
    EXPECT_EQ (undoLabels (processor), juce::StringArray ({ "ORBIT  REMOVE PLANET", "ORBIT  NEXT NOTE" }));
    processor.undoManager.undo();
    EXPECT_EQ (planet (4), (OrbitPlanet { 0, 40, 4 })) << "back as the first click left it";
}

TEST_F (OrreryTest, LabelsShowStepNumbersOrNoteNames)
{
    // With source 0, each planet is labelled with its degree plus one, whatever its ring.
    setReal (processor, pid::orbit_source, 0.0f);
    for (int d = 0; d < 16; ++d)
        EXPECT_EQ (orrery.labelFor ({ d % 4, 0, d }), juce::String (d + 1));

    struct Case
    {
        int root, scale, octave;
        OrbitPlanet planet;
        const char* name;
    };
    const Case cases[] = {
        { 0, 7, 0, { 1, 0, 7 }, "F" },   // MINOR PENTA, C: note 65
        { 0, 7, 0, { 3, 0, 7 }, "F" },   // an octave down
        { 9, 0, 0, { 2, 0, 2 }, "C#" },  // A MAJOR, third step
        { 11, 7, 2, { 0, 0, 15 }, "" },  // 131: beyond MIDI, no name
    };
    setReal (processor, pid::orbit_source, 1.0f);
    for (const auto& c : cases)
    {
        setReal (processor, pid::orbit_root, (float) c.root);
        setReal (processor, pid::orbit_scale, (float) c.scale);
        setReal (processor, pid::orbit_octave, (float) c.octave);
        EXPECT_EQ (orrery.labelFor (c.planet), juce::String (c.name)) << c.root << " " << c.scale << " " << c.octave;
    }
}

TEST_F (OrreryTest, APlanetThatPlaysFlashesItsBeamAndTheSunGrows)
{
    setReal (processor, pid::orbit_run, 1.0f);
    setReal (processor, pid::orbit_beams, 4.0f);
    put (0, { 2, 16, 0 }); // a quarter lap in: on beam 1 of 4 at beat 0, on beam 2 at beat 1

    int played = 0;
    std::vector<int> flashed;
    // After every rendered block the test calls timerCallback itself. Whenever the hit count for
    // slot 0 rises, it records which beam is brightest and checks that the planet flash is at
    // 0.88.
    play (processor, 0.6, [&] (auto&)
          {
              orrery.timerCallback();
              if (processor.orbit.getHits (0) != (std::uint32_t) played)
              {
                  played = (int) processor.orbit.getHits (0);
                  const auto brightest = std::max_element (orrery.beamFlash.begin(), orrery.beamFlash.end());
                  flashed.push_back ((int) (brightest - orrery.beamFlash.begin()));
                  EXPECT_NEAR (orrery.planetFlash[0], 0.88f, 1.0e-6f);
              }
          });
    EXPECT_EQ (flashed, (std::vector<int> { 1, 2 }));

    // A full flash widens the sun's outer glow from 78 to 88 units.
    ScopedSkin vorn (Skin::Vorn);
    pattern.clear();
    // Only beam 1 differs between the two images, so any change near the sun comes from that
    // flash.
    orrery.beamFlash = { 0.0f, 0.0f, 0.0f, 0.0f };
    const auto still = paintImage (orrery);
    orrery.beamFlash = { 0.0f, 1.0f, 0.0f, 0.0f };
    const auto flash = paintImage (orrery);
    auto pixel = [this] (const juce::Image& image, float radius)
    {
        const auto p = at (radius, 45.0f);
        return image.getPixelAt ((int) p.x, (int) p.y);
    };
    const auto panel = still.getPixelAt (40, 520);
    // 41.5 lies between the glow's half-widths of 39 and 44, and 46 lies past both.
    EXPECT_EQ (pixel (still, 41.5f), panel);
    EXPECT_NE (pixel (flash, 41.5f), panel);
    EXPECT_EQ (pixel (flash, 46.0f), panel);
}

TEST_F (OrreryTest, StoppedPlanetsStandStillWithoutTrailsAndAskForRun)
{
    put (0, { 2, 8, 0 });
    setReal (processor, pid::orbit_run, 1.0f);
    play (processor, 0.3, [] (auto&) {});
    orrery.timerCallback();
    const auto running = paintImage (orrery);

    setReal (processor, pid::orbit_run, 0.0f);
    const auto where = orrery.planetCentre (planet (0));
    play (processor, 0.3, [] (auto&) {});
    orrery.timerCallback();
    EXPECT_EQ (orrery.planetCentre (planet (0)), where) << "the clock stands";
    const auto stopped = paintImage (orrery);

    // The trail runs 0.55 rad behind the planet on its ring.
    const auto angle = orrery.planetAngle (planet (0)) - 0.3f;
    // 0.3 rad behind the planet lies inside the 0.55 rad trail, so that pixel differs between the
    // running image and the stopped one.
    const auto trail = orrery.centre() + juce::Point<float> (std::sin (angle), -std::cos (angle)) * orrery.ringRadius (2);
    EXPECT_NE (running.getPixelAt ((int) trail.x, (int) trail.y), stopped.getPixelAt ((int) trail.x, (int) trail.y));

    // "PRESS RUN" under the sun.
    int changed = 0;
    // Rows 20 to 40 below the centre at 276, and x from 200 to 352, which is 76 either side of the
    // centre, cover the text. More than 150 changed pixels show that it was drawn.
    for (int y = 276 + 20; y < 276 + 40; ++y)
        for (int x = 200; x < 352; ++x)
            changed += running.getPixelAt (x, y) != stopped.getPixelAt (x, y) ? 1 : 0;
    EXPECT_GT (changed, 150);
}

TEST_F (OrreryTest, DrawsAnyPatternTheModelCanHold)
{
    // Out-of-range text is clamped on the way in; the most extreme planets must still draw.
    processor.orbit.fromString ("9,99,40;3,63,15;0,0,15;7,-3,99;2,64,12;1,1,1;3,63,15;0,0,0;2,2,2;1,1,1;3,3,3;0,0,15;2,2,2;1,1,1;3,3,3;0,0,0");
    // All sixteen slots end up filled even though several fields are far out of range.
    EXPECT_EQ (pattern.countPlanets(), 16);
    setReal (processor, pid::orbit_run, 1.0f);
    setReal (processor, pid::orbit_octave, 2.0f);
    setReal (processor, pid::orbit_root, 11.0f);
    setReal (processor, pid::orbit_scale, 7.0f);
    orrery.planetFlash.fill (1.0f);
    orrery.beamFlash.fill (1.0f);
    for (const auto skin : { Skin::Space, Skin::Vorn })
    {
        ScopedSkin scoped (skin);
        // The image is discarded: the test passes when painting each skin at 1.75 scale completes
        // without failing.
        paintImage (orrery, 1.75f);
    }
}
