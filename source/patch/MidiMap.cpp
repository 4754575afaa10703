/*
 * Maps MIDI controllers, 16 channels by 128 CCs, to parameter indices or actions; each cell holds
 * target + 1, 0 meaning unlinked. handleController either completes a pending learn or applies the
 * cell's target: continuous parameters follow the CC value, while switches and actions fire only
 * when the value rises across 64. Actions and program changes are only stored in pendingAction and
 * pendingProgram for other code to collect. toTree and fromTree convert the map to a ValueTree
 * naming parameters by ID, and saveDefault and loadDefault keep it as XML under the user's music
 * folder.
 */
#include "patch/MidiMap.h"

#include "patch/SafeXml.h"

namespace vorn
{
namespace
{
const juce::Identifier mapType { "MIDI_MAP" };
const juce::Identifier linkType { "LINK" };
const juce::Identifier channelId { "channel" };
const juce::Identifier ccId { "cc" };
const juce::Identifier paramId { "param" };
const juce::Identifier actionId { "action" };

// An action code is actionBase plus an index into this array.
const char* const actionNames[] = { "RANDOM", "NEXT PRESET", "PREVIOUS PRESET" };

bool isSwitch (const juce::RangedAudioParameter& p)
{
    // A two-step parameter counts as a switch and is toggled rather than scaled.
    return p.isBoolean() || p.getNumSteps() == 2;
}
} // namespace

MidiMap::MidiMap (std::vector<juce::RangedAudioParameter*> params, juce::String name)
    : parameters (std::move (params)), productName (std::move (name))
{
}

std::vector<MidiMap::Link> MidiMap::getLinks() const
{
    std::vector<Link> result;
    for (int cell = 0; cell < numCells; ++cell)
        if (const int v = links[(size_t) cell].load(); v > 0)
            result.push_back ({ cell / 128 + 1, cell % 128, v - 1 });
    return result;
}

juce::ValueTree MidiMap::toTree() const
{
    juce::ValueTree tree (mapType);
    for (const auto& link : getLinks())
    {
        juce::ValueTree child (linkType);
        child.setProperty (channelId, link.channel, nullptr);
        child.setProperty (ccId, link.cc, nullptr);

        // Parameters are written by ID and looked up by ID on load, so a link survives a reordered
        // parameter list; other targets are dropped.
        if (link.target >= actionBase)
            child.setProperty (actionId, link.target - actionBase, nullptr);
        else if (link.target >= 0 && link.target < (int) parameters.size())
            child.setProperty (paramId, parameters[(size_t) link.target]->getParameterID(), nullptr);
        else
            continue;

        tree.appendChild (child, nullptr);
    }
    return tree;
}

void MidiMap::fromTree (const juce::ValueTree& tree, bool saveAfter)
{
    if (! tree.hasType (mapType))
        return;

    // Cells are cleared first, so the tree replaces the map rather than merging into it; a wrong
    // tree type returns earlier and keeps the map.
    for (auto& cell : links)
        cell.store (0);

    for (const auto& child : tree)
    {
        int channel = child.getProperty (channelId, 1);
        int cc = child.getProperty (ccId, 0);
        int code = -1;

        if (child.hasProperty (actionId))
        {
            const int action = child.getProperty (actionId);
            if (action < 0 || action >= numActions)
                continue;
            code = actionBase + action;
        }
        else
        {
            const auto id = child.getProperty (paramId).toString();
            for (size_t i = 0; i < parameters.size(); ++i)
                if (parameters[i]->getParameterID() == id)
                {
                    code = (int) i;
                    break;
                }

            if (code < 0)
                continue;
        }

        // Out-of-range values are clamped, not rejected: channel 20 becomes 16. When two children
        // name one cell, the later one wins.
        channel = juce::jlimit (1, 16, channel);
        cc = juce::jlimit (0, 127, cc);
        links[(size_t) ((channel - 1) * 128 + cc)].store (code + 1);
    }

    if (saveAfter)
        saveDefault();
}

juce::File MidiMap::defaultFile() const
{
    return juce::File::getSpecialLocation (juce::File::userMusicDirectory)
        .getChildFile ("Kestrimo")
        .getChildFile (productName)
        .getChildFile ("MIDI Map.xml");
}

void MidiMap::saveDefault() const
{
    if (auto xml = toTree().createXml())
        writeXmlSafely (*xml, defaultFile());
}

void MidiMap::loadDefault()
{
    // A missing or unreadable file keeps the map; false avoids rewriting the file just read.
    if (auto xml = parseXmlFileSafely (defaultFile()))
        fromTree (juce::ValueTree::fromXml (*xml), false);
}

void MidiMap::handleController (int channelIndex, int controller, int value) noexcept
{
    // The channel index here is 0-based, unlike Link.channel: channel index 1, CC 7 gives key 135.
    const int key = (channelIndex & 0x0F) * 128 + (controller & 0x7F);
    // The old value is kept and the new one recorded before any early return, so the next edge is
    // judged against this message.
    const int previous = lastValue[(size_t) key];
    lastValue[(size_t) key] = (std::uint8_t) juce::jlimit (0, 127, value);

    // One exchange takes the target: a cancel or a new target from the message thread lands
    // either before it (and counts) or after it, never in between.
    if (const int target = learnTarget.load() >= 0 ? learnTarget.exchange (-1) : -1; target >= 0)
    {
        // The target leaves every other cell, so a learned target has exactly one CC; learned
        // holds key + 1, so 0 means none, and the learning message itself is not applied.
        clearCellsFor (target);
        links[(size_t) key].store (target + 1);
        learned.store (key + 1);
        return;
    }

    const int code = links[(size_t) key].load() - 1;
    if (code < 0)
        return;

    // Previous 40 and value 100 is an edge; 100 after 100 is not.
    const bool risingEdge = value >= 64 && previous < 64;

    if (code >= actionBase)
    {
        if (risingEdge)
            pendingAction.store (code - actionBase);
        return;
    }

    if (code >= (int) parameters.size() || parameters[(size_t) code] == nullptr)
        return;

    auto& param = *parameters[(size_t) code];
    if (isSwitch (param))
    {
        // A switch flips on each edge, between 0 and 1 at the 0.5 threshold.
        if (risingEdge)
            param.setValueNotifyingHost (param.getValue() >= 0.5f ? 0.0f : 1.0f);
    }
    else
    {
        // CC 64 gives about 0.504.
        param.setValueNotifyingHost ((float) value / 127.0f);
    }
}

void MidiMap::handleProgramChange (int program) noexcept
{
    pendingProgram.store (juce::jlimit (0, 127, program));
}

void MidiMap::clearCellsFor (int target) noexcept
{
    for (auto& cell : links)
        if (cell.load() == target + 1)
            cell.store (0);
}

// Both forget and forgetAll save the file at once.
void MidiMap::forget (int target)
{
    clearCellsFor (target);
    saveDefault();
}

void MidiMap::forgetAll()
{
    for (auto& cell : links)
        cell.store (0);
    saveDefault();
}

juce::StringArray MidiMap::overviewLines (const std::function<juce::String (int)>& describeTarget) const
{
    constexpr int maxLines = 48;
    const auto all = getLinks();
    juce::StringArray lines;

    for (size_t i = 0; i < all.size() && i < (size_t) maxLines; ++i)
        lines.add ("CC " + juce::String (all[i].cc) + "  ch " + juce::String (all[i].channel) + "   >   "
                   + describeTarget (all[i].target));

    // With 50 links: 48 lines, then "... and 2 more".
    if (all.size() > (size_t) maxLines)
        lines.add ("... and " + juce::String ((int) all.size() - maxLines) + " more");

    if (all.empty())
        lines.add ("Nothing learned yet");

    return lines;
}

juce::String MidiMap::getMidiActionName (int action)
{
    return action >= 0 && action < numActions ? actionNames[action] : "";
}
} // namespace vorn
