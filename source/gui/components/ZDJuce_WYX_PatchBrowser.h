#pragma once

/*
    The patch browser: a tabbed overlay with the "Factory" and "User" tabs (folders on the left,
    patch files on the right). A tab announces a chosen file with "lp,<path>" and then
    "currentPatchDirectoryUpdate,<path>,<row>"; the browser takes the file's folder and its place
    there as the current folder and patch index, and passes every message on unchanged to its
    listeners: the editor, which loads the patch and, in the same undo step, stores its name,
    folder, file name and index in the state child "PRESET" (a file that is no patch changes
    nothing there). A patch's place is its file's name in the folder's order: PREV and NEXT
    step from that file wherever the folder lists it, and from where its name would stand when
    it is gone.

    The browser keeps its own list of the patch files of the current folder, scanned on a
    thread of its own, so that loadPreviousPatch and loadNextPatch can step to a neighbour
    without the tabs being open; they stop at the ends of the folder and send "lp,<path>". The
    list is in the tabs' order and always complete: a step asked for while the folder is still
    being read lists the folder at once first, so the index counts in the whole folder. The
    editor asks findStep and locate instead and loads at once, so that a patch change is one
    undo step with its index.

    The tag browser is built but never shown.
*/

#include "PatchFileFilter.h"
#include "ZDJuce_WYX_FileBrowserComponent.h"
#include "ZDJuce_WYX_PatchBrowserCloseButton.h"
#include "ZDJuce_WYX_PatchBrowserLF.h"
#include "ZDJuce_WYX_TagBrowserComponent.h"
#include "ZDJuce_WYX_UserFileBrowserComponent.h"

#include <juce_audio_processors/juce_audio_processors.h>

class ZDJuce_WYX_PatchBrowser : public juce::TabbedComponent,
                                public juce::ActionListener,
                                public juce::ActionBroadcaster,
                                private juce::ChangeListener
{
public:
    explicit ZDJuce_WYX_PatchBrowser (juce::AudioProcessorValueTreeState& valueTreeState);
    ~ZDJuce_WYX_PatchBrowser() override;

    /** Wants the focus but leaves every key to its ancestors. */
    bool keyPressed (const juce::KeyPress&) override { return false; }
    void resized() override;
    void actionListenerCallback (const juce::String& message) override;

    /** Steps to the previous or next patch file of the current folder: sends "lp,<path>" and
        stores the index in "PRESET". Nothing happens at the ends or with an empty folder. */
    void loadPreviousPatch();
    void loadNextPatch();
    /** The file loadPreviousPatch (-1) or loadNextPatch (+1) would step to: no file at the ends
        of the folder or with an empty one. Lists the folder first when it is still being read.
        The step goes from the file presetIndex was taken from, wherever the list has it now;
        when that file has gone from the disk, to the neighbours it had. */
    juce::File findStep (int step);
    /** Where a file stands in the current folder's list of patch files, -1 when it is not there. */
    int positionOf (const juce::File& file) const;
    /** Makes the file's folder the current folder (listed at once) and returns positionOf (file).
        The file is the one the next step goes from while presetIndex is that position. */
    int locate (const juce::File& file);
    /** The current patch in "PRESET" has changed (a load, SAVE's reload, UNDO, REDO, a host
        state): the next step goes from the file it names in the current folder, wherever the
        folder's list has it then; when that file is gone, to the files that sort after and
        before its name. A state without the file's own name names the file of the patch's
        name (presetIndex decides between files of one name); when the folder has none, steps
        go on as before. */
    void followPresetState() noexcept { stepFileFromState = true; }
    /** Makes the User tab's lists and the list of the current folder scan their folders again. */
    void refreshLists();
    /** Brings the current patch into view, as LOAD opens the browser: the tab that lists its
        folder comes to the front with the folder open and the patch chosen, and the other tab
        marks no patch. Nothing is sent. A patch outside both tabs' lists leaves the tab and the
        open folders as they are, with no patch marked. */
    void showCurrentPatch();
    /** The current patch's file: the file "PRESET" names when it is there and is of the patch
        name; with no file named there, the file at presetIndex of the current folder when its
        name is the patch name, else the folder's first file of that name. Lists no folder:
        while the folder is still being read, the file on the disk (by the patch name, with
        ".xml" or ".vym"). The empty file when there is none. */
    juce::File currentPatchFile() const;

    ZDJuce_WYX_FileBrowserComponent factoryTab;
    ZDJuce_WYX_UserFileBrowserComponent userTab;
    ZDJuce_WYX_TagBrowserComponent tagBrowser;
    ZDJuce_WYX_PatchBrowserCloseButton closeButton;
    juce::TimeSliceThread listThread { ZDJuce_FileBrowser::threadName };
    PatchFolderList presetList { listThread };
    PatchFileFilter presetFileFilter;
    juce::UndoManager* undoManager = nullptr;
    int presetIndex = 0;
    ZDJuce_WYX_PatchBrowserLF lookAndFeel;
    juce::AudioProcessorValueTreeState* valueTreeState = nullptr;

private:
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;
    /** True while stepFrom is the file at presetIndex as the list had it when either was set. */
    bool knowsStepFile() const;
    /** Takes the file at presetIndex of the list as it is now as the one steps go from. */
    void rememberStepFile();
    /** Takes the file "PRESET" names as the one steps go from, listed or gone, when the list is
        of the folder it names; presetIndex becomes its place when it is listed. A state without
        the file's own name names the current patch's file when the list has it. */
    void takeStepFileFromState();
    /** The file of the current folder with the name "PRESET" keeps of the patch's file (with
        its extension), whether it is there or not; the empty file when it keeps none. */
    juce::File fileNamedInState() const;
    void stepPatch (int step);
    void followPatchPosition (const juce::String& message);
    /** presetIndex into "PRESET" through the undo manager, in a new transaction (the browser's
        own steps, which an editor does not use). */
    void storePresetIndex();
    juce::ValueTree getPreset() const;

    // The file of the current folder that presetIndex was taken from, and that index: a file
    // deleted or added before it moves the others, and steps go from the file, not the number.
    juce::File stepFrom;
    int stepFromIndex = -1;
    // Set while "PRESET" names a patch that steps have not been taken from yet.
    bool stepFileFromState = true;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZDJuce_WYX_PatchBrowser)
};
