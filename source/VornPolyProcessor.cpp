/*
 * Builds one host parameter per table row into a value tree with undo, then on each block copies
 * the parameters' atomic values into `values`, replacing non-finite ones with defaults, and hands
 * them to the engine. MIDI first feeds the CC and program-change map, then goes through the orbit,
 * which tracks held keys, may take the notes for itself and adds its own events. The engine then
 * renders in sub-blocks no longer than the prepared size. A 100 ms timer keeps the effect slots'
 * time effects matched to their types. On the message thread it also frees retired textures and
 * applies MIDI learns, program changes and actions queued by the MIDI map. A replaced texture is
 * kept on a retired list until more than 2000 ms have passed.
 */
#include "VornPolyProcessor.h"

#include "engine/Tempo.h"
#include "engine/TextureFile.h"
#include "patch/FactoryPresets.h"

using namespace vorn::poly;

namespace
{
// Floor for the sub-block size: a host reporting a 16-sample maximum still gets 32-sample
// sub-blocks, while a 512-sample maximum stays 512.
constexpr int minSubBlock = 32;
// Reserved in both MIDI buffers in prepareToPlay, so events added during processBlock fit without
// growing them while they stay under this size.
constexpr int midiReserveBytes = 8192;
constexpr int parameterVersion = 1;
// A retired texture is freed only once more than this many milliseconds have passed since it was
// retired.
constexpr juce::uint32 retiredTextureMs = 2000;

/** A knob of the table: its texts follow the table's unit rules, and typed text that gives no
    finite number ("nan", "loud") leaves it where it is. */
class TableFloatParameter : public juce::AudioParameterFloat
{
public:
    // The text lambda holds `row` by reference, which rests on the table row outliving the
    // parameter.
    TableFloatParameter (const ParamSpec& row, juce::NormalisableRange<float> positions)
        : juce::AudioParameterFloat (
            juce::ParameterID { row.id, parameterVersion }, row.name, positions, row.def,
            juce::AudioParameterFloatAttributes()
                .withLabel (row.unit)
                .withStringFromValueFunction ([&row] (float v, int) { return valueToText (row, v); })),
          spec (row)
    {
    }

private:
    float getValueForText (const juce::String& text) const override
    {
        // textToValue gives an empty optional for text without a finite number; the current value
        // is then converted back, so the knob keeps its position.
        const auto typed = textToValue (spec, text);
        return convertTo0to1 (typed ? *typed : get());
    }

    const ParamSpec& spec; // a row of the table, which lives as long as the program
};

// Int, Bool and Choice rows map onto JUCE's own parameter types. A Bool defaults on when def is at
// least 0.5, and Int casts truncate min, max and def. Float rows fall through to the table-driven
// range below.
std::unique_ptr<juce::RangedAudioParameter> makeParameter (const ParamSpec& spec)
{
    const juce::ParameterID id { spec.id, parameterVersion };

    switch (spec.type)
    {
        case ParamType::Int:
            return std::make_unique<juce::AudioParameterInt> (id, spec.name, (int) spec.min, (int) spec.max, (int) spec.def,
                                                              juce::AudioParameterIntAttributes().withLabel (spec.unit));
        case ParamType::Bool:
            return std::make_unique<juce::AudioParameterBool> (id, spec.name, spec.def >= 0.5f);
        case ParamType::Choice:
            return std::make_unique<juce::AudioParameterChoice> (id, spec.name, spec.choices, (int) spec.def);
        case ParamType::Float:
            break;
    }

    // The range converts with the table's own skew law, not JUCE's built-in skew.
    juce::NormalisableRange<float> range (
        spec.min,
        spec.max,
        [spec] (float, float, float p) { return fromNormalised (spec, p); },
        [spec] (float, float, float v) { return toNormalised (spec, v); });

    // The range's lambdas copy `spec`, while the parameter itself keeps a reference to the table
    // row.
    return std::make_unique<TableFloatParameter> (spec, range);
}
} // namespace

