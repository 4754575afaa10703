// User preset files: any file loads as a sane sound under the file's name (one undo step that
// undo takes back completely) or is refused with nothing changed.

#include "FuzzProcessor.h"

#include "patch/StateTree.h"

#include <cmath>

namespace
{
const juce::File& presetFile()
{
    static const juce::File file = vorn::fuzz::scratchFolder().getChildFile ("Fuzzed.vornpoly");
    return file;
}
} // namespace

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    vorn::fuzz::processor();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    using namespace vorn::fuzz;
    namespace state = vorn::poly::state;

    auto& p = processor();
    restoreBaseline();
    require (presetFile().replaceWithData (data, size), "the scratch file is written");

    const auto tree = state::readPresetFile (presetFile());
    require (! tree.isValid() || tree.hasType (state::rootType), "a preset tree is a VORN_POLY tree");
    const auto fileValues = state::valuesFromTree (tree);
    require (fileValues.has_value() == tree.isValid(), "values come from every preset tree");
    state::materialFromTree (tree, {});

    const bool loaded = p.loadUserPreset (presetFile());
    require (loaded == fileValues.has_value(), "a file loads exactly when it is a preset");

    if (loaded)
    {
        requireSaneParameters (p);
        require (p.presetName == "Fuzzed", "the sound takes the file's name");

        // What the file asks for, clamped into each range (NaN asks for the default).
        auto wanted = *fileValues;
        for (int i = 0; i < vorn::poly::numParams; ++i)
        {
            const auto& spec = vorn::poly::getParamSpec (i);
            auto& v = wanted[(size_t) i];
            v = std::isnan (v) ? spec.def : juce::jlimit (spec.min, spec.max, v);
            if (spec.type != vorn::poly::ParamType::Float)
                v = p.currentValues()[(size_t) i];
        }
        require (sameValues (p.currentValues(), wanted), "the file's values, clamped");

        p.undoManager.undo();
    }

    require (sameValues (p.currentValues(), baselineValues()), "undo (or a refusal) leaves the values as before");
    require (p.currentMaterial() == baselineMaterial(), "undo (or a refusal) leaves the material as before");
    return 0;
}
