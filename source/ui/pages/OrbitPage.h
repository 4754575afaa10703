#pragma once

#include "ui/controls/Section.h"
#include "ui/pages/Orrery.h"

#include <functional>

namespace vorn::poly::ui
{
/** A label drawn in the current skin's secondary text colour, so a skin switch recolours it
    with the next repaint. */
class HelpLabel : public juce::Label
{
public:
    void paint (juce::Graphics& g) override;
};

/** The ORBIT page: the orrery on the left; on the right the ORBIT settings, the NOTES the
    planets play, and the SYSTEM panel with the pattern buttons and the mouse help. Every
    button is one undo step of the planets. */
class OrbitPage : public juce::Component
{
public:
    explicit OrbitPage (VornPolyProcessor& processor);
    ~OrbitPage() override;

    void resized() override;

    /** Where the page reports a status line; the processor's onStatus until the editor sets
        its own. */
    void setStatusReporter (std::function<void (const juce::String&)> reporter);

    VornPolyProcessor& processor;
    Orrery orrery;
    Section orbitSection, notesSection, systemSection;
    juce::TextButton bigBangButton { "BIG BANG" }, pulsarButton { "PULSAR" }, tripletsButton { "TRIPLETS" },
        spiralButton { "SPIRAL" }, clearButton { "CLEAR" };
    HelpLabel helpLabel;
    juce::Random random;

private:
    /** Makes `change` to the planets as one undo step "ORBIT  " + `label`. */
    void editPattern (const juce::String& label, const std::function<void()>& change);

    void layoutNotes();
    void layoutSystem();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OrbitPage)
};
} // namespace vorn::poly::ui
