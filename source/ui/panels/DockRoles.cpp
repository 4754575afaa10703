/*
 * Builds the two RandomDock panels and wires their buttons to the processor: RANDOM rolls chosen
 * parts and toggles back to the sound before the rolls, and RESET returns ticked parts to their
 * start. Each panel first takes its defaults, then any ticks saved under its key in the properties
 * file, and storeTicks writes them back. The panels keep references to the processor and random
 * generator in their callbacks, so both must outlive the panels.
 */
#include "ui/panels/DockRoles.h"

#include "patch/RandomParts.h"
#include "patch/Randomizer.h"
#include "patch/ResetParts.h"

namespace vorn::poly::ui
{
namespace
{
void restoreTicks (RandomDock& panel, juce::PropertiesFile* settings, const juce::String& key)
{
    // Without settings or a saved entry, the panel keeps the default selection it was built with.
    if (settings != nullptr && settings->containsKey (key))
        panel.setState (settings->getValue (key));
}
} // namespace

std::unique_ptr<RandomDock> makeRandomDock (VornPolyProcessor& processor, juce::PropertiesFile* settings, juce::Random& random)
{
    std::vector<RandomDock::Chip> chips;
    juce::StringArray all;
    for (const auto& part : getRandomParts())
    {
        chips.push_back ({ part.key, part.description });
        // ALL is built from every part key, so it ticks each chip.
        all.add (part.key);
    }

    std::vector<RandomDock::Quick> quicks {
        { "SOUND", { "OSC", "SUB", "FILTER", "ENV", "PAD" } },
        { "MOTION", { "LFO", "MOD" } },
        { "FX", { "FX", "ECHO", "SPACE" } },
        { "ALL", all },
    };

    auto dock = std::make_unique<RandomDock> (std::move (chips), std::move (quicks),
                                              juce::StringArray { "OSC", "FILTER", "ENV", "FX" }, RandomDock::Words {});
    restoreTicks (*dock, settings, randomSettingsKey);

    // The callback is stored inside the dock itself, so a raw pointer to it lives exactly as long
    // as the callback can run.
    auto* panel = dock.get();
    dock->onRoll = [panel, &processor, &random] (const juce::StringArray& keys, float amount)
    {
        juce::String name;
        // randomizeParts fills in name, which then becomes both the step name and the status line.
        const auto rolled = randomizeParts (processor.currentValues(), keys, amount, random, name);
        processor.applyRandom (rolled, name);
        panel->setStatus (name);
        // After a roll an original exists and the roll is what is playing.
        panel->setOriginal (true, false);
    };
    dock->onOriginal = [panel, &processor]
    {
        // Does nothing until a roll has stored an original.
        if (! processor.hasRandomOriginal())
            return;
        processor.switchRandomOriginal();
        const bool showing = processor.isShowingRandomOriginal();
        panel->setOriginal (true, showing);
        panel->setStatus (showing ? "ORIGINAL: WHAT YOU HAD BEFORE YOU ROLLED" : "BACK TO THE ROLL");
    };
    // Starts from the processor's flags, so a dock reopened after earlier rolls shows the switch
    // correctly.
    dock->setOriginal (processor.hasRandomOriginal(), processor.isShowingRandomOriginal());
    return dock;
}

std::unique_ptr<RandomDock> makeResetPanel (VornPolyProcessor& processor, juce::PropertiesFile* settings)
{
    std::vector<RandomDock::Chip> chips;
    for (const auto& part : getResetParts())
        chips.push_back ({ part.key, part.description });

    std::vector<RandomDock::Quick> quicks;
    for (const auto* name : { "SOUND ONLY", "ALL BUT NOTES + SAMPLE", "EVERYTHING" })
        quicks.push_back ({ name, resetSelection (name) });

    RandomDock::Words words;
    words.title = "RESET";
    words.ok = "RESET";
    words.cancel = "CANCEL";
    words.okTip = "RESET (RETURN): what is ticked goes back to the start, as one undo step";
    words.cancelTip = "CANCEL (ESC): nothing changes. The RESET key opens it again";
    words.hint = "EVERYTHING ELSE STAYS. UNDO TAKES IT BACK.";
    words.hasAmount = false;

    auto panel = std::make_unique<RandomDock> (std::move (chips), std::move (quicks), resetSelection ("SOUND ONLY"), words);
    restoreTicks (*panel, settings, resetSettingsKey);

    auto* raw = panel.get();
    // The amount argument is ignored, as this panel has no amount.
    panel->onRoll = [raw, &processor] (const juce::StringArray& keys, float) { raw->setStatus (processor.applyReset (keys)); };
    return panel;
}

void storeTicks (const RandomDock& panel, juce::PropertiesFile* settings, const juce::String& key)
{
    if (settings == nullptr)
        return;
    settings->setValue (key, panel.getState());
    // Saves straight away so the ticks persist even if the application ends without a later save.
    settings->saveIfNeeded();
}
} // namespace vorn::poly::ui
