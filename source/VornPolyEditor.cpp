/*
 * The plugin window: a content component of fixed design size holds the header controls, five tabs
 * and their pages, plus optional random, reset and history panels, and one scale transform fits it
 * to the editor's size. wireActions connects the buttons to methods that load or save presets,
 * toggle panels, step the processor's undo manager or open menus whose choices return
 * asynchronously through SafePointers. An 83 ms timer polls the processor for voice count, preset
 * name, MIDI-requested rolls, learn state and link changes, and repaints only what changed. A
 * mouse press opens an undo transaction as a gesture and the release names it from the values
 * before and after. Keys, escape and file drops feed into the same methods.
 */
#include "VornPolyEditor.h"

#include "patch/HistoryNames.h"
#include "patch/Randomizer.h"
#include "patch/StateTree.h"
#include "ui/panels/DockRoles.h"
#include "ui/shell/GestureLabel.h"
#include "ui/shell/HeaderPaint.h"
#include "ui/shell/MidiMenus.h"
#include "ui/shell/PresetMenu.h"
#include "ui/shell/SampleDrop.h"
#include "ui/shell/ViewMenu.h"

using namespace vorn::poly;
using namespace vorn::poly::ui;

namespace
{
// Polling interval of timerCallback.
constexpr int timerMs = 83;
constexpr int tooltipDelayMs = 650;
// Delay before the second nameGesture after a mouse release.
constexpr int secondNamingMs = 300;
// A status line is cleared this long after it was set, unless MIDI learn is active.
constexpr juce::uint32 statusShowsMs = 4000;
constexpr int presetMenuWidth = 260;

// Both limits keep the aspect ratio below: 700 / 448 and 1750 / 1120 are each 1.5625.
constexpr int minWidth = 700, minHeight = 448, maxWidth = 1750, maxHeight = 1120;
constexpr double aspectRatio = 1.5625;

// Action codes stored on controls as "midiTarget"; mouseDown reads them to offer a MIDI menu for
// that control.
constexpr int randomCode = vorn::MidiMap::actionBase;
constexpr int nextCode = vorn::MidiMap::actionBase + 1;
constexpr int previousCode = vorn::MidiMap::actionBase + 2;

struct Tab
{
    const char* text;
    const char* tip;
};

// Indexed by page number, in the same order as pages().
const Tab tabTable[] = {
    { "PAD", "PAD: six big macros, the XY pad, HOLD / FREEZE / CHORD. A pad in two minutes." },
    { "SYNTH", "SYNTH: the oscillators, SUB, NOISE, TEXTURE, the filters and envelopes, the voices." },
    { "MOD", "MOD: the LFOs and the MOD matrix (what moves what)." },
    { "FX", "FX: the inserts, sends, ECHO, SPACE, EQ and the master." },
    { "ORBIT", "ORBIT: planets circle a sun and play a note each time they cross a beam." },
};

const juce::String randomTip = "RANDOM: pick what changes (OSC, FILTER, ENV, FX ...) and how much, then ROLL";
const juce::String historyTip = "HISTORY: every change, newest at the top; click one to go back to it";
const juce::String resetTip = "RESET: choose what to reset (SOUND ONLY, ALL BUT NOTES + SAMPLE, EVERYTHING, or part by part). "
                              "Everything else stays; UNDO takes it back. The skin and size always stay";
const juce::String midiTip = "MIDI: what your controller is linked to. Right-click any knob, switch or button > MIDI LEARN; "
                             "PROGRAM CHANGE picks a preset";
const juce::String skinTip = "SKIN (SPACE / VORN) and SIZE (70 to 175 %). You can also drag the bottom-right corner.";
const juce::String titleTip = "THANK YOU: the people behind this";

/** Runs `close` on the message loop's next turn: a panel asks to close from its own button or
    key handler, which must not delete it while it runs. */
std::function<void()> closeLater (juce::Component::SafePointer<VornPolyEditor> editor, void (VornPolyEditor::*close)())
{
    // This outer lambda becomes the panel's onClose. It only posts the real close, so the panel is
    // deleted after its handler has returned; the SafePointer drops the call if the editor is gone
    // by then.
    return [editor, close]
    {
        juce::MessageManager::callAsync ([editor, close]
        {
            if (editor != nullptr)
                (editor.getComponent()->*close)();
        });
    };
}
} // namespace

