/*
 * Draws each row as a tick box ending one row height from the left, followed by the item's name.
 * Clicks on the box, double clicks and return go to the derived list's flip.
 */
#include "TickBoxListBox.h"

TickBoxListBox::TickBoxListBox (juce::String message)
    : juce::ListBox ({}, nullptr), noItemsMessage (std::move (message))
{
    setOutlineThickness (1);
    setRowHeight (rowHeight);
}

void TickBoxListBox::paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool selected)
{
    // A list box may ask to paint rows past its item count to fill its height; those stay blank.
    if (! juce::isPositiveAndBelow (row, getNumRows()))
        return;

    if (selected)
        g.fillAll (findColour (juce::TextEditor::highlightColourId).withMultipliedAlpha (0.3f));

    const auto ticked = isItemTicked (row);
    const auto tickX = height;
    const auto tickSize = 0.75f * static_cast<float> (height);

    // At a row height of 22 the box is 16.5 square, from x 5.5 to 22. The name starts at x 27, and
    // an unticked name is drawn at 60% alpha.
    getLookAndFeel().drawTickBox (g, *this, static_cast<float> (tickX) - tickSize,
                                  (static_cast<float> (height) - tickSize) * 0.5f, tickSize, tickSize,
                                  ticked, true, true, false);

    g.setColour (findColour (juce::ListBox::textColourId, true).withMultipliedAlpha (ticked ? 1.0f : 0.6f));
    g.setFont (static_cast<float> (height) * 0.6f);
    g.drawFittedText (getItemName (row), tickX + 5, 0, width - tickX - 5, height, juce::Justification::centredLeft, 1);
}

void TickBoxListBox::listBoxItemClicked (int row, const juce::MouseEvent& e)
{
    selectRow (row);

    // e.x is measured from the row's left edge, so only the tick area flips.
    if (e.x < getRowHeight())
        flip (row);
}

void TickBoxListBox::paintOverChildren (juce::Graphics& g)
{
    juce::ListBox::paintOverChildren (g);

    if (getNumRows() == 0)
    {
        g.setColour (juce::Colours::grey);
        // Half the row height, 11 at 22, centred in the list's top half.
        g.setFont (0.5f * static_cast<float> (getRowHeight()));
        g.drawText (noItemsMessage, 0, 0, getWidth(), getHeight() / 2, juce::Justification::centred, true);
    }
}
