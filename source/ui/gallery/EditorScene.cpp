#include "ui/gallery/EditorScene.h"

#include "VornPolyEditor.h"
#include "ui/gallery/PageScene.h"

namespace vorn::poly::ui
{
namespace
{
constexpr double learnSeconds = 0.1;          // long enough for the engine to show the keys as held
constexpr float creditsShownSeconds = 60.0f; // every line of the credits has faded in

void openPanel (VornPolyEditor& editor, const juce::String& panel)
{
    if (panel == "random")
        editor.toggleRandomDock();
    else if (panel == "reset")
        editor.toggleResetPanel();
    else if (panel == "history")
        editor.toggleHistory();
    else if (panel == "credits")
    {
        editor.showCredits();
        editor.thanksPage.elapsed = creditsShownSeconds;
    }
}
} // namespace

juce::Image paintEditorScene (VornPolyProcessor& processor, const EditorScene& scene, const std::function<void()>& eachBlock)
{
    VornPolyEditor editor (processor);
    editor.applySkin (scene.skin, false);
    editor.setScale (scene.scale);
    editor.showPage (scene.page);
    editor.synthPage.showLayer (scene.synthView);

    SceneClock clock (editor);
    const auto tick = [&]
    {
        if (eachBlock)
            eachBlock();
        clock.advance (1000.0 * processor.getBlockSize() / processor.getSampleRate());
    };

    if (! scene.learn.empty())
    {
        holdNotes (processor, scene.learn, learnSeconds, tick);
        editor.padPage.learnChord();

        // Every learned key is let go, so a key held next is struck anew and plays the chord.
        for (const int key : scene.learn)
            processor.keyboardState.noteOff (1, key, 0.0f);
    }
    holdNotes (processor, scene.hold, scene.seconds, tick);

    openPanel (editor, scene.panel);
    editor.timerCallback();

    juce::Image image (juce::Image::ARGB, editor.getWidth(), editor.getHeight(), true, juce::SoftwareImageType());
    juce::Graphics g (image);
    editor.paintEntireComponent (g, true);
    return image;
}
} // namespace vorn::poly::ui
