#pragma once

#include "VornPolyProcessor.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <vector>

namespace vorn::test
{
/** A MIDI message at an absolute sample position of a render. */
struct TimedMidi
{
    int sample = 0;
    juce::MidiMessage message;
};

TimedMidi noteOn (int sample, int note, float velocity = 0.8f, int channel = 1);
TimedMidi noteOff (int sample, int note, int channel = 1);
TimedMidi controller (int sample, int number, int value, int channel = 1);

/** Renders `numSamples` through the processor as a host would: host blocks of `blockSize`,
    each event placed in the block that holds it. The processor must be prepared. */
juce::AudioBuffer<float> renderProcessor (VornPolyProcessor& processor, int numSamples,
                                          const std::vector<TimedMidi>& events = {}, int blockSize = 512);

/** Renders through the engine alone, in calls of `blockSize`. The engine must be prepared. */
juce::AudioBuffer<float> renderEngine (vorn::poly::PolyEngine& engine, int numSamples,
                                       const std::vector<TimedMidi>& events = {}, int blockSize = 512,
                                       vorn::poly::PolyEngine::Transport transport = {});

float peakOf (const juce::AudioBuffer<float>& buffer);
bool allFinite (const juce::AudioBuffer<float>& buffer);
bool hasSubnormals (const juce::AudioBuffer<float>& buffer);

/** First sample whose magnitude exceeds `threshold` on any channel, or -1. */
int firstSampleAbove (const juce::AudioBuffer<float>& buffer, float threshold);
} // namespace vorn::test
