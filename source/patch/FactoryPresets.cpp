/*
 * Builds the factory catalogue once, on first call; it holds one INIT entry.
 */
#include "patch/FactoryPresets.h"

namespace vorn::poly
{
const std::vector<FactoryPreset>& getFactoryPresets()
{
    static const std::vector<FactoryPreset> presets {
        { "INIT", "INIT", {}, {} },
    };
    return presets;
}
} // namespace vorn::poly
