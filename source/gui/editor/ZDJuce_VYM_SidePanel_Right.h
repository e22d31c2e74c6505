#pragma once

/*
    The column beside the rear panel: TUNE (bend range, global tune), DELAY (left and right
    time, feedback, high-pass, mix, tempo sync), an FX LOCK button, REVERB (size, decay, filter,
    mix) and LEVEL (instrument and master volume).
    The panel owns its controls and lists them: the container binds every control of
    attachmentControls except the two delay-time knobs, which the panel binds itself with
    rebindDelayTime (free or tempo-synced times, following the delay sync switch); the editor
    walks the two MIDI-learn lists. The lists do not own. Message thread only.
*/

#include "gui/components/GUIAttachment.h"
#include "gui/components/ZDJuce_Display.h"
#include "gui/components/ZDJuce_TextDisplay.h"
#include "gui/components/ZDJuce_VYM_HelperFunctions.h"
#include "gui/components/ZDJuce_View.h"
#include "gui/components/ZDJuce_WYX_Button.h"
#include "gui/components/ZDJuce_WYX_SmallKnob.h"

#include <memory>
#include <vector>

class ZDJuce_VYM_SidePanel_Right : public ZDJuce_View,
                                   public juce::ActionListener,
                                   public ZDJuce_VYM_HelperFunctions
{
public:
    ZDJuce_VYM_SidePanel_Right (juce::AudioProcessorValueTreeState& state, juce::UndoManager* undoManager);
    ~ZDJuce_VYM_SidePanel_Right() override;

    void paint (juce::Graphics& g) override;
    void resized() override;
    /** Passes the message of a tune display on, unchanged, on the panel's own broadcaster. */
    void actionListenerCallback (const juce::String& message) override;

    void setParameterIDs();
    /** Binds the two delay-time knobs to the synced times when sync is 1, else to the free times;
        replaces any earlier binding and moves the knobs to their new parameters at once. */
    void rebindDelayTime (int sync);
    /** Marks the ten delay and reverb controls that the FX lock keeps. No repaint. */
    void setFxLockMarks (bool on);
    void setMidiLearnModeOnControls (bool on);

    const GUIAttachment* getLeftDelayAttachment() const noexcept { return leftDelayAttachment.get(); }
    const GUIAttachment* getRightDelayAttachment() const noexcept { return rightDelayAttachment.get(); }

    //==============================================================================
    std::vector<ZDJuce_View*> attachmentControls;
    ZDJuce_TextDisplay* textDisplay = nullptr;
    std::vector<ZDJuce_View*> learnKnobs;
    std::vector<ZDJuce_View*> learnOthers;

    ZDJuce_View tuneSection;
    ZDJuce_Display bendRangeDisplay, globalTuneDisplay;
    juce::Label tuneTitle, bendRangeLabel, globalLabel;

    ZDJuce_View delaySection;
    ZDJuce_WYX_SmallKnob delayTimeLeftKnob, delayTimeRightKnob, delayHpfKnob, delayFeedbackKnob, delayMixKnob;
    ZDJuce_WYX_Button delaySyncButton;
    juce::Label delayTitle, leftLabel, rightLabel, hpfLabel, feedbackLabel, delayMixLabel, syncLabel;

    ZDJuce_View reverbSection;
    ZDJuce_WYX_SmallKnob reverbSizeKnob, reverbDampingKnob, reverbDecayKnob, reverbLevelKnob;
    juce::Label reverbTitle, sizeLabel, filterLabel, lpfLabel, reverbHpfLabel, decayLabel, reverbMixLabel;

    ZDJuce_View levelSection;
    ZDJuce_WYX_SmallKnob vymOnlyKnob, masterVolumeKnob;
    juce::Label levelTitle, vymLabel, masterLabel;

    juce::Path leftEdgePath, rightEdgePath;
    juce::Label fxLockLabel;
    ZDJuce_WYX_Button fxLockButton;
    bool extendedView = false;

private:
    void buildSections();
    void fillLists();
    void layOutFrames();
    void layOutTune();
    void layOutDelay();
    void layOutReverb();
    void layOutLevel();
    void layOutFxLock();
    /** A new binding of knob to the parameter id (none when the layout lacks it). */
    std::unique_ptr<GUIAttachment> bindDelayKnob (const juce::String& id, ZDJuce_WYX_SmallKnob& knob);

    juce::AudioProcessorValueTreeState& state;
    std::unique_ptr<GUIAttachment> leftDelayAttachment, rightDelayAttachment;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZDJuce_VYM_SidePanel_Right)
};
