// Host state blobs: any bytes a host hands back restore a sane sound or change nothing, and
// what the processor then saves restores to the same sound.

#include "FuzzProcessor.h"

#include <cstdio>
#include <limits>

namespace
{
void describe (const char* label, const vorn::poly::Material& m)
{
    std::fprintf (stderr, "vorn-fuzz: %s: name \"%s\", chord \"%s\", orbit \"%s\", texture \"%s\", program %d\n", label,
                  m.presetName.toRawUTF8(), vorn::poly::state::chordToText (m.chord).toRawUTF8(), m.orbit.toRawUTF8(),
                  m.texture.toRawUTF8(), m.program);
}

bool sameLinks (const std::vector<vorn::MidiMap::Link>& a, const std::vector<vorn::MidiMap::Link>& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].channel != b[i].channel || a[i].cc != b[i].cc || a[i].target != b[i].target)
            return false;
    return true;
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
    if (size > (std::size_t) std::numeric_limits<int>::max())
        return 0;

    auto& p = processor();
    restoreBaseline();

    p.setStateInformation (data, (int) size);
    requireSaneParameters (p);

    const auto values = p.currentValues();
    auto material = p.currentMaterial();

    // An empty pattern is saved as no pattern, which leaves the one playing before.
    if (material.orbit.isEmpty())
        material.orbit = baselineMaterial().orbit;

    const auto links = p.midiMap->getLinks();

    juce::MemoryBlock saved;
    p.getStateInformation (saved);
    require (saved.getSize() > 0, "the restored sound saves");

    restoreBaseline();
    p.setStateInformation (saved.getData(), (int) saved.getSize());
    require (sameValues (p.currentValues(), values), "saved values restore the same");
    if (p.currentMaterial() != material)
    {
        describe ("expected", material);
        describe ("restored", p.currentMaterial());
        require (false, "saved material restores the same");
    }
    require (sameLinks (p.midiMap->getLinks(), links), "saved MIDI map restores the same");
    return 0;
}
