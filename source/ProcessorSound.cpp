// The sound as a whole: its material, the host's state blob, presets, undo steps and reset.

#include "VornPolyProcessor.h"

#include "patch/FactoryPresets.h"
#include "patch/HistoryNames.h"
#include "patch/NumberText.h"
#include "patch/ResetParts.h"
#include "patch/SafeXml.h"
#include "patch/StateTree.h"

#include <cmath>

using namespace vorn::poly;

namespace
{
constexpr int firstOrbitParam = pid::orbit_run;
constexpr int lastOrbitParam = pid::orbit_octave;
constexpr int actionSize = 10;

/** A material change that has already been made: undo brings back the one before, redo the
    one after. The undo manager's first perform is the change itself, so it does nothing. */
class MaterialSwap : public juce::UndoableAction
{
public:
    MaterialSwap (VornPolyProcessor& processor, Material beforeChange, Material afterChange)
        : owner (processor), before (std::move (beforeChange)), after (std::move (afterChange))
    {
    }

    bool perform() override
    {
        if (! skipFirstPerform)
            restore (after);
        skipFirstPerform = false;
        return true;
    }

    bool undo() override
    {
        restore (before);
        return true;
    }

    int getSizeInUnits() override { return actionSize; }

private:
    // A step brings back exactly the pattern it recorded, an empty one too; only a stored
    // sound's empty pattern text leaves the playing pattern alone.
    void restore (const Material& m)
    {
        owner.applyMaterial (m);
        if (m.orbit.isEmpty())
            owner.orbit.pattern.clear();
    }

    VornPolyProcessor& owner;
    Material before, after;
    bool skipFirstPerform = true;
};

/** An edit of the planets that has already been made: undo and redo write back all sixteen
    words. The text form would pack the slots and cannot say "no planets", so words it is. */
class PatternSwap : public juce::UndoableAction
{
public:
    PatternSwap (OrbitPattern& p, const OrbitPattern::Words& beforeEdit, const OrbitPattern::Words& afterEdit)
        : pattern (p), before (beforeEdit), after (afterEdit)
    {
    }

    bool perform() override
    {
        if (! skipFirstPerform)
            pattern.setWords (after);
        skipFirstPerform = false;
        return true;
    }

    bool undo() override
    {
        pattern.setWords (before);
        return true;
    }

    int getSizeInUnits() override { return actionSize; }

private:
    OrbitPattern& pattern;
    OrbitPattern::Words before, after;
    bool skipFirstPerform = true;
};

/** A reset of one material part: the change and its way back. */
class MaterialReset : public juce::UndoableAction
{
public:
    MaterialReset (std::function<void()> change, std::function<void()> restore)
        : doFn (std::move (change)), undoFn (std::move (restore))
    {
    }

    bool perform() override
    {
        doFn();
        return true;
    }

    bool undo() override
    {
        undoFn();
        return true;
    }

    int getSizeInUnits() override { return actionSize; }

private:
    std::function<void()> doFn, undoFn;
};
} // namespace

juce::String VornPolyProcessor::textureString() const
{
    return texturePath.isNotEmpty() ? texturePath : missingTexturePath;
}

Material VornPolyProcessor::currentMaterial() const
{
    Material m;
    m.chord = engine.getChord();
    m.orbit = orbit.toString();
    m.texture = textureString();
    m.presetName = presetName;
    m.program = currentProgram;
    return m;
}

void VornPolyProcessor::applyMaterial (const Material& m)
{
    engine.setChord (m.chord);

    if (m.orbit.isNotEmpty())
        orbit.fromString (m.orbit);

    if (m.texture != textureString())
    {
        if (m.texture.isNotEmpty())
        {
            if (! loadTexture (juce::File (m.texture)))
            {
                retireTexture();
                texturePath = {};
                missingTexturePath = m.texture;
            }
        }
        else
        {
            retireTexture();
            texturePath = {};
            missingTexturePath = {};
        }
    }

    presetName = m.presetName;
    currentProgram = m.program;
}

void VornPolyProcessor::addMaterialStep (const Material& before)
{
    undoManager.perform (new MaterialSwap (*this, before, currentMaterial()));
}

