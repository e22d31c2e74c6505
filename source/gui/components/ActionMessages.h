#pragma once

/*
    The text messages that controls, panels, the patch browser and the editor send one another
    through their action broadcasters. Fields are separated by commas; there is no quoting.

    Values are written as a standard stream writes a double with no set number of decimals
    (general notation, 6 significant digits, classic locale): 0.5, 60, 0.333333, 1e-05,
    1.23457e+07, -3. Indices and rows are decimal integers.
*/

#include <juce_core/juce_core.h>

namespace ActionMessages
{
    /** The message that asks a control's attachment to forget its MIDI controller. Matched exactly. */
    inline constexpr const char* clearCC = "clearCC";
    inline constexpr const char* toggleFocus = "toggleFocus";
    inline constexpr const char* beginGesture = "bg";
    inline constexpr const char* endGesture = "eg";
    inline constexpr const char* choice = "cg";
    inline constexpr const char* loadPatch = "lp";
    inline constexpr const char* midiDrag = "mididrag";
    inline constexpr const char* currentPatchDirectoryUpdate = "currentPatchDirectoryUpdate";

    /** A value as messages write it (a float widened to double, 6 significant digits). */
    juce::String formatValue (float value);

    /** "<value>,<index>": a value set by a drag step or a reset. */
    juce::String valueMessage (float value, int index);
    /** "bg,<index>" and "eg,<index>": the start and end of a drag or click. */
    juce::String beginGestureMessage (int index);
    juce::String endGestureMessage (int index);
    /** "cg,<value>,<index>": a discrete choice was made. */
    juce::String choiceMessage (float value, int index);
    /** "mididrag,<n>": drag sequence n out as a MIDI file. */
    juce::String midiDragMessage (int sequence);
    /** "lp,<path>": load this patch file. */
    juce::String loadPatchMessage (const juce::File& file);
    /** "currentPatchDirectoryUpdate,<path>,<row>". */
    juce::String currentPatchDirectoryMessage (const juce::File& file, int row);

    /** The head of a message: the text before its first comma (the whole text without one). */
    juce::String getHead (const juce::String& message);
    /** True when message is exactly "clearCC" (letter case counts). */
    bool isClearCC (const juce::String& message);

    /** The file of "lp,<path>": everything after the first comma (names may hold commas). */
    juce::String getLoadPatchPath (const juce::String& message);

    /** Where "currentPatchDirectoryUpdate,<path>,<row>" points. The row is the decimal integer
        after the last comma and the path everything between the first and the last comma, so
        that folder and file names may hold commas; without a number at the end the path is all
        of the text after the head and the row is -1. */
    struct PatchPosition
    {
        juce::String path;
        int row = -1;
    };
    PatchPosition parsePatchPosition (const juce::String& message);
}
