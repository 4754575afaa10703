/*
 * Tests the switch between a randomised sound and the sound held before the first roll. The
 * fixture's roll runs randomizeParts on the current values and applies the result with its name
 * through applyRandom, which makes each roll an undo step. setCutoff makes an ordinary edit named
 * EDIT, and expectSound compares every parameter within a tolerance that grows with the value. The
 * tests show that the original survives several rolls, edits after a roll stay on the random side,
 * a roll made while showing the original starts a new series there, and loading a factory preset
 * drops the stored original.
 */
#include "VornPolyProcessor.h"
#include "patch/HistoryNames.h"
#include "patch/Randomizer.h"

#include <gtest/gtest.h>

using namespace vorn::poly;

namespace
{
struct RandomSwitch : ::testing::Test
{
    // randomizeParts fills name, and the same name becomes the label of the undo step.
    ParamValues roll (const juce::StringArray& parts)
    {
        juce::String name;
        const auto rolled = randomizeParts (processor.currentValues(), parts, 1.0f, random, name);
        processor.applyRandom (rolled, name);
        return processor.currentValues();
    }

    void setCutoff (float hz)
    {
        auto v = processor.currentValues();
        v[(size_t) pid::filter_cutoff] = hz;
        processor.setValues (v, historyName ("EDIT"));
    }

    void expectSound (const ParamValues& expected, const char* what)
    {
        const auto now = processor.currentValues();
        for (int i = 0; i < numParams; ++i)
            ASSERT_NEAR (now[(size_t) i], expected[(size_t) i], 1.0e-4f * std::max (1.0f, std::abs (expected[(size_t) i])))
                << getParamSpec (i).id << ": " << what;
    }

    // Reads the label from the newest undo description.
    juce::String lastStep() const { return historyLabelOf (processor.undoManager.getUndoDescription()); }

    VornPolyProcessor processor;
    // A fixed seed gives the same rolls on every run.
    juce::Random random { 42 };
};
} // namespace

TEST_F (RandomSwitch, OriginalIsTheSoundBeforeTheFirstRollAndBackToRandomTheLastRoll)
{
    EXPECT_FALSE (processor.hasRandomOriginal());
    const auto before = processor.currentValues();
    roll ({ "OSC", "FILTER" });
    EXPECT_EQ (lastStep(), "RANDOM  OSC + FILTER");
    const auto second = roll ({ "ENV", "MOD" });

    processor.switchRandomOriginal();
    EXPECT_TRUE (processor.isShowingRandomOriginal());
    EXPECT_EQ (lastStep(), "ORIGINAL");
    expectSound (before, "ORIGINAL");

    processor.switchRandomOriginal();
    EXPECT_FALSE (processor.isShowingRandomOriginal());
    EXPECT_EQ (lastStep(), "BACK TO RANDOM");
    expectSound (second, "BACK TO RANDOM");

    // The step before BACK TO RANDOM is ORIGINAL, so undoing it brings back the sound from before
    // the first roll.
    processor.undoManager.undo();
    expectSound (before, "undo of BACK TO RANDOM");
}

TEST_F (RandomSwitch, EditsAfterARollStayOnItsSide)
{
    roll ({ "FILTER" });
    setCutoff (321.0f);
    const auto edited = processor.currentValues();

    processor.switchRandomOriginal();
    processor.switchRandomOriginal();
    expectSound (edited, "BACK TO RANDOM keeps the edited cutoff");
}

TEST_F (RandomSwitch, ARollFromTheOriginalStartsANewSeriesThere)
{
    roll ({ "FILTER" });
    processor.switchRandomOriginal();
    setCutoff (555.0f);
    const auto newOriginal = processor.currentValues();

    roll ({ "SPACE" });
    EXPECT_FALSE (processor.isShowingRandomOriginal());
    processor.switchRandomOriginal();
    expectSound (newOriginal, "ORIGINAL after a roll made from the original");
}

TEST_F (RandomSwitch, LoadingASoundForgetsTheRolls)
{
    roll ({ "OSC" });
    ASSERT_TRUE (processor.hasRandomOriginal());
    processor.loadFactoryPreset (0);
    EXPECT_FALSE (processor.hasRandomOriginal());

    const auto loaded = processor.currentValues();
    processor.switchRandomOriginal();
    // With no original stored, switching leaves the loaded values as they are and does not enter
    // the original view.
    expectSound (loaded, "ORIGINAL is impossible until the next roll");
    EXPECT_FALSE (processor.isShowingRandomOriginal());
}
