#pragma once

/*
    The instrument module between the side panels: a tabbed view whose two tabs hold the front
    and the rear panel (the tab bar takes no space; only the editor changes tabs), with the
    module's own buttons FLIP, EXTEND, UNDO, REDO, CC and CLEAR. The editor gives the buttons
    their callbacks and places UNDO, REDO, CC and CLEAR.

    It gathers both panels' control lists (front entries first) for the container and the MIDI
    learn switch, re-binds the mode-dependent knobs when "lfosync" or "VCO3LFOMODE" changes, and
    shows the rear panel's velocity amounts and the pressure trims as arcs on front-panel knobs.
    Parameter changes from any thread reach it through asynchronous listeners, so everything here
    runs on the message thread.
*/

#include "ZDJuce_WYX_VYMFrontPanel.h"
#include "ZDJuce_WYX_VYMRearPanel.h"
#include "gui/components/AsyncAudioParameterListener.h"
#include "gui/components/ZDJuce_DiagonalButton.h"
#include "gui/components/ZDJuce_WYX_Button.h"

#include <array>
#include <memory>
#include <vector>

class ZDJuce_WYX_VYM : public juce::TabbedComponent,
                       public juce::ActionBroadcaster,
                       public juce::ActionListener
{
public:
    ZDJuce_WYX_VYM (juce::AudioProcessorValueTreeState& state, juce::UndoManager* undoManager);
    ~ZDJuce_WYX_VYM() override;

    void paint (juce::Graphics&) override {}
    void resized() override;
    void actionListenerCallback (const juce::String&) override {}

    /** Sets the learn mode of every knob and switch of both panels and repaints them. */
    void setMidiLearnModeOnControls (bool on);
    /** Shows the rear tab and then the front tab, so both panels have been laid out once. */
    void selectBothTabs();
    /** Makes four front-panel knobs show the pressure trims as secondary arcs: the cutoff
        ("PRESSUREAMOUNT"), the LFO rate, the VCO 1 and VCO 2 mod knobs. */
    void linkPressureIndicators();

    static constexpr int numVelocityLinks = 10;
    static constexpr int numPressureIndicators = 4;

    //==============================================================================
    std::unique_ptr<ZDJuce_WYX_VYMFrontPanel> frontPanel;
    std::unique_ptr<ZDJuce_WYX_VYMRearPanel> rearPanel;
    juce::Label flipLabel, extendLabel;
    ZDJuce_DiagonalButton flipButton, extendButton;
    ZDJuce_WYX_Button undoButton, redoButton, ccButton, clearButton;
    juce::Label undoLabel, redoLabel, ccLabel, clearLabel;

    std::vector<ZDJuce_View*> attachmentList;
    std::vector<ZDJuce_View*> knobLearnList;
    std::vector<ZDJuce_View*> switchLearnList;

    std::array<Zandrel::AsyncAudioParameterListener, numVelocityLinks> velocityListeners;
    std::array<Zandrel::AsyncAudioParameterListener, numPressureIndicators> pressureListeners;
    juce::AudioProcessorValueTreeState& state;
    Zandrel::AsyncAudioParameterListener lfoSyncListener;
    Zandrel::AsyncAudioParameterListener vco3ModeListener;

private:
    void buildButtons();
    void styleDiagonalButton (ZDJuce_DiagonalButton& button, bool lowerRight);
    void fillLists();
    void onLfoSyncChanged();
    void onVco3LfoModeChanged();
    void linkVelocityDisplays();
    void linkKnobDisplay (ZDJuce_WYX_SmallKnob& rearKnob, ZDJuce_Knob& frontKnob, size_t slot);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZDJuce_WYX_VYM)
};
