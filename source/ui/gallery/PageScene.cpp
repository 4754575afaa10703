/*
 * Runs a processor and a window's timers on rendered time rather than on the audio device and the
 * message loop. holdNotes presses keys on the processor's keyboard state and calls processBlock
 * over and over on cleared buffers, calling an optional callback after each block. SceneClock
 * collects the timers running in a component tree when it is built. Each advance() then fires
 * their callbacks in due order up to the new time, so a later paint shows the state after that
 * much time.
 */
#include "ui/gallery/PageScene.h"

#include <algorithm>
#include <cmath>

namespace vorn::poly::ui
{
namespace
{
constexpr double sceneRate = 48000.0;
constexpr int sceneBlock = 512;
} // namespace

void holdNotes (VornPolyProcessor& processor, const std::vector<int>& notes, double seconds,
                const std::function<void()>& eachBlock)
{
    // A processor that already has a sample rate keeps its own rate and block size; only an
    // unprepared one is set to 48 kHz and 512 samples.
    if (processor.getSampleRate() <= 0.0)
    {
        processor.setRateAndBufferSizeDetails (sceneRate, sceneBlock);
        processor.prepareToPlay (sceneRate, sceneBlock);
    }

    for (const int note : notes)
        if (! processor.keyboardState.isNoteOn (1, note))
            processor.keyboardState.noteOn (1, note, 0.8f);

    // The floor of 1 keeps the block count below from dividing by zero.
    const int block = std::max (processor.getBlockSize(), 1);
    juce::AudioBuffer<float> buffer (2, block);
    juce::MidiBuffer midi;
    // Rounded up so at least `seconds` is rendered: 1.0 s at 48000 Hz in 512-sample blocks is
    // 93.75, so 94 blocks.
    const int blocks = (int) std::ceil (seconds * processor.getSampleRate() / block);
    for (int i = 0; i < blocks; ++i)
    {
        // Every block starts from silent audio and an empty MIDI buffer, so nothing from the last
        // block is fed in again.
        buffer.clear();
        midi.clear();
        processor.processBlock (buffer, midi);
        if (eachBlock)
            eachBlock();
    }
}

SceneClock::SceneClock (juce::Component& root)
{
    collect (root);
}

void SceneClock::collect (juce::Component& component)
{
    // Only timers running at this moment are kept, each first due one interval after time zero.
    if (auto* timer = dynamic_cast<juce::Timer*> (&component); timer != nullptr && timer->isTimerRunning())
        timers.push_back ({ timer, (double) timer->getTimerInterval() });
    for (auto* child : component.getChildren())
        collect (*child);
}

void SceneClock::advance (double ms)
{
    const double until = nowMs + ms;
    for (;;)
    {
        // Picks the running timer due soonest within the window; on a tie the one collected first
        // wins, because the comparison is strict.
        Entry* next = nullptr;
        for (auto& entry : timers)
            if (entry.timer->isTimerRunning() && entry.dueMs <= until && (next == nullptr || entry.dueMs < next->dueMs))
                next = &entry;
        if (next == nullptr)
            break;

        nowMs = next->dueMs;
        // The floor of 1 ms stops a zero interval from firing forever at the same time. Example:
        // interval 166, advance(500) fires at 166, 332 and 498, then the next due time of 664 ends
        // the loop and the clock rests at 500.
        next->dueMs += std::max (1, next->timer->getTimerInterval());
        next->timer->timerCallback();
    }
    nowMs = until;
}
} // namespace vorn::poly::ui
