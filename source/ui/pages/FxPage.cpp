/*
 * Builds the FX page from parameter-bound sections and keeps the four effect slots' knobs in step
 * with their type parameters. The constructor fills nine sections, adds them and runs
 * timerCallback once at once, so the captions are right before the first 166 ms tick. resized lays
 * out three paired rows over a bottom strip of CUT, EQ and MASTER. timerCallback depends on
 * buildSlot's order: a slot's knobs[0] and knobs[1] are its A and B.
 */
#include "ui/pages/FxPage.h"

#include "fx/InsertFx.h"
#include "ui/controls/Chip.h"
#include "ui/controls/ParamChange.h"
#include "ui/controls/Pill.h"

namespace vorn::poly::ui
{
namespace
{
using namespace pid;

constexpr int timerMs = 166;
constexpr int gap = 12;

/** The caption of knob A (control 0) or B (1) for an effect type. */
juce::String slotCaption (int type, int control)
{
    // An effect with no name for this control falls back to the bare letter; any other name is
    // shown in capitals.
    const juce::String name (vorn::getInsertParamName (type, control));
    return name.isEmpty() ? juce::String (control == 0 ? "A" : "B") : name.toUpperCase();
}

/** An effect slot section: type chip (and target chip for inserts), then A, B and `last`. */
void buildSlot (Section& section, VornPolyProcessor& p, const char* title, int target, int type, int a, const char* last)
{
    section.title = title;
    // A negative target means no target chip; the sends pass -1.
    if (target >= 0)
        section.addHeader<Chip> (p, target).setSize (104, 22);
    section.addHeader<Chip> (p, type).setSize (124, 22);
    // The three knob parameters must follow `a` as consecutive ids. They are added in this order
    // so that knobs[0] and knobs[1] are the A and B knobs that timerCallback renames.
    section.addKnob (p, a, "A");
    section.addKnob (p, a + 1, "B");
    section.addKnob (p, a + 2, last);
}
} // namespace

FxPage::FxPage (VornPolyProcessor& p)
    : processor (p)
{
    buildSlot (insert1Section, p, "INSERT 1", fx1_target, fx1_type, fx1_a, "MIX");
    buildSlot (insert2Section, p, "INSERT 2", fx2_target, fx2_type, fx2_a, "MIX");

    echoSection.title = "ECHO";
    echoSection.addHeader<Chip> (p, echo_type).setSize (92, 22);
    echoSection.addHeader<Chip> (p, echo_div).setSize (78, 22);
    echoSection.addHeader<Pill> (p, echo_pingpong, "PING PONG", false);
    echoSection.addKnob (p, echo_mix, "MIX");
    echoSection.addKnob (p, echo_feedback, "FEEDBACK");
    echoSection.addKnob (p, echo_tone, "TONE");
    echoSection.addKnob (p, echo_wow, "WOW");

    spaceSection.title = "SPACE";
    spaceSection.addHeader<Chip> (p, space_type).setSize (92, 22);
    // The same FREEZE as the PAD page's: both are bound to the one parameter.
    spaceSection.addHeader<Pill> (p, pad_freeze, "FREEZE", true);
    spaceSection.addKnob (p, space_mix, "MIX");
    spaceSection.addKnob (p, space_size, "SIZE");
    spaceSection.addKnob (p, space_decay, "DECAY");
    spaceSection.addKnob (p, space_damp, "DAMP");
    spaceSection.addKnob (p, space_pre, "PRE");

    buildSlot (send1Section, p, "SEND 1", -1, send1_type, send1_a, "RETURN");
    buildSlot (send2Section, p, "SEND 2", -1, send2_type, send2_a, "RETURN");

    cutSection.title = "CUT";
    cutSection.addHeader<Pill> (p, cut_mono_bass, "MONO BASS", false);
    cutSection.addKnob (p, cut_amount, "CUT");

    eqSection.title = "EQ";
    eqSection.addKnob (p, eq_low, "LOW");
    eqSection.addKnob (p, eq_low_mid, "LO MID");
    eqSection.addKnob (p, eq_high_mid, "HI MID");
    eqSection.addKnob (p, eq_high, "HIGH");
    eqSection.addKnob (p, eq_low_cut, "LOW CUT");

    masterSection.title = "MASTER";
    masterSection.addKnob (p, master_glue, "GLUE");
    masterSection.addKnob (p, master_tape, "TAPE");
    masterSection.addKnob (p, master_tilt, "TILT");
    masterSection.addKnob (p, master_volume, "VOLUME");

    for (auto* s : { &insert1Section, &insert2Section, &echoSection, &spaceSection, &send1Section, &send2Section, &cutSection,
                     &eqSection, &masterSection })
        addAndMakeVisible (*s);

    // The direct call sets captions and enablement now instead of one timer period later.
    startTimer (timerMs);
    timerCallback();
}

FxPage::~FxPage() = default;

void FxPage::resized()
{
    const int w = getWidth(), h = getHeight();
    // Two columns with a 12 px gap. Example: w = 1000 gives column 494, rightX 506 and rightWidth
    // 494.
    const int column = std::min (w, (w - 12) / 2);
    const int rightX = column + std::min (w - column, gap);
    const int rightWidth = w - rightX;
    // The 36 is the three 12 px gaps under the three rows, so the bottom strip gets about one row
    // too. Example: h = 640 gives row 151, and after 3 x 151 + 36 = 489 px, 151 px are left for
    // the strip.
    const int row = std::max ((h - 36) / 4, 0);

    int y = 0, left = h;
    const std::pair<Section*, Section*> rows[] = { { &insert1Section, &insert2Section },
                                                   { &echoSection, &spaceSection },
                                                   { &send1Section, &send2Section } };
    for (const auto& [l, r] : rows)
    {
        // Heights and gaps are taken only from what is left, so on a short page the later rows
        // shrink towards zero rather than run past the bottom.
        const int height = std::min (left, row);
        l->setBounds (0, y, column, height);
        r->setBounds (rightX, y, rightWidth, height);
        y += height;
        left -= height;
        const int space = std::min (left, gap);
        y += space;
        left -= space;
    }

    // CUT takes up to 220 px and EQ up to 400 px, each gap is clamped to the width left, and
    // MASTER gets whatever remains.
    cutSection.setBounds (0, y, std::min (w, 220), left);
    int x = cutSection.getRight();
    x += std::min (w - x, gap);
    eqSection.setBounds (x, y, std::min (w - x, 400), left);
    x = eqSection.getRight();
    x += std::min (w - x, gap);
    masterSection.setBounds (x, y, w - x, left);
}

void FxPage::timerCallback()
{
    const std::pair<Section*, int> effectSlots[] = {
        { &insert1Section, fx1_type }, { &insert2Section, fx2_type }, { &send1Section, send1_type }, { &send2Section, send2_type }
    };

    for (const auto& [section, typeParam] : effectSlots)
    {
        // The raw type value decides enablement below, and its rounded value picks the captions.
        const float type = realValue (processor, typeParam);
        const int t = juce::roundToInt (type);
        for (int control = 0; control < 2; ++control)
        {
            auto& knob = *section->knobs[(size_t) control];
            const auto caption = slotCaption (t, control);
            // Only a changed caption is set and repainted, so an idle tick costs no repaint.
            if (knob.label != caption)
            {
                knob.label = caption;
                knob.repaint();
            }
        }
        // Every knob of the slot, the MIX or RETURN knob included, is disabled while the type
        // value is 0.5 or below.
        for (auto& knob : section->knobs)
            knob->setEnabled (type > 0.5f);
    }
}
} // namespace vorn::poly::ui
