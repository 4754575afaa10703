/*
 * Checks that a sound survives being saved. Each factory preset is written to a host state blob
 * and read into a fresh processor, which must give equal values and material and bit-identical
 * audio; a user preset file must bring back the values it saved. prepared makes a processor ready
 * at 48 kHz with 512-sample blocks. renderSeeded fixes the random seed and plays a three-note
 * chord for half a second, so two processors can be compared with memcmp.
 */
#include "patch/FactoryPresets.h"
#include "support/Render.h"

#include <gtest/gtest.h>

using namespace vorn::poly;

namespace
{
std::unique_ptr<VornPolyProcessor> prepared()
{
    auto p = std::make_unique<VornPolyProcessor>();
    p->prepareToPlay (48000.0, 512);
    return p;
}

juce::AudioBuffer<float> renderSeeded (VornPolyProcessor& p)
{
    p.engine.setRandomSeed (77);
    // Notes 48, 55 and 62 start at samples 0, 100 and 200 and all stop at 9000, within 24000
    // samples.
    return vorn::test::renderProcessor (p, 48000 / 2, { vorn::test::noteOn (0, 48), vorn::test::noteOn (100, 55), vorn::test::noteOn (200, 62),
                                                        vorn::test::noteOff (9000, 48), vorn::test::noteOff (9000, 55), vorn::test::noteOff (9000, 62) });
}
} // namespace

TEST (RoundTrip, EveryFactoryPresetSurvivesTheHostBlob)
{
    for (int i = 0; i < (int) getFactoryPresets().size(); ++i)
    {
        SCOPED_TRACE (getFactoryPresets()[(size_t) i].name.toStdString());
        auto original = prepared();
        original->loadFactoryPreset (i);

        juce::MemoryBlock blob;
        original->getStateInformation (blob);
        auto restored = prepared();
        restored->setStateInformation (blob.getData(), (int) blob.getSize());

        EXPECT_EQ (restored->currentValues(), original->currentValues());
        auto expected = original->currentMaterial();
        expected.program = restored->currentProgram; // the host blob does not carry the program
        EXPECT_EQ (restored->currentMaterial(), expected);

        const auto a = renderSeeded (*original);
        const auto b = renderSeeded (*restored);
        for (int ch = 0; ch < 2; ++ch)
            ASSERT_EQ (0, std::memcmp (a.getReadPointer (ch), b.getReadPointer (ch), sizeof (float) * (size_t) a.getNumSamples()))
                << "channel " << ch;
    }
}

TEST (RoundTrip, AUserPresetGivesBackTheSameValues)
{
    auto p = prepared();
    p->loadFactoryPreset (1);
    auto& reso = p->param (pid::filter_reso);
    reso.setValueNotifyingHost (reso.convertTo0to1 (0.61f));
    const auto values = p->currentValues();

    const auto file = juce::File::createTempFile ("vornpoly");
    ASSERT_TRUE (p->saveUserPreset (file));
    auto q = prepared();
    // The file is read back, and later deleted, under the vornpoly extension, the form
    // saveUserPreset writes.
    ASSERT_TRUE (q->loadUserPreset (file.withFileExtension ("vornpoly")));
    EXPECT_EQ (q->currentValues(), values);
    file.withFileExtension ("vornpoly").deleteFile();
}
