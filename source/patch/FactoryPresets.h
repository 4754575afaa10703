#pragma once

#include <juce_core/juce_core.h>

#include <utility>
#include <vector>

namespace vorn::poly
{
/** One factory sound: a sparse list of real values over the defaults, and an optional chord. */
struct FactoryPreset
{
    juce::String name;
    juce::String category;
    std::vector<std::pair<int, float>> values;
    std::vector<int> chord;
};

/** The catalogue, in program order; built once, never changed. */
const std::vector<FactoryPreset>& getFactoryPresets();
} // namespace vorn::poly