juce::AudioProcessorEditor* VornPolyProcessor::createEditor()
{
    return new VornPolyEditor (*this);
}

VornPolyEditor::Content::Content (VornPolyEditor& owner)
    : editor (owner)
{
}

void VornPolyEditor::Content::paint (juce::Graphics& g)
{
    // The backdrop behind all this is the editor's own paint.
    header::paintTitle (g);
    // Reads the live voice count at paint time; timerCallback repaints the meter when that count
    // changes.
    header::paintVoiceMeter (g, editor.processor.engine.getSoundingVoices());
    header::paintStatus (g, editor.status);
    // The field is drawn under the preset button's own bounds, so it follows wherever
    // layoutContent puts the button.
    header::paintPresetField (g, editor.presetButton.getBounds());
}

VornPolyEditor::VornPolyEditor (VornPolyProcessor& p)
    : juce::AudioProcessorEditor (p),
      processor (p),
      content (*this),
      midiButton (5, midiTip),
      randomKey (0, randomTip),
      undoKey (1, "UNDO (cmd-Z)"),
      redoKey (2, "REDO (cmd-shift-Z)"),
      historyKey (3, historyTip),
      resetKey (4, resetTip),
      tooltipWindow (&content, tooltipDelayMs),
      padPage (p),
      synthPage (p),
      modPage (p),
      fxPage (p),
      orbitPage (p)
{
    // The look is also made the process-wide default; the destructor removes that only while it is
    // still this editor's look.
    setLookAndFeel (&lookAndFeel);
    juce::LookAndFeel::setDefaultLookAndFeel (&lookAndFeel);
    // The pages measured text while they were built, before our face was the default, and
    // JUCE caches the face it found then: forget it, so every font from here on is ours.
    juce::Typeface::clearTypefaceCache();
    // Everything else is a child of content, so content's one transform scales the whole
    // interface.
    addAndMakeVisible (content);

    // The tips are drawn with rounded corners on top of the surface.
    tooltipWindow.setOpaque (false);

    for (auto* arrow : { &prevButton, &nextButton })
        arrow->getProperties().set ("style", "icon");
    prevButton.setTitle ("PREVIOUS PRESET");
    nextButton.setTitle ("NEXT PRESET");
    // The arrows and the dice carry their MIDI action codes, which gives them the same right-click
    // MIDI menu as the knobs.
    prevButton.getProperties().set ("midiTarget", previousCode);
    nextButton.getProperties().set ("midiTarget", nextCode);
    randomKey.getProperties().set ("midiTarget", randomCode);

    presetButton.getProperties().set ("style", "preset");
    presetButton.setTitle ("PRESET");
    // Initial text only; timerCallback keeps it in step with the processor's preset name
    // afterwards.
    presetButton.setButtonText (processor.presetName);

    skinButton.setTooltip (skinTip);
    titleSpot.setTooltip (titleTip);
    titleSpot.setTitle ("THANK YOU");

    const std::initializer_list<juce::Component*> headerControls { &titleSpot, &prevButton, &presetButton, &nextButton,
                                                                   &saveButton, &randomKey, &undoKey, &redoKey,
                                                                   &historyKey, &resetKey, &midiButton, &skinButton };
    for (auto* c : headerControls)
        content.addAndMakeVisible (c);

    for (int i = 0; i < numPages; ++i)
    {
        auto& tab = tabs[(size_t) i];
        tab.setButtonText (tabTable[i].text);
        tab.setTooltip (tabTable[i].tip);
        tab.getProperties().set ("style", "tab");
        content.addAndMakeVisible (tab);
    }

    // Pages are added hidden; showPage (0) below makes only the first one visible.
    for (auto* page : pages())
        content.addChildComponent (page);
    content.addChildComponent (thanksPage);
    // Keys reaching the thanks page go to the two-argument keyPressed, which only cancels MIDI
    // learn on escape.
    thanksPage.addKeyListener (this);
    showPage (0);

    layoutContent();
    wireActions();

    // Each reporter holds a SafePointer, so a report that arrives after the editor is gone is
    // dropped.
    processor.onStatus = statusReporter();
    synthPage.reportStatus = statusReporter();
    orbitPage.setStatusReporter (statusReporter());

    // When the settings cannot be opened, the default skin and design size stay and later choices
    // are not stored.
    settings = EditorSettings::open();
    if (settings != nullptr)
    {
        currentSkin() = settings->skin();
        lookAndFeel.applyColours();
        // Laid out again because the title area depends on the skin just applied.
        layoutContent();
    }

    setResizable (true, true);
    setResizeLimits (minWidth, minHeight, maxWidth, maxHeight);
    // Dragging the corner keeps the 1.5625 ratio, so content's scale fits both width and height.
    getConstrainer()->setFixedAspectRatio (aspectRatio);
    // Listening to every child as well, so mouseDown and mouseUp see presses anywhere inside,
    // pages included.
    addMouseListener (this, true);
    setWantsKeyboardFocus (true);
    // setSize triggers resized, which sets content's scale; the stored scale, if there is one,
    // then resizes again.
    setSize (designWidth, designHeight);
    if (settings != nullptr)
        setScale (settings->scale());

    // Starts from the current links, so the first tick does not repaint for nothing.
    linksHash = linksFingerprint();
    startTimer (timerMs);
}

