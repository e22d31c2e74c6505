/*
 * Provides the base of the one-column tag browser tables. Each row's text is drawn in
 * paintRowBackground, using getRowText for the text and the model's getNumRows for the count.
 */
#include "ZDJuce_TagBrowserTable.h"

#include "EmbeddedTypefaces.h"

namespace
{
    constexpr int columnId = 1;
    constexpr int minimumColumnWidth = 30;
    constexpr double fontFraction = 0.6;
    constexpr double indentFraction = 0.05;
}

ZDJuce_TagBrowserTable::ZDJuce_TagBrowserTable (const juce::String& columnTitle, int columnWidth)
    : juce::TableListBox ({}, nullptr)
{
    getLookAndFeel().setDefaultSansSerifTypeface (getPanelTypefacePtr());

    auto& header = getHeader();
    header.removeAllColumns();
    // The column is narrowed by the scrollbar width; with an 18-pixel scrollbar, 350 becomes 332.
    // A maximum of -1 leaves no upper limit.
    header.addColumn (columnTitle, columnId, columnWidth - getLookAndFeel().getDefaultScrollbarWidth(),
                      minimumColumnWidth, -1);
}

ZDJuce_TagBrowserTable::~ZDJuce_TagBrowserTable()
{
    // Subclasses set themselves as the model, and they are already destroyed when this runs, so
    // the model is cleared first.
    setModel (nullptr);
    removeAllActionListeners();
}

void ZDJuce_TagBrowserTable::paintRowBackground (juce::Graphics& g, int row, int width, int height, bool selected)
{
    g.setColour (juce::Colour (selected ? selectedRowColour : rowColour));
    g.fillRect (0, 0, width, height);

    // The cast picks the row count the TableListBoxModel side supplies. Rows past that count get
    // the fill but no text.
    if (row < 0 || row >= static_cast<juce::TableListBoxModel*> (this)->getNumRows())
        return;

    g.setFont (juce::Font (static_cast<float> (fontFraction * height)));
    g.setColour (selected ? juce::Colours::white : juce::Colours::black);
    // A 20-pixel row on a 300-pixel table gives a 12-point font indented 15 pixels.
    g.drawText (getRowText (row), static_cast<int> (indentFraction * width), 0, width, height,
                juce::Justification::centredLeft, true);
}
