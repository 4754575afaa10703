#pragma once

#include "engine/PolyEngine.h"
#include "engine/TextureSample.h"
#include "patch/Material.h"
#include "orbit/OrbitSequencer.h"
#include "patch/MidiMap.h"
#include "patch/PolyParams.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_audio_utils/juce_audio_utils.h>

#include <array>
#include <functional>
#include <memory>
#include <vector>

/** The object the host drives: host parameters, engine, ORBIT, keyboard state, MIDI map and
    undo manager. processBlock is the only way audio is made. */
class VornPolyProcessor : public juce::AudioProcessor,
                          private juce::Timer
{
public:
    VornPolyProcessor();
    ~VornPolyProcessor() override;

    const juce::String getName() const override;
    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using juce::AudioProcessor::processBlock;
    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override;
    bool producesMidi() const override;
    bool isMidiEffect() const override;
    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;
    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram (int index) override;
    const juce::String getProgramName (int index) override;
    void changeProgramName (int index, const juce::String& newName) override;
    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;
    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    /** The host parameters made from the parameter table, in table order. */
    static juce::AudioProcessorValueTreeState::ParameterLayout createLayout();

    /** Sets every parameter that differs from `values` as one named undo transaction. */
    void setValues (const vorn::poly::ParamValues& values, const juce::String& name);

    /** The part of a sound that is not a parameter. */
    using Material = vorn::poly::Material;

    /** Makes factory preset `index` the current sound as one undo step; out-of-range
        indices do nothing. */
    void loadFactoryPreset (int index);

    /** Loads a ".vornpoly" file as one undo step; false (nothing changed) when it is not one. */
    bool loadUserPreset (const juce::File& file);

    /** Saves the current sound to `file` (".vornpoly" added unless it ends with it) and takes
        its name; false, with the name kept, when the file cannot be written. */
    bool saveUserPreset (const juce::File& file);

    /** Music / Kestrimo / VORN VUZO / Presets; not created here. */
    static juce::File getUserPresetFolder();

    /** The whole sound as a "VORN_POLY" tree, without the MIDI map. */
    juce::ValueTree makeStateTree();

    Material currentMaterial() const;
    void applyMaterial (const Material& material);

    /** Adds a material change already made (from `before` to now) to the current undo step. */
    void addMaterialStep (const Material& before);

    /** Records an edit of ORBIT's planets already made (from `before` to now) as one undo step
        named `name`; nothing when the planets did not change. Undo and redo put back every
        slot's word exactly, empty slots included. */
    void addPatternStep (const vorn::poly::OrbitPattern::Words& before, const juce::String& name);

    /** Resets the named parts as one undo step; returns the report for the status line. */
    juce::String applyReset (const juce::StringArray& keys);

    /** The 194 current real values, read from the host parameters. */
    vorn::poly::ParamValues currentValues() const;

    /** Sets a roll as one undo step "RANDOM  " + its name; keeps the sound from before the
        first roll of a series for the ORIGINAL switch. */
    void applyRandom (const vorn::poly::ParamValues& rolled, const juce::String& rollName);

    /** Flips between the sound from before the rolls and the last roll, one undo step each
        way; does nothing before the first roll. */
    void switchRandomOriginal();

    bool hasRandomOriginal() const noexcept { return randomHasOriginal; }
    bool isShowingRandomOriginal() const noexcept { return randomShowingOriginal; }

    /** Forgets the rolls: every sound load (host state, user or factory preset) calls it. */
    void clearRandomState() noexcept
    {
        randomHasOriginal = false;
        randomShowingOriginal = false;
    }

    /** The display name of a MIDI target code: a parameter's name upper-cased or an action. */
    juce::String describeMidiTarget (int code) const;

    /** Decodes `file` and makes it the texture every voice plays (message thread). Returns false,
        keeping the current texture, when the file cannot be used. */
    bool loadTexture (const juce::File& file);

    /** Takes the current texture away from the engine; it is freed by the timer later. */
    void retireTexture();

    /** Frees the retired textures stamped more than 2000 ms before `nowMs` (the JUCE
        millisecond counter); the timer calls this. */
    void freeRetiredTextures (juce::uint32 nowMs);

    /** The texture the engine plays, or nullptr; message thread. */
    const vorn::poly::TextureSample* getTexture() const noexcept { return texture.get(); }
    int getNumRetiredTextures() const noexcept { return (int) retiredTextures.size(); }

    /** The full path of the loaded texture file; empty without one. */
    const juce::String& getTexturePath() const noexcept { return texturePath; }

    /** The path of a sound's sample that could not be found; empty when there is none. */
    const juce::String& getMissingTexturePath() const noexcept { return missingTexturePath; }

    /** Runs the 100 ms housekeeping; called by the timer and once from prepareToPlay. */
    void timerCallback() override;

    /** The transport a play head reports: 120 BPM, position 0, stopped, for whatever it lacks. */
    static vorn::poly::PolyEngine::Transport transportFrom (juce::AudioPlayHead* playHead) noexcept;

    const vorn::poly::ParamValues& getSnapshot() const noexcept { return values; }
    juce::RangedAudioParameter& param (int index) const { return *params[(size_t) index]; }

    juce::UndoManager undoManager;
    std::function<void (const juce::String&)> onStatus;
    juce::AudioProcessorValueTreeState tree;
    vorn::poly::PolyEngine engine;
    vorn::poly::OrbitSequencer orbit;
    juce::MidiKeyboardState keyboardState;
    std::unique_ptr<vorn::MidiMap> midiMap;
    juce::String presetName { "INIT" };
    int currentProgram = 0;
    std::atomic<bool> randomRequested { false };

private:
    void serveMidiMap (const juce::MidiBuffer& midi) noexcept;
    void routeMidi (const juce::MidiBuffer& midi) noexcept;
    void renderSubBlocks (juce::AudioBuffer<float>& buffer, vorn::poly::PolyEngine::Transport transport) noexcept;
    void status (const juce::String& text);

    /** Puts every host parameter exactly on the normalised position of its real value. */
    void settleParameters();

    /** Ends a whole-sound change: names the step it recorded, or leaves no name waiting when
        it recorded nothing. */
    void finishStep (const juce::String& name);

    std::array<juce::RangedAudioParameter*, vorn::poly::numParams> params {};
    std::array<std::atomic<float>*, vorn::poly::numParams> raw {};
    vorn::poly::ParamValues values;
    const vorn::poly::ParamValues defaults;

    juce::MidiBuffer engineMidi;
    juce::MidiBuffer subBlockMidi;

    /** A replaced texture, kept until no engine call can still be reading it. */
    struct RetiredTexture
    {
        std::unique_ptr<vorn::poly::TextureSample> sample;
        juce::uint32 retiredMs = 0;
    };

    std::unique_ptr<vorn::poly::TextureSample> texture;
    std::vector<RetiredTexture> retiredTextures;
    juce::String texturePath;
    juce::String missingTexturePath; // a restored sound's sample that could not be loaded

    vorn::poly::ParamValues randomOriginal {}; // the sound before the first roll of a series
    vorn::poly::ParamValues randomLast {};     // the last roll, with edits made after it
    bool randomHasOriginal = false;
    bool randomShowingOriginal = false;

    /** The texture the current sound names: the loaded one, else the missing one. */
    juce::String textureString() const;

    // How far a host parameter may sit from the position of its value (float round-off).
    static constexpr float positionTolerance = 1.0e-6f;

    int subBlockSize = 512;
    int lastLatency = -1;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VornPolyProcessor)
};
