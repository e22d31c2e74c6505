#pragma once

/*
    The "User" tab of the patch browser: the folders and files of the user patch folder on the
    left, the patch files of the chosen folder on the right. Clicking a folder opens it on the
    right and sends nothing; clicking a patch file in either list announces it ("lp", then the
    folder update). A patch file chosen on the left empties the right list, and its row in the
    update is its index among the patch files of the user folder, as the browser counts them.
    Files of other kinds are listed on the left but never announced.
*/

#include "ZDJuce_PatchFileTab.h"

class ZDJuce_WYX_UserFileBrowserComponent : public ZDJuce_PatchFileTab
{
public:
    explicit ZDJuce_WYX_UserFileBrowserComponent (const juce::File& userFolder);

    /** Left and right arrows move the focus as in the factory tab (the right one always
        selecting the first patch), but leave the key to the ancestors too. */
    bool keyPressed (const juce::KeyPress& key) override;
    void selectionChanged() override;

    /** Scans both lists again (after a save, or when the browser opens). */
    void refreshLists();

private:
    void chooseFileOnLeft (const juce::File& file);
    /** The index of the left list's row among the patch files listed before it. */
    int patchIndexOfLeftRow (int row) const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZDJuce_WYX_UserFileBrowserComponent)
};
