/*
 * Builds timed MIDI events, renders them through the processor or the engine block by block, and
 * checks the rendered buffers. Both renderers walk the sample range in steps of blockSize. For
 * each step, collect hands over only the events inside it, shifted to block-relative offsets, and
 * the result lands at the step's absolute position in a stereo output.
 */
#include "support/Render.h"

#include <cmath>

namespace vorn::test
{
TimedMidi noteOn (int sample, int note, float velocity, int channel)
{
    return { sample, juce::MidiMessage::noteOn (channel, note, velocity) };
}

TimedMidi noteOff (int sample, int note, int channel)
{
    return { sample, juce::MidiMessage::noteOff (channel, note) };
}

TimedMidi controller (int sample, int number, int value, int channel)
{
    return { sample, juce::MidiMessage::controllerEvent (channel, number, value) };
}

namespace
{
void collect (juce::MidiBuffer& midi, const std::vector<TimedMidi>& events, int start, int length)
{
    // The same MidiBuffer is reused for every block, so it is emptied first. An event at a
    // negative sample, or at or past the total length, is never delivered.
    midi.clear();
    for (const auto& e : events)
        if (e.sample >= start && e.sample < start + length)
            midi.addEvent (e.message, e.sample - start);
}
} // namespace

juce::AudioBuffer<float> renderProcessor (VornPolyProcessor& processor, int numSamples,
                                          const std::vector<TimedMidi>& events, int blockSize)
{
    juce::AudioBuffer<float> out (2, numSamples);
    juce::AudioBuffer<float> block (2, blockSize);
    juce::MidiBuffer midi;

    for (int start = 0; start < numSamples; start += blockSize)
    {
        // The last block is shorter when numSamples is not a multiple of blockSize: 1000 samples
        // in blocks of 512 give 512, then 488.
        const int length = std::min (blockSize, numSamples - start);
        // The final argument avoids reallocating when the last block shrinks. The block is then
        // cleared, so the processor always starts each block from silence.
        block.setSize (2, length, false, false, true);
        block.clear();
        collect (midi, events, start, length);
        processor.processBlock (block, midi);

        for (int ch = 0; ch < 2; ++ch)
            out.copyFrom (ch, start, block, ch, 0, length);
    }

    return out;
}

juce::AudioBuffer<float> renderEngine (vorn::poly::PolyEngine& engine, int numSamples,
                                       const std::vector<TimedMidi>& events, int blockSize,
                                       vorn::poly::PolyEngine::Transport transport)
{
    juce::AudioBuffer<float> out (2, numSamples);
    out.clear();
    juce::MidiBuffer midi;

    for (int start = 0; start < numSamples; start += blockSize)
    {
        const int length = std::min (blockSize, numSamples - start);
        collect (midi, events, start, length);
        // The view writes straight into out's channels at offset start, so no copy is needed. out
        // was cleared above, so every view starts silent.
        juce::AudioBuffer<float> view (out.getArrayOfWritePointers(), 2, start, length);
        engine.process (view, midi, transport);
    }

    return out;
}

float peakOf (const juce::AudioBuffer<float>& buffer)
{
    float peak = 0.0f;
    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
        peak = std::max (peak, buffer.getMagnitude (ch, 0, buffer.getNumSamples()));
    return peak;
}

bool allFinite (const juce::AudioBuffer<float>& buffer)
{
    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            if (! std::isfinite (buffer.getSample (ch, i)))
                return false;
    return true;
}

bool hasSubnormals (const juce::AudioBuffer<float>& buffer)
{
    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            if (std::fpclassify (buffer.getSample (ch, i)) == FP_SUBNORMAL)
                return true;
    return false;
}

int firstSampleAbove (const juce::AudioBuffer<float>& buffer, float threshold)
{
    // Samples form the outer loop, so the earliest time on any channel wins rather than the first
    // channel.
    for (int i = 0; i < buffer.getNumSamples(); ++i)
        for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
            if (std::abs (buffer.getSample (ch, i)) > threshold)
                return i;
    return -1;
}
} // namespace vorn::test