void VornPolyProcessor::addPatternStep (const OrbitPattern::Words& before, const juce::String& name)
{
    const auto after = orbit.pattern.getWords();
    if (after == before)
        return;

    // Parameter moves still waiting in the value tree belong to the steps before this one.
    tree.copyState();
    undoManager.beginNewTransaction (name);
    undoManager.perform (new PatternSwap (orbit.pattern, before, after));
}

juce::ValueTree VornPolyProcessor::makeStateTree()
{
    auto t = tree.copyState();

    // Every parameter carries its value (the state leaves one out that a restore did not name
    // and that never moved since), as text that reads back the same under any locale.
    for (int i = 0; i < numParams; ++i)
        if (auto child = t.getChildWithProperty ("id", getParamSpec (i).id); child.isValid())
            child.setProperty ("value", vorn::numberText (raw[(size_t) i]->load()), nullptr);

    state::writeMaterial (t, currentMaterial());
    return t;
}

void VornPolyProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    auto t = makeStateTree();
    t.appendChild (midiMap->toTree(), nullptr);

    if (auto xml = t.createXml())
        copyXmlToBinary (*xml, destData);
}

void VornPolyProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    // The blob's text starts after its 8-byte header.
    constexpr int headerBytes = 8;
    if (sizeInBytes <= headerBytes || ! vorn::isSafeXmlText (static_cast<const char*> (data) + headerBytes, (size_t) (sizeInBytes - headerBytes)))
        return;

    const auto xml = getXmlFromBinary (data, sizeInBytes);
    if (xml == nullptr || vorn::hasRepeatedAttribute (*xml))
        return;

    auto t = juce::ValueTree::fromXml (*xml);

    // Values are read here, safely, and handed on as numbers; one that is not a number
    // counts as the parameter's default.
    for (auto child : t)
    {
        if (! child.hasProperty ("value"))
            continue;

        if (const double v = vorn::safeNumber (child["value"]); std::isnan (v))
            child.removeProperty ("value", nullptr);
        else
            child.setProperty ("value", v, nullptr);
    }

    // The map is written last, so the last one is the newest; none may stay in the parameter
    // state, or every later save would carry a stale copy along.
    juce::ValueTree map;
    for (int i = t.getNumChildren(); --i >= 0;)
    {
        if (const auto child = t.getChild (i); child.hasType (state::midiMapType))
        {
            if (! map.isValid())
                map = child;
            t.removeChild (i, nullptr);
        }
    }

    if (t.hasType (tree.state.getType()))
    {
        tree.replaceState (t);
        settleParameters();
        presetName = t.getProperty ("presetName", "INIT").toString();
        applyMaterial (state::materialFromTree (t, currentMaterial()));
        clearRandomState();
    }

    if (map.isValid())
        midiMap->fromTree (map, true);
}

void VornPolyProcessor::loadFactoryPreset (int index)
{
    const auto& presets = getFactoryPresets();
    if ((unsigned) index >= presets.size())
        return;

    const auto& preset = presets[(size_t) index];
    auto target = defaultParamValues();
    for (const auto& [param, value] : preset.values)
        target[(size_t) param] = value;

    // A factory sound never changes the sequencer's settings.
    for (int i = firstOrbitParam; i <= lastOrbitParam; ++i)
        target[(size_t) i] = raw[(size_t) i]->load();

    const auto before = currentMaterial();
    setValues (target, historyName ("PRESET  " + preset.name));
    engine.setChord (preset.chord);
    retireTexture();
    texturePath = {};
    missingTexturePath = {};
    presetName = preset.name;
    currentProgram = index;
    addMaterialStep (before);
    clearRandomState();
}

bool VornPolyProcessor::loadUserPreset (const juce::File& file)
{
    const auto t = state::readPresetFile (file);
    const auto fileValues = state::valuesFromTree (t);
    if (! fileValues)
        return false;

    const auto name = file.getFileNameWithoutExtension();
    const auto before = currentMaterial();
    setValues (*fileValues, historyName ("PRESET  " + name));

    auto material = state::materialFromTree (t, before);
    material.presetName = name;
    applyMaterial (material);
    addMaterialStep (before);
    clearRandomState();
    return true;
}

bool VornPolyProcessor::saveUserPreset (const juce::File& chosen)
{
    const auto file = state::presetFileFor (chosen);
    const auto previousName = presetName;
    presetName = file.getFileNameWithoutExtension();

    // A sound that could not be saved keeps its name, as every failed file operation keeps the state.
    if (state::writeXmlSafely (makeStateTree(), file))
        return true;
    presetName = previousName;
    return false;
}

