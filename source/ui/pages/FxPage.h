#pragma once

#include "ui/controls/Section.h"

namespace vorn::poly::ui
{
/** The FX page: the two inserts, ECHO, SPACE, the two sends, CUT, EQ and the master stage.
    Its timer names each effect slot's A and B knobs after the chosen effect ("A" and "B" when
    it has none) and greys out a slot's knobs while its type is OFF, also while hidden, so the
    page is right the moment it shows. */
class FxPage : public juce::Component,
               public juce::Timer
{
public:
    explicit FxPage (VornPolyProcessor& processor);
    ~FxPage() override;

    void resized() override;

    /** Captions and enablement of the four effect slots' knobs. */
    void timerCallback() override;

    VornPolyProcessor& processor;
    Section insert1Section, insert2Section, echoSection, spaceSection, send1Section, send2Section, cutSection, eqSection,
        masterSection;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FxPage)
};
} // namespace vorn::poly::ui
