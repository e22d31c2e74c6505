#pragma once

/*
    The state child "PRESET": the current patch and where its file is. Its identifiers are
    spelled here alone, as those of the window's child "PLUGINPROPERTIES" are in GuiSettings
    and those of "LOCKS" in LockState.

        <PRESET presetName="Bass" presetFilePath="/home/.../User/Basses" presetFileName="Bass.xml"
                presetIndex="3" presetInit="1"/>

    INIT renames the patch "Initialise" and leaves the folder, file name and index of the patch
    before it, from which PREV and NEXT step on.
*/

#include <juce_core/juce_core.h>

namespace PresetState
{
    inline const juce::Identifier type { "PRESET" };
    /** The patch's name as the top panel shows it: its file's name without the extension. */
    inline const juce::Identifier name { "presetName" };
    /** The full path of the folder of the patch's file. */
    inline const juce::Identifier filePath { "presetFilePath" };
    /** The file's own name in that folder, with its extension ("Pad.xml" or "Pad.vym"). */
    inline const juce::Identifier fileName { "presetFileName" };
    /** The file's row in its folder's list when it was loaded. */
    inline const juce::Identifier index { "presetIndex" };
    /** Set once the first editor of a processor has loaded the patch the state names. */
    inline const juce::Identifier init { "presetInit" };
} // namespace PresetState
