#pragma once

/*
    The strip across the top of the editor: the logo, LOAD and SAVE left of the patch-name
    display, PREV, NEXT and INIT right of it with a label under each, the tempo display and the
    "s" (settings) button in standalone mode only, and "?" (info) at the right edge. Its
    patch-name display is the editor's one read-out display.

    It is also the editor's keyboard command target: the editor makes it the command manager's
    first target, so the Alt shortcuts work whichever control has the focus. MIDI learn, flip and
    extend press the module view's buttons; next and previous patch press NEXT and PREV, so a step
    recording ends before the neighbouring patch loads, exactly as with a click.
*/

#include "gui/components/GUIAttachment.h"
#include "gui/components/PanelImageSet.h"
#include "gui/components/ZDJuce_ImageBPMDisplay.h"
#include "gui/components/ZDJuce_TextDisplay.h"
#include "gui/components/ZDJuce_View.h"
#include "gui/components/ZDJuce_WYX_Button.h"
#include "gui/editor/ZDJuce_WYX_VYM.h"

#include <vector>

class ZDJuce_VYM_TopPanel : public ZDJuce_View,
                            public juce::ActionListener,
                            public juce::ApplicationCommandTarget
{
public:
    enum CommandIDs { midiLearnCommand = 1, flipCommand, extendCommand, nextPatchCommand, previousPatchCommand };

    /** moduleView: the module view whose CC, FLIP and EXTEND buttons the commands press (not owned). */
    ZDJuce_VYM_TopPanel (juce::AudioProcessorValueTreeState& state, juce::UndoManager* undoManager,
                         ZDJuce_WYX_VYM* moduleView, bool standaloneMode);
    ~ZDJuce_VYM_TopPanel() override;

    void paint (juce::Graphics& g) override { ZDJuce_View::paint (g); }
    void resized() override;
    void actionListenerCallback (const juce::String&) override {}

    juce::ApplicationCommandTarget* getNextCommandTarget() override { return nullptr; }
    void getAllCommands (juce::Array<juce::CommandID>& commands) override;
    void getCommandInfo (juce::CommandID commandID, juce::ApplicationCommandInfo& result) override;
    bool perform (const InvocationInfo& info) override;

    /** Standalone mode only: binds the tempo display to its host parameter ("bpm"). */
    void bindTempoDisplay();
    void setTempoParameterID (const juce::String& id) { tempoDisplay.setParameterID (id); }

    //==============================================================================
    juce::ImageComponent logoImage;
    ZDJuce_WYX_Button loadButton, saveButton, prevButton, nextButton, initButton;
    juce::Label loadLabel, saveLabel, prevLabel, nextLabel, initLabel;
    ZDJuce_TextDisplay patchNameDisplay;
    ZDJuce_ImageBPMDisplay tempoDisplay;
    ZDJuce_WYX_Button infoButton, settingsButton;
    std::vector<ZDJuce_WYX_Button*> patchButtons;
    PanelImageSet images;
    bool extendFlag = false;
    bool flipFlag = false;
    float referenceHeight = 60.0f;

private:
    void setUpLabel (juce::Label& label, const juce::String& text);
    void placeLabel (juce::Label& label, const ZDJuce_WYX_Button& button, float width);
    static void setUpTextButton (ZDJuce_WYX_Button& button, const juce::String& caption);
    /** Sets a button to a value and runs its click callback with it, as a click would. */
    static void press (ZDJuce_Button& button, float newValue);

    juce::AudioProcessorValueTreeState& state;
    ZDJuce_WYX_VYM* moduleView;
    bool standalone;
    std::unique_ptr<GUIAttachment> tempoAttachment;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZDJuce_VYM_TopPanel)
};
