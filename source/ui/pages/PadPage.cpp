/*
 * Lays out the quick-play page at fixed coordinates: the XY pad, six macro knobs in a 3 × 2 grid,
 * the HOLD, FREEZE and CHORD pills, the LEARN button and a keyboard from key 36 to 96. LEARN reads
 * the keys the engine shows as held, stores them as the chord and switches CHORD on, recording
 * both as one material undo step. A 125 ms timer keeps the chord text in step with the engine's
 * chord memory, and paint draws that text inside the lower of two background panels.
 */
#include "ui/pages/PadPage.h"

#include "patch/HistoryNames.h"
#include "ui/LookAndFeel.h"

namespace vorn::poly::ui
{
namespace
{
// Eight polls a second is quick enough for the chord text.
constexpr int timerMs = 125;
constexpr int padSize = 452;
constexpr int maxLearnedNotes = 8;
constexpr float keyWidth = 952.0f / 36.0f; // 36 white keys from C1 to C6 across the page
// The text starts with "HOLD", which the timer checks so the hint is not wiped while no chord
// exists.
const juce::String learnHint = "HOLD 2+ KEYS, THEN LEARN";
// Lies inside the lower panel (x 472-952, y 392-452), so it is right-aligned against the panel's
// right side.
const juce::Rectangle<int> chordTextArea { 772, 392, 164, 60 };

// The order here sets each knob's grid position, filling rows of three.
const std::pair<int, const char*> macros[] = {
    { pid::macro_bloom, "BLOOM" }, { pid::macro_evolve, "EVOLVE" }, { pid::macro_width, "WIDTH" },
    { pid::macro_tone, "TONE" },   { pid::macro_grit, "GRIT" },     { pid::macro_air, "AIR" },
};
} // namespace

PadPage::PadPage (VornPolyProcessor& p)
    : processor (p),
      xyPad (p),
      holdPill (p, pid::pad_hold, "HOLD", false),
      freezePill (p, pid::pad_freeze, "FREEZE", true),
      chordPill (p, pid::pad_chord, "CHORD", false),
      keyboard (p.keyboardState)
{
    addAndMakeVisible (xyPad);
    for (const auto& [index, label] : macros)
    {
        knobs.push_back (std::make_unique<Knob> (p, index, label, true));
        addAndMakeVisible (*knobs.back());
    }

    for (auto* b : std::initializer_list<juce::Component*> { &holdPill, &freezePill, &chordPill, &learnButton })
        addAndMakeVisible (*b);
    learnButton.getProperties().set ("style", "pill");
    learnButton.setTooltip ("Hold a chord on your keyboard, then press LEARN");
    learnButton.onClick = [this] { learnChord(); };

    keyboard.setAvailableRange (lowestKey, highestKey);
    keyboard.setScrollButtonsVisible (false);
    keyboard.setKeyWidth (keyWidth);
    addAndMakeVisible (keyboard);

    startTimer (timerMs);
}

PadPage::~PadPage() = default;

void PadPage::resized()
{
    xyPad.setBounds (0, 0, padSize, padSize);
    for (int i = 0; i < (int) knobs.size(); ++i)
        knobs[(size_t) i]->setBounds (482 + (i % 3) * 153, 18 + (i / 3) * 180, 153, 160);

    int j = 0;
    for (auto* b : std::initializer_list<juce::Component*> { &holdPill, &freezePill, &chordPill, &learnButton })
        b->setBounds (488 + 70 * j++, 409, 64, 26);

    keyboard.setBounds (0, 470, getWidth(), 82);
    // The key width and lowest key are set again after the bounds change, so the keyboard keeps
    // showing C1 from its left edge.
    keyboard.setKeyWidth (keyWidth);
    keyboard.setLowestVisibleKey (lowestKey);
}

void PadPage::paint (juce::Graphics& g)
{
    LookAndFeel::drawPanel (g, { 472.0f, 0.0f, 480.0f, 380.0f }, 12.0f, {});
    LookAndFeel::drawPanel (g, { 472.0f, 392.0f, 480.0f, 60.0f }, 12.0f, {});

    g.setColour (palette().textDim);
    g.setFont (LookAndFeel::font (13.0f));
    g.drawText (chordText, chordTextArea, juce::Justification::centredRight, true);
}

juce::String PadPage::chordNames (const std::vector<int>& notes)
{
    juce::StringArray names;
    for (const int note : notes)
        names.add (juce::MidiMessage::getMidiNoteName (note, true, true, 3));
    return names.joinIntoString ("  ").trim();
}

void PadPage::learnChord()
{
    std::vector<int> notes;
    // The scan runs upwards, so with more than eight keys held the lowest eight are kept.
    for (int key = 0; key < 128 && (int) notes.size() < maxLearnedNotes; ++key)
        if (processor.engine.isKeyDisplayed (key))
            notes.push_back (key);

    // With fewer than two keys only the hint is shown, and no undo step is made.
    if (notes.size() < 2)
    {
        chordText = learnHint;
        repaint (chordTextArea);
        return;
    }

    // The chord and the CHORD switch change together, and one undo brings back both.
    const auto before = processor.currentMaterial();
    auto values = processor.currentValues();
    values[pid::pad_chord] = 1.0f;
    processor.setValues (values, historyName ("LEARN  " + chordNames (notes)));
    processor.engine.setChord (notes);
    processor.addMaterialStep (before);

    // The text is read back from the engine rather than from notes.
    chordText = chordNames (processor.engine.getChord());
    repaint (chordTextArea);
}

void PadPage::timerCallback()
{
    const auto names = chordNames (processor.engine.getChord());
    // While the chord memory is empty and the hint is up, the hint stays.
    if (names.isEmpty() && chordText.startsWith ("HOLD"))
        return;
    // Repaints only the text area, and only when the names change.
    if (names != chordText)
    {
        chordText = names;
        repaint (chordTextArea);
    }
}
} // namespace vorn::poly::ui
