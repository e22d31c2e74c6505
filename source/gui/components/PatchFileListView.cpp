#include "PatchFileListView.h"

#include "ZDJuce_WYX_FileBrowserLF.h"

#include <utility>

PatchFileListView::PatchFileListView (PatchFolderList& list)
    : folderList (list),
      shownFolder (list.getDirectory())
{
    setModel (this);
    setTitle ("Files");
    folderList.addChangeListener (this);
}

PatchFileListView::~PatchFileListView()
{
    folderList.removeChangeListener (this);
}

/** A row of the list: drawn by the view; a click selects it as the framework's file list does
    (on the mouse going down, with the modifier keys) and tells the listeners. A plain single
    click on the file that is already the chosen one tells them of a selection change as well:
    the chosen patch (marked when the browser opens) loads again when it is clicked. */
class PatchFileListView::Row : public juce::Component
{
public:
    explicit Row (PatchFileListView& view) : owner (view) {}

    void update (int newRow, bool nowSelected)
    {
        row = newRow;
        selected = nowSelected;
        repaint();
    }

    void paint (juce::Graphics& g) override { owner.paintRow (row, g, getWidth(), getHeight(), selected); }

    void mouseDown (const juce::MouseEvent& event) override
    {
        const auto chosenAlready = owner.getNumSelectedRows() == 1 && owner.isRowSelected (row);
        owner.selectRowsBasedOnModifierKeys (row, event.mods, true);

        if (chosenAlready && event.getNumberOfClicks() == 1 && ! event.mods.isAnyModifierKeyDown()
            && ! event.mods.isPopupMenu() && ! owner.folderList.isDirectory (row))
            owner.selectedRowsChanged (row);

        owner.rowClicked (row, event);
    }

    void mouseDoubleClick (const juce::MouseEvent&) override { owner.returnKeyPressed (row); }

private:
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override
    {
        return createIgnoredAccessibilityHandler (*this);
    }

    PatchFileListView& owner;
    int row = -1;
    bool selected = false;
};

juce::Component* PatchFileListView::refreshComponentForRow (int row, bool selected, juce::Component* existing)
{
    // Every row component is one of ours; the list box owns what it is given.
    jassert (existing == nullptr || dynamic_cast<Row*> (existing) != nullptr);
    auto* rowComponent = static_cast<Row*> (existing);

    if (rowComponent == nullptr)
        rowComponent = std::make_unique<Row> (*this).release();

    rowComponent->update (row, selected);
    return rowComponent;
}

void PatchFileListView::paintRow (int row, juce::Graphics& g, int width, int height, bool selected)
{
    const auto file = folderList.getFile (row);
    const auto isDirectory = folderList.isDirectory (row);

    if (auto* look = dynamic_cast<ZDJuce_WYX_FileBrowserLF*> (&getLookAndFeel()))
    {
        look->drawPatchFileRow (g, width, height, file.getFileName(), isDirectory, selected);
        return;
    }

    if (selected)
        g.fillAll (findColour (juce::ListBox::outlineColourId));

    g.setColour (findColour (juce::ListBox::textColourId));
    g.drawText (file.getFileName(), 0, 0, width, height, juce::Justification::centredLeft, true);
}

void PatchFileListView::selectedRowsChanged (int)
{
    if (keepingChoice)
        return;

    chosen = folderList.getFile (getSelectedRow (0));
    callListeners ([] (juce::FileBrowserListener& l) { l.selectionChanged(); });
}

void PatchFileListView::chooseWithoutNotifying (const juce::File& file)
{
    chosen = file;
    revealChosen = true;
    selectChosenRow();
}

void PatchFileListView::selectChosenRow()
{
    const auto row = folderList.indexOf (chosen);
    const juce::ScopedValueSetter<bool> keeping (keepingChoice, true);

    if (row < 0)
    {
        setSelectedRows ({}, juce::dontSendNotification);
        return;
    }

    if (getNumSelectedRows() != 1 || getSelectedRow (0) != row)
    {
        juce::SparseSet<int> rows;
        rows.addRange ({ row, row + 1 });
        setSelectedRows (rows, juce::dontSendNotification);
    }

    if (std::exchange (revealChosen, false))
        scrollToEnsureRowIsOnscreen (row);
}

void PatchFileListView::rowClicked (int row, const juce::MouseEvent& event)
{
    const auto file = folderList.getFile (row);
    callListeners ([&] (juce::FileBrowserListener& l) { l.fileClicked (file, event); });
}

void PatchFileListView::returnKeyPressed (int row)
{
    const auto file = folderList.getFile (row);
    callListeners ([&] (juce::FileBrowserListener& l) { l.fileDoubleClicked (file); });
}

void PatchFileListView::changeListenerCallback (juce::ChangeBroadcaster*)
{
    // Another folder: its rows start unselected, but an entry chosen for it before its
    // entries arrived stays chosen.
    if (shownFolder != folderList.getDirectory())
    {
        shownFolder = folderList.getDirectory();

        if (chosen.getParentDirectory() != shownFolder)
            chosen = juce::File();
    }

    {
        const juce::ScopedValueSetter<bool> keeping (keepingChoice, true);
        updateContent();
    }

    selectChosenRow();
    repaint();
}

void PatchFileListView::callListeners (const std::function<void (juce::FileBrowserListener&)>& call)
{
    const auto current = listeners;

    for (auto* listener : current)
        if (listeners.contains (listener))
            call (*listener);
}
