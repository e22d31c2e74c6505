// MIDI learn and the controller map: what the editor asks of the processor.

#include "WyxAudioProcessor.h"

// Passes learn mode and the controller map's requests to the CC handler, and keeps the learn
// target as two atomics: a parameter and the control that shows it. Choosing a new target unmarks
// the previous control, and releasing the learnable controls drops the control target and ends
// learn mode.
void WyxAudioProcessor::setMidiLearnMode (bool on)
{
    midiLearnActive.exchange (on);
    midiCCHandler.setLearnMode (on);
}

void WyxAudioProcessor::setMidiLearnTarget (juce::RangedAudioParameter* parameter, MidiLearnControl* control)
{
    // Only a different, still marked control is unmarked: choosing the same control again keeps
    // its mark.
    if (auto* previous = learnTargetControl.load(); previous != nullptr && previous != control
                                                     && previous->isLearnTargetMarked())
        previous->setLearnTargetMarked (false);

    learnTargetParameter.exchange (parameter);
    learnTargetControl.exchange (control);
}

void WyxAudioProcessor::clearMidiMapping (juce::RangedAudioParameter* parameter)
{
    midiCCHandler.clearMapping (parameter);
}

void WyxAudioProcessor::clearAllMidiMappings()
{
    midiCCHandler.clearAllMappings();
}

void WyxAudioProcessor::setLearnableControls (const juce::Array<MidiLearnControl*>& controls)
{
    midiCCHandler.setControls (controls);
}

void WyxAudioProcessor::releaseLearnableControls()
{
    midiCCHandler.releaseControls();
    // The parameter target is left as it is; only the control target goes with the controls.
    learnTargetControl.exchange (nullptr);
    setMidiLearnMode (false);
}