VornPolyEditor::~VornPolyEditor()
{
    // Stopped first, so no tick runs while the editor is being torn down.
    stopTimer();
    removeMouseListener (this);
    // The processor outlives its editor, so its callback must no longer point here.
    processor.onStatus = nullptr;

    // Another instance's editor may have put its own look in place since; that one stays.
    if (&juce::LookAndFeel::getDefaultLookAndFeel() == &lookAndFeel)
        juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
    setLookAndFeel (nullptr);
}

std::array<juce::Component*, VornPolyEditor::numPages> VornPolyEditor::pages()
{
    // Same order as tabTable and the tab indices.
    return { &padPage, &synthPage, &modPage, &fxPage, &orbitPage };
}

void VornPolyEditor::wireActions()
{
    prevButton.onClick = [this] { loadNeighbour (-1); };
    nextButton.onClick = [this] { loadNeighbour (1); };
    presetButton.onClick = [this] { showPresetMenu(); };
    saveButton.onClick = [this] { savePreset(); };
    midiButton.onClick = [this] { showMidiLinks(); };
    skinButton.onClick = [this] { showViewMenu(); };
    randomKey.onClick = [this] { toggleRandomDock(); };
    undoKey.onClick = [this] { undoStep (false); };
    redoKey.onClick = [this] { undoStep (true); };
    historyKey.onClick = [this] { toggleHistory(); };
    resetKey.onClick = [this] { toggleResetPanel(); };
    titleSpot.onClick = [this] { showCredits(); };
    for (int i = 0; i < numPages; ++i)
        tabs[(size_t) i].onClick = [this, i] { showPage (i); };
}

void VornPolyEditor::showPage (int index)
{
    // Clamped: any index above the last page shows the last page, and any negative one shows the
    // first.
    currentPage = juce::jlimit (0, numPages - 1, index);
    const auto all = pages();
    for (int i = 0; i < numPages; ++i)
    {
        all[(size_t) i]->setVisible (i == currentPage);
        // Set without notification, so marking a tab never fires its onClick and calls showPage
        // again.
        tabs[(size_t) i].setToggleState (i == currentPage, juce::dontSendNotification);
    }
}

void VornPolyEditor::applySkin (Skin skin, bool store)
{
    currentSkin() = skin;
    lookAndFeel.applyColours();
    // With store false the skin changes only for this session.
    if (store && settings != nullptr)
        settings->setSkin (skin);

    // The title's face changes with the skin, and the spot over it follows.
    layoutContent();
    content.repaint();
    // Each child repaints so that it picks up the new colours.
    for (auto* child : content.getChildren())
        child->repaint();
    repaint();
}

