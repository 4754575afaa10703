#pragma once

#include "engine/BlockValues.h"
#include "engine/HalfbandDecimator.h"
#include "engine/MidiBytes.h"
#include "engine/TextureGrains.h"
#include "engine/TextureSample.h"
#include "engine/Voice.h"
#include "engine/VoiceControls.h"
#include "engine/lanes/LaneKernels.h"
#include "engine/lanes/LanePath.h"
#include "engine/lanes/VoiceLanes.h"
#include "fx/CutStage.h"
#include "fx/FourBandEq.h"
#include "fx/InsertFx.h"
#include "fx/MasterSection.h"
#include "fx/MonoBass.h"
#include "fx/SafetyLimiter.h"
#include "fx/SpaceReverb.h"
#include "fx/TapeEcho.h"
#include "patch/PolyParams.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <vector>

namespace vorn::poly
{
/** The synthesizer engine: voices at the internal (oversampled) rate, decimation to the host
    rate, layer and master inserts, echo, space, sends and the output chain.

    The processor writes the parameter snapshot with setParameters() and then calls process()
    with sub-blocks no longer than the prepared block size. Everything here runs on the audio
    thread except the chord memory and the editor taps, which are atomic. */
class PolyEngine
{
public:
    /** The host transport for one call. */
    struct Transport
    {
        double bpm = 120.0;
        double ppq = 0.0;
        bool playing = false;
    };

    using SafetyLimiter = vorn::poly::SafetyLimiter;

    static constexpr int numVoices = 32;
    static constexpr int scopeSize = 2048;
    static constexpr std::uint32_t scopeCounterWrap = 1u << 21;
    static constexpr int maxChordNotes = 8;

    PolyEngine();

    /** Sizes every buffer and clears all state. A rate <= 0 counts as 48000; blocks below 32
        samples count as 32. */
    void prepare (double sampleRate, int maxBlockSize);

    void setParameters (const ParamValues& v) noexcept { values = v; }
    const ParamValues& getParameters() const noexcept { return values; }

    /** Renders one (sub-)block into `buffer` (two channels, cleared by the caller). */
    void process (juce::AudioBuffer<float>& buffer, const juce::MidiBuffer& midi, const Transport& transport) noexcept;

    /** Renders every busy voice for host samples start .. start + count - 1 into the voice bus. */
    void renderVoices (int start, int count, const Transport& transport) noexcept;

    /** How the voices render: one at a time or side by side in vector lanes, to the same
        sound (see LanePath). A path the CPU cannot run falls back to the widest it can. */
    void setLanePath (LanePath path) noexcept { lanePath = availableLanePath (path); }
    LanePath getLanePath() const noexcept { return lanePath; }

    /** Group blocks rendered since preparation: in vector lanes, and handed to the scalar
        code because some lane needed it. */
    struct LaneCounts
    {
        std::uint64_t vector = 0, scalar = 0;
    };
    LaneCounts getLaneCounts() const noexcept { return laneCounts; }

    /** Note handling, all on the audio thread (the MIDI dispatch calls these). */
    void noteOn (int key, float velocity) noexcept;
    void noteOff (int key) noexcept;
    void releaseKey (int key) noexcept;
    void monoNoteOn (int note, int key, float velocity, bool legato) noexcept;
    void triggerVoice (Voice& voice, int note, int key, int unisonIndex, float velocity,
                       float unisonDetuneCents, float unisonPosition, bool legato) noexcept;
    void allNotesOff (bool kill) noexcept;
    void setSustainPedal (bool down) noexcept;
    void releaseHold() noexcept;

    /** One control step for one voice: `beatSamples` is a beat at the host rate, `numSamples`
        the engine samples the step covers. */
    void updateVoiceControl (Voice& voice, double beatSamples, int numSamples) noexcept;

    const Voice& getVoice (int index) const noexcept { return voices[(size_t) index]; }
    const VoiceControls& getVoiceControls() const noexcept { return voiceControls; }
    float getLfo2Value() const noexcept { return lfo2Value; }
    double getLfo2Phase() const noexcept { return lfo2Phase; }

    /** The texture the voices play from the next call on; nullptr for none. Safe from any
        thread. The sample must stay alive and unchanged while a call that began before this
        one may still read it. */
    void setTexture (const TextureSample* sample) noexcept { pendingTexture.exchange (sample, std::memory_order_acq_rel); }

    /** The last grain start positions, for the editor. */
    const GrainDisplay& getGrainDisplay() const noexcept { return grainDisplay; }

    /** Chord memory, safe from any thread: up to eight notes 0 .. 127. */
    void setChord (const std::vector<int>& notes);
    std::vector<int> getChord() const;

    int voiceLimit() const noexcept;

    /** Makes every random draw repeatable: the engine's generator takes `seed`, voice i takes
        seed + i + 1. Renders that must match (tests, comparisons) call this first. */
    void setRandomSeed (juce::int64 seed) noexcept;

    double getHostRate() const noexcept { return hostRate; }
    double getInternalRate() const noexcept { return hostRate * oversampling; }
    int getOversampling() const noexcept { return oversampling; }
    int getMaxBlockSize() const noexcept { return maxBlock; }

    /** Delay the engine adds, in host samples: the limiter's look-ahead plus the decimator's. */
    int getLatencySamples() const noexcept;

    /** Editor taps. */
    const std::array<float, scopeSize>& getScope() const noexcept { return scope; }
    std::uint32_t getScopeCounter() const noexcept { return scopeCounter.load (std::memory_order_acquire); }
    int getSoundingVoices() const noexcept { return soundingVoices.load (std::memory_order_relaxed); }
    bool isKeyDisplayed (int key) const noexcept;

    const BlockValues& getBlockValues() const noexcept { return block; }

