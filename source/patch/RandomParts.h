#pragma once

#include <juce_core/juce_core.h>

#include <vector>

namespace vorn::poly
{
/** One group of parameters the randomizer may roll: its key is the dock chip's label and the
    word used in roll names; MOD lists no parameters because the matrix is rolled by slot. */
struct RandomPart
{
    juce::String key;
    juce::String description;
    std::vector<int> params;
};

/** The parts in dock order: OSC, SUB, FILTER, ENV, LFO, MOD, PAD, FX, ECHO, SPACE. Built once. */
const std::vector<RandomPart>& getRandomParts();
} // namespace vorn::poly
