// The framework's X11 declarations (its display connection) are asked for here alone.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1

#include "FrameworkDisplay.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace vym::test
{

// Deleting the singleton closes its display connection, and getInstance then opens a new one, so
// the returned address is that of the fresh connection.
const void* reopenFrameworkDisplay()
{
    juce::XWindowSystem::deleteInstance();
    return juce::XWindowSystem::getInstance()->getDisplay();
}

bool isShownOnScreen (const juce::Component& component)
{
    auto* peer = component.getPeer();

    // A peer belonging to another component means this one is drawn inside a parent's window and
    // has no window of its own.
    if (peer == nullptr || &peer->getComponent() != &component)
        return false;

    // The server's answer, after every request the framework has made so far.
    const juce::XWindowSystemUtilities::ScopedXLock lock;
    auto* display = juce::XWindowSystem::getInstance()->getDisplay();
    XWindowAttributes attributes {};
    const auto window = reinterpret_cast<::Window> (peer->getNativeHandle());
    return juce::X11Symbols::getInstance()->xGetWindowAttributes (display, window, &attributes) != 0
           && attributes.map_state == IsViewable;
}

uint32_t screenPixel (int x, int y)
{
    const juce::XWindowSystemUtilities::ScopedXLock lock;
    auto* display = juce::XWindowSystem::getInstance()->getDisplay();
    auto& x11 = *juce::X11Symbols::getInstance();
    // A 1×1 grab of the root window gives what the screen shows there, whichever window painted
    // it.
    auto* image = x11.xGetImage (display, x11.xDefaultRootWindow (display), x, y, 1, 1, AllPlanes, ZPixmap);

    // A failed grab reads as 0, the same as a black pixel.
    if (image == nullptr)
        return 0;

    // Only the low 24 bits are kept, for the 0xRRGGBB form.
    const auto pixel = static_cast<uint32_t> (XGetPixel (image, 0, 0)) & 0xffffffu;
    x11.xDestroyImage (image);
    return pixel;
}

} // namespace vym::test
