#pragma once

/*
    The visible list of a PatchFolderList: one row per entry, drawn by the look-and-feel of the
    patch-file lists (ZDJuce_WYX_FileBrowserLF; plain text under any other), and the framework's
    file-browser listeners told of selection changes, clicks and double clicks (or the return
    key). A change of the list's folder clears the selection. Message thread only.
*/

#include "PatchFolderList.h"

#include <juce_gui_basics/juce_gui_basics.h>

class PatchFileListView : public juce::ListBox,
                          private juce::ListBoxModel,
                          private juce::ChangeListener
{
public:
    explicit PatchFileListView (PatchFolderList& list);
    ~PatchFileListView() override;

    void addListener (juce::FileBrowserListener* listener) { listeners.addIfNotAlreadyThere (listener); }
    void removeListener (juce::FileBrowserListener* listener) { listeners.removeFirstMatchingValue (listener); }

    /** The file of the index-th selected row; the empty file when there is none. */
    juce::File getSelectedFile (int index) const { return folderList.getFile (getSelectedRow (index)); }

private:
    class Row;

    /** Draws one row (rows past the end as empty rows). */
    void paintRow (int row, juce::Graphics& g, int width, int height, bool selected);
    void rowClicked (int row, const juce::MouseEvent& event);

    int getNumRows() override { return folderList.getNumFiles(); }
    void paintListBoxItem (int, juce::Graphics&, int, int, bool) override {}
    juce::Component* refreshComponentForRow (int row, bool selected, juce::Component* existing) override;
    void selectedRowsChanged (int lastRowSelected) override;
    void returnKeyPressed (int row) override;
    void changeListenerCallback (juce::ChangeBroadcaster*) override;
    /** Calls every listener; one that a call removes is not called after it. */
    void callListeners (const std::function<void (juce::FileBrowserListener&)>& call);

    PatchFolderList& folderList;
    juce::File shownFolder;
    juce::Array<juce::FileBrowserListener*> listeners;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PatchFileListView)
};