VornPolyProcessor::VornPolyProcessor()
    : juce::AudioProcessor (BusesProperties().withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      tree (*this, &undoManager, "VORN_POLY", createLayout()),
      values (defaultParamValues()),
      defaults (values)
{
    // The engine starts from the table defaults before any block has run.
    engine.setParameters (values);

    // Pointers are cached by table index, so processBlock and setValues reach each parameter
    // without a lookup by ID.
    for (int i = 0; i < numParams; ++i)
    {
        const auto& id = getParamSpec (i).id;
        params[(size_t) i] = tree.getParameter (id);
        raw[(size_t) i] = tree.getRawParameterValue (id);
    }

    orbit.loadPattern (0);

    // The map receives the parameters in table order, so a link code below numParams is a table
    // index, as describeMidiTarget assumes.
    midiMap = std::make_unique<vorn::MidiMap> (std::vector<juce::RangedAudioParameter*> (params.begin(), params.end()),
                                               "VORN VUZO");
    midiMap->loadDefault();

    startTimer (100);
}

VornPolyProcessor::~VornPolyProcessor()
{
    stopTimer();
    // The engine is detached before the texture it points to is destroyed.
    engine.setTexture (nullptr);
}

juce::AudioProcessorValueTreeState::ParameterLayout VornPolyProcessor::createLayout()
{
    juce::AudioProcessorValueTreeState::ParameterLayout layout;
    for (int i = 0; i < numParams; ++i)
        layout.add (makeParameter (getParamSpec (i)));
    return layout;
}

const juce::String VornPolyProcessor::getName() const { return "VORN VUZO"; }
double VornPolyProcessor::getTailLengthSeconds() const { return 8.0; }
bool VornPolyProcessor::acceptsMidi() const { return true; }
bool VornPolyProcessor::producesMidi() const { return false; }
bool VornPolyProcessor::isMidiEffect() const { return false; }
bool VornPolyProcessor::hasEditor() const { return true; }
void VornPolyProcessor::releaseResources() {}

bool VornPolyProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    return layouts.getMainOutputChannelSet() == juce::AudioChannelSet::stereo();
}

void VornPolyProcessor::prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock)
{
    // Brings the slots' time effects in line with their current types before the engine is
    // prepared. The message-thread part runs only if this call happens to be on that thread.
    timerCallback();

    subBlockSize = std::max (maximumExpectedSamplesPerBlock, minSubBlock);
    engine.prepare (sampleRate, subBlockSize);

    const int latency = engine.getLatencySamples();
    // The host is told of a latency change only when the prepared engine reports a different
    // value.
    if (latency != lastLatency)
    {
        lastLatency = latency;
        setLatencySamples (latency);
    }

    orbit.prepare (engine.getHostRate());

    engineMidi.ensureSize (midiReserveBytes);
    subBlockMidi.ensureSize (midiReserveBytes);
    // Held keys are forgotten on every prepare.
    keyboardState.reset();
}

void VornPolyProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    const juce::ScopedNoDenormals noDenormals;
    const int numSamples = buffer.getNumSamples();

    // A host may hand over a NaN or infinite normalised value; the engine only ever sees
    // finite real values, so such a parameter plays at its default until it is set again.
    for (int i = 0; i < numParams; ++i)
    {
        const float v = raw[(size_t) i]->load (std::memory_order_relaxed);
        // Loads are relaxed: each parameter is read on its own, with no ordering between them.
        values[(size_t) i] = std::isfinite (v) ? v : defaults[(size_t) i];
    }
    engine.setParameters (values);

    serveMidiMap (midi);
    // With injection on, notes held on the keyboard state are merged into `midi` before it is
    // routed.
    keyboardState.processNextMidiBuffer (midi, 0, numSamples, true);

    const auto transport = transportFrom (getPlayHead());

    engineMidi.clear();
    routeMidi (midi);
    // The orbit adds its generated events after the routed ones, using the block's transport and
    // values.
    orbit.process (engineMidi, numSamples, transport, values);

    // The engine plays engineMidi directly: the host's buffer is only cleared, never swapped,
    // so the room reserved in prepareToPlay stays ours.
    buffer.clear();
    renderSubBlocks (buffer, transport);

    // Nothing is passed on to the host, since the processor produces no MIDI.
    midi.clear();
}

void VornPolyProcessor::serveMidiMap (const juce::MidiBuffer& midi) noexcept
{
    for (const auto metadata : midi)
    {
        const auto* data = metadata.data;
        // Messages shorter than two bytes are skipped. A CC also needs its value byte, and the low
        // nibble gives the channel, 0 to 15.
        if (metadata.numBytes < 2)
            continue;

        const int status = data[0] & 0xF0;
        if (status == 0xB0 && metadata.numBytes >= 3)
            midiMap->handleController (data[0] & 0x0F, data[1], data[2]);
        else if (status == 0xC0)
            midiMap->handleProgramChange (data[1]);
    }
}

