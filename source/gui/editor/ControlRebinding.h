#pragma once

/*
    Re-binding of the controls whose parameter follows the state of another (mode) parameter.
    A mode value picks one entry of a table of parameter IDs; the control's owned attachment is
    replaced by one to the chosen parameter, and the control shows that parameter at once.

    A mode value outside the table keeps a binding that exists; with no binding yet it takes the
    nearest table entry, so a control is never left pointing at an attachment that is not there.
    An ID that the value-tree state lacks keeps the current binding. Message thread only.
*/

#include "gui/components/GUIAttachment.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>
#include <optional>

class ZDJuce_View;

namespace ControlRebinding
{
    /** The table entry of a mode value rounded to the nearest integer (NaN counts as outside). */
    std::optional<int> tableEntry (float modeValue, int tableSize) noexcept;

    /** The entry to bind: the mode's entry when it has one; otherwise none while a binding
        exists, else the nearest end of the table. */
    std::optional<int> entryToBind (float modeValue, int tableSize, bool bound) noexcept;

    /** Replaces the attachment by one to the parameter (the old one goes after the new one
        exists); returns false, changing nothing, when the state has no such parameter. */
    bool bind (std::unique_ptr<GUIAttachment>& attachment, juce::AudioProcessorValueTreeState& state,
               const juce::String& parameterID, ZDJuce_View& control, juce::UndoManager* undoManager,
               ParameterReadOut* readOut);

    /** Sets the control from its bound parameter's current value; nothing without a binding. */
    void refresh (const std::unique_ptr<GUIAttachment>& attachment, ZDJuce_View& control);
}
