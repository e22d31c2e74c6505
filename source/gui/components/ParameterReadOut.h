#pragma once

/*
    What a parameter binding asks of the editor's read-out display: show a touched parameter
    (and record a learnable control as the MIDI-learn target), and look up or forget a
    parameter's MIDI controller. ZDJuce_TextDisplay implements it. Message thread only.
*/

#include <juce_audio_processors/juce_audio_processors.h>

class ZDJuce_View;

class ParameterReadOut
{
public:
    virtual ~ParameterReadOut() = default;

    /** Shows the parameter's name and value text for a while. */
    virtual void showParameter (juce::RangedAudioParameter& parameter, ZDJuce_View& control) = 0;
    /** Removes the controller binding of the parameter, if it has one. */
    virtual void clearMidiMapping (juce::RangedAudioParameter& parameter, ZDJuce_View& control) = 0;
    /** The MIDI controller bound to the parameter, -1 for none. */
    virtual int getMidiController (const juce::RangedAudioParameter&) const { return -1; }
};