void VornPolyEditor::layoutContent()
{
    titleSpot.setBounds (header::titleArea());

    // All positions are in design units; content's transform scales them.
    presetButton.setBounds (272, 14, 124, 30);
    const auto preset = presetButton.getBounds();
    // With the preset button at x 272 to 396, the previous arrow spans 240 to 266 and the next
    // arrow 402 to 428, leaving a 6 px gap on each side.
    prevButton.setBounds (preset.getX() - 32, 16, 26, 26);
    nextButton.setBounds (preset.getRight() + 6, 16, 26, 26);
    saveButton.setBounds (nextButton.getRight() + 12, 17, 50, 24);

    const int a = saveButton.getRight();
    juce::Component* keys[] = { &randomKey, &undoKey, &redoKey, &historyKey, &resetKey, &midiButton };
    for (int i = 0; i < (int) std::size (keys); ++i)
        keys[i]->setBounds (a + 6 + 28 * i, 16, 26, 26);
    skinButton.setBounds (a + 176, 16, 26, 26);

    for (int i = 0; i < numPages; ++i)
        tabs[(size_t) i].setBounds (700 + 56 * i, 12, 56, 36);

    for (auto* page : pages())
        page->setBounds (24, 64, 952, 552);

    if (randomDock != nullptr)
        randomDock->setBounds (24, 440, 560, 176);
    if (resetPanel != nullptr)
    {
        // One row of chips per six choices, growing upwards.
        const int n = (int) resetPanel->chips.size();
        // One row for 1 to 6 chips, ceil (n / 6) rows beyond that, 30 px each; for 8 chips (8 + 5)
        // / 6 = 2 rows, so c = 60 and the panel spans 440 to 616. Its bottom stays at 616 whatever
        // n is.
        const int c = n == 0 ? 0 : 30 * ((n + std::min (n, 6) - 1) / std::min (n, 6));
        resetPanel->setBounds (24, 500 - c, 560, c + 116);
    }
    if (historyPanel != nullptr)
        historyPanel->setBounds (656, 64, 320, 400);
    // The thanks page covers all of content.
    thanksPage.setBounds (content.getLocalBounds());
}

void VornPolyEditor::setScale (double scale)
{
    // Clamped to the settings' limits before the size is worked out from the design size.
    const double s = juce::jlimit (EditorSettings::minScale, EditorSettings::maxScale, scale);
    setSize (juce::roundToInt (designWidth * s), juce::roundToInt (designHeight * s));
}

void VornPolyEditor::paint (juce::Graphics& g)
{
    // The sky is painted at the editor's real size, with the width ratio as its scale.
    sky.paint (g, getLocalBounds(), (float) getWidth() / (float) designWidth);
}

void VornPolyEditor::resized()
{
    // Content keeps the design size and is only transformed; for example, an editor 1.5 times the
    // design width draws everything 1.5 times larger.
    content.setBounds (0, 0, designWidth, designHeight);
    content.setTransform (juce::AffineTransform::scale ((float) getWidth() / (float) designWidth));
}

void VornPolyEditor::loadNeighbour (int step)
{
    const int n = processor.getNumPrograms();
    // Adding n keeps the sum non-negative when stepping back from program 0: with n = 10, (10 + 0
    // - 1) % 10 = 9, so it wraps to the last preset.
    if (n > 0)
        processor.loadFactoryPreset ((n + processor.getCurrentProgram() + step) % n);
}

void VornPolyEditor::undoStep (bool redo)
{
    // The tree records parameter changes when it is flushed: the last edit is a step first.
    processor.tree.copyState();
    if (redo)
        processor.undoManager.redo();
    else
        processor.undoManager.undo();
}

juce::PropertiesFile* VornPolyEditor::settingsFile() const
{
    // Null when the settings could not be opened; callers receive that null.
    return settings != nullptr ? &settings->properties() : nullptr;
}

void VornPolyEditor::openPanel (juce::Component& panel, juce::Button& key)
{
    // The editor hears the panel's keys, so escape inside it can cancel MIDI learn.
    panel.addKeyListener (this);
    content.addAndMakeVisible (panel);
    key.setToggleState (true, juce::dontSendNotification);
    // layoutContent is what gives the newly added panel its bounds.
    layoutContent();
}

