#pragma once

/*
    What the two tabs of the patch browser share: a folder list on the left and, on the right,
    the patch files of the folder chosen there, both drawn with the file-list look-and-feel.
    Choosing a patch file announces it on the tab's broadcaster with two messages, in this order:
        "lp,<path>"                                 load this file
        "currentPatchDirectoryUpdate,<path>,<row>"  its folder and its index among the folder's
                                                    patch files (the row of the right list)
    The subclasses decide what a change of selection means (selectionChanged) and how the
    left and right arrow keys move between the lists (keyPressed). Message thread only.
*/

#include "PatchFileFilter.h"
#include "PlainArrowKey.h"
#include "ZDJuce_FileBrowser.h"
#include "ZDJuce_WYX_FileBrowserLF.h"

class ZDJuce_PatchFileTab : public ZDJuce_View,
                            public juce::FileBrowserListener
{
public:
    ~ZDJuce_PatchFileTab() override;

    void resized() override;

    /** Shows patch as the chosen one when it lies in a folder the tab lists: its folder
        chosen on the left and open on the right, the patch chosen there (or, for a patch the
        left list holds itself, chosen on the left). Nothing is announced: the patch is loaded
        already. False, changing nothing, when the tab does not list the patch's folder. */
    bool showPatch (const juce::File& patch);
    /** Unmarks the chosen patch, in the right list and (a patch file there) in the left list; a
        folder chosen on the left stays open on the right. Nothing is announced. */
    void clearPatchMark();
    /** True when the tab would list patch, a patch file's name in a folder that need not exist
        yet: a folder directly inside the tab's folder (or, for a left list that holds files,
        the tab's folder itself), neither the file's nor that folder's name hidden (beginning
        with a dot). */
    bool listsPatch (const juce::File& patch) const;

    void fileClicked (const juce::File&, const juce::MouseEvent&) override {}
    void fileDoubleClicked (const juce::File&) override {}
    void browserRootChanged (const juce::File&) override {}

    ZDJuce_FileBrowser folderPane;
    ZDJuce_FileBrowser filePane { juce::File(), false, true };
    ZDJuce_WYX_FileBrowserLF lookAndFeel;
    PatchFileFilter patchFileFilter;

protected:
    /** The left list over folder; listFiles: whether it shows files as well as folders. */
    ZDJuce_PatchFileTab (const juce::File& folder, bool listFiles);

    /** The first selected entry of the left list (an empty file when none). */
    juce::File folderEntry() const { return folderPane.listView.getSelectedFile (0); }
    /** Opens entry in the right list when the right list shows another folder; true when it did. */
    bool openInFilePane (const juce::File& entry);
    /** Sends "lp" and then "currentPatchDirectoryUpdate" for file at row. */
    void announce (const juce::File& file, int row);
    /** Announces the right list's selected file when it is a patch file that is still there. */
    void announceSelectedPatch();

    /** Left: the left list takes the focus. Right: the right list takes it and, when
        selectFirst holds, selects its first row (with notification, so it loads). */
    void moveFocus (PlainArrow arrow, bool selectFirst);

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZDJuce_PatchFileTab)
};