PolyEngine::Transport VornPolyProcessor::transportFrom (juce::AudioPlayHead* head) noexcept
{
    PolyEngine::Transport t;

    if (head != nullptr)
    {
        if (const auto position = head->getPosition())
        {
            if (const auto bpm = position->getBpm())
                t.bpm = *bpm;
            if (const auto ppq = position->getPpqPosition())
                t.ppq = *ppq;
            t.playing = position->getIsPlaying();
        }
    }

    return t;
}

void VornPolyProcessor::routeMidi (const juce::MidiBuffer& midi) noexcept
{
    // With the orbit running and source 0, played notes only steer the orbit: they are marked held
    // but not passed to the engine. Other messages always pass.
    const bool orbitKeys = values[pid::orbit_run] >= 0.5f && nearestInt (values[pid::orbit_source]) == 0;

    for (const auto metadata : midi)
    {
        const MidiBytes message (metadata.data, metadata.numBytes);
        if (message.isNoteOn() || message.isNoteOff())
        {
            orbit.setKeyHeld (message.data1, message.isNoteOn());
            if (orbitKeys)
                continue;
        }

        engineMidi.addEvent (metadata.data, metadata.numBytes, metadata.samplePosition);
    }

    orbit.updateHeldList (values);
}

void VornPolyProcessor::renderSubBlocks (juce::AudioBuffer<float>& buffer, PolyEngine::Transport transport) noexcept
{
    const int numSamples = buffer.getNumSamples();
    // With fewer than two channels nothing is rendered and the buffer stays cleared.
    if (buffer.getNumChannels() < 2)
        return;

    if (numSamples <= subBlockSize)
    {
        juce::AudioBuffer<float> view (buffer.getArrayOfWritePointers(), 2, 0, numSamples);
        engine.process (view, engineMidi, transport);
        return;
    }

    // If the host rate is 48000 and a beat lasts 0.5 s, this is 1/24000 beat per sample, so a
    // 512-sample sub-block advances ppq by about 0.0213.
    const double beatsPerSample = 1.0 / (engine.getHostRate() * beatSeconds (transport.bpm));

    // For 1000 samples and a size of 512, the sub-blocks are 0 to 511 and 512 to 999 (488
    // samples). Each event is restamped relative to its sub-block's start.
    for (int start = 0; start < numSamples; start += subBlockSize)
    {
        const int length = std::min (subBlockSize, numSamples - start);

        subBlockMidi.clear();
        for (const auto metadata : engineMidi)
            if (metadata.samplePosition >= start && metadata.samplePosition < start + length)
                subBlockMidi.addEvent (metadata.data, metadata.numBytes, metadata.samplePosition - start);

        juce::AudioBuffer<float> view (buffer.getArrayOfWritePointers(), 2, start, length);
        engine.process (view, subBlockMidi, transport);
        transport.ppq += length * beatsPerSample;
    }
}

void VornPolyProcessor::timerCallback()
{
    // Slot index 0 to 3 maps to fx1, fx2, send1 and send2 in that order.
    static constexpr int slotTypes[] = { pid::fx1_type, pid::fx2_type, pid::send1_type, pid::send2_type };
    for (int slot = 0; slot < PolyEngine::numSlots; ++slot)
        engine.getSlot (slot).ensureTimeEffects (nearestInt (raw[(size_t) slotTypes[slot]]->load()));

    auto* mm = juce::MessageManager::getInstanceWithoutCreating();
    if (mm == nullptr || ! mm->isThisTheMessageThread())
        return;

    // Only here, where textures are loaded, so the retired list has one thread.
    freeRetiredTextures (juce::Time::getMillisecondCounter());

    // `learned` holds the key plus one, with 0 meaning none, and exchange makes each learn report
    // once. The key packs channel times 128 plus CC, so key 265 reads as CC 9, channel 3. Links
    // store the code plus one.
    if (const int learnedKey = midiMap->learned.exchange (0); learnedKey >= 1)
    {
        const int key = learnedKey - 1;
        const int code = midiMap->links[(size_t) key].load() - 1;
        midiMap->saveDefault();
        status ("MIDI  |  " + describeMidiTarget (code) + "  <  CC " + juce::String (key % 128) + ", CHANNEL "
                + juce::String (key / 128 + 1));
    }

    // Both queues use -1 for nothing pending, and exchange consumes them.
    const int action = midiMap->pendingAction.exchange (-1);
    const int program = midiMap->pendingProgram.exchange (-1);
    const int count = getNumPrograms();

    // A program number outside the preset list is ignored.
    if (program >= 0 && program < count)
    {
        loadFactoryPreset (program);
        status ("MIDI  |  PROGRAM " + juce::String (program) + "  |  " + presetName.toUpperCase());
    }

    if (action == 1 || action == 2)
    {
        // Steps wrap around: with 10 presets, next from 9 loads 0 and previous from 0 loads 9.
        loadFactoryPreset (action == 1 ? (currentProgram + 1) % count : (currentProgram + count - 1) % count);
        status ("MIDI  |  " + presetName.toUpperCase());
    }
    else if (action == 0)
    {
        // Only a flag is set here; the MIDI-triggered roll itself is left to the editor's timer.
        randomRequested = true;
    }
}

