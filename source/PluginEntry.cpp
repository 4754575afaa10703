/*
 * JUCE's plugin entry point: each call returns a new VornPolyProcessor.
 */
#include "VornPolyProcessor.h"

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new VornPolyProcessor();
}
