/*
 * Turns selections in the left folder pane of a patch file tab into actions. A file row is chosen
 * and announced. Anything else is tried in the right pane, and when that fails the selected patch
 * is announced. The announced row is found by counting the suitable files listed above the chosen
 * row.
 */
#include "ZDJuce_WYX_UserFileBrowserComponent.h"

ZDJuce_WYX_UserFileBrowserComponent::ZDJuce_WYX_UserFileBrowserComponent (const juce::File& userFolder)
    : ZDJuce_PatchFileTab (userFolder, true)
{
}

bool ZDJuce_WYX_UserFileBrowserComponent::keyPressed (const juce::KeyPress& key)
{
    const auto arrow = plainArrowOf (key);

    if (arrow != PlainArrow::none)
        moveFocus (arrow, true);

    return false;
}

void ZDJuce_WYX_UserFileBrowserComponent::selectionChanged()
{
    const auto entry = folderEntry();
    const auto row = folderPane.listView.getSelectedRow (0);

    // A row of -1 (nothing selected) or a folder row goes to openInFilePane; only when that
    // returns false is the selected patch announced.
    if (row >= 0 && ! folderPane.contentsList.isDirectory (row))
        chooseFileOnLeft (entry);
    else if (! openInFilePane (entry))
        announceSelectedPatch();
}

void ZDJuce_WYX_UserFileBrowserComponent::refreshLists()
{
    folderPane.contentsList.refresh();
    filePane.contentsList.refresh();
}

void ZDJuce_WYX_UserFileBrowserComponent::chooseFileOnLeft (const juce::File& file)
{
    // Without notification: a deselection would call back into this function.
    filePane.listView.setSelectedRows ({}, juce::dontSendNotification);
    filePane.setDirectory (juce::File());

    if (patchFileFilter.isPatchFile (file))
        announce (file, patchIndexOfLeftRow (folderPane.listView.getSelectedRow (0)));
}

int ZDJuce_WYX_UserFileBrowserComponent::patchIndexOfLeftRow (int row) const
{
    int index = 0;

    // Counts only non-folder rows that pass the filter and lie above the given row. For rows
    // folder, a, folder, b, the row of b gives 1. A row of -1 gives 0.
    for (int i = 0; i < row; ++i)
        if (! folderPane.contentsList.isDirectory (i) && patchFileFilter.isFileSuitable (folderPane.contentsList.getFile (i)))
            ++index;

    return index;
}
