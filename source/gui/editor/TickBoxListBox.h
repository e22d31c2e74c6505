#pragma once

/*
    A list of named items, each with a tick box in front of its name, that is its own model:
    a click left of the tick position (one row height from the left edge), a double click or
    the return key flips the item; a click on the name only selects the row. An empty list
    shows its no-items message in grey in its top half. The derived list supplies the items
    and calls setModel (this) once they are known. Message thread only.
*/

#include <juce_gui_basics/juce_gui_basics.h>

class TickBoxListBox : public juce::ListBox,
                       protected juce::ListBoxModel
{
public:
    explicit TickBoxListBox (juce::String noItemsMessage);

    /** Draws the no-items message over the (opaque) rows when the list is empty. */
    void paintOverChildren (juce::Graphics& g) override;

    int getNumRows() override = 0;
    /** Turns the item of a row on or off; rows outside the items are ignored. */
    virtual void flip (int row) = 0;
    virtual juce::String getItemName (int row) const = 0;
    virtual bool isItemTicked (int row) const = 0;

    const juce::String& getNoItemsMessage() const noexcept { return noItemsMessage; }
    /** The height that shows the given number of rows inside the outline. */
    int heightForRows (int rows) const { return rows * getRowHeight() + 2 * getOutlineThickness(); }

    static constexpr int rowHeight = 22;

private:
    void paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool selected) override;
    void listBoxItemClicked (int row, const juce::MouseEvent& e) override;
    void listBoxItemDoubleClicked (int row, const juce::MouseEvent&) override { flip (row); }
    void returnKeyPressed (int row) override { flip (row); }

    const juce::String noItemsMessage;
};
