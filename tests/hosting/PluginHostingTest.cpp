// Loads the built VST3 and LV2 bundles through JUCE's own plug-in hosting and checks what
// hosts and strict validators check.

#include "patch/PolyParams.h"
#include "support/AllocationGuard.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

#include <X11/Xlib.h>

#include <atomic>
#include <cmath>
#include <thread>

using namespace vorn::poly;

namespace
{
const juce::String lv2Uri { "urn:kestrimo:vorn-vuzo" };

struct Bundle
{
    const char* format;
    const char* path;
};

std::unique_ptr<juce::AudioPluginFormat> makeFormat (const juce::String& name)
{
    if (name == "VST3")
        return std::make_unique<juce::VST3PluginFormat>();
    return std::make_unique<juce::LV2PluginFormat>();
}

class Hosting : public ::testing::TestWithParam<Bundle>
{
protected:
    std::unique_ptr<juce::AudioPluginInstance> load (double rate = 48000.0, int block = 256)
    {
        auto format = makeFormat (GetParam().format);
        juce::OwnedArray<juce::PluginDescription> found;
        const auto file = juce::File (GetParam().path).getFullPathName();

        // LV2 plug-ins are found by URI in a search path, VST3 by their bundle.
        if (juce::String (GetParam().format) == "LV2")
        {
            format->searchPathsForPlugins (juce::FileSearchPath (juce::File (file).getParentDirectory().getFullPathName()), false, false);
            format->findAllTypesForFile (found, lv2Uri);
        }
        else
        {
            format->findAllTypesForFile (found, file);
        }
        if (found.isEmpty())
        {
            ADD_FAILURE() << "no plug-in found in " << file;
            return nullptr;
        }

        juce::String error;
        auto instance = format->createInstanceFromDescription (*found[0], rate, block, error);
        EXPECT_NE (instance, nullptr) << error;
        if (instance != nullptr)
        {
            instance->enableAllBuses();
            instance->prepareToPlay (rate, block);
        }
        return instance;
    }

    static juce::MemoryBlock stateOf (juce::AudioPluginInstance& p)
    {
        juce::MemoryBlock block;
        p.getStateInformation (block);
        return block;
    }
};

/** A hosted parameter by its name (LV2 hosts order them by symbol, not by index). */
juce::AudioProcessorParameter& byName (juce::AudioPluginInstance& p, const juce::String& name)
{
    for (auto* param : p.getParameters())
        if (param->getName (100) == name)
            return *param;
    throw std::runtime_error ("no parameter named " + name.toStdString());
}

bool clean (const juce::AudioBuffer<float>& b)
{
    for (int ch = 0; ch < b.getNumChannels(); ++ch)
        for (int i = 0; i < b.getNumSamples(); ++i)
        {
            const float x = b.getSample (ch, i);
            if (! std::isfinite (x) || std::fpclassify (x) == FP_SUBNORMAL || std::abs (x) >= 1.0f)
                return false;
        }
    return true;
}
} // namespace

TEST_P (Hosting, ShowsItsNameParametersAndStereoOutput)
{
    auto p = load();
    ASSERT_NE (p, nullptr);

    EXPECT_EQ (p->getName(), "VORN VUZO");
    EXPECT_TRUE (p->acceptsMidi());
    EXPECT_EQ (p->getTotalNumInputChannels(), 0);
    EXPECT_EQ (p->getTotalNumOutputChannels(), 2);

    // Every automatable parameter but the wrapper's own is one of the synth's 194. A VST3
    // host lists them in table order, then the wrapper's hidden MIDI-controller parameters
    // (VST3 delivers controllers only that way); an LV2 host lists ports by symbol.
    const auto& params = p->getParameters();
    juce::StringArray names;
    // The VST3 wrapper also adds its program-change parameter, since the synth has programs.
    const bool vst3 = juce::String (GetParam().format) == "VST3";
    for (auto* param : params)
        if (param->isAutomatable() && param != p->getBypassParameter() && ! (vst3 && param->getName (100) == "Program"))
            names.add (param->getName (100));

    ASSERT_EQ (names.size(), numParams);
    for (int i = 0; i < numParams; ++i)
    {
        if (juce::String (GetParam().format) == "VST3")
            EXPECT_EQ (names[i], getParamSpec (i).name) << "parameter " << i;
        else
            EXPECT_TRUE (names.contains (getParamSpec (i).name)) << getParamSpec (i).name;
    }
}

