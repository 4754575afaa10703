#pragma once

#include "ui/controls/Chip.h"
#include "ui/controls/Knob.h"
#include "ui/controls/Learnable.h"
#include "ui/controls/Section.h"

#include <array>
#include <memory>

namespace vorn::poly::ui
{
/** The MOD page: LFO 1, LFO 2 and the voice settings in a row, and under them the eight-slot
    modulation matrix in two columns (source > destination, bipolar amount). While an LFO is
    synced its RATE knob gives way to its division chip; the timer keeps that in step with
    the parameters, also while the page is hidden. */
class ModPage : public juce::Component,
                public juce::Timer
{
public:
    static constexpr int numSlots = 8;

    /** One matrix row, bound to modN_src, modN_dst and modN_amt. */
    struct Slot
    {
        std::unique_ptr<Chip> source;
        std::unique_ptr<Chip> destination;
        Learnable<juce::Slider> amount;
        std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment> attachment;
    };

    explicit ModPage (VornPolyProcessor& processor);
    ~ModPage() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    /** Shows each LFO's RATE knob or, while it is synced, its division chip over the knob. */
    void timerCallback() override;

    VornPolyProcessor& processor;
    Section lfo1Section, lfo2Section, voiceSection;
    Knob* lfo1Rate = nullptr;
    Knob* lfo2Rate = nullptr;
    Chip* lfo1Division = nullptr;
    Chip* lfo2Division = nullptr;
    std::array<Slot, numSlots> slots;
    juce::Rectangle<int> matrixArea;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ModPage)
};
} // namespace vorn::poly::ui
