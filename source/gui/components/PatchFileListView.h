#pragma once

/*
    The visible list of a PatchFolderList: one row per entry, drawn by the look-and-feel of the
    patch-file lists (ZDJuce_WYX_FileBrowserLF; plain text under any other), and the framework's
    file-browser listeners told of selection changes, clicks and double clicks (or the return
    key). A change of the list's folder clears the selection. Message thread only.

    The selection belongs to an entry, not to a row number: when the list changes (the folder
    changed on disk, a rescan), the entry chosen last stays selected wherever it now stands,
    and is selected again when it comes back after going away for a while. Keeping the
    selection on its entry tells the listeners nothing: the entry was chosen already.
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

    /** Makes file the chosen entry, without telling the listeners: its row is selected and
        scrolled into view now when it is listed, or as soon as the list holds it. */
    void chooseWithoutNotifying (const juce::File& file);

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
    /** Selects the chosen entry's row (none when it is not listed), telling nobody; scrolls to
        it the first time it is listed after chooseWithoutNotifying. */
    void selectChosenRow();

    PatchFolderList& folderList;
    juce::File shownFolder;
    juce::File chosen;        // the entry of the last selection, kept while the list changes
    bool keepingChoice = false;  // the list box's own selection changes are not the musician's
    bool revealChosen = false;   // chosen by the program: scrolled into view once listed
    juce::Array<juce::FileBrowserListener*> listeners;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PatchFileListView)
};
