#pragma once

#include "VornPolyProcessor.h"
#include "patch/HistoryNames.h"
#include "ui/LookAndFeel.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace juce
{
inline void PrintTo (const StringArray& a, std::ostream* os)
{
    *os << "[" << a.joinIntoString (" | ") << "]";
}
} // namespace juce

namespace vorn::poly::test
{
/** Sets the process-wide skin for one test and puts the previous one back. */
struct ScopedSkin
{
    explicit ScopedSkin (Skin skin) : previous (currentSkin()) { currentSkin() = skin; }
    ~ScopedSkin() { currentSkin() = previous; }
    Skin previous;
};

/** Our look and feel as the desktop default, as the editor installs it. */
struct ScopedLookAndFeel
{
    ScopedLookAndFeel() { juce::LookAndFeel::setDefaultLookAndFeel (&lookAndFeel); }
    ~ScopedLookAndFeel() { juce::LookAndFeel::setDefaultLookAndFeel (nullptr); }
    LookAndFeel lookAndFeel;
};

/** Points HOME at a fresh folder for one test, so settings, presets and the MIDI map it
    writes stay apart from other tests and from the user's. */
struct ScopedHome
{
    ScopedHome()
        : previous (juce::SystemStats::getEnvironmentVariable ("HOME", {})),
          folder (juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("vorn-home", "", false))
    {
        folder.createDirectory();
        setenv ("HOME", folder.getFullPathName().toRawUTF8(), 1);
    }

    ~ScopedHome()
    {
        setenv ("HOME", previous.toRawUTF8(), 1);
        folder.deleteRecursively();
    }

    juce::String previous;
    juce::File folder;
};

/** Lets the message loop run, so windows map and queued callbacks happen. */
inline void pump (int ms = 30)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (ms);
}

/** A component shown in a real top-level window under the X server; mouse and key events go
    through the window's peer exactly as the system delivers them. */
class Window
{
public:
    explicit Window (juce::Component& c) : component (c)
    {
        component.setTopLeftPosition (40, 40);
        component.addToDesktop (0);
        component.setVisible (true);
        pump (60);
    }

    ~Window()
    {
        juce::ModifierKeys::currentModifiers = {};
        component.removeFromDesktop();
    }

    juce::ComponentPeer& peer() { return *component.getPeer(); }

    /** Moves the mouse to `c`'s local position `p` (no buttons). */
    void move (juce::Component& c, juce::Point<float> p) { send (c, p, {}); }

    /** A press and release at `c`'s local position `p` with `buttons` (and any keyboard
        modifiers held in `keys`). */
    void click (juce::Component& c, juce::Point<float> p, juce::ModifierKeys buttons = juce::ModifierKeys::leftButtonModifier,
                juce::ModifierKeys keys = {})
    {
        juce::ModifierKeys::currentModifiers = keys;
        send (c, p, {});
        send (c, p, buttons.withFlags (keys.getRawFlags()));
        send (c, p, keys);
        juce::ModifierKeys::currentModifiers = {};
    }

    void press (juce::Component& c, juce::Point<float> p, juce::ModifierKeys buttons = juce::ModifierKeys::leftButtonModifier)
    {
        send (c, p, buttons);
    }

    void release (juce::Component& c, juce::Point<float> p) { send (c, p, {}); }

    void drag (juce::Component& c, juce::Point<float> p) { send (c, p, juce::ModifierKeys::leftButtonModifier); }

    /** Lets time pass, so the next click is not taken as the second of a double-click. */
    void wait() { time += 2000; }

    bool key (const juce::KeyPress& k)
    {
        juce::ModifierKeys::currentModifiers = k.getModifiers();
        const bool used = peer().handleKeyPress (k);
        juce::ModifierKeys::currentModifiers = {};
        return used;
    }

    /** Gives `c` the keyboard focus as a click would, and checks it took it. */
    bool focus (juce::Component& c)
    {
        c.grabKeyboardFocus();
        return c.hasKeyboardFocus (false);
    }

private:
    void send (juce::Component& c, juce::Point<float> p, juce::ModifierKeys mods)
    {
        const auto inPeer = component.getLocalPoint (&c, p);
        time += 20;
        peer().handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, inPeer, mods,
                                 juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation, time);
    }

    juce::Component& component;
    juce::int64 time = juce::Time::currentTimeMillis();
};

/** The open popup menu's window, or nullptr. */
inline juce::Component* openMenu()
{
    auto& desktop = juce::Desktop::getInstance();
    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (auto* c = desktop.getComponent (i); c->getName() == "menu" && c->isVisible())
            return c;
    return nullptr;
}

/** The texts of the open menu's items, headers included, top to bottom. */
inline juce::StringArray openMenuTexts()
{
    juce::StringArray texts;
    if (auto* menu = openMenu())
        for (auto* item : menu->getChildren())
            if (auto* handler = item->getAccessibilityHandler())
                texts.add (handler->getTitle());
    return texts;
}

/** The component painted (with its children) into an ARGB image by the software renderer. */
inline juce::Image paintImage (juce::Component& c, float scale = 1.0f)
{
    juce::Image image (juce::Image::ARGB, juce::roundToInt ((float) c.getWidth() * scale),
                       juce::roundToInt ((float) c.getHeight() * scale), true, juce::SoftwareImageType());
    juce::Graphics g (image);
    g.addTransform (juce::AffineTransform::scale (scale));
    c.paintEntireComponent (g, true);
    return image;
}

/** A plain editor of the processor to host controls in, as the editor shell does. */
struct Host : juce::AudioProcessorEditor
{
    explicit Host (juce::AudioProcessor& p, int w = 400, int h = 200) : juce::AudioProcessorEditor (p) { setSize (w, h); }
    void paint (juce::Graphics& g) override { g.fillAll (palette().background); }
};

/** A parameter's current value in real units. */
inline float real (VornPolyProcessor& p, int index)
{
    auto& param = p.param (index);
    return param.convertFrom0to1 (param.getValue());
}

/** Counts the gestures and changes a processor reports to its host. */
struct HostSpy : juce::AudioProcessorListener
{
    explicit HostSpy (juce::AudioProcessor& p) : processor (p) { processor.addListener (this); }
    ~HostSpy() override { processor.removeListener (this); }

    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override { ++changes; }
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int) override { ++begins; }
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int) override { ++ends; }

    juce::AudioProcessor& processor;
    int changes = 0, begins = 0, ends = 0;
};

/** The undo steps recorded so far, newest first, by label. */
inline juce::StringArray undoLabels (VornPolyProcessor& p)
{
    p.tree.copyState(); // the value tree records parameter changes when it is flushed
    juce::StringArray labels;
    for (const auto& name : p.undoManager.getUndoDescriptions())
        labels.add (historyLabelOf (name));
    return labels;
}
} // namespace vorn::poly::test