bool VornPolyProcessor::loadTexture (const juce::File& file)
{
    // If the file cannot be read, the current texture stays in place and false is returned.
    auto sample = readTextureFile (file);
    if (sample == nullptr)
        return false;

    // The old sample goes to the retired list rather than being freed at once, and the engine is
    // pointed at the new one only after that.
    retireTexture();
    texture = std::move (sample);
    engine.setTexture (texture.get());
    texturePath = file.getFullPathName();
    missingTexturePath = {};
    return true;
}

void VornPolyProcessor::retireTexture()
{
    // The engine is detached first, then the sample is timestamped for later freeing.
    engine.setTexture (nullptr);
    if (texture != nullptr)
        retiredTextures.push_back ({ std::move (texture), juce::Time::getMillisecondCounter() });
}

// Example: a texture retired at 4294967000 with now at 1704 gives an unsigned difference of 2000,
// which is not above 2000, so it is kept.
void VornPolyProcessor::freeRetiredTextures (juce::uint32 nowMs)
{
    // Unsigned differences stay right across the counter's wrap.
    std::erase_if (retiredTextures, [nowMs] (const RetiredTexture& r) { return nowMs - r.retiredMs > retiredTextureMs; });
}

void VornPolyProcessor::status (const juce::String& text)
{
    // Without a listener, status text is dropped.
    if (onStatus)
        onStatus (text);
}

void VornPolyProcessor::setValues (const ParamValues& newValues, const juce::String& name)
{
    // The value tree follows the parameters on a timer; copying the state flushes it now, so
    // earlier edits stay in their own step and these land in this one.
    tree.copyState();
    undoManager.beginNewTransaction (name);

    for (int i = 0; i < numParams; ++i)
    {
        auto& param = *params[(size_t) i];
        const auto& spec = getParamSpec (i);
        const float current = raw[(size_t) i]->load();
        // Values from files and hosts may be anything: NaN counts as the default, the rest is
        // clamped into the range.
        const float wanted = newValues[(size_t) i];
        // NaN becomes the default, and infinities are clamped to min or max.
        const float target = std::isnan (wanted) ? spec.def : juce::jlimit (spec.min, spec.max, wanted);

        // Relative above 1: float values in the thousands cannot resolve an absolute 1e-6, and
        // a parameter that only went through the normalised round trip has not changed. A
        // switch left between its positions has the right value but not the right position.
        const float position = param.convertTo0to1 (target);
        // For a target of 2000, the tolerance is 0.002, so a current value of 2000.001 counts as
        // unchanged. The second test still moves a switch whose position lags its value.
        if (std::abs (target - current) > 1.0e-6f * std::max (1.0f, std::abs (target))
            || std::abs (param.getValue() - position) > positionTolerance)
        {
            param.beginChangeGesture();
            param.setValueNotifyingHost (position);
            param.endChangeGesture();
        }
    }

    // Flushes the changes just made into the transaction opened above.
    tree.copyState();
}

juce::String VornPolyProcessor::describeMidiTarget (int code) const
{
    // Codes below numParams are parameters, and codes from actionBase onward are map actions.
    // Anything else gives an empty name.
    if (code >= 0 && code < numParams)
        return getParamSpec (code).name.toUpperCase();
    if (code >= vorn::MidiMap::actionBase && code < vorn::MidiMap::actionBase + vorn::MidiMap::numActions)
        return vorn::MidiMap::getMidiActionName (code - vorn::MidiMap::actionBase);
    return {};
}

int VornPolyProcessor::getNumPrograms() { return (int) getFactoryPresets().size(); }
int VornPolyProcessor::getCurrentProgram() { return currentProgram; }
void VornPolyProcessor::setCurrentProgram (int index) { loadFactoryPreset (index); }
void VornPolyProcessor::changeProgramName (int, const juce::String&) {}

const juce::String VornPolyProcessor::getProgramName (int index)
{
    const auto& presets = getFactoryPresets();
    // The unsigned cast makes a negative index out of range, so it gets an empty name.
    return (unsigned) index < presets.size() ? presets[(size_t) index].name : juce::String();
}

