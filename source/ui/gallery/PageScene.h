#pragma once

#include "VornPolyProcessor.h"

#include <functional>
#include <vector>

namespace vorn::poly::ui
{
/** Holds `notes` down on the processor's keyboard, as the on-screen keyboard does, and renders
    `seconds` of sound block by block, calling `eachBlock` after each (displays follow the
    engine there). Afterwards the scope, the key display and the grain ring show what a player
    would see, and the keys are still down (keys already down are not struck again). Prepares the processor at 48 kHz if nobody has. */
void holdNotes (VornPolyProcessor& processor, const std::vector<int>& notes, double seconds,
                const std::function<void()>& eachBlock = {});

/** The timers of a window's components run on rendered time instead of the message loop's:
    every timer of `root` and its children that was running when the clock was made fires
    once per period of time handed to advance(), in the order the periods fall due. So a
    picture painted afterwards shows what the window would after that much sound. The
    components must outlive the clock. */
class SceneClock
{
public:
    explicit SceneClock (juce::Component& root);

    void advance (double ms);

private:
    struct Entry
    {
        juce::Timer* timer;
        double dueMs;
    };

    void collect (juce::Component& component);

    std::vector<Entry> timers;
    double nowMs = 0.0;
};
} // namespace vorn::poly::ui
