#include "ui/gallery/PageScene.h"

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
    if (processor.getSampleRate() <= 0.0)
    {
        processor.setRateAndBufferSizeDetails (sceneRate, sceneBlock);
        processor.prepareToPlay (sceneRate, sceneBlock);
    }

    for (const int note : notes)
        if (! processor.keyboardState.isNoteOn (1, note))
            processor.keyboardState.noteOn (1, note, 0.8f);

    const int block = std::max (processor.getBlockSize(), 1);
    juce::AudioBuffer<float> buffer (2, block);
    juce::MidiBuffer midi;
    const int blocks = (int) std::ceil (seconds * processor.getSampleRate() / block);
    for (int i = 0; i < blocks; ++i)
    {
        buffer.clear();
        midi.clear();
        processor.processBlock (buffer, midi);
        if (eachBlock)
            eachBlock();
    }
}
} // namespace vorn::poly::ui
