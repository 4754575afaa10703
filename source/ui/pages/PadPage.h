#pragma once

#include "ui/controls/Keyboard.h"
#include "ui/controls/Knob.h"
#include "ui/controls/Pill.h"
#include "ui/pages/XyPad.h"

#include <memory>
#include <vector>

namespace vorn::poly::ui
{
/** The first page, the quick way to play: the XY pad with the live trace, the six macros,
    HOLD / FREEZE / CHORD, LEARN for the chord memory and a keyboard that plays the synth. */
class PadPage : public juce::Component,
                public juce::Timer
{
public:
    static constexpr int lowestKey = 36;
    static constexpr int highestKey = 96;

    explicit PadPage (VornPolyProcessor& processor);
    ~PadPage() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    /** Follows the chord memory in the chord text. */
    void timerCallback() override;

    /** LEARN: the held keys (the lowest eight) become the chord and CHORD switches on, as one
        undo step; fewer than two keys only show the hint. */
    void learnChord();

    /** The chord memory as note names ("C2  E2  G2"), empty without one. */
    static juce::String chordNames (const std::vector<int>& notes);

    const juce::String& getChordText() const noexcept { return chordText; }

    VornPolyProcessor& processor;
    XyPad xyPad;
    std::vector<std::unique_ptr<Knob>> knobs;
    Pill holdPill, freezePill, chordPill;
    juce::TextButton learnButton { "LEARN" };
    Keyboard keyboard;

private:
    juce::String chordText;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PadPage)
};
} // namespace vorn::poly::ui