void VornPolyEditor::closePanel (std::unique_ptr<RandomDock>& panel, juce::Button& key, const juce::String& settingsKey)
{
    // The panel's ticks are stored under its settings key before the panel is destroyed.
    storeTicks (*panel, settingsFile(), settingsKey);
    panel.reset();
    key.setToggleState (false, juce::dontSendNotification);
}

void VornPolyEditor::toggleRandomDock()
{
    if (randomDock != nullptr)
    {
        closePanel (randomDock, randomKey, randomSettingsKey);
        return;
    }

    // The random and reset panels are never open together; the history panel can stay open beside
    // either.
    if (resetPanel != nullptr)
        closePanel (resetPanel, resetKey, resetSettingsKey);
    randomDock = makeRandomDock (processor, settingsFile(), random);
    randomDock->onClose = closeLater (this, &VornPolyEditor::closeRandomDock);
    openPanel (*randomDock, randomKey);
    if (randomDock->isShowing()) // a host may not have put the editor on screen yet
        randomDock->grabKeyboardFocus();
}

void VornPolyEditor::toggleResetPanel()
{
    if (resetPanel != nullptr)
    {
        closePanel (resetPanel, resetKey, resetSettingsKey);
        return;
    }

    if (randomDock != nullptr)
        closePanel (randomDock, randomKey, randomSettingsKey);
    resetPanel = makeResetPanel (processor, settingsFile());
    resetPanel->onClose = closeLater (this, &VornPolyEditor::closeResetPanel);
    openPanel (*resetPanel, resetKey);
    if (resetPanel->isShowing()) // a host may not have put the editor on screen yet
        resetPanel->grabKeyboardFocus();
}

void VornPolyEditor::toggleHistory()
{
    if (historyPanel != nullptr)
    {
        // Unlike the other two panels, history has no ticks to store.
        historyPanel.reset();
        historyKey.setToggleState (false, juce::dontSendNotification);
        return;
    }

    historyPanel = std::make_unique<HistoryPanel> (processor.undoManager);
    historyPanel->onClose = closeLater (this, &VornPolyEditor::closeHistory);
    historyPanel->onStatus = statusReporter();
    openPanel (*historyPanel, historyKey);
}

void VornPolyEditor::closeRandomDock()
{
    // The check makes a late asynchronous close do nothing when the panel has already closed,
    // instead of toggling it open again.
    if (randomDock != nullptr)
        toggleRandomDock();
}

void VornPolyEditor::closeResetPanel()
{
    if (resetPanel != nullptr)
        toggleResetPanel();
}

void VornPolyEditor::closeHistory()
{
    if (historyPanel != nullptr)
        toggleHistory();
}

void VornPolyEditor::showCredits()
{
    thanksPage.open (content);
}

//==============================================================================
void VornPolyEditor::setStatus (const juce::String& text)
{
    status = text;
    // timerCallback clears the status 4 s after this time.
    statusTime = juce::Time::getMillisecondCounter();
    // Only the status area is repainted.
    content.repaint (header::statusArea());
}

std::function<void (const juce::String&)> VornPolyEditor::statusReporter()
{
    return [safe = juce::Component::SafePointer<VornPolyEditor> (this)] (const juce::String& text)
    {
        if (safe != nullptr)
            safe->setStatus (text);
    };
}

void VornPolyEditor::timerCallback()
{
    if (const int voices = processor.engine.getSoundingVoices(); voices != shownVoices)
    {
        shownVoices = voices;
        content.repaint (header::meterArea());
    }

    if (processor.presetName != presetButton.getButtonText())
        presetButton.setButtonText (processor.presetName);

    if (randomDock != nullptr)
        randomDock->setOriginal (processor.hasRandomOriginal(), processor.isShowingRandomOriginal());

    // exchange consumes the request, so several requests between two ticks produce one roll.
    if (processor.randomRequested.exchange (false))
        rollFromMidi();

    // A learn target of -1 means no learning; while learning, the status also stays up.
    const bool learning = processor.midiMap->learnTarget.load() >= 0;
    midiButton.setToggleState (learning, juce::dontSendNotification);

    if (const auto h = linksFingerprint(); h != linksHash)
    {
        linksHash = h;
        content.repaint();
    }

    // The unsigned subtraction stays correct when the millisecond counter wraps.
    if (status.isNotEmpty() && ! learning && juce::Time::getMillisecondCounter() - statusTime > statusShowsMs)
    {
        status = {};
        content.repaint (header::statusArea());
    }
}

