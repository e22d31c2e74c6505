#pragma once

/*
    The framework's own connection to the X display: closed and opened again the way a host
    does it when the last plug-in instance goes and another comes, and asked what the X server
    shows. The framework's X11 types stay inside the .cpp file.
*/

#include <cstdint>

namespace juce
{
class Component;
}

namespace vym::test
{

/** Closes the framework's display connection and opens a new one; the new connection's address,
    to compare with that of another. Every window of the framework must be closed first. */
const void* reopenFrameworkDisplay();

/** True when the component has a window of its own on the desktop and the X server shows it
    (mapped and viewable), as the server itself answers. */
bool isShownOnScreen (const juce::Component& component);

/** The colour the X server shows at this point of the screen, as 0xRRGGBB: what the screen
    holds, whichever window drew it last. */
uint32_t screenPixel (int x, int y);

} // namespace vym::test
