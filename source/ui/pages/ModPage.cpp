/*
 * Lays out LFO 1, LFO 2 and VOICE in a top row, with an eight-slot modulation matrix under them.
 * Each slot's source chip, destination chip and amount slider are bound to that slot's parameter
 * triple. paint draws the MATRIX panel and an arrow from each source to its destination.
 * timerCallback shows an LFO's division chip in place of its RATE knob while SYNC is on. resized
 * calls timerCallback again because the chip's position is worked out from the knob's bounds.
 */
#include "ui/pages/ModPage.h"

#include "ui/HelpTexts.h"
#include "ui/LookAndFeel.h"
#include "ui/controls/ParamChange.h"
#include "ui/controls/Pill.h"
#include "ui/controls/Segmented.h"

namespace vorn::poly::ui
{
namespace
{
using namespace pid;

constexpr int timerMs = 125;
constexpr int topRowHeight = 176;
constexpr int gap = 12;
constexpr int rowHeight = 26;
constexpr int divisionWidth = 88;
constexpr int divisionHeight = 26;
constexpr int divisionLift = 10; // the chip sits a little above the knob's centre, where the dial is
constexpr int hoverPopupMs = 2000;

bool isSynced (VornPolyProcessor& processor, int syncParam)
{
    // SYNC counts as on from a value of 0.5 upward.
    return realValue (processor, syncParam) >= 0.5f;
}

void showSyncSwap (Knob& rate, Chip& division, bool synced)
{
    rate.setVisible (! synced);
    division.setVisible (synced);
    if (synced)
    {
        const auto k = rate.getBounds();
        // Centres the chip on the knob and lifts it by divisionLift. Example: a knob at (20, 40),
        // 80 x 100, puts the chip at x = 20 + (80 - 88) / 2 = 16 and y = 40 + 37 - 10 = 67.
        division.setBounds (k.getX() + (k.getWidth() - divisionWidth) / 2, k.getY() + (k.getHeight() - divisionHeight) / 2 - divisionLift,
                            divisionWidth, divisionHeight);
    }
}
} // namespace

ModPage::ModPage (VornPolyProcessor& p)
    : processor (p)
{
    lfo1Section.title = "LFO 1";
    lfo1Section.addHeader<Chip> (p, lfo1_wave).setSize (84, 22);
    lfo1Section.addHeader<Pill> (p, lfo1_sync, "SYNC", false);
    lfo1Section.addHeader<Pill> (p, lfo1_retrig, "RETRIG", false);
    lfo1Rate = &lfo1Section.addKnob (p, lfo1_rate, "RATE");
    lfo1Section.addKnob (p, lfo1_fade, "FADE IN");
    lfo1Division = &lfo1Section.addFloating<Chip> (p, lfo1_div);

    lfo2Section.title = "LFO 2";
    lfo2Section.addHeader<Chip> (p, lfo2_wave).setSize (84, 22);
    lfo2Section.addHeader<Pill> (p, lfo2_sync, "SYNC", false);
    lfo2Rate = &lfo2Section.addKnob (p, lfo2_rate, "RATE");
    lfo2Division = &lfo2Section.addFloating<Chip> (p, lfo2_div);

    voiceSection.title = "VOICE";
    voiceSection.addHeader<Segmented> (p, voice_mode).setSize (170, 22);
    voiceSection.addHeader<Chip> (p, voice_count).setSize (58, 22);
    voiceSection.addKnob (p, unison, "UNISON");
    voiceSection.addKnob (p, unison_detune, "DETUNE");
    voiceSection.addKnob (p, unison_spread, "SPREAD");
    voiceSection.addKnob (p, glide, "GLIDE");
    voiceSection.addKnob (p, bend_range, "BEND");

    for (auto* s : { &lfo1Section, &lfo2Section, &voiceSection })
        addAndMakeVisible (*s);

    for (int k = 0; k < numSlots; ++k)
    {
        auto& slot = slots[(size_t) k];
        // Slot k uses the ids 3k after mod1_src, mod1_dst and mod1_amt, so the matrix parameters
        // must come in src, dst, amt triples. Slot 2, for example, is offset by 6.
        const int amountParam = mod1_amt + 3 * k;
        slot.source = std::make_unique<Chip> (p, mod1_src + 3 * k);
        slot.destination = std::make_unique<Chip> (p, mod1_dst + 3 * k);

        auto& amount = slot.amount;
        amount.setSliderStyle (juce::Slider::LinearHorizontal);
        amount.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
        // The value pops up while the slider is dragged, and for 2 s when it is hovered.
        amount.setPopupDisplayEnabled (true, true, this, hoverPopupMs);
        amount.setTooltip (getHelp (amountParam));
        amount.setTitle (getParamSpec (amountParam).name);
        amount.setDescription (getHelp (amountParam));
        // MIDI learn finds it; the section reset menu does not (the matrix is not a section).
        amount.getProperties().set ("midiTarget", amountParam);
        // The attachment gives the slider its parameter's range and value. It is declared after
        // `amount` in Slot, so it is destroyed before the slider it drives.
        slot.attachment = std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment> (
            p.tree, getParamSpec (amountParam).id, amount);
        // A double-click sets the amount back to 0.
        amount.setDoubleClickReturnValue (true, 0.0);

        addAndMakeVisible (*slot.source);
        addAndMakeVisible (*slot.destination);
        addAndMakeVisible (amount);
    }

    startTimer (timerMs);
    timerCallback();
}

ModPage::~ModPage() = default;

void ModPage::resized()
{
    const int w = getWidth(), h = getHeight();

    // The top row takes up to 176 px, and the matrix gets the rest below a gap of up to 12 px.
    const int b = std::min (h, topRowHeight);
    lfo1Section.setBounds (0, 0, std::min (w, 310), b);
    int x = lfo1Section.getRight();
    x += std::min (w - x, gap);
    lfo2Section.setBounds (x, 0, std::min (w - x, 250), b);
    x = lfo2Section.getRight();
    x += std::min (w - x, gap);
    voiceSection.setBounds (x, 0, w - x, b);

    const int g = std::min (h - b, gap);
    matrixArea = { 0, b + g, w, h - b - g };

    // Four rows share the matrix height after 66 px, with the rows starting 56 px down. Example: h
    // = 640 gives pitch (640 - 176 - 12 - 66) / 4 = 96, and slot 0 at y = 176 + 12 + 56 + 35 =
    // 279.
    const int pitch = std::max ((h - b - g - 66) / 4, 0);
    // Two columns: the left starts at 20 and the right at half + 60. Each part takes only what the
    // earlier parts left, so a narrow page shrinks the slider first. Example: w = 1000 gives half
    // 460, chips 104 and 110, gaps 30 and 20, slider 196.
    const int half = std::max ((w - 80) / 2, 0);
    const int s = std::min (half, 104);
    const int a = std::min (half - s, 30);
    const int d = std::min (half - s - a, 110);
    const int c = std::min (half - s - a - d, 20);
    const int amountWidth = half - s - a - d - c;

    for (int k = 0; k < numSlots; ++k)
    {
        auto& slot = slots[(size_t) k];
        // Slots 0 to 3 fill the left column and slots 4 to 7 the right.
        const int left = k < 4 ? 20 : half + 60;
        const int y = b + g + 56 + (pitch - rowHeight) / 2 + (k % 4) * pitch;
        slot.source->setBounds (left, y, s, rowHeight);
        slot.destination->setBounds (left + s + a, y, d, rowHeight);
        slot.amount.setBounds (left + s + a + d + c, y, amountWidth, rowHeight);
    }

    // Puts the division chips over the knobs' new bounds at once, rather than at the next tick.
    timerCallback();
}

void ModPage::paint (juce::Graphics& g)
{
    LookAndFeel::drawPanel (g, matrixArea.toFloat(), 10.0f, "MATRIX");

    const auto& p = palette();
    g.setColour (p.glow ? withAlphaByte (p.accent, 0x59) : p.track);
    for (const auto& slot : slots)
    {
        const auto from = slot.source->getBounds();
        const auto to = slot.destination->getBounds();
        const float y = (float) (from.getY() + from.getHeight() / 2);
        const float start = (float) from.getRight() + 6.0f;
        const float tip = (float) to.getX();
        // The shaft stops where the head begins (not under it), so a translucent arrow is
        // not blended twice there.
        const float end = tip - 12.0f;
        // Chips that sit too close together get no shaft, only the head.
        if (end > start)
            g.fillRect (juce::Rectangle<float> (start, y - 0.75f, end - start, 1.5f));

        juce::Path head;
        // The head runs from 12 px to 6 px before the destination chip, so its point stops short
        // of the chip.
        head.addTriangle (tip - 12.0f, y - 3.5f, tip - 12.0f, y + 3.5f, tip - 6.0f, y);
        g.fillPath (head);
    }
}

void ModPage::timerCallback()
{
    showSyncSwap (*lfo1Rate, *lfo1Division, isSynced (processor, lfo1_sync));
    showSyncSwap (*lfo2Rate, *lfo2Division, isSynced (processor, lfo2_sync));
}
} // namespace vorn::poly::ui
