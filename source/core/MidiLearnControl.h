#pragma once

/*
    What the controller map needs of a control that can be bound by MIDI learn.

    The core never sees a GUI class: the editor's controls (ZDJuce_View) implement
    this interface, and the processor keeps plain pointers to them only while the
    editor that owns them is open. Bindings themselves are records of
    (parameter ID, controller number) held by the processor; a control only mirrors
    the number of the binding of its parameter.

    Every call is made on the message thread.
*/

#include <juce_core/juce_core.h>

class MidiLearnControl
{
public:
    virtual ~MidiLearnControl() = default;

    /** The ID of the host parameter the control stands for. */
    virtual juce::String getLearnParameterID() const = 0;

    /** Shows the controller number bound to the control's parameter (-1: none), on the control
        and on its linked control when it has one, and repaints both. */
    virtual void showLearntController (int ccNumber) = 0;

    /** The learn-target mark (the overlay text is drawn in the target colour while it is set). */
    virtual bool isLearnTargetMarked() const = 0;
    virtual void setLearnTargetMarked (bool marked) = 0;
};
