#pragma once

#include <juce_core/juce_core.h>

namespace vorn::poly::ui
{
/** True for the file types the TEXTURE layer can be given (by their extension, any case). */
bool isSampleFile (const juce::String& path);

/** The sample files among dragged paths, in their order. */
juce::StringArray sampleFiles (const juce::StringArray& paths);
} // namespace vorn::poly::ui
