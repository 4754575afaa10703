/*
 * Gives the host a new VornPolyEditor attached to this processor.
 */
#include "VornPolyEditor.h"

juce::AudioProcessorEditor* VornPolyProcessor::createEditor()
{
    return new VornPolyEditor (*this);
}
