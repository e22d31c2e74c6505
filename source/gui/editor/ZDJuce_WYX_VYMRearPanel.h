#pragma once

/*
    The rear face of the instrument module: VCO 3 (audio source or modulator), the LFO with its
    wave display, eleven velocity amounts, filter key tracking and channel-pressure routing. It
    uses the front panel's grid (ModulePanelGrid), so the two faces line up side by side.

    Like the front panel it lists its controls for whoever binds them (boundControls, knobs,
    switches; non-owning). Four knobs edit a parameter chosen by another one; the panel owns
    those four bindings and re-binds them through the rebind operations. Message thread only.
*/

#include "gui/components/GUIAttachment.h"
#include "gui/components/PanelImageSet.h"
#include "gui/components/ZDJuce_View.h"
#include "gui/components/ZDJuce_WYX_AftertouchDisplay.h"
#include "gui/components/ZDJuce_WYX_LargeKnob.h"
#include "gui/components/ZDJuce_WYX_SmallKnob.h"
#include "gui/components/ZDJuce_WYX_Switch.h"
#include "gui/components/ZDJuce_WYX_WaveDisplay.h"

#include <array>
#include <memory>
#include <vector>

class ZDJuce_TextDisplay;

class ZDJuce_WYX_VYMRearPanel : public ZDJuce_View,
                                public juce::ActionListener
{
public:
    ZDJuce_WYX_VYMRearPanel (juce::AudioProcessorValueTreeState* valueTreeState, juce::UndoManager* undoManager);
    ~ZDJuce_WYX_VYMRearPanel() override;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void actionListenerCallback (const juce::String&) override {}

    /** VCO 3 mode 0: "VCO3FQ", 1: "VCO3LFOFREQ" (both continuous), 2: "VCO3SYNCFREQ" (stepped). */
    void rebindVco3Frequency (float mode);
    /** VCO 3 mode 2: "VCO3SYNCINTRO" (stepped); any other mode: "VCO3Intro" (continuous). */
    void rebindVco3Intro (float mode);
    /** LFO sync 0: "LFOINT" (continuous), 1: "LFOSYNCINTRO" (stepped). */
    void rebindLfoIntro (float sync);
    /** Pressure destination 0 to 4: "PRESSUREAMOUNT", "AmpPressureTrim", "V1MPressureTrim",
        "V2MPressureTrim", "LFORatePressureTrim". */
    void rebindPressureAmount (int destination);

    //==============================================================================
    ZDJuce_View vco3Section, lfoSection, velocitySection, filterTrackSection, aftertouchSection;
    juce::Label titleLabel;

    ZDJuce_WYX_LargeKnob vco3FrequencyKnob;
    ZDJuce_WYX_Switch vco3WaveShapeSwitch, vco3ModSourceSwitch, vco3ModEnvSwitch, vco3LfoModeSwitch, vco3RetriggerSwitch;
    ZDJuce_WYX_SmallKnob vco3IntroKnob;
    std::array<juce::Label, 20> vco3Labels;

    ZDJuce_WYX_WaveDisplay lfoWaveDisplay;
    ZDJuce_WYX_SmallKnob lfoWaveKnob;
    ZDJuce_WYX_Switch lfoRetriggerSwitch;
    ZDJuce_WYX_SmallKnob lfoIntroKnob;
    std::array<juce::Label, 5> lfoLabels;

    ZDJuce_WYX_SmallKnob velocityCutoffKnob, velocityModeKnob, velocityResonanceKnob, velocityMod1Knob, velocityMod2Knob,
        velocityAmpKnob, velocityEnv1AttackKnob, velocityEnv2AttackKnob, velocityVco1Knob, velocityVco2Knob,
        velocityVco3Knob;
    std::array<juce::Label, 22> velocityLabels;

    ZDJuce_WYX_SmallKnob filterTrackAmountKnob, filterTrackCentreKnob;
    std::array<juce::Label, 3> filterTrackLabels;

    ZDJuce_WYX_SmallKnob pressureAmountKnob;
    ZDJuce_WYX_AftertouchDisplay pressureDestDisplay;
    std::array<juce::Label, 3> aftertouchLabels;

    /** Top-left, top-right, bottom-left, bottom-right. */
    std::array<juce::ImageComponent, 4> screws;

    std::vector<ZDJuce_View*> boundControls;
    std::vector<ZDJuce_View*> knobs;
    std::vector<ZDJuce_View*> switches;

    juce::Path separatorPath;
    /** Thickness set by the editor's layouts. */
    juce::PathStrokeType separatorStroke;
    /** The editor's read-out display, set before any binding; may stay null. */
    ZDJuce_TextDisplay* textDisplay = nullptr;
    PanelImageSet panelImages;
    bool extendedView = false;
    juce::AudioProcessorValueTreeState* valueTreeState;
    std::unique_ptr<GUIAttachment> vco3FrequencyAttachment, vco3IntroAttachment, pressureAmountAttachment,
        lfoIntroAttachment;

private:
    void buildVco3Section();
    void buildLfoSection();
    void buildVelocitySection();
    void buildTrackAndPressureSections();
    void assignParameterIDs();
    /** Binds the table entry the mode picks; sets the continuous flag from continuousEntries
        when it binds. */
    void rebind (std::unique_ptr<GUIAttachment>& attachment, ZDJuce_View& control,
                 std::initializer_list<const juce::String*> table, float mode,
                 std::initializer_list<bool> continuousEntries);

    void layOutSections();
    void layOutVco3Section();
    void layOutLfoSection();
    void layOutVelocitySection();
    void layOutTrackAndPressureSections();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZDJuce_WYX_VYMRearPanel)
};
