#pragma once

/*
    The column at the left edge of the instrument: KEYBOARD (octave selector, control mode),
    ARPEGGIATOR (with the two recordable step sequences in its extended layout), PORTAMENTO,
    VIBRATO, CONTROL (delay mix, reverb mix, instrument and master volume) and ASSIGNMENT.
    The panel owns its controls and lists them for the container (attachmentControls) and the
    editor (the two MIDI-learn lists); the lists do not own. It passes the messages of the extend
    toggle, the two sequence drag buttons and the assignment switch on, unchanged, on its own
    broadcaster, so that "mididrag,<n>" reaches the editor through the container. The extended
    arpeggiator layout is remembered in "PLUGINPROPERTIES" as arpExtend. Message thread only.
*/

#include "ZDJuce_VYM_LEDArray.h"
#include "gui/components/ZDJuce_DiagonalButton.h"
#include "gui/components/ZDJuce_Display.h"
#include "gui/components/ZDJuce_TextDisplay.h"
#include "gui/components/ZDJuce_VYM_HelperFunctions.h"
#include "gui/components/ZDJuce_View.h"
#include "gui/components/ZDJuce_WYX_Button.h"
#include "gui/components/ZDJuce_WYX_SmallKnob.h"
#include "gui/components/ZDJuce_WYX_Switch.h"

#include <array>
#include <vector>

class ZDJuce_VYM_SidePanel_Left : public ZDJuce_View,
                                  public juce::ActionListener,
                                  public ZDJuce_VYM_HelperFunctions
{
public:
    ZDJuce_VYM_SidePanel_Left (juce::AudioProcessorValueTreeState& state, juce::UndoManager* undoManager);
    ~ZDJuce_VYM_SidePanel_Left() override;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void actionListenerCallback (const juce::String& message) override;

    void setParameterIDs();
    /** Switches between the normal and the extended arpeggiator layout and remembers the choice. */
    void toggleArpExtend();
    /** Lays the arpeggiator out as "PLUGINPROPERTIES" holds it now (a state restored). */
    void followArpExtend();
    /** Marks the delay-mix and reverb-mix knobs that the FX lock keeps. No repaint. */
    void setFxLockMarks (bool on);
    /** Marks the arpeggiator and sequencer controls that the arpeggiator lock keeps. No repaint. */
    void setArpLockMarks (bool on);
    void setMidiLearnModeOnControls (bool on);
    /** Shows the CONTROL frame and its knobs and labels but the instrument-volume knob. */
    void showFxSection();
    void hideFxFrame();


    //==============================================================================
    std::vector<ZDJuce_View*> attachmentControls;
    ZDJuce_TextDisplay* textDisplay = nullptr;
    std::vector<ZDJuce_View*> learnKnobs;
    std::vector<ZDJuce_View*> learnOthers;

    ZDJuce_View keyboardSection;
    ZDJuce_VYM_LEDArray octaveSelector;
    ZDJuce_WYX_Switch controlModeSwitch;
    juce::Label keyboardTitle, transposeLabel, monoLabel, legatoLabel;

    ZDJuce_View arpSection;
    ZDJuce_WYX_SmallKnob arpRateKnob, arpModeKnob, arpOctavesKnob, arpStateKnob;
    ZDJuce_WYX_Button arpThirdButton, arpFifthButton;
    ZDJuce_WYX_SmallKnob arpSwingKnob;
    ZDJuce_DiagonalButton arpExtendButton;
    bool arpExtend = false;
    juce::Label stateLabel, offLabel, onLabel, holdLabel, dawStartLabel, arpTitle, rateLabel, modeLabel, octavesLabel,
        thirdLabel, fifthLabel, swingLabel;
    ZDJuce_WYX_Button seq1RecButton, seq2RecButton;
    ZDJuce_Display seq1StepDisplay, seq2StepDisplay;
    ZDJuce_WYX_Button restButton, tieButton;
    ZDJuce_WYX_Button seq1DragButton, seq2DragButton;
    ZDJuce_WYX_Button arpLockButton;
    juce::Label seq1Label, seq2Label, rec1Label, rec2Label, step1Label, step2Label, restLabel, tieLabel, midi1Label,
        midi2Label, arpLockLabel;
    std::array<juce::Path, 4> bracketPaths;

    ZDJuce_View portamentoSection;
    ZDJuce_WYX_SmallKnob portamentoGlobalKnob, portamentoVco2Knob;
    juce::Label portamentoTitle, globalLabel, vco2Label, plusLabel, minusLabel;

    ZDJuce_View vibratoSection;
    ZDJuce_WYX_SmallKnob vibratoRateKnob, vibratoAmountKnob;
    juce::Label vibratoTitle, vibratoRateLabel, vibratoAmountLabel;

    ZDJuce_View fxSection;
    ZDJuce_WYX_SmallKnob delayMixKnob, reverbLevelKnob, masterVolumeKnob, vymOnlyKnob;
    juce::Label controlTitle, delayMixLabel, reverbMixLabel, masterLabel, vymLabel;

    ZDJuce_View assignmentSection;
    ZDJuce_WYX_Switch assignmentSwitch;
    juce::Label assignmentTitle, lowNoteLabel, latestLabel, highNoteLabel;

    juce::Path edgePath;
    bool extendedView = false;
    bool flipped = false;

private:
    void buildKeyboardAndArpeggiator();
    void buildSequencer();
    void buildLowerSections();
    void fillLists();
    void layOutFrames();
    void layOutKeyboard();
    void layOutArpeggiator();
    void layOutSequencer();
    void layOutLowerSections();
    void layOutAssignment();
    void paintBrackets (juce::Graphics& g);
    /** The children of the extended arpeggiator layout that show only in it. */
    std::vector<juce::Component*> extendedChildren();

    juce::AudioProcessorValueTreeState& state;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZDJuce_VYM_SidePanel_Left)
};
