#pragma once

#include "VornPolyProcessor.h"
#include "ui/LookAndFeel.h"
#include "ui/controls/IconKey.h"
#include "ui/controls/Learnable.h"
#include "ui/controls/SkinButton.h"
#include "ui/pages/FxPage.h"
#include "ui/pages/ModPage.h"
#include "ui/pages/OrbitPage.h"
#include "ui/pages/PadPage.h"
#include "ui/pages/SynthPage.h"
#include "ui/panels/HistoryPanel.h"
#include "ui/panels/RandomDock.h"
#include "ui/shell/EditorSettings.h"
#include "ui/shell/SkyCache.h"
#include "ui/thanks/NameSpot.h"
#include "ui/thanks/ThanksPage.h"

#include <array>
#include <memory>

/** The plug-in's window: a 1000 x 640 design surface scaled as a whole, with the header
    (title, voice meter, status line, preset browser, SAVE, the icon keys and the page
    tabs), the five pages and the overlay panels. It hears every mouse event of its children
    to offer the MIDI menu and to name undo steps after gestures, takes the editor-wide
    shortcuts, and loads sample files dropped anywhere on it. */
class VornPolyEditor : public juce::AudioProcessorEditor,
                       public juce::FileDragAndDropTarget,
                       public juce::Timer,
                       private juce::KeyListener
{
public:
    static constexpr int designWidth = 1000;
    static constexpr int designHeight = 640;
    static constexpr int numPages = 5;

    explicit VornPolyEditor (VornPolyProcessor& processor);
    ~VornPolyEditor() override;

    /** Shows page `index` (0 PAD, 1 SYNTH, 2 MOD, 3 FX, 4 ORBIT) and lights its tab. */
    void showPage (int index);

    /** Switches every colour to `skin`; `store` keeps it in the settings for the next time. */
    void applySkin (vorn::poly::Skin skin, bool store);

    /** Places the children of the design surface. */
    void layoutContent();

    void showViewMenu();
    void showPresetMenu();
    void savePreset();
    void showMidiLinks();

    /** The overlay panels open and close with these. */
    void toggleRandomDock();
    void toggleResetPanel();
    void toggleHistory();

    /** Shows the credits page over the whole surface. */
    void showCredits();

    /** Names the newest undo step after the last mouse gesture, when nothing named it. */
    void nameGesture();

    /** Shows `text` on the status line for four seconds. */
    void setStatus (const juce::String& text);

    /** The status line as a callback, for pages and panels. */
    std::function<void (const juce::String&)> statusReporter();

    /** What the menus and the save dialog do with their answers. */
    void viewMenuChosen (int result);
    void presetMenuChosen (int result, const juce::Array<juce::File>& userFiles);
    void saveChosenFile (const juce::File& chosen);

    /** Scales the design surface to `scale` (clamped to 0.7 .. 1.75). */
    void setScale (double scale);

    int getCurrentPage() const noexcept { return currentPage; }
    const juce::String& getStatus() const noexcept { return status; }
    vorn::poly::ui::EditorSettings* getSettings() const noexcept { return settings.get(); }

    void paint (juce::Graphics& g) override;
    void resized() override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    bool keyPressed (const juce::KeyPress& key) override;

    bool isInterestedInFileDrag (const juce::StringArray& files) override;
    void fileDragEnter (const juce::StringArray& files, int x, int y) override;
    void fileDragExit (const juce::StringArray& files) override;
    void filesDropped (const juce::StringArray& files, int x, int y) override;

    /** Every 83 ms: the meter, the preset name, the MIDI-triggered roll, MIDI learn's key
        light, learned links and the status line's time-out. Repaints only what changed. */
    void timerCallback() override;

    /** The design surface: paints the header over the editor's backdrop and holds every
        control, page and panel. */
    class Content : public juce::Component
    {
    public:
        explicit Content (VornPolyEditor& owner);
        void paint (juce::Graphics& g) override;

    private:
        VornPolyEditor& editor;
    };

    VornPolyProcessor& processor;
    vorn::poly::LookAndFeel lookAndFeel;
    Content content;

    vorn::poly::ui::Learnable<juce::TextButton> prevButton { "<" }, nextButton { ">" };
    juce::TextButton presetButton, saveButton { "SAVE" };
    vorn::poly::ui::IconKey midiButton;
    vorn::poly::ui::SkinButton skinButton;
    vorn::poly::ui::Learnable<vorn::poly::ui::IconKey> randomKey, undoKey, redoKey, historyKey, resetKey;
    juce::TooltipWindow tooltipWindow;
    vorn::thanks::NameSpot titleSpot;
    vorn::thanks::Page thanksPage;
    std::array<juce::TextButton, numPages> tabs;

    vorn::poly::ui::PadPage padPage;
    vorn::poly::ui::SynthPage synthPage;
    vorn::poly::ui::ModPage modPage;
    vorn::poly::ui::FxPage fxPage;
    vorn::poly::ui::OrbitPage orbitPage;

    std::unique_ptr<vorn::poly::ui::RandomDock> randomDock, resetPanel;
    std::unique_ptr<vorn::poly::ui::HistoryPanel> historyPanel;

private:
    std::array<juce::Component*, numPages> pages();
    void wireActions();
    void loadNeighbour (int step);
    void undoStep (bool redo);
    void handleEscape();
    bool cancelLearnOnEscape (const juce::KeyPress& key);

    /** Heard before an open panel's own keys: Escape cancels a waiting MIDI learn first. */
    bool keyPressed (const juce::KeyPress& key, juce::Component* originatingComponent) override;
    void rollFromMidi();
    void showMidiMenu (juce::Component& target, int code);
    void openPanel (juce::Component& panel, juce::Button& key);
    void closeRandomDock();
    void closeResetPanel();
    void closeHistory();
    void closePanel (std::unique_ptr<vorn::poly::ui::RandomDock>& panel, juce::Button& key, const juce::String& settingsKey);
    juce::PropertiesFile* settingsFile() const;
    void startGesture();
    std::uint64_t linksFingerprint() const;

    std::unique_ptr<vorn::poly::ui::EditorSettings> settings;
    std::unique_ptr<juce::FileChooser> chooser;
    vorn::poly::ParamValues gestureStart {};
    int gestureCount = 0;
    int currentPage = 0;
    int shownVoices = 0;
    std::uint64_t linksHash = 0;
    juce::String status;
    juce::uint32 statusTime = 0;
    juce::Random random;
    vorn::poly::ui::SkyCache sky;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VornPolyEditor)
};
