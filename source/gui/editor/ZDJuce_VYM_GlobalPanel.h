#pragma once

/*
    A single page of the instrument's global settings in eleven framed groups: assignment mode,
    control mode, transpose, tune, portamento, vibrato, arpeggiator, delay, reverb, phaser and
    volume. The container builds it and destroys it with itself, but never shows, lays out or
    binds it. Its attachment list holds only controls whose ID is a host parameter: the phaser,
    arpeggiator rate and step knobs, the arpeggiator sync switch and the pan knob have none, so
    nothing built from the list can look up a missing parameter. Message thread only.
*/

#include "ZDJuce_VYM_LEDArray.h"
#include "gui/components/ZDJuce_Display.h"
#include "gui/components/ZDJuce_VYM_HelperFunctions.h"
#include "gui/components/ZDJuce_View.h"
#include "gui/components/ZDJuce_WYX_SmallKnob.h"
#include "gui/components/ZDJuce_WYX_Switch.h"

#include <vector>

class ZDJuce_VYM_GlobalPanel : public ZDJuce_View,
                               public juce::ActionListener,
                               public ZDJuce_VYM_HelperFunctions
{
public:
    ZDJuce_VYM_GlobalPanel (juce::AudioProcessorValueTreeState& state, juce::UndoManager* undoManager);
    ~ZDJuce_VYM_GlobalPanel() override;

    void paint (juce::Graphics& g) override { ZDJuce_View::paint (g); }
    void resized() override;
    void actionListenerCallback (const juce::String&) override {}

    void setParameterIDs();

    //==============================================================================
    std::vector<ZDJuce_View*> attachmentControls;
    std::vector<ZDJuce_View*> knobControls;
    std::vector<ZDJuce_View*> switchControls;

    ZDJuce_View transposeFrame, tuneFrame, assignmentFrame, controlModeFrame, portamentoFrame, vibratoFrame, arpFrame,
        phaserFrame, reverbFrame, delayFrame, volumeFrame;
    juce::Label titleLabel;

    juce::Label assignmentTitle, lowNoteLabel, latestLabel, highNoteLabel;
    ZDJuce_WYX_Switch assignmentSwitch;
    juce::Label controlModeTitle, monoLabel, legatoLabel, duoLabel;
    ZDJuce_WYX_Switch controlModeSwitch;
    juce::Label transposeTitle;
    ZDJuce_VYM_LEDArray octaveSelector;
    juce::Label tuneTitle, bendRangeLabel, globalTuneLabel;
    ZDJuce_Display bendRangeDisplay, globalTuneDisplay;
    juce::Label portamentoTitle, portamentoGlobalLabel, portamentoVco2Label;
    ZDJuce_WYX_SmallKnob portamentoGlobalKnob, portamentoVco2Knob;
    juce::Label vibratoTitle, vibratoRateLabel, vibratoAmountLabel;
    ZDJuce_WYX_SmallKnob vibratoRateKnob, vibratoAmountKnob;
    juce::Label arpTitle, arpRateLabel, arpPatternLabel, arpOctavesLabel, arpStepsLabel, arpSyncLabel;
    ZDJuce_WYX_SmallKnob arpRateKnob, arpPatternKnob, arpOctavesKnob, arpStepsKnob;
    ZDJuce_WYX_Switch arpSyncSwitch;
    juce::Label delayTitle, delayTimeLabel, delayHighpassLabel, delayFeedbackLabel, delayMixLabel, delaySyncLabel;
    ZDJuce_WYX_SmallKnob delayTimeKnob, delayHighpassKnob, delayFeedbackKnob, delayMixKnob;
    ZDJuce_WYX_Switch delaySyncSwitch;
    juce::Label reverbTitle, reverbSizeLabel, reverbDampingLabel, reverbDecayLabel, reverbLevelLabel;
    ZDJuce_WYX_SmallKnob reverbSizeKnob, reverbDampingKnob, reverbDecayKnob, reverbLevelKnob;
    juce::Label phaserTitle, phaserSpeedLabel, phaserDepthLabel;
    ZDJuce_WYX_SmallKnob phaserSpeedKnob, phaserDepthKnob;
    juce::Label volumeLabel, panLabel;
    ZDJuce_WYX_SmallKnob volumeKnob, panKnob;

private:
    void buildGroups();
    void fillLists();
    void layOutFrames();
    void layOutTitles();
    void layOutLabels();
    void layOutControls();
    void placeRow (ZDJuce_View& frame, std::initializer_list<juce::Component*> items, std::initializer_list<double> columns,
                   double row, bool areLabels);

    juce::AudioProcessorValueTreeState& state;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZDJuce_VYM_GlobalPanel)
};