juce::File VornPolyProcessor::getUserPresetFolder()
{
    return state::getUserPresetFolder();
}

juce::String VornPolyProcessor::applyReset (const juce::StringArray& keys)
{
    auto target = currentValues();

    juce::StringArray names;
    for (const auto& part : getResetParts())
    {
        if (part.material || ! keys.contains (part.key))
            continue;
        names.add (part.key);
        for (int p : part.params)
            target[(size_t) p] = getParamSpec (p).def;
    }

    const bool planets = keys.contains ("PLANETS") && orbit.pattern.countPlanets() > 0;
    const bool chord = keys.contains ("CHORD") && ! engine.getChord().empty();
    const bool sample = keys.contains ("SAMPLE") && (texturePath.isNotEmpty() || missingTexturePath.isNotEmpty());
    for (const auto& [counts, key] : { std::pair { planets, "PLANETS" }, std::pair { chord, "CHORD" }, std::pair { sample, "SAMPLE" } })
        if (counts)
            names.add (key);

    if (names.isEmpty())
        return "NOTHING TO RESET: NO PLANETS, NO CHORD, NO SAMPLE";

    const auto label = "RESET  " + names.joinIntoString (" ");
    setValues (target, label);

    if (planets)
    {
        const auto saved = orbit.toString();
        undoManager.perform (new MaterialReset ([this] { orbit.pattern.clear(); }, [this, saved] { orbit.fromString (saved); }));
    }

    if (chord)
    {
        const auto saved = engine.getChord();
        undoManager.perform (new MaterialReset ([this] { engine.setChord ({}); }, [this, saved] { engine.setChord (saved); }));
    }

    if (sample)
    {
        const auto saved = textureString();
        undoManager.perform (new MaterialReset (
            [this] {
                retireTexture();
                texturePath = {};
                missingTexturePath = {};
            },
            [this, saved] {
                if (! loadTexture (juce::File (saved)))
                    missingTexturePath = saved;
            }));
    }

    finishStep (historyName (label));
    return label + "  (UNDO takes it back)";
}

void VornPolyProcessor::settleParameters()
{
    // The state moves a parameter only when its real value changes, so a switch a host left
    // between its positions (0.14 reads off) would keep its odd position. Every parameter
    // ends exactly on the position of the value it now holds.
    for (int i = 0; i < numParams; ++i)
    {
        auto& param = *params[(size_t) i];
        const float position = param.convertTo0to1 (raw[(size_t) i]->load());
        if (std::abs (param.getValue() - position) > positionTolerance)
            param.setValueNotifyingHost (position);
    }
}

void VornPolyProcessor::finishStep (const juce::String& name)
{
    // A change that recorded nothing leaves no name waiting either, or the next automation or
    // MIDI move would be filed under it.
    if (undoManager.getNumActionsInCurrentTransaction() > 0)
        undoManager.setCurrentTransactionName (name);
    else
        undoManager.beginNewTransaction();
}

ParamValues VornPolyProcessor::currentValues() const
{
    ParamValues current {};
    for (int i = 0; i < numParams; ++i)
        current[(size_t) i] = raw[(size_t) i]->load();
    return current;
}

void VornPolyProcessor::applyRandom (const ParamValues& rolled, const juce::String& rollName)
{
    // A roll made while the original is showing starts a new series from that sound.
    if (! randomHasOriginal || randomShowingOriginal)
    {
        randomOriginal = currentValues();
        randomHasOriginal = true;
    }

    const auto name = historyName ("RANDOM  " + rollName);
    setValues (rolled, name);
    finishStep (name);
    randomLast = rolled;
    randomShowingOriginal = false;
}

void VornPolyProcessor::switchRandomOriginal()
{
    if (! randomHasOriginal)
        return;

    const auto name = historyName (randomShowingOriginal ? "BACK TO RANDOM" : "ORIGINAL");
    if (randomShowingOriginal)
    {
        setValues (randomLast, name);
    }
    else
    {
        // Edits made after the roll belong to its side of the comparison.
        randomLast = currentValues();
        setValues (randomOriginal, name);
    }
    finishStep (name);

    randomShowingOriginal = ! randomShowingOriginal;
}
