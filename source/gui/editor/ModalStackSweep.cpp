#include "ModalStackSweep.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace
{
    /** Reaches the manager's own handling of its pending update, which removes the entries
        that ended and calls their callbacks. Never made: only its member is named. */
    struct ModalManagerUpdate : juce::ModalComponentManager
    {
        static void handleNow (juce::ModalComponentManager& manager)
        {
            (manager.*(&ModalManagerUpdate::handleAsyncUpdate)) ();
        }
    };
} // namespace

void ModalStackSweep::sweep()
{
    if (! juce::MessageManager::existsAndIsCurrentThread())
        return;

    if (auto* manager = juce::ModalComponentManager::getInstanceWithoutCreating())
        ModalManagerUpdate::handleNow (*manager);
}
