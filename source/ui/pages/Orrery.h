#pragma once

#include "VornPolyProcessor.h"

#include <array>
#include <functional>

namespace vorn::poly::ui
{
/** ORBIT drawn as a solar system: four rings round a sun, 1-4 beams, and the planets turning
    with the sequencer's clock, so a planet crosses a beam on screen as it plays. The mouse
    adds a planet (click a ring), moves it (drag, to another ring too; SHIFT for 64ths of a
    lap), gives it the next note (click it) and removes it (double-click). Each planet edit is
    one atomic word the audio thread may read at any moment, and each gesture one undo step.

    Angles run clockwise from straight up. Nothing of the pattern is kept here: every frame is
    read from the sequencer, so presets, undo and the host show at the next tick. */
class Orrery : public juce::Component,
               public juce::Timer
{
public:
    static constexpr int numSlots = OrbitPattern::numSlots;
    static constexpr int maxBeams = 4;

    explicit Orrery (VornPolyProcessor& processor);
    ~Orrery() override;

    /** The lowest active slot whose planet lies less than 15 units from `position`, else -1. */
    int planetAt (juce::Point<float> position) const;

    /** The phase (0-63) that puts a planet of `ring` under `position` at the current beat:
        the nearest sixteenth of a lap, or with `fine` the nearest 64th. */
    int stepAt (juce::Point<float> position, int ring, bool fine) const;

    /** The ring whose circle lies nearest `position` and less than `tolerance` from it (an
        inner ring wins a tie), or -1. */
    int ringAt (juce::Point<float> position, float tolerance) const;

    juce::Point<float> centre() const;
    float ringRadius (int ring) const;
    float beamLength() const;

    /** Where a planet is drawn at the current beat, and its angle. */
    float planetAngle (const OrbitPlanet& planet) const;
    juce::Point<float> planetCentre (const OrbitPlanet& planet) const;

    /** The text on a planet: its note name with SCALE (empty outside MIDI's range), its step
        number 1-16 with KEYS. */
    juce::String labelFor (const OrbitPlanet& planet) const;

    /** Every 16 ms: follows the clock, flashes the planets that played and the beams they
        crossed, lets the flashes fade, and repaints only while showing. */
    void timerCallback() override;

    void paint (juce::Graphics& g) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void mouseDoubleClick (const juce::MouseEvent& e) override;

    /** Where "all slots in use" is reported; the page sets it. */
    std::function<void (const juce::String&)> onStatus;

    VornPolyProcessor& processor;
    std::array<std::uint32_t, numSlots> lastHits {};
    std::array<float, numSlots> planetFlash {};
    std::array<float, maxBeams> beamFlash {};
    int dragIndex = -1;
    bool dragged = false;
    double beat = 0.0;

private:
    /** Laps per beat of a ring at the current rate. */
    double lapsPerBeat (int ring) const;
    int beams() const;
    bool isRunning() const;

    void paintPanel (juce::Graphics& g);

    /** Records the gesture's edit (if it changed anything) as one undo step. */
    void finishGesture();

    juce::Point<float> pressPosition;
    OrbitPattern::Words pressWords {};
    juce::String gestureLabel;
    juce::Image panelImage; // the glowing skin's panel, drawn once per size and pixel scale

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Orrery)
};
} // namespace vorn::poly::ui
