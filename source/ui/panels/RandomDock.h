#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

namespace vorn::poly::ui
{
/** A panel for ticking some parts and then acting on them: the RANDOM dock (tick, set an
    amount, ROLL, compare with the ORIGINAL) and the RESET panel (tick, RESET). It is given
    its chips, its quick selections, the ticks to start with and its texts, and it reports
    through callbacks; the owner sets the status line and the ORIGINAL switch.

    The panel keeps the keyboard focus for itself (its buttons never take it), so Return
    acts and Escape closes whatever was clicked last. */
class RandomDock : public juce::Component
{
public:
    struct Chip
    {
        juce::String key; // the label, and the word handed to the action
        juce::String tip;
    };

    struct Quick
    {
        juce::String name;
        juce::StringArray keys;
    };

    /** The panel's texts; the defaults are the RANDOM dock's. */
    struct Words
    {
        juce::String title { "RANDOM" };
        juce::String ok { "ROLL" };
        juce::String cancel { "CLOSE" };
        juce::String okTip { "ROLL (RETURN): roll again. Every roll is one undo step" };
        juce::String cancelTip { "Close RANDOM (ESC; the RANDOM key opens it again)" };
        juce::String hint { "TICK WHAT CHANGES, THEN ROLL" };
        bool hasAmount = true;
    };

    /** A chip: a toggle drawn as a pill. */
    class ChipButton : public juce::TextButton
    {
    public:
        explicit ChipButton (const Chip& chip);
    };

    RandomDock (std::vector<Chip> chips, std::vector<Quick> quicks, const juce::StringArray& initial, Words words);
    ~RandomDock() override;

    /** Hands the ticked keys (in chip order) and the amount (0 .. 1) to onRoll; nothing
        happens while no chip is ticked. */
    void roll();

    /** Ticks exactly the chips named in `keys`. */
    void pick (const juce::StringArray& keys);

    /** Shows the ORIGINAL switch once there is a roll to go back from; it reads BACK TO
        RANDOM while the original is showing. Repeated calls with the same flags do nothing. */
    void setOriginal (bool hasOriginal, bool showingOriginal);

    /** The amount and the ticks as stored in the settings: "60|OSC FILTER ENV FX". */
    juce::String getState() const;

    /** Restores getState()'s text. Text without "|" changes nothing; unknown keys are
        ignored and the amount is clamped into 0 .. 100. */
    void setState (const juce::String& text);

    /** The line shown left of the buttons; empty shows the hint. */
    void setStatus (const juce::String& text);
    const juce::String& getStatus() const noexcept { return status; }

    /** The keys of the ticked chips, in chip order. */
    juce::StringArray tickedKeys() const;

    /** "SUBTLE", "MILD", "BOLD" or "WILD" for an amount in percent. */
    static juce::String amountWord (int percent);

    void paint (juce::Graphics& g) override;
    void resized() override;
    bool keyPressed (const juce::KeyPress& key) override;

    std::function<void (const juce::StringArray& keys, float amount)> onRoll;
    std::function<void()> onOriginal;
    std::function<void()> onClose;

    std::vector<std::unique_ptr<ChipButton>> chips;
    std::vector<std::unique_ptr<juce::TextButton>> quicks;
    juce::TextButton rollButton, closeButton, originalButton;
    juce::Slider amount;

private:
    void updateRollButton();
    juce::Rectangle<int> statusArea() const;

    std::vector<Quick> quickKeys;
    Words words;
    juce::String status;
    int originalState = -1;

    // Lifts the panel off the page it floats over.
    juce::DropShadower shadow { juce::DropShadow (juce::Colours::black.withAlpha (0.7f), 20, { 0, 4 }) };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RandomDock)
};
} // namespace vorn::poly::ui
