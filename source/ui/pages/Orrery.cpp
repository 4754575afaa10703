/*
 * Draws the ORBIT sequencer as an animated solar system and turns mouse gestures into planet
 * edits. Every frame reads the pattern words, the last start beat and the per-slot hit counters
 * straight from processor.orbit, so no copy of the pattern is kept here. The 16 ms timer compares
 * those counters with lastHits to light planet and beam flashes, which then decay tick by tick.
 * The geometry helpers map between screen points and ring or phase. A gesture snapshots the words
 * in mouseDown; drag, release and double-click edit the pattern and set gestureLabel;
 * finishGesture then files the snapshot as one undo step.
 */
#include "ui/pages/Orrery.h"

#include "patch/HistoryNames.h"
#include "ui/LookAndFeel.h"
#include "ui/controls/ParamChange.h"

#include <cmath>

namespace vorn::poly::ui
{
namespace
{
using namespace pid;

constexpr float twoPi = juce::MathConstants<float>::twoPi;
// About sixty ticks a second, enough for the planets to turn smoothly.
constexpr int timerMs = 16;
constexpr float margin = 22.0f;        // between the view's edge and the base radius
constexpr float beamOvershoot = 14.0f; // beams reach a little past the outer ring
// A press counts as hitting a planet when it lands within this distance of the planet's centre.
constexpr float pickRadius = 15.0f;
// A press on empty space adds a planet only this close to a ring. The wider drag tolerance lets a
// dragged planet hop rings; beyond that tolerance it keeps its own ring.
constexpr float pressTolerance = 16.0f;
constexpr float dragTolerance = 60.0f;
// The pointer must move this far (rounded) from the press before it counts as a drag, so a click
// with a little jitter still changes the note.
constexpr int dragThreshold = 3;
constexpr float tieUnits = 1.0e-3f;
// These are per-tick multipliers. A planet flash falls to about 0.078 after 20 ticks (0.88^20),
// roughly a third of a second.
constexpr float planetFlashDecay = 0.88f;
constexpr float beamFlashDecay = 0.85f;
// A flash that decays below this value is set to zero.
constexpr float faded = 1.0e-4f;
constexpr float trailRadians = 0.55f;
// One dot per sixteenth of a lap, which is the coarse grid that stepAt snaps to.
constexpr int dotsPerRing = 16;
// A new planet gets a random degree from 0 to 7.
constexpr int newPlanetDegrees = 8;

// Indexed by ring, inner to outer, and drawn beside each ring.
const char* const ringLabels[] = { "2 / BAR", "1.5", "1", "0.5" };
// Indexed by MIDI note % 12.
const char* const noteNames[] = { "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B" };

double frac (double x)
{
    // Stays in [0, 1) for negative input too: frac(-0.25) is 0.75, which keeps angles and phases
    // wrapped.
    return x - std::floor (x);
}

float ringShare (int ring)
{
    // The ring is clamped to 0-3, giving shares of 0.34, 0.54, 0.74 and 0.94 of the base radius,
    // so even the outer ring stays inside the margin.
    return 0.34f + 0.2f * (float) juce::jlimit (0, 3, ring);
}

juce::Point<float> onCircle (juce::Point<float> c, float radius, float angle)
{
    // Angle 0 points straight up, and the angle grows clockwise because screen y grows downwards:
    // an angle of π/2 lands at (c.x + r, c.y).
    return { c.x + radius * std::sin (angle), c.y - radius * std::cos (angle) };
}

juce::Rectangle<float> disc (juce::Point<float> c, float diameter)
{
    // A square of the given diameter centred on c, ready for fillEllipse.
    return juce::Rectangle<float> (diameter, diameter).withCentre (c);
}
} // namespace

Orrery::Orrery (VornPolyProcessor& p)
    : processor (p)
{
    setTitle ("ORBIT PLANETS");
    setDescription ("Click a ring: add a planet. Click a planet: next note. Drag: move it. Double-click: remove it.");

    // Counters that ran before the view opened are old news, not hits to flash.
    for (int slot = 0; slot < numSlots; ++slot)
        lastHits[(size_t) slot] = processor.orbit.getHits (slot);
    // Starting from the sequencer's beat means the first frame already shows the planets where the
    // audio has them.
    beat = processor.orbit.getLastStartBeat();

    startTimer (timerMs);
}

Orrery::~Orrery() = default;

juce::Point<float> Orrery::centre() const
{
    return { (float) getWidth() / 2.0f, (float) getHeight() / 2.0f };
}

float Orrery::ringRadius (int ring) const
{
    // Half the shorter side minus the margin. In a 400 × 300 view this is 150 − 22 = 128, which
    // puts ring 3 at 0.94 × 128 ≈ 120.
    const float base = (float) std::min (getWidth(), getHeight()) / 2.0f - margin;
    return ringShare (ring) * base;
}

float Orrery::beamLength() const
{
    return ringRadius (3) + beamOvershoot;
}

double Orrery::lapsPerBeat (int ring) const
{
    // The rate parameter is rounded to an index for rateFactor. The 0.25 turns laps per bar into
    // laps per beat, at four beats to the bar.
    const double rate = OrbitSequencer::rateFactor (juce::roundToInt (realValue (processor, orbit_rate)));
    return OrbitSequencer::lapsPerBar (ring) * rate * 0.25;
}

int Orrery::beams() const
{
    // Clamped to at least one beam, so the divisions by b in timerCallback and paint never divide
    // by zero.
    return juce::jlimit (1, maxBeams, juce::roundToInt (realValue (processor, orbit_beams)));
}

bool Orrery::isRunning() const
{
    return realValue (processor, orbit_run) >= 0.5f;
}

float Orrery::planetAngle (const OrbitPlanet& planet) const
{
    // The lap position is the turn so far plus the phase in 64ths. For example, with 0.25 laps per
    // beat at beat 3 and phase 16, 0.75 + 0.25 gives frac 0, so the planet sits at the top.
    return twoPi * (float) frac (beat * lapsPerBeat (planet.ring) + planet.phase / 64.0);
}

juce::Point<float> Orrery::planetCentre (const OrbitPlanet& planet) const
{
    return onCircle (centre(), ringRadius (planet.ring), planetAngle (planet));
}

int Orrery::planetAt (juce::Point<float> position) const
{
    // Scanning in slot order means that where planets overlap, the lowest slot wins.
    for (int slot = 0; slot < numSlots; ++slot)
    {
        const auto word = processor.orbit.pattern.getWord (slot);
        if (OrbitPattern::isActive (word) && planetCentre (OrbitPattern::unpack (word)).getDistanceFrom (position) < pickRadius)
            return slot;
    }
    return -1;
}

int Orrery::stepAt (juce::Point<float> position, int ring, bool fine) const
{
    const auto c = centre();
    // atan2(dx, −dy) measures clockwise from straight up, the same convention as onCircle.
    const double angle = std::atan2 ((double) (position.x - c.x), (double) (c.y - position.y));
    // Subtracts the ring's current rotation, so the result is the phase a planet needs now to sit
    // under the pointer.
    const double lap = frac (angle / juce::MathConstants<double>::twoPi - beat * lapsPerBeat (juce::jlimit (0, 3, ring)));
    const int step = (int) std::round (lap * 64.0);
    // Rounding can give 64 when the lap is near 1, and & 63 wraps that to 0. Coarse mode snaps to
    // a multiple of 4: a lap of 0.30 gives step 19, then 4.75 rounds to 5, which gives 20.
    return fine ? step & 63 : ((int) std::round (step / 4.0) * 4) & 63;
}

int Orrery::ringAt (juce::Point<float> position, float tolerance) const
{
    const float d = position.getDistanceFrom (centre());
    int best = -1;
    // Starting at the tolerance means no ring wins unless it is inside the tolerance.
    float bestDistance = tolerance;
    for (int ring = 0; ring < 4; ++ring)
    {
        // An outer ring must be clearly nearer: halfway between two rings the inner one keeps
        // the pointer, whatever rounding does to the two distances.
        const float distance = std::abs (d - ringRadius (ring));
        if (distance < tolerance && (best < 0 || distance < bestDistance - tieUnits))
        {
            best = ring;
            bestDistance = distance;
        }
    }
    return best;
}

juce::String Orrery::labelFor (const OrbitPlanet& planet) const
{
    // With orbit_source at 0 the label is the degree counted from 1.
    if (juce::roundToInt (realValue (processor, orbit_source)) == 0)
        return juce::String (planet.degree + 1);

    const int note = OrbitSequencer::scaleNote (planet.degree, planet.ring, juce::roundToInt (realValue (processor, orbit_root)),
                                                juce::roundToInt (realValue (processor, orbit_scale)),
                                                juce::roundToInt (realValue (processor, orbit_octave)));
    // Notes outside 0-127 get no label rather than reading past the end of the name table.
    return juce::isPositiveAndBelow (note, 128) ? juce::String (noteNames[note % 12]) : juce::String();
}

void Orrery::timerCallback()
{
    beat = processor.orbit.getLastStartBeat();
    const int b = beams();

    for (int slot = 0; slot < numSlots; ++slot)
    {
        // A changed counter means the slot played since the last tick. Several hits within one
        // tick still give a single flash.
        const auto hits = processor.orbit.getHits (slot);
        if (hits == lastHits[(size_t) slot])
            continue;

        lastHits[(size_t) slot] = hits;
        planetFlash[(size_t) slot] = 1.0f;
        const auto planet = OrbitPattern::unpack (processor.orbit.pattern.getWord (slot));
        // The lap position is wrapped into [0, 1).
        const double lap = frac (beat * lapsPerBeat (planet.ring) + planet.phase / 64.0);
        // Picks the beam nearest the planet. With 4 beams and a lap of 0.98, round(3.92) = 4 and 4
        // % 4 = 0, which is the top beam.
        beamFlash[(size_t) ((int) std::round (lap * b) % b)] = 1.0f;
    }

    // A faded flash settles at zero rather than sinking towards denormals.
    auto fade = [] (float& f, float decay) { f = f * decay < faded ? 0.0f : f * decay; };
    for (auto& f : planetFlash)
        fade (f, planetFlashDecay);
    for (auto& f : beamFlash)
        fade (f, beamFlashDecay);

    // Flashes keep fading while hidden, so a reopened page does not show stale flashes.
    if (isShowing())
        repaint();
}

void Orrery::paint (juce::Graphics& g)
{
    const auto& p = palette();
    const auto c = centre();
    const bool running = isRunning();

    // The panel goes first so everything else draws over it.
    paintPanel (g);

    const int b = beams();
    for (int i = 0; i < b; ++i)
    {
        const float f = beamFlash[(size_t) i];
        // Beams are spread evenly from the top: with 3 beams they sit at 0, 120 and 240 degrees.
        const juce::Line<float> beam (c, onCircle (c, beamLength(), twoPi * (float) i / (float) b));
        // A wide faint halo and a thin core are drawn per beam; a flash widens and brightens both.
        g.setColour (p.accent.withAlpha (0.08f + 0.25f * f));
        g.drawLine (beam, 9.0f + 6.0f * f);
        g.setColour (p.accent.withAlpha (0.55f + 0.45f * f));
        g.drawLine (beam, 1.5f);
    }

    const auto ringColour = withAlphaByte (p.glow ? p.accent : p.text, 0x1f);
    const auto dotColour = p.track.brighter (0.3f);
    g.setFont (LookAndFeel::font (11.0f));
    for (int ring = 0; ring < 4; ++ring)
    {
        const float radius = ringRadius (ring);
        juce::Path outline;
        // The two ellipses sit at radius r ± 0.5, and even-odd filling leaves only the band
        // between them, a ring one unit thick.
        outline.addEllipse (disc (c, 2.0f * radius + 1.0f));
        outline.addEllipse (disc (c, 2.0f * radius - 1.0f));
        outline.setUsingNonZeroWinding (false);
        g.setColour (ringColour);
        g.fillPath (outline);

        g.setColour (dotColour);
        for (int k = 0; k < dotsPerRing; ++k)
            g.fillEllipse (disc (onCircle (c, radius, twoPi * (float) k / dotsPerRing), 2.0f));

        g.setColour (p.textDim.withAlpha (0.8f));
        // The label sits just right of the vertical centre line, inside the bottom of its ring.
        g.drawText (ringLabels[ring], juce::Rectangle<int> ((int) (c.x + 4.0f), (int) (c.y + radius - 14.0f), 60, 12),
                    juce::Justification::centredLeft, false);
    }

    // The sun pulses with the strongest beam flash.
    const float sun = *std::max_element (beamFlash.begin(), beamFlash.end());
    const float glow = 0.06f + 0.08f * sun;
    g.setColour (p.accent.withAlpha (glow));
    // Three translucent halos grow more opaque towards the centre, over a solid 22-unit core.
    g.fillEllipse (disc (c, 78.0f + 10.0f * sun));
    g.setColour (p.accent.withAlpha (2.0f * glow));
    g.fillEllipse (disc (c, 52.0f + 10.0f * sun));
    g.setColour (p.accent.withAlpha (3.0f * glow));
    g.fillEllipse (disc (c, 26.0f + 10.0f * sun));
    g.setColour (p.accent);
    g.fillEllipse (disc (c, 22.0f));

    for (int slot = 0; slot < numSlots; ++slot)
    {
        const auto word = processor.orbit.pattern.getWord (slot);
        if (! OrbitPattern::isActive (word))
            continue;

        const auto planet = OrbitPattern::unpack (word);
        const float f = planetFlash[(size_t) slot];
        const float angle = planetAngle (planet);
        const float radius = ringRadius (planet.ring);
        const auto at = onCircle (c, radius, angle);
        // Planets shrink outwards: 18, 16, 14 and 12 units for rings 0-3.
        const float size = 18.0f - 2.0f * (float) planet.ring;
        // Colour runs from accent to accent2 as the degree goes from 0 to 9.
        const auto colour = p.accent.interpolatedWith (p.accent2, juce::jlimit (0.0f, 1.0f, (float) planet.degree / 9.0f));

        if (running)
        {
            juce::Path trail;
            // JUCE arcs also measure clockwise from 12 o'clock, so the trail ends exactly at the
            // planet.
            trail.addCentredArc (c.x, c.y, radius, radius, 0.0f, angle - trailRadians, angle, true);
            g.setColour (colour.withAlpha (0.25f));
            g.strokePath (trail, juce::PathStrokeType (3.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
        }

        g.setColour (colour.withAlpha (0.18f + 0.5f * f));
        // The halo is twice the planet's size at rest and three times its size at full flash.
        g.fillEllipse (disc (at, (f + 2.0f) * size));
        // The grabbed planet is drawn in the text colour.
        g.setColour (slot == dragIndex ? p.text : colour.brighter (0.4f * f));
        g.fillEllipse (disc (at, size));

        g.setColour (p.well);
        g.drawText (labelFor (planet), juce::Rectangle<float> (size + 14.0f, size).withCentre (at), juce::Justification::centred,
                    true);
    }

    if (! running)
    {
        g.setColour (p.text.withAlpha (0.7f));
        g.setFont (LookAndFeel::heading (13.0f));
        g.drawText ("PRESS RUN", juce::Rectangle<float> (0.0f, (float) getHeight() / 2.0f + 20.0f, (float) getWidth(), 20.0f),
                    juce::Justification::centred, false);
    }
}

void Orrery::paintPanel (juce::Graphics& g)
{
    const auto bounds = getLocalBounds().toFloat();
    // Non-glowing skins draw the panel directly each frame.
    if (! palette().glow)
    {
        LookAndFeel::drawPanel (g, bounds, 12.0f, {});
        return;
    }

    // The glowing panel's gradient is the largest cost of a frame, and it never moves: it is
    // drawn once into an image at the screen's pixel scale and only copied after that.
    const float scale = g.getInternalContext().getPhysicalPixelScaleFactor();
    // At least one pixel, so a zero-sized view still makes a valid image.
    const int w = std::max (1, juce::roundToInt (bounds.getWidth() * scale));
    const int h = std::max (1, juce::roundToInt (bounds.getHeight() * scale));
    // The image is rebuilt only when its pixel size changes, whether through a resize or a change
    // of display scale.
    if (panelImage.getWidth() != w || panelImage.getHeight() != h)
    {
        panelImage = juce::Image (juce::Image::ARGB, w, h, true, juce::SoftwareImageType());
        juce::Graphics ig (panelImage);
        // Maps the logical bounds onto the image's pixels, so the panel is rendered at full device
        // resolution.
        ig.addTransform (juce::AffineTransform::scale ((float) w / bounds.getWidth(), (float) h / bounds.getHeight()));
        LookAndFeel::drawPanel (ig, bounds, 12.0f, {});
    }
    // The inverse scale draws the cached pixels back at logical size.
    g.drawImageTransformed (panelImage, juce::AffineTransform::scale (bounds.getWidth() / (float) w, bounds.getHeight() / (float) h));
}

void Orrery::mouseDown (const juce::MouseEvent& e)
{
    auto& pattern = processor.orbit.pattern;
    dragged = false;
    pressPosition = e.position;
    // This snapshot, taken before any edit, is what finishGesture records as the state to undo to.
    pressWords = pattern.getWords();
    // Cleared so that a press which changes nothing records no step.
    gestureLabel = {};
    dragIndex = planetAt (e.position);

    if (dragIndex < 0)
    {
        const int ring = ringAt (e.position, pressTolerance);
        if (ring < 0)
            return;

        // The new planet starts at the phase under the pointer; SHIFT picks the fine 64th grid.
        const OrbitPlanet planet { ring, stepAt (e.position, ring, e.mods.isShiftDown()),
                                   juce::Random::getSystemRandom().nextInt (newPlanetDegrees) };
        // A negative slot means the pattern had no free slot.
        dragIndex = pattern.addPlanet (planet);
        if (dragIndex < 0)
        {
            if (onStatus)
                onStatus ("ALL 16 PLANETS ARE IN ORBIT  |  DOUBLE-CLICK ONE TO MAKE ROOM");
        }
        else
        {
            // Already placed: the release must not change its note.
            dragged = true;
            gestureLabel = "ADD PLANET";
        }
    }
    repaint();
}

void Orrery::mouseDrag (const juce::MouseEvent& e)
{
    // Does nothing when nothing is grabbed or the pointer is still within the drag threshold.
    if (dragIndex < 0 || juce::roundToInt (e.position.getDistanceFrom (pressPosition)) < dragThreshold)
        return;

    dragged = true;
    if (gestureLabel.isEmpty())
        gestureLabel = "MOVE PLANET";

    auto& pattern = processor.orbit.pattern;
    const auto word = pattern.getWord (dragIndex);
    const auto planet = OrbitPattern::unpack (word);
    // Far from every ring, the planet stays on its ring and only its phase follows the pointer.
    int ring = ringAt (e.position, dragTolerance);
    if (ring < 0)
        ring = planet.ring;

    auto moved = OrbitPattern::pack ({ ring, stepAt (e.position, ring, e.mods.isShiftDown()), planet.degree });
    // An inactive word stays inactive, so a drag never brings back a planet that was off.
    if (! OrbitPattern::isActive (word))
        moved &= ~OrbitPattern::activeBit;
    // The whole edit goes in as one word write.
    pattern.setWord (dragIndex, moved);
    repaint();
}

void Orrery::mouseUp (const juce::MouseEvent& e)
{
    // A release without a drag on a grabbed planet is a click, which steps its note.
    if (dragIndex >= 0 && ! dragged)
    {
        processor.orbit.pattern.nextNote (dragIndex);
        gestureLabel = "NEXT NOTE";
    }
    dragIndex = -1;

    // The second release of a double-click is settled by the double-click itself, together
    // with the removal, as one step.
    if (e.getNumberOfClicks() < 2)
        finishGesture();
    repaint();
}

void Orrery::mouseDoubleClick (const juce::MouseEvent& e)
{
    if (const int slot = planetAt (e.position); slot >= 0)
    {
        processor.orbit.pattern.removePlanet (slot);
        gestureLabel = "REMOVE PLANET";
    }
    // Runs even when no planet was hit. The step's snapshot comes from the second press, so it
    // also covers the note change made by the second release.
    finishGesture();
    repaint();
}

void Orrery::finishGesture()
{
    // An empty label means the gesture changed nothing, so no undo step is added.
    if (gestureLabel.isNotEmpty())
        processor.addPatternStep (pressWords, historyName ("ORBIT  " + gestureLabel));
    gestureLabel = {};
}
} // namespace vorn::poly::ui