std::uint64_t VornPolyEditor::linksFingerprint() const
{
    // Unsigned, so the sums wrap instead of overflowing.
    auto h = (std::uint64_t) (processor.midiMap->learnTarget.load() + 1);
    for (const auto& link : processor.midiMap->getLinks())
        h = h * 31u + (std::uint64_t) link.target + (std::uint64_t) ((link.channel * 128 - 128) + link.cc) * 1000003u;
    return h;
}

void VornPolyEditor::rollFromMidi()
{
    // An open dock rolls as its own ROLL would, with what it shows ticked.
    if (randomDock != nullptr)
    {
        randomDock->roll();
        return;
    }

    // Uses the stored "random" choice, or empty text when there are no settings.
    const auto choice = parseRandomChoice (settings != nullptr ? settings->text ("random") : juce::String());
    juce::String name;
    // randomizeParts fills name with the roll's description, which names the undo step and the
    // status.
    const auto rolled = randomizeParts (processor.currentValues(), choice.parts, choice.amount, random, name);
    processor.applyRandom (rolled, name);
    setStatus ("RANDOM (MIDI)  |  " + name);
}

//==============================================================================
void VornPolyEditor::mouseDown (const juce::MouseEvent& e)
{
    if (isPopupClick (e))
    {
        // Walks up from the clicked component towards the editor and stops at the first component
        // that carries a MIDI target.
        for (auto* c = e.eventComponent; c != nullptr && c != this; c = c->getParentComponent())
        {
            if (! c->getProperties().contains ("midiTarget"))
                continue;
            // A negative code means this control has no MIDI menu; break stops the search, so its
            // ancestors are not asked either.
            if (const int code = c->getProperties()["midiTarget"]; code >= 0)
            {
                // A menu opened from a part screen readers do not see would be hidden from
                // them too; the control itself stands in for such a part.
                showMidiMenu (e.eventComponent->isAccessible() ? *e.eventComponent : *c, code);
                return;
            }
            break;
        }
    }
    // Every other press, including a right-click that found no target, starts a gesture.
    startGesture();
}

void VornPolyEditor::startGesture()
{
    // The control under the mouse hears the press before the editor and may have moved
    // already (the XY pad jumps to the pointer): the gesture starts from the sound as last
    // recorded, and that first move goes into the gesture's own step, not the one before.
    gestureStart = state::valuesFromTree (processor.tree.state).value_or (processor.currentValues());
    // The count lets the delayed second naming tell whether a newer gesture has started since.
    ++gestureCount;
    processor.undoManager.beginNewTransaction();
    processor.tree.copyState();
}

void VornPolyEditor::mouseUp (const juce::MouseEvent&)
{
    // Names at once whatever the press changed.
    nameGesture();

    // Some controls hand their last change over a little later; a new gesture in between
    // has its own name to give.
    juce::Timer::callAfterDelay (secondNamingMs, [safe = juce::Component::SafePointer<VornPolyEditor> (this), count = gestureCount]
    {
        // Runs only if the editor still exists and no newer gesture has begun.
        if (safe != nullptr && safe->gestureCount == count)
            safe->nameGesture();
    });
}

void VornPolyEditor::nameGesture()
{
    processor.tree.copyState();
    auto& undo = processor.undoManager;
    // An empty step gets no name, and a step that already has one (from an earlier call or from
    // finishStep) keeps it, so the first name wins.
    if (undo.getNumActionsInCurrentTransaction() == 0 || undo.getCurrentTransactionName().isNotEmpty())
        return;
    // The label describes the change between the values at the press and the values now.
    undo.setCurrentTransactionName (historyName (gestureLabel (processor, gestureStart, processor.currentValues())));
}

