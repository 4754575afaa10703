#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include <X11/Xlib.h>

// Without a window manager some window properties name atoms that do not exist; a plug-in's
// host installs an X error handler that ignores such requests, and so do these tests.
int main (int argc, char** argv)
{
    testing::InitGoogleTest (&argc, argv);
    XSetErrorHandler ([] (Display*, XErrorEvent*) { return 0; });
    const juce::ScopedJuceInitialiser_GUI juce;
    return RUN_ALL_TESTS();
}
