// MIDI learn and the controller map: what the editor asks of the processor.

#include "WyxAudioProcessor.h"

void WyxAudioProcessor::setMidiLearnMode (bool on)
{
    midiLearnActive.exchange (on);
}

void WyxAudioProcessor::setMidiLearnTarget (juce::RangedAudioParameter* parameter, MidiLearnControl* control)
{
    if (auto* previous = learnTargetControl.load(); previous != nullptr && previous != control
                                                     && previous->isLearnTargetMarked())
        previous->setLearnTargetMarked (false);

    learnTargetParameter.exchange (parameter);
    learnTargetControl.exchange (control);
}

void WyxAudioProcessor::clearMidiMapping (juce::RangedAudioParameter*) {}

void WyxAudioProcessor::clearAllMidiMappings() {}

void WyxAudioProcessor::setLearnableControls (const juce::Array<MidiLearnControl*>&) {}

void WyxAudioProcessor::releaseLearnableControls()
{
    learnTargetControl.exchange (nullptr);
    setMidiLearnMode (false);
}
