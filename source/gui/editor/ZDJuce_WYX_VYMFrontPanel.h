#pragma once

/*
    The front face of the instrument module: VCO 1 and VCO 2, the filter with its mixer, the two
    envelopes, the LFO rate and sync, oscillator sync, and a test-note button that is also the
    note lamp. Everything is laid out from the panel's own size on the grid it shares with the
    rear panel (ModulePanelGrid).

    The panel owns its controls; whoever binds them reads the three lists of non-owning
    pointers: boundControls (every parameter-bound control, in parameter order), knobs and
    switches (the two MIDI-learn lists). The LFO rate knob is bound here, by rebindLfoRate, to
    the free or the tempo-synced rate depending on the LFO sync switch. Message thread only.
*/

#include "gui/components/GUIAttachment.h"
#include "gui/components/PanelImageSet.h"
#include "gui/components/ZDJuce_View.h"
#include "gui/components/ZDJuce_WYX_LED.h"
#include "gui/components/ZDJuce_WYX_LargeKnob.h"
#include "gui/components/ZDJuce_WYX_SmallKnob.h"
#include "gui/components/ZDJuce_WYX_Switch.h"

#include <array>
#include <memory>
#include <vector>

class ZDJuce_TextDisplay;

class ZDJuce_WYX_VYMFrontPanel : public ZDJuce_View,
                                 public juce::ActionListener
{
public:
    ZDJuce_WYX_VYMFrontPanel (juce::AudioProcessorValueTreeState* valueTreeState, juce::UndoManager* undoManager);
    ~ZDJuce_WYX_VYMFrontPanel() override;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void actionListenerCallback (const juce::String&) override {}

    /** Binds the LFO rate knob to "lforate" (sync value rounding to 0, a continuous knob) or
        "LFOSYNCRATE" (1, a stepped knob), then shows the bound parameter's value. Other values
        keep the current binding; before the first binding they take the nearer of the two. */
    void rebindLfoRate (float lfoSyncValue);

    //==============================================================================
    ZDJuce_View vco1Section, vco2Section, vcfSection, env1Section, env2Section;
    juce::Label titleLabel;

    ZDJuce_WYX_LargeKnob vco1FrequencyKnob;
    ZDJuce_WYX_SmallKnob vco1ModKnob;
    ZDJuce_WYX_Switch vco1ModSourceSwitch;
    ZDJuce_WYX_SmallKnob vco1PulseWidthKnob;
    std::array<juce::Label, 11> vco1Labels;

    ZDJuce_WYX_LargeKnob vco2FrequencyKnob;
    ZDJuce_WYX_SmallKnob vco2ModKnob;
    ZDJuce_WYX_Switch vco2ModSourceSwitch;
    ZDJuce_WYX_SmallKnob vco2PulseWidthKnob;
    std::array<juce::Label, 11> vco2Labels;

    ZDJuce_WYX_LargeKnob vcfCutoffKnob, vcfResonanceKnob;
    ZDJuce_WYX_SmallKnob vcfModDepthKnob, vcfModeKnob;
    ZDJuce_WYX_Switch vcfModSourceSwitch, bandpassSwitch;
    ZDJuce_WYX_SmallKnob vco1MixKnob, vco2MixKnob, vco3MixKnob;
    std::array<juce::Label, 22> vcfLabels;

    ZDJuce_WYX_SmallKnob env1AttackKnob, env1DecayKnob, env1SustainKnob;
    std::array<juce::Label, 5> env1Labels;
    ZDJuce_WYX_SmallKnob env2AttackKnob, env2DecayKnob, env2SustainKnob;
    std::array<juce::Label, 4> env2Labels;

    ZDJuce_WYX_SmallKnob lfoRateKnob;
    ZDJuce_WYX_Switch lfoSyncSwitch, oscSyncSwitch;
    /** "SYNC" of oscillator sync, "ON", "SYNC" of the LFO, "LFO1\nRATE". */
    juce::Label oscSyncLabel, oscSyncOnLabel, lfoSyncLabel, lfoRateLabel;

    ZDJuce_WYX_LED testNoteButton;
    /** Top-left, top-right, bottom-left, bottom-right. */
    std::array<juce::ImageComponent, 4> screws;
    std::unique_ptr<juce::Drawable> filterEmblem;
    std::unique_ptr<juce::Drawable> logo;

    std::vector<ZDJuce_View*> boundControls;
    std::vector<ZDJuce_View*> knobs;
    std::vector<ZDJuce_View*> switches;

    juce::Path separatorPath;
    /** Thickness set by the editor's layouts. */
    juce::PathStrokeType separatorStroke;
    /** The editor's read-out display, set before any binding; may stay null. */
    ZDJuce_TextDisplay* textDisplay = nullptr;
    PanelImageSet panelImages;
    /** True while the front and rear panels are shown side by side. */
    bool extendedView = false;
    juce::AudioProcessorValueTreeState* valueTreeState;
    std::unique_ptr<GUIAttachment> lfoRateAttachment;

private:
    void buildVcoSection (ZDJuce_View& section, std::array<juce::Label, 11>& labels, const char* const (&texts)[11],
                          ZDJuce_WYX_LargeKnob& frequency, ZDJuce_WYX_SmallKnob& mod, ZDJuce_WYX_Switch& modSource,
                          ZDJuce_WYX_SmallKnob& pulseWidth);
    void buildSections();
    void buildPanelControls();
    void fillControlLists();
    void assignParameterIDs();

    void layOutSections();
    void layOutVcoSection (ZDJuce_View& section, std::array<juce::Label, 11>& labels, juce::Component& frequency,
                           juce::Component& mod, juce::Component& modSource, juce::Component& pulseWidth);
    void layOutVcfSection();
    void layOutEnvelopeSections();
    void layOutPanelControls();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZDJuce_WYX_VYMFrontPanel)
};
