// MIDI map files: any file read at start-up gives a map whose every link has a real channel,
// controller and target, and whose saved form reads back to the same links.

#include "FuzzProcessor.h"

namespace
{
vorn::MidiMap& map (bool second = false)
{
    static auto make = [] {
        auto& p = vorn::fuzz::processor();
        std::vector<juce::RangedAudioParameter*> params;
        for (int i = 0; i < vorn::poly::numParams; ++i)
            params.push_back (&p.param (i));
        return new vorn::MidiMap (params, "VORN VUZO");
    };
    static vorn::MidiMap* first = make();
    static vorn::MidiMap* other = make();
    return second ? *other : *first;
}

void clear (vorn::MidiMap& m)
{
    m.fromTree (juce::ValueTree (vorn::poly::state::midiMapType), false);
}

bool isTarget (const vorn::MidiMap& m, int target)
{
    const bool param = target >= 0 && target < (int) m.parameters.size();
    const bool action = target >= vorn::MidiMap::actionBase && target < vorn::MidiMap::actionBase + vorn::MidiMap::numActions;
    return param || action;
}
} // namespace

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    map().defaultFile().getParentDirectory().createDirectory();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    using namespace vorn::fuzz;

    // The map file in the scratch HOME, read the way the processor reads it at start-up.
    auto& m = map();
    require (m.defaultFile().replaceWithData (data, size), "the map file is written");
    clear (m);
    m.loadDefault();

    const auto links = m.getLinks();
    for (const auto& link : links)
    {
        require (link.channel >= 1 && link.channel <= 16, "channel 1 .. 16");
        require (link.cc >= 0 && link.cc <= 127, "controller 0 .. 127");
        require (isTarget (m, link.target), "a link names a parameter or an action");
    }

    const auto saved = m.toTree();
    require (saved.getNumChildren() == (int) links.size(), "every link is saved");

    const auto text = saved.createXml()->toString();
    const auto reread = juce::parseXML (text);
    require (reread != nullptr, "the saved map is XML");

    auto& again = map (true);
    clear (again);
    again.fromTree (juce::ValueTree::fromXml (*reread), false);
    const auto relinks = again.getLinks();
    require (relinks.size() == links.size(), "the saved map reads back to as many links");
    for (size_t i = 0; i < links.size(); ++i)
        require (relinks[i].channel == links[i].channel && relinks[i].cc == links[i].cc && relinks[i].target == links[i].target,
                 "the saved map reads back to the same links");

    // Each link serves a controller; an action hand-over is always one the timer knows.
    for (const auto& link : links)
        m.handleController (link.channel - 1, link.cc, 127);
    const int action = m.pendingAction.exchange (-1);
    require (action >= -1 && action < vorn::MidiMap::numActions, "a handed-over action exists");
    return 0;
}
