#pragma once

/*
    The X display of the hosted editor tests: a virtual X server that the test process starts for
    itself (of 1920 x 1080, or the size VYM_HOST_SCREEN names where it is compiled) (so that no window of a test running beside it takes its clicks, keys or pictures),
    seen through a connection of the test's own besides the framework's: real key presses
    typed through the XTEST extension, pictures of what a window shows on the screen, and a
    count of the X errors that any connection of this process received.

    A host runs under a window manager, which interns the window-manager atoms when it starts,
    and installs an X error handler of its own. A bare virtual display has neither: the
    framework then names the missing atom "WM_PROTOCOLS" (atom 0) when it creates a top-level
    window, and Xlib's default handler ends the process on the X error that follows. The display
    here does what a desktop and a host do: it interns the atoms a window manager interns and
    installs a handler, which counts the errors so that the tests can ask for none.
*/

#include <juce_graphics/juce_graphics.h>

#include <functional>
#include <initializer_list>
#include <memory>

namespace vym::test
{

class HostDisplay
{
public:
    /** The display the test environment opened for the editor tests; isOpen() is false when
        no X server could be started. */
    static HostDisplay& get();

    HostDisplay();
    ~HostDisplay();

    bool isOpen() const;

    /** X errors received by any connection of this process so far, and the last of them. */
    static int errorCount();
    static juce::String lastError();

    /** Moves the pointer over the middle of the window and gives the window the keyboard focus,
        as a window manager does for a window just opened. */
    void focus (unsigned long window);

    /** Clicks the left button at a point of the window, as a person does to work in it. */
    void click (unsigned long window, juce::Point<int> position);

    /** Drags with the left button from a point of the window to another, in steps, as a person
        drags a window's corner; between (after each step) lets the windows answer. */
    void drag (unsigned long window, juce::Point<int> from, juce::Point<int> to, const std::function<void()>& between);

    /** Types the key with Alt held down: Alt down, key down, key up, Alt up. */
    void typeWithAlt (char key);

    /** Types the keys (X key symbols, such as XK_period or XK_Return) one after another. */
    void typeKeys (std::initializer_list<unsigned long> keySymbols);

    /** Whether a top-level window of this title is mapped on the screen. */
    bool showsWindowTitled (const juce::String& title);

    /** What the window shows on the screen now, with its child windows (the plug-in's own). */
    juce::Image capture (unsigned long window);

    /** The window's size on the screen. */
    juce::Rectangle<int> bounds (unsigned long window);

private:
    struct Connection;
    std::unique_ptr<Connection> connection;
};

/** True when the picture shows a drawn surface: neither one flat colour nor mostly black. */
bool looksPainted (const juce::Image& image);

/** The share of pixels (0 to 1) that differ between two pictures of one size. */
double differingShare (const juce::Image& a, const juce::Image& b);

} // namespace vym::test