void VornPolyEditor::showMidiMenu (juce::Component& target, int code)
{
    midimenu::makeControlMenu (processor, code)
        .showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&target),
                        [safe = juce::Component::SafePointer<VornPolyEditor> (this), code] (int result)
                        {
                            // The choice applies only if the editor still exists when the menu
                            // returns.
                            if (safe != nullptr)
                                midimenu::applyControlChoice (safe->processor, code, result, safe->statusReporter());
                        });
}

void VornPolyEditor::showMidiLinks()
{
    midimenu::makeLinksMenu (processor)
        .showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&midiButton),
                        [safe = juce::Component::SafePointer<VornPolyEditor> (this)] (int result)
                        {
                            if (safe != nullptr)
                                midimenu::applyLinksChoice (safe->processor, result, safe->statusReporter());
                        });
}

//==============================================================================
bool VornPolyEditor::keyPressed (const juce::KeyPress& key)
{
    const auto mods = key.getModifiers();
    // Lower-casing lets cmd-shift-Z match 'z' too, and the shift then makes it a redo.
    const auto letter = juce::CharacterFunctions::toLowerCase ((juce::juce_wchar) key.getKeyCode());

    if (mods.isCommandDown() && letter == 'z')
    {
        undoStep (mods.isShiftDown());
        return true;
    }
    // cmd-Y is a second way to redo.
    if (mods.isCommandDown() && letter == 'y')
    {
        undoStep (true);
        return true;
    }
    if (key.getKeyCode() == juce::KeyPress::escapeKey && ! mods.isAnyModifierKeyDown())
    {
        handleEscape();
        return true;
    }
    return false;
}

bool VornPolyEditor::keyPressed (const juce::KeyPress& key, juce::Component*)
{
    // Keys from the panels and the thanks page only cancel MIDI learn; anything else returns false
    // and is left to them.
    return cancelLearnOnEscape (key);
}

bool VornPolyEditor::cancelLearnOnEscape (const juce::KeyPress& key)
{
    // Returns false unless it is a plain escape and cancelLearning reports that learning was
    // actually cancelled.
    if (key.getKeyCode() != juce::KeyPress::escapeKey || key.getModifiers().isAnyModifierKeyDown()
        || ! processor.midiMap->cancelLearning())
        return false;
    setStatus ("MIDI LEARN CANCELLED");
    return true;
}

void VornPolyEditor::handleEscape()
{
    // Escape does one thing each time, in this order: cancel learning, close the random dock, the
    // reset panel, the history, the thanks page, or go back to the first page.
    if (cancelLearnOnEscape (juce::KeyPress (juce::KeyPress::escapeKey)))
        return;
    if (randomDock != nullptr)
        toggleRandomDock();
    else if (resetPanel != nullptr)
        toggleResetPanel();
    else if (historyPanel != nullptr)
        toggleHistory();
    else if (thanksPage.isVisible())
        thanksPage.close();
    else if (currentPage != 0)
        showPage (0);
}

//==============================================================================
bool VornPolyEditor::isInterestedInFileDrag (const juce::StringArray& files)
{
    // Only drags with at least one file that sampleFiles accepts are taken.
    return ! sampleFiles (files).isEmpty();
}

void VornPolyEditor::fileDragEnter (const juce::StringArray&, int, int)
{
    // Page 1 is SYNTH, whose TEXTURE layer takes the drop.
    showPage (1);
    synthPage.showLayer (SynthPage::texture);
    synthPage.textureDisplay->setDropHighlight (true);
}

void VornPolyEditor::fileDragExit (const juce::StringArray&)
{
    synthPage.textureDisplay->setDropHighlight (false);
}

void VornPolyEditor::filesDropped (const juce::StringArray& files, int, int)
{
    synthPage.textureDisplay->setDropHighlight (false);

    // A dropped sample loads as LOAD's does, as one undo step. Of several files the first that
    // loads wins, and a refusal is reported only when none does.
    juce::String refused;
    // The reporter is swapped out while loading, so a refusal is kept in refused instead of being
    // shown; the old reporter comes back before refused goes out of scope.
    const auto reporter = std::exchange (synthPage.reportStatus, [&refused] (const juce::String& text) { refused = text; });
    bool loaded = false;
    // Relative paths are resolved against the working directory.
    const auto here = juce::File::getCurrentWorkingDirectory();
    for (const auto& path : sampleFiles (files))
        if ((loaded = synthPage.loadTextureFile (here.getChildFile (path))))
            break;
    synthPage.reportStatus = reporter;

    // Only the last refusal is shown, and only when no file loaded.
    if (! loaded && refused.isNotEmpty())
        setStatus (refused);
}

