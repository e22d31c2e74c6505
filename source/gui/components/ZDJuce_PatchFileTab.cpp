/*
 * Builds the two-list patch browser tab and keeps its lists in step. The constructor styles both
 * panes and listens to them, and the destructor undoes each of those steps before the members go.
 * The other methods either choose entries without notification or announce a chosen patch file.
 * showPatch depends on listsPatch to decide whether a patch can be shown at all.
 * announceSelectedPatch checks the file behind the right list's row again before announce sends
 * the messages.
 */
#include "ZDJuce_PatchFileTab.h"

#include "ActionMessages.h"

namespace
{
    constexpr juce::uint32 listBackgroundColour = 0xfff5f5f5;
}

// Only the left pane takes the folder and listFiles; the right pane is set up where it is
// declared.
ZDJuce_PatchFileTab::ZDJuce_PatchFileTab (const juce::File& folder, bool listFiles)
    : folderPane (folder, true, listFiles)
{
    for (auto* pane : { &folderPane, &filePane })
    {
        pane->listView.setColour (juce::ListBox::backgroundColourId, juce::Colour (listBackgroundColour));
        // The lookAndFeel member is destroyed before the panes that point at it, so the destructor
        // sets both lists and the tab back to nullptr first.
        pane->listView.setLookAndFeel (&lookAndFeel);
    }

    // patchFileFilter is the last member declared and so the first destroyed; the destructor
    // clears the right list and removes the filter before that happens.
    filePane.contentsList.setFileFilter (&patchFileFilter);
    setLookAndFeel (&lookAndFeel);

    folderPane.listView.addListener (this);
    filePane.listView.addListener (this);
    addAndMakeVisible (folderPane);
    addAndMakeVisible (filePane);
}

ZDJuce_PatchFileTab::~ZDJuce_PatchFileTab()
{
    // The listeners go first, so no list callback reaches this tab while its lists are emptied.
    folderPane.listView.removeListener (this);
    filePane.listView.removeListener (this);
    filePane.contentsList.clear();
    filePane.contentsList.setFileFilter (nullptr);

    for (auto* component : std::initializer_list<juce::Component*> { &folderPane.listView, &filePane.listView, this })
        component->setLookAndFeel (nullptr);
}

void ZDJuce_PatchFileTab::resized()
{
    // Integer halving: a width of 301 gives each pane 150 pixels and leaves the last pixel column
    // uncovered.
    const auto half = getWidth() / 2;
    folderPane.setBounds (0, 0, half, getHeight());
    filePane.setBounds (half, 0, half, getHeight());
}

bool ZDJuce_PatchFileTab::openInFilePane (const juce::File& entry)
{
    // juce::File compares paths by the platform's rules: folders whose names differ only in
    // letter case are different folders where the file system says so.
    if (entry == filePane.contentsList.getDirectory())
        return false;

    filePane.setDirectory (entry);
    return true;
}

bool ZDJuce_PatchFileTab::listsPatch (const juce::File& patch) const
{
    const auto root = folderPane.contentsList.getDirectory();
    const auto folder = patch.getParentDirectory();
    const auto hidden = [] (const juce::File& entry) { return entry.getFileName().startsWithChar ('.'); };

    // An empty root means the left list shows no folder, so nothing can be listed.
    if (patch == juce::File() || root == juce::File() || hidden (patch) || ! patchFileFilter.isFileSuitable (patch))
        return false;

    // A patch directly in the root shows up only when the left list finds files as well as
    // folders.
    if (folder == root)
        return folderPane.contentsList.isFindingFiles();

    // Otherwise only one level down counts: root/Bass/x.xml is listed, but root/Bass/Old/x.xml and
    // root/.old/x.xml are not; neither file nor folder has to exist.
    return folder.getParentDirectory() == root && ! hidden (folder);
}

bool ZDJuce_PatchFileTab::showPatch (const juce::File& patch)
{
    if (! listsPatch (patch))
        return false;

    const auto folder = patch.getParentDirectory();

    // The left list holds this patch itself, so it is chosen there and the right list is closed.
    if (folder == folderPane.contentsList.getDirectory())
    {
        folderPane.listView.chooseWithoutNotifying (patch);
        filePane.setDirectory (juce::File());
        return true;
    }

    folderPane.listView.chooseWithoutNotifying (folder);
    filePane.setDirectory (folder);
    filePane.listView.chooseWithoutNotifying (patch);
    return true;
}

void ZDJuce_PatchFileTab::clearPatchMark()
{
    filePane.listView.chooseWithoutNotifying (juce::File());

    // Row -1 means nothing is chosen on the left; a chosen folder is kept so the right list still
    // shows it.
    if (const auto row = folderPane.listView.getSelectedRow (0); row >= 0 && ! folderPane.contentsList.isDirectory (row))
        folderPane.listView.chooseWithoutNotifying (juce::File());
}

void ZDJuce_PatchFileTab::announce (const juce::File& file, int row)
{
    sendActionMessage (ActionMessages::loadPatchMessage (file));
    sendActionMessage (ActionMessages::currentPatchDirectoryMessage (file, row));
}

void ZDJuce_PatchFileTab::announceSelectedPatch()
{
    const auto row = filePane.listView.getSelectedRow (0);

    if (row < 0)
        return;

    // The list may have been rescanned since the row was chosen: an index outside it gives an
    // empty file, which is no patch file.
    const auto file = filePane.contentsList.getFile (row);

    // isPatchFile rejects the empty file that a stale row gives, as well as any other file.
    if (patchFileFilter.isPatchFile (file))
        announce (file, row);
}

void ZDJuce_PatchFileTab::moveFocus (PlainArrow arrow, bool selectFirst)
{
    // Any arrow other than left is handled as right.
    if (arrow == PlainArrow::left)
    {
        focusList (folderPane.listView);
        return;
    }

    focusList (filePane.listView);

    if (selectFirst)
        selectOnlyFirstRow (filePane.listView);
}
