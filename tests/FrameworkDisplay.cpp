// The framework's X11 declarations (its display connection) are asked for here alone.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1

#include "FrameworkDisplay.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace vym::test
{

const void* reopenFrameworkDisplay()
{
    juce::XWindowSystem::deleteInstance();
    return juce::XWindowSystem::getInstance()->getDisplay();
}

} // namespace vym::test
