#pragma once

/*
    The instrument area of the editor window, below the top panel: the left side panel, the
    module view (front and rear panel), the global panel (built and destroyed with the
    container, never shown, laid out or bound) and the right side panel.

    The container does the work that spans the panels:
      - buildAttachments binds every control of the panels' attachment lists to its host
        parameter and owns those bindings; the mode-dependent knobs are bound by their panels'
        rebind operations instead, and follow "PRESSUREDEST" and "delaySyncToggle" here (the
        module view follows "lfosync" and "VCO3LFOMODE" itself);
      - "AmpVelocity" shows as the linked arc and "AmpPressureTrim" as the secondary arc of
        both "vymOnly" knobs;
      - the four knob pairs that both side panels carry are linked, so a learnt controller
        shows on both copies;
      - lock marks of the FX and arpeggiator controls, MIDI-learn mode on every learnable
        control, and the list of learnable controls for the editor;
      - the left side panel's action messages are sent on unchanged to the container's own
        listeners (the editor).

    Teardown: the mode listeners go first, then the bindings, then the arc listeners, then the
    panels, so no binding or listener outlives a control it refers to. Parameter changes from
    any thread reach the container through asynchronous listeners; everything else runs on the
    message thread. The editor sets the children's bounds itself.
*/

#include "ZDJuce_VYM_GlobalPanel.h"
#include "ZDJuce_VYM_SidePanel_Left.h"
#include "ZDJuce_VYM_SidePanel_Right.h"
#include "ZDJuce_WYX_VYM.h"
#include "gui/components/AsyncAudioParameterListener.h"
#include "gui/components/GUIAttachment.h"
#include "gui/components/ZDJuce_TextDisplay.h"
#include "gui/components/ZDJuce_View.h"

#include <array>
#include <memory>
#include <vector>

class ZDJuce_VYM_Container : public ZDJuce_View,
                             public juce::ActionListener
{
public:
    ZDJuce_VYM_Container (juce::AudioProcessorValueTreeState& state, juce::UndoManager* undoManager);
    ~ZDJuce_VYM_Container() override;

    void paint (juce::Graphics&) override {}
    void resized() override {}
    /** Sends a message of the left side panel on, unchanged, to the container's listeners. */
    void actionListenerCallback (const juce::String& message) override;

    /** The read-out display that every binding reports to; set it before buildAttachments. */
    void setTextDisplay (ZDJuce_TextDisplay* display);
    ZDJuce_TextDisplay* getTextDisplay() const noexcept { return textDisplay; }

    /** Binds every listed control of the side panels and the module view. A second call
        replaces the bindings of the first. Controls whose ID is not a host parameter stay
        unbound. */
    void buildAttachments();
    /** Shows the current pressure trims on the six pressure targets of the rear panel's
        pressure-amount knob (targets not set yet are skipped). */
    void initPressureIndicators();
    /** Makes both "vymOnly" knobs pressure targets 5 and 6 and lets them follow
        "AmpPressureTrim" as their secondary arc. */
    void linkAmpPressureIndicators();
    /** Passes the eleven velocity amounts of the rear panel to the knobs that show them. */
    void refreshVelocityDisplays();

    /** Marks the twelve FX controls of both side panels as locked or not. No repaint. */
    void setFxLockMarks (bool on);
    /** Marks the eleven arpeggiator controls of the left side panel as locked or not. No repaint. */
    void setArpLockMarks (bool on);
    /** Learn mode on every learnable control of the module view and both side panels. */
    void setMidiLearnModeOnControls (bool on);

    /** Every MIDI-learnable control, not owned, in this order: the left side panel's two learn
        lists, the front panel's knobs and switches, the rear panel's knobs and switches, the
        right side panel's two learn lists. */
    std::vector<ZDJuce_View*> getLearnableControls() const;
    /** The bindings that buildAttachments made, in creation order (the rebind operations keep
        their own inside the panels). */
    const std::vector<std::unique_ptr<GUIAttachment>>& getAttachments() const noexcept { return attachments; }

    /** The pressure destinations (0 to 4) and delay sync states (0, 1) that the rebinds know. */
    static constexpr int numPressureDestinations = 5;
    static constexpr int numDelaySyncStates = 2;
    /** A followed parameter's value as an entry of a table of the given size: truncated toward
        zero, clamped into the table; NaN gives entry 0. */
    static int tableIndex (float value, int tableSize) noexcept;

    //==============================================================================
    ZDJuce_TextDisplay* textDisplay = nullptr;
    ZDJuce_VYM_SidePanel_Left leftSidePanel;
    ZDJuce_WYX_VYM moduleView;
    ZDJuce_VYM_GlobalPanel globalPanel;
    ZDJuce_VYM_SidePanel_Right rightSidePanel;

private:
    void addChildren();
    void followModeParameters();
    void onPressureDestChanged();
    void onDelaySyncChanged();
    void linkAmpVelocityDisplays();
    void linkKnobDisplay (ZDJuce_WYX_SmallKnob& knob, ZDJuce_WYX_SmallKnob& target, size_t listenerIndex, bool firstLink);
    void linkTwinControls();
    void bindModuleControl (ZDJuce_View& control);
    void bindRightPanelControl (ZDJuce_View& control);
    /** A binding appended to the attachments when the state has the parameter id. */
    void attach (const juce::String& id, ZDJuce_View& control);
    float rawValue (const juce::String& id) const;

    std::array<Zandrel::AsyncAudioParameterListener, 2> ampPressureListeners;
    std::array<Zandrel::AsyncAudioParameterListener, 2> ampVelocityListeners;
    juce::AudioProcessorValueTreeState& state;
    std::vector<std::unique_ptr<GUIAttachment>> attachments;
    Zandrel::AsyncAudioParameterListener pressureDestListener;
    Zandrel::AsyncAudioParameterListener delaySyncListener;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZDJuce_VYM_Container)
};
