#pragma once

/*
    Factory patches by tag: the tag table on the left filters the patch table on the right, and
    a patch chosen there is sent on as "lp,<path>" to whoever listens to the tag browser. The
    right arrow moves to the patch table and chooses its first patch, the left arrow goes back.
*/

#include "PlainArrowKey.h"
#include "ZDJuce_PatchesTableList.h"
#include "ZDJuce_TagsTableList.h"
#include "ZDJuce_View.h"

class ZDJuce_WYX_TagBrowserComponent : public ZDJuce_View,
                                       public juce::ActionListener
{
public:
    ZDJuce_WYX_TagBrowserComponent();
    ~ZDJuce_WYX_TagBrowserComponent() override;

    /** Uses up every key. */
    bool keyPressed (const juce::KeyPress& key) override;
    void resized() override;
    /** Passes every message of the patch table on unchanged. */
    void actionListenerCallback (const juce::String& message) override { sendActionMessage (message); }

    ZDJuce_TagsTableList tagsTable;
    ZDJuce_PatchesTableList patchesTable;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZDJuce_WYX_TagBrowserComponent)
};
