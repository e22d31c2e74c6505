#pragma once

/*
    The editor's patch commands: LOAD (the patch browser shown and hidden), PREV and NEXT, a
    patch chosen in the browser, INIT and SAVE, and the alerts they show about patch files.

    The editor owns one, wires the top panel's patch buttons and the browser's "lp" messages
    to it, and hands it what a load must do first (a running step recording ends). Every load
    is one undo step of the processor's (WyxAudioProcessor::loadNamedPatch, initialisePatch);
    the patch name the top panel shows follows each command.
*/

#include "core/WyxAudioProcessor.h"
#include "gui/components/ZDJuce_WYX_PatchBrowser.h"
#include "gui/editor/EditorAlert.h"
#include "gui/editor/PatchSaveDialog.h"
#include "gui/editor/ZDJuce_VYM_TopPanel.h"

#include <functional>
#include <memory>

class PatchCommands
{
public:
    /** editor is the alerts' parent; beforeLoad runs before every patch from the browser, PREV,
        NEXT or INIT. */
    PatchCommands (juce::Component& editor, WyxAudioProcessor& processor, ZDJuce_WYX_PatchBrowser& browser,
                   ZDJuce_VYM_TopPanel& topPanel, std::function<void()> beforeLoad);

    void onLoadClicked (float v);
    void onPrevClicked (float v);
    void onNextClicked (float v);
    void onInitClicked (float v);
    void onSaveClicked (float v);
    void closeBrowser();

    /** A patch from the browser, PREV or NEXT: ends a step recording, then loads the file (when
        there is one) as one undo step with its name and its position in the browser's folder.
        A file that is no readable patch leaves the sound as it is, becomes the place the next
        step goes on from, and is named in a notice. */
    void loadPatchAsOneStep (const juce::File& file);

    enum class SaveResult { cancelled, saved, failed, asking };
    /** The SAVE chooser's result as the chooser gives it (".xml" is appended when missing).
        A file that is already there is replaced only after the musician's yes to the question
        this shows (asking); one that could not be replaced (read-only, or in a read-only
        folder, also at the end of a link) is refused at once instead of asked about. A save
        that fails is reported in an alert naming the file and the reason. A name the patch lists hide (one that
        begins with a dot) is refused with its reason. A patch is saved only where the User tab
        lists it (the user patch folder and the folders directly inside it, which is made when
        it is missing): anywhere else nothing is written and the alert says where patches go. */
    SaveResult savePresetChosen (const juce::File& chosen);

    /** Shows the name "PRESET" holds in the top panel's display. */
    void showPresetName();

    /** The open question or notice about a patch file; nullptr when none has been shown. */
    EditorAlert* getPatchAlert() noexcept { return patchAlert.get(); }

    /** SAVE's dialog while it is open; nullptr when none is. */
    PatchSaveDialog* getSaveDialog() noexcept { return saveDialog.get(); }

private:
    /** PREV (-1) or NEXT (+1); when the current folder is gone, a notice names it. */
    void stepPatch (int step);
    void showUnreadablePatch (const juce::File& file);
    /** The notice of PREV or NEXT when the current folder is gone, naming it. */
    void showMissingFolder (const juce::File& folder);
    /** SAVE's dialog on start; what is chosen in it goes to savePresetChosen, and a save it
        starts that fails opens it again on the name typed once the notice is answered. */
    void openSaveDialog (const juce::File& start);
    /** Where the dialog opens again on a name it gave that was not saved. */
    juce::File whereToTypeAgain (const juce::File& typed) const;
    void askToReplace (const juce::File& file);
    /** Writes the patch file, loads it back and names the patch; says so when it failed. */
    bool savePatch (const juce::File& file);
    /** The alert of a patch that was not saved, naming the file and the reason; answered, it
        opens the dialog again on a name typed there. */
    void showSaveFailure (const juce::File& file, const juce::String& reason);

    juce::Component& editor;
    WyxAudioProcessor& processor;
    ZDJuce_WYX_PatchBrowser& browser;
    ZDJuce_VYM_TopPanel& topPanel;
    std::function<void()> beforeLoad;
    std::unique_ptr<PatchSaveDialog> saveDialog;
    juce::File typedInDialog;   // the dialog's choice while its save is under way, also after the question
    std::unique_ptr<EditorAlert> patchAlert;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PatchCommands)
};
