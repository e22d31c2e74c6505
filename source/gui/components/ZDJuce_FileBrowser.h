#pragma once

/*
    One list of a patch-file tab: the entries of a folder, scanned on a background thread of the
    list's own ("File Browser Time Thread"), shown by a file list view that fills the
    component. The owning tab reaches the three members directly: the list view's selection,
    colours, look-and-feel and listeners, and the contents list's filter and rescans.

    The thread runs from the constructor to the destructor; the list view and the contents list
    are destroyed before it.
*/

#include "PatchFileListView.h"
#include "PatchFolderList.h"
#include "ZDJuce_View.h"

class ZDJuce_FileBrowser : public ZDJuce_View
{
public:
    ZDJuce_FileBrowser (const juce::File& folder, bool includeDirectories, bool includeFiles);
    ~ZDJuce_FileBrowser() override;

    /** Draws nothing: the list view covers the component. */
    void paint (juce::Graphics&) override {}
    void resized() override;

    /** Points the list at folder, keeping whether it lists folders and files. */
    void setDirectory (const juce::File& folder);
    /** True while the background scan of the current folder has not finished. */
    bool isScanning() const { return contentsList.isStillLoading(); }

    static constexpr const char* threadName = "File Browser Time Thread";

    juce::TimeSliceThread listThread { threadName };
    PatchFolderList contentsList { listThread };
    PatchFileListView listView { contentsList };

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZDJuce_FileBrowser)
};
