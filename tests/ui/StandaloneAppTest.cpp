// The standalone application, started as a player starts it, under the test's X server.

#include "UiTestSupport.h"

#include "ui/shell/EditorSettings.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

using namespace vorn::poly::test;

namespace
{
/** The top-level window named `name`, or 0. */
::Window findWindow (Display* display, ::Window parent, const char* name)
{
    ::Window root = 0, parentOut = 0;
    ::Window* children = nullptr;
    unsigned int count = 0;
    if (XQueryTree (display, parent, &root, &parentOut, &children, &count) == 0)
        return 0;

    ::Window found = 0;
    for (unsigned int i = 0; i < count && found == 0; ++i)
    {
        // The name may be stored as compound text; for a plain ASCII name its bytes are the same.
        XTextProperty title {};
        if (XGetWMName (display, children[i], &title) != 0 && title.value != nullptr)
        {
            if (juce::String::fromUTF8 ((const char*) title.value, (int) title.nitems) == name)
                found = children[i];
            XFree (title.value);
        }
        if (found == 0)
            found = findWindow (display, children[i], name);
    }
    if (children != nullptr)
        XFree (children);
    return found;
}

juce::Colour pixel (Display* display, ::Window window, int x, int y)
{
    XImage* image = XGetImage (display, window, x, y, 1, 1, AllPlanes, ZPixmap);
    if (image == nullptr)
        return {};
    const auto value = XGetPixel (image, 0, 0);
    XDestroyImage (image);
    return juce::Colour ((juce::uint8) ((value >> 16) & 0xff), (juce::uint8) ((value >> 8) & 0xff), (juce::uint8) (value & 0xff));
}
} // namespace

TEST (StandaloneApp, OpensAtTheStoredSizeAndSkin)
{
    ScopedHome home;
    const auto settings = vorn::poly::ui::EditorSettings::defaultFile();
    ASSERT_TRUE (settings.getParentDirectory().createDirectory());
    ASSERT_TRUE (settings.replaceWithText ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PROPERTIES><VALUE name=\"skin\" val=\"0\"/>"
                                           "<VALUE name=\"scale\" val=\"1.3\"/></PROPERTIES>\n"));

    Display* display = XOpenDisplay (nullptr);
    ASSERT_NE (display, nullptr);

    juce::ChildProcess app;
    ASSERT_TRUE (app.start (juce::StringArray { VORN_STANDALONE_APP }, 0));

    // Wait for the window, then for the editor to be painted into it.
    const auto vornBackground = vorn::poly::getPalette (vorn::poly::Skin::Vorn).background;
    ::Window window = 0;
    XWindowAttributes attributes {};
    juce::Colour inside;
    for (int tries = 0; tries < 150; ++tries)
    {
        juce::Thread::sleep (100);
        if (window == 0)
            window = findWindow (display, DefaultRootWindow (display), "VORN VUZO");
        if (window == 0 || XGetWindowAttributes (display, window, &attributes) == 0 || attributes.map_state != IsViewable)
            continue;
        inside = pixel (display, window, attributes.width / 2, attributes.height - 60);
        if (inside == vornBackground)
            break;
    }
    app.kill();

    ASSERT_NE (window, 0u) << "the application opened no window";
    // The editor at 130 %, inside the window's border and title bar.
    EXPECT_GE (attributes.width, 1300);
    EXPECT_LE (attributes.width, 1320);
    EXPECT_GE (attributes.height, 832);
    EXPECT_LE (attributes.height, 900);
    EXPECT_EQ (inside, vornBackground) << "the VORN skin: " << inside.toDisplayString (false);
    XCloseDisplay (display);
}
