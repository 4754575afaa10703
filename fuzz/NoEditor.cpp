// The fuzz targets drive the processor without an editor; this keeps the editor library out
// of the sanitized build.
#include "VornPolyProcessor.h"

juce::AudioProcessorEditor* VornPolyProcessor::createEditor()
{
    return nullptr;
}
