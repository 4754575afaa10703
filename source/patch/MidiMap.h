#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <vector>

namespace vorn
{
/** MIDI learn: links from (channel, controller) to a parameter or an action.

    The audio thread reads the links for every controller, completes learning and hands
    results to the message thread through single atomic cells; the message thread saves the
    map and turns hand-overs into preset loads and status lines. */
class MidiMap
{
public:
    static constexpr int numCells = 16 * 128;
    static constexpr int actionBase = 100000;
    static constexpr int numActions = 3;

    struct Link
    {
        int channel = 1; // 1 .. 16
        int cc = 0;      // 0 .. 127
        int target = 0;  // parameter index, or actionBase + action
    };

    MidiMap (std::vector<juce::RangedAudioParameter*> parameters, juce::String productName);

    std::vector<Link> getLinks() const;
    juce::ValueTree toTree() const;
    void fromTree (const juce::ValueTree& tree, bool saveAfter);

    juce::File defaultFile() const;
    void saveDefault() const;

    /** Reads the default file at start-up; a missing or broken file leaves the map empty. */
    void loadDefault();

    /** Audio thread: serves one controller message (status 0xB0 .. 0xBF). */
    void handleController (int channelIndex, int controller, int value) noexcept;

    /** Audio thread: remembers a program change for the timer. */
    void handleProgramChange (int program) noexcept;

    /** Message thread: stops waiting for a controller. False when there was nothing to cancel,
        also when a controller completed the learning a moment before. */
    bool cancelLearning() noexcept { return learnTarget.exchange (-1) >= 0; }

    /** Removes every link to `target` (message thread). */
    void forget (int target);
    void forgetAll();

    static juce::String getMidiActionName (int action);

    /** The links overview's lines: one per link in cell order ("CC 74  ch 1   >   CUTOFF"),
        at most 48, then "... and N more"; "Nothing learned yet" without links. */
    juce::StringArray overviewLines (const std::function<juce::String (int)>& describeTarget) const;

    const std::vector<juce::RangedAudioParameter*> parameters;
    const juce::String productName;

    std::array<std::atomic<std::int32_t>, numCells> links {};
    std::array<std::uint8_t, numCells> lastValue {};
    std::atomic<std::int32_t> learnTarget { -1 };
    std::atomic<std::int32_t> learned { 0 };
    std::atomic<std::int32_t> pendingAction { -1 };
    std::atomic<std::int32_t> pendingProgram { -1 };

private:
    void clearCellsFor (int target) noexcept;
};
} // namespace vorn
