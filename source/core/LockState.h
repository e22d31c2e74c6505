#pragma once

/*
    The state child "LOCKS": the two lock flags, which the host saves with each project. Its
    identifiers are spelled here alone, as those of "PRESET" are in PresetState and those of
    "PLUGINPROPERTIES" in GuiSettings.

        <LOCKS fxLock="1" arpLock="0"/>

    How a flag's value is read: WyxAudioProcessor::isLockOn.
*/

#include <juce_core/juce_core.h>

namespace LockState
{
    inline const juce::Identifier type { "LOCKS" };
    /** FX LOCK: the delay and reverb settings stay as they are (isFxLockParameter). */
    inline const juce::Identifier fxLock { "fxLock" };
    /** ARP LOCK: the arpeggiator's settings and sequences stay as they are (isArpLockParameter). */
    inline const juce::Identifier arpLock { "arpLock" };
} // namespace LockState