//==============================================================================
void VornPolyEditor::showViewMenu()
{
    viewmenu::make (currentSkin(), getWidth())
        .showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&skinButton),
                        [safe = juce::Component::SafePointer<VornPolyEditor> (this)] (int result)
                        {
                            if (safe != nullptr)
                                safe->viewMenuChosen (result);
                        });
}

void VornPolyEditor::viewMenuChosen (int result)
{
    // A skin chosen from the menu is also stored.
    if (result == viewmenu::spaceItem || result == viewmenu::vornItem)
    {
        applySkin (result == viewmenu::spaceItem ? Skin::Space : Skin::Vorn, true);
        return;
    }

    // A result that is neither a skin nor a scale changes nothing.
    if (const auto scale = viewmenu::scaleOf (result))
    {
        setScale (*scale);
        // The chosen scale is stored as it is; setScale clamps only the size.
        if (settings != nullptr)
            settings->setScale (*scale);
    }
}

void VornPolyEditor::showPresetMenu()
{
    // The list is captured with the callback, so a menu index maps to the same files that were
    // shown.
    const auto files = state::listUserPresets();
    presetmenu::make (processor.presetName, files)
        .showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&presetButton).withMinimumWidth (presetMenuWidth),
                        [safe = juce::Component::SafePointer<VornPolyEditor> (this), files] (int result)
                        {
                            if (safe != nullptr)
                                safe->presetMenuChosen (result, files);
                        });
}

void VornPolyEditor::presetMenuChosen (int result, const juce::Array<juce::File>& userFiles)
{
    // Factory items are numbered from 1: item 3 loads factory preset 2.
    if (result >= 1 && result < presetmenu::firstUserItem)
    {
        processor.loadFactoryPreset (result - 1);
        return;
    }

    const int index = result - presetmenu::firstUserItem;
    // Any result outside the user range is ignored, including the 0 of a dismissed menu, which
    // gives a negative index.
    if (index < 0 || index >= userFiles.size())
        return;
    const auto& file = userFiles.getReference (index);
    // A refused file leaves the sound as it was and only shows a status.
    if (! processor.loadUserPreset (file))
        setStatus ("PRESET  |  " + file.getFileNameWithoutExtension().toUpperCase() + "  |  NOT A PRESET THIS SYNTH CAN READ");
}

void VornPolyEditor::savePreset()
{
    const auto folder = VornPolyProcessor::getUserPresetFolder();
    // Created first, so the chooser can open in it.
    folder.createDirectory();

    // Held in a member, so the chooser lives on while it runs asynchronously.
    chooser = std::make_unique<juce::FileChooser> ("Save preset",
                                                   folder.getChildFile (juce::File::createLegalFileName (processor.presetName) + ".vornpoly"),
                                                   "*.vornpoly");
    chooser->launchAsync (juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles
                              | juce::FileBrowserComponent::warnAboutOverwriting,
                          [safe = juce::Component::SafePointer<VornPolyEditor> (this)] (const juce::FileChooser& fc)
                          {
                              const auto chosen = fc.getResult();
                              // A cancelled chooser gives an empty File, and nothing is saved.
                              if (safe != nullptr && chosen != juce::File())
                                  safe->saveChosenFile (chosen);
                          });
}

void VornPolyEditor::saveChosenFile (const juce::File& chosen)
{
    // The name in the failure message comes from the resolved preset file, not from the raw
    // choice.
    const auto file = state::presetFileFor (chosen);
    if (processor.saveUserPreset (file))
        setStatus ("SAVED  |  " + processor.presetName.toUpperCase());
    else
        setStatus ("SAVE FAILED  |  " + file.getFileNameWithoutExtension().toUpperCase() + "  |  THE FOLDER CANNOT BE WRITTEN");
}