    /** The effect slots FX 1, FX 2, Send 1, Send 2, for the processor's timer. */
    static constexpr int numSlots = 4;
    InsertFx& getSlot (int index) noexcept { return slots[(size_t) index]; }

    /** Controller state as the voices see it. */
    float getModWheel() const noexcept { return modWheel; }
    float getPressure() const noexcept { return pressure; }
    float getBend() const noexcept { return bend; }
    bool isSustainDown() const noexcept { return sustainPedal; }

private:
    void handleEvent (const MidiBytes& message) noexcept;
    void decimate (int numSamples) noexcept;
    void runLayerInserts (int numSamples, double beatSamples) noexcept;
    void mixBuses (float* mainL, float* mainR, int numSamples) noexcept;
    void runMasterInserts (float* mainL, float* mainR, int numSamples, double beatSamples) noexcept;
    void runEchoAndSpace (float* mainL, float* mainR, int numSamples, double beatSamples) noexcept;
    void runSendReturns (float* mainL, float* mainR, int numSamples, double beatSamples) noexcept;
    void runOutputChain (float* mainL, float* mainR, int numSamples) noexcept;
    void publishTaps (const float* mainL, const float* mainR, int numSamples) noexcept;
    int countBusyVoices() const noexcept;

    void stepLfo2 (int internalOffset, int numSamples, const Transport& transport) noexcept;
    void renderVoice (Voice& voice, int internalOffset, int numSamples) noexcept;

    // Voices in vector lanes (lanes/LaneRender.cpp).
    void renderVoicesInLanes (int start, int count, const Transport& transport) noexcept;
    void formLaneGroups() noexcept;
    void renderLaneGroup (lanes::VoiceLanes& group, int internalOffset, int numSamples, double beatSamples,
                          const lanes::ControlSettings* control) noexcept;
    bool describeLaneControl (double beatSamples, int numSamples, lanes::ControlSettings& settings) const noexcept;
    void updateLaneControl (lanes::VoiceLanes& group, const lanes::ControlSettings& settings) noexcept;
    bool describeLaneBlock (const lanes::VoiceLanes& group, int numSamples, lanes::BlockSettings& settings) const noexcept;
    bool retireIdleLanes (lanes::VoiceLanes& group) noexcept;
    void scatterLanes (lanes::VoiceLanes& group) noexcept;
    void gatherLanes (lanes::VoiceLanes& group) noexcept;
    void addLanesToBus (const lanes::VoiceLanes& group, int internalOffset, int numSamples, bool layerB) noexcept;
    void finishStealFade (Voice& voice) noexcept;
    void releaseVoice (Voice& voice) noexcept;
    bool holdOn() const noexcept;
    int unisonCount() const noexcept;
    int stealFadeLength() const noexcept;
    Voice* chooseVoice (int limit, const std::array<Voice*, 8>& chosen, int numChosen) noexcept;

    ParamValues values;
    BlockValues block;
    VoiceControls voiceControls;

    std::array<Voice, numVoices> voices;

    // The lane groups of the current renderVoices call, and the order in which they and the
    // voices rendered one at a time take their turns: always by voice index.
    struct LaneUnit
    {
        int group = -1; // -1: the voice below renders on its own
        int voice = 0;
    };
    LanePath lanePath = defaultLanePath();
    std::array<lanes::VoiceLanes, numVoices / 4> laneGroups;
    std::array<LaneUnit, numVoices> laneUnits {};
    int numLaneUnits = 0;
    LaneCounts laneCounts;
    std::uint64_t voiceCounter = 0;
    int spreadCounter = 0;
    float lastNote = -1.0f;
    std::array<int, 128> monoStack {};
    int monoCount = 0;

    // LFO 2, shared by every voice.
    double lfo2Phase = 0.0;
    float lfo2Value = 0.0f;
    float lfo2Hold = 0.0f;
    float lfo2DriftStart = 0.0f;
    float lfo2DriftTarget = 0.0f;
    juce::Random random;

    double hostRate = 48000.0;
    int oversampling = 2;
    int maxBlock = 512;

    juce::AudioBuffer<float> voiceBus;  // A L, A R, B L, B R at the internal rate
    juce::AudioBuffer<float> layerBus;  // the same at the host rate
    juce::AudioBuffer<float> sendBus;   // echo, space, send 1, send 2 (L/R each)
    std::array<HalfbandDecimator, 4> decimators;
    bool layerBSilent = true; // layer B's decimators hold nothing but silence

    std::array<InsertFx, 4> slots; // FX 1, FX 2, Send 1, Send 2
    TapeEcho echo;
    SpaceReverb space;
    CutStage cut;
    MonoBass monoBass;
    FourBandEq eq;
    SafetyLimiter limiter;
    MasterSection master;
    std::array<vorn::DcBlocker, 2> outputDcBlock;

    // Controllers and key state.
    float modWheel = 0.0f;
    float pressure = 0.0f;
    float bend = 0.0f;
    bool sustainPedal = false;
    bool previousHold = false;
    std::array<bool, 128> keyDown {};
    std::array<std::atomic<bool>, 128> displayKeys {};
    int heldCount = 0;

    std::array<std::atomic<int>, maxChordNotes> chordNotes {};
    std::atomic<int> chordCount { 0 };

    // The texture: handed over by the processor, read once per call so every voice of the
    // call sees the same sample.
    std::atomic<const TextureSample*> pendingTexture { nullptr };
    const TextureSample* currentTexture = nullptr;
    GrainDisplay grainDisplay;

    // Editor taps.
    std::array<float, scopeSize> scope {};
    std::atomic<std::uint32_t> scopeCounter { 0 };
    std::atomic<int> soundingVoices { 0 };
};
} // namespace vorn::poly
