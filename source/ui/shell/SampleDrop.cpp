/*
 * Picks sample files out of dropped paths by their extension alone; no file is opened.
 */
#include "ui/shell/SampleDrop.h"

namespace vorn::poly::ui
{
bool isSampleFile (const juce::String& path)
{
    // The extension test is case-insensitive, so "LOOP.WAV" counts as a sample.
    return juce::File::createFileWithoutCheckingPath (path).hasFileExtension ("wav;aif;aiff;flac;ogg;mp3;m4a;caf");
}

juce::StringArray sampleFiles (const juce::StringArray& paths)
{
    juce::StringArray samples;
    for (const auto& path : paths)
        if (isSampleFile (path))
            samples.add (path);
    return samples;
}
} // namespace vorn::poly::ui
