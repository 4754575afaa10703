// Pictures of the editor with sound in them: the window's timers run on rendered time, so the
// displays follow the sound as they would on screen.

#include "PageTestSupport.h"

#include "VornPolyEditor.h"
#include "ui/gallery/EditorScene.h"

#include <algorithm>

using namespace vorn::poly;
using namespace vorn::poly::test;
using namespace vorn::poly::ui;

namespace
{
/** A component whose timer notes each call in a shared log. */
struct Ticking : juce::Component, juce::Timer
{
    Ticking (char name, int periodMs, std::string& calls) : id (name), log (calls) { startTimer (periodMs); }
    ~Ticking() override { stopTimer(); }
    void timerCallback() override { log += id; }
    char id;
    std::string& log;
};
} // namespace

TEST (SceneClock, FiresEveryTimerOfTheTreeAtItsOwnPeriodInTheOrderTheyFallDue)
{
    std::string log;
    juce::Component root;
    Ticking fast ('f', 16, log), slow ('s', 40, log), stopped ('x', 10, log);
    juce::Component middle;
    root.addChildComponent (fast);
    root.addChildComponent (middle);
    middle.addChildComponent (slow); // hidden and nested, as the pages behind the shown one are
    root.addChildComponent (stopped);
    stopped.stopTimer();

    SceneClock clock (root);
    clock.advance (10.7);
    EXPECT_EQ (log, "");
    clock.advance (10.7); // 21.4 ms
    EXPECT_EQ (log, "f");
    clock.advance (80.0); // to 101.4 ms: 32, 40, 48, 64, 80 twice, 96
    EXPECT_EQ (log, "ffsfffsf") << "in the order they fall due, on a tie the one met first in the tree";
}

TEST (EditorScene, TheDisplaysFollowTheSoundWhileTheClockRuns)
{
    ScopedHome home;
    TempFolder temp;
    VornPolyProcessor processor;
    prepare (processor);
    processor.loadTexture (writeWav (temp.file ("bells.wav"), bells (48000.0, 1.0), 48000.0));
    setReal (processor, pid::tex_level, 0.5f);
    setReal (processor, pid::orbit_run, 1.0f);

    VornPolyEditor editor (processor);
    editor.showPage (4);
    SceneClock clock (editor);
    holdNotes (processor, { 48, 60 }, 2.2, [&] { clock.advance (1000.0 * 512 / 48000.0); });

    // Only a timer that ran can have seen any of this.
    EXPECT_GT (editor.orbitPage.orrery.beat, 4.0) << "the planets turn with ORBIT's clock";
    EXPECT_GT (*std::max_element (editor.orbitPage.orrery.beamFlash.begin(), editor.orbitPage.orrery.beamFlash.end()), 0.0f)
        << "a planet crossed a beam";
    const auto& scope = editor.padPage.xyPad.getScope();
    EXPECT_GT (std::abs (*std::max_element (scope.begin(), scope.end(), [] (float a, float b) { return std::abs (a) < std::abs (b); })), 0.01f)
        << "the trace shows the sound, on a hidden page too";
    EXPECT_GT (editor.synthPage.textureDisplay->visibleGrains(), 0);
    EXPECT_EQ (editor.synthPage.textureDisplay->getPeaks().size(), (size_t) TextureDisplay::maxPeaks);
    processor.keyboardState.allNotesOff (1);
}

TEST (EditorScene, LearnsAChordFromSomeKeysAndHoldsOthersInThePicture)
{
    ScopedHome home;
    ScopedSkin skin (Skin::Space);
    VornPolyProcessor processor;
    prepare (processor);

    EditorScene scene;
    scene.learn = { 48, 55, 60, 64 };
    scene.hold = { 60 };
    scene.seconds = 0.5;
    const auto image = paintEditorScene (processor, scene);

    EXPECT_EQ (processor.engine.getChord(), (std::vector<int> { 48, 55, 60, 64 }));
    EXPECT_GE (real (processor, pid::pad_chord), 0.5f) << "LEARN switched CHORD on";
    EXPECT_TRUE (processor.keyboardState.isNoteOn (1, 60));
    EXPECT_FALSE (processor.keyboardState.isNoteOn (1, 48)) << "the learned keys were let go";
    EXPECT_EQ (processor.engine.getSoundingVoices(), 4) << "the held key plays the chord";

    // The keyboard runs from note 36 at (24, 534) with 36 white keys across 952 units.
    const auto keyColour = [&image] (int whiteKey) { return image.getPixelAt (24 + (int) (((float) whiteKey + 0.5f) * 952.0f / 36.0f), 600); };
    EXPECT_EQ (keyColour (14), palette().accent) << "key 60 is down";
    EXPECT_NE (keyColour (7), palette().accent) << "key 48 is not";
    processor.keyboardState.allNotesOff (1);
}
