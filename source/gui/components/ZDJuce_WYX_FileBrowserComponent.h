#pragma once

/*
    The "Factory" tab of the patch browser: the folders of the factory patch folder on the left,
    the patch files of the chosen folder on the right. Clicking a folder opens it on the right
    and sends nothing; clicking a patch file announces it ("lp", then the folder update).
*/

#include "ZDJuce_PatchFileTab.h"

class ZDJuce_WYX_FileBrowserComponent : public ZDJuce_PatchFileTab
{
public:
    explicit ZDJuce_WYX_FileBrowserComponent (const juce::File& factoryFolder);

    /** Right arrow: the right list takes the focus and, when a row fits on screen, selects
        and loads its first patch. Left arrow: the left list takes the focus. Both are used up. */
    bool keyPressed (const juce::KeyPress& key) override;
    void selectionChanged() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZDJuce_WYX_FileBrowserComponent)
};
