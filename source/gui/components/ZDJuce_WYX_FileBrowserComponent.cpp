/*
 * Keyboard and selection handling of the factory patch tab: plain arrows move the focus between
 * the lists, and a selection either opens a folder or announces the patch.
 */
#include "ZDJuce_WYX_FileBrowserComponent.h"

ZDJuce_WYX_FileBrowserComponent::ZDJuce_WYX_FileBrowserComponent (const juce::File& factoryFolder)
    : ZDJuce_PatchFileTab (factoryFolder, false)
{
}

bool ZDJuce_WYX_FileBrowserComponent::keyPressed (const juce::KeyPress& key)
{
    const auto arrow = plainArrowOf (key);

    if (arrow == PlainArrow::none)
        return false;

    moveFocus (arrow, filePane.listView.getNumRowsOnScreen() > 0);
    return true;
}

void ZDJuce_WYX_FileBrowserComponent::selectionChanged()
{
    if (! openInFilePane (folderEntry()))
        announceSelectedPatch();
}
