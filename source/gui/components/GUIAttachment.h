#pragma once

/*
    Binds one control to one host parameter in both directions.

      control --action message--> actionListenerCallback --setValueAsPartOfGesture--> parameter
      parameter (any thread) --juce::ParameterAttachment, message thread--> parameterChanged --> control

    Every message of the control pushes the control's value (read when the message is
    delivered) into the parameter and shows the parameter in the read-out display; "clearCC"
    also removes the parameter's MIDI controller. Host gestures are begun and ended by the
    controls themselves through the framework attachment stored in the control.

    The panel that binds a control owns its attachment and destroys it before the control.
    Message thread only.
*/

#include "ParameterReadOut.h"

#include <juce_audio_processors/juce_audio_processors.h>

class ZDJuce_View;

class GUIAttachment : public juce::ActionListener
{
public:
    /** Copies the parameter's range and default into the control and sets the control to the
        parameter's current value; nothing is sent to the host. readOut may be null. */
    GUIAttachment (juce::RangedAudioParameter& parameter, ZDJuce_View& control, juce::UndoManager* undoManager,
                   ParameterReadOut* readOut);
    ~GUIAttachment() override;

    void actionListenerCallback (const juce::String& message) override;
    /** The parameter's value in its own units, on the message thread. */
    virtual void parameterChanged (float value);

    juce::RangedAudioParameter& getParameter() const noexcept { return *parameter; }

private:
    ZDJuce_View* control;
    std::unique_ptr<juce::ParameterAttachment> attachment;
    juce::RangedAudioParameter* parameter;
    ParameterReadOut* readOut;
    juce::UndoManager* undoManager;
    juce::NormalisableRange<float> range;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GUIAttachment)
};
