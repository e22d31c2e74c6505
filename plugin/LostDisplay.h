#pragma once

/*
    The standalone's end when its X server goes away (the session ended, the server killed): the
    window cannot be closed then, since every call to the display fails, and the X library ends
    the process once its handler of a lost connection returns. Before that, the callback given
    keeps what closing keeps, without a call to the display; the framework's own handler runs
    after it, as before.
*/

#include <juce_core/juce_core.h>

#include <functional>

class LostDisplay
{
public:
    /** onLost: called once, on the thread that found the connection gone (the message thread).
        Put in place after the framework has opened its display. */
    explicit LostDisplay (std::function<void()> onLost);
    /** Gives the display back the handler it had before. */
    ~LostDisplay();

private:
    juce::DynamicLibrary xlib;

    JUCE_DECLARE_NON_COPYABLE (LostDisplay)
};