TEST_P (Hosting, RendersMidiCleanlyAndWithoutAllocating)
{
    auto p = load (48000.0, 256);
    ASSERT_NE (p, nullptr);

    juce::AudioBuffer<float> buffer (2, 256);
    juce::MidiBuffer midi;
    midi.ensureSize (1024);

    for (int block = 0; block < 200; ++block)
    {
        buffer.clear();
        midi.clear();
        if (block % 20 == 0)
            midi.addEvent (juce::MidiMessage::noteOn (1, 48 + block / 20, 0.9f), 17);
        if (block % 20 == 10)
            midi.addEvent (juce::MidiMessage::noteOff (1, 48 + block / 20), 3);

        // The host's own wrapper may allocate the first time round; from then on nothing may.
        vorn::test::AllocationGuard guard;
        p->processBlock (buffer, midi);
        if (block > 2)
        {
            EXPECT_EQ (guard.count(), 0u) << "block " << block;
        }
        ASSERT_TRUE (clean (buffer)) << "block " << block;
    }

    // An LV2 host may hand over more than it announced. VST3 forbids it (its wrapper copies
    // through buffers of the announced size), so only LV2 is asked.
    if (juce::String (GetParam().format) != "LV2")
        return;

    juce::AudioBuffer<float> large (2, 1000);
    large.clear();
    midi.clear();
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, 0.9f), 900);
    p->processBlock (large, midi);
    EXPECT_TRUE (clean (large));
}

TEST_P (Hosting, StateRoundTripIsByteIdentical)
{
    auto first = load();
    ASSERT_NE (first, nullptr);
    byName (*first, "Cutoff").setValueNotifyingHost (0.3f);
    byName (*first, "Unison").setValueNotifyingHost (0.5f);
    byName (*first, "Space Type").setValueNotifyingHost (1.0f);
    const auto saved = stateOf (*first);

    auto second = load();
    ASSERT_NE (second, nullptr);
    second->setStateInformation (saved.getData(), (int) saved.getSize());
    EXPECT_EQ (stateOf (*second), saved);
    EXPECT_NEAR (byName (*second, "Cutoff").getValue(), 0.3f, 2e-3f) << "LV2 hosts step their controls";
}

TEST_P (Hosting, ParametersMovedFromAnotherThreadWhileAudioRuns)
{
    auto p = load (44100.0, 128);
    ASSERT_NE (p, nullptr);

    std::atomic<bool> running { true };
    std::thread automation ([&] {
        juce::Random random (7);
        auto& params = p->getParameters();
        while (running)
            params[random.nextInt (numParams)]->setValueNotifyingHost (random.nextFloat());
    });

    juce::AudioBuffer<float> buffer (2, 128);
    juce::MidiBuffer midi;
    bool allClean = true;
    for (int block = 0; block < 1500; ++block)
    {
        buffer.clear();
        midi.clear();
        if (block % 7 == 0)
            midi.addEvent (juce::MidiMessage::noteOn (1, 36 + block % 60, 1.0f), 0);
        p->processBlock (buffer, midi);
        allClean = allClean && clean (buffer);
    }

    running = false;
    automation.join();
    EXPECT_TRUE (allClean);
}

TEST_P (Hosting, OpensItsOwnEditorAgainAndAgain)
{
    // Without a window manager some window properties name atoms that do not exist; hosts
    // ignore such errors, and so does this one.
    XSetErrorHandler ([] (Display*, XErrorEvent*) { return 0; });

    auto p = load();
    ASSERT_NE (p, nullptr);
    ASSERT_TRUE (p->hasEditor());

    // The host's frame takes the size the synth's editor asks for: its 1000 x 640 surface at
    // whatever size the player keeps, never JUCE's generic list of sliders.
    for (int i = 0; i < 5; ++i)
    {
        std::unique_ptr<juce::AudioProcessorEditor> editor (p->createEditorIfNeeded());
        ASSERT_NE (editor, nullptr);
        EXPECT_GE (editor->getWidth(), 700);
        EXPECT_LE (editor->getWidth(), 1750);
        EXPECT_NEAR ((double) editor->getWidth() / editor->getHeight(), 1.5625, 0.01);
        editor.reset();
    }
}

INSTANTIATE_TEST_SUITE_P (Formats, Hosting,
                          ::testing::Values (Bundle { "VST3", VORN_VST3_BUNDLE }, Bundle { "LV2", VORN_LV2_BUNDLE }),
                          [] (const auto& test) { return std::string (test.param.format); });
