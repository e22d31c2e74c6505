#pragma once

/*
    What the two tables of the tag browser share: a one-column table that is its own model,
    rows of plain text in the default font (white on blue when selected, black on a light grey
    otherwise), and a broadcaster for the messages the table sends. The table makes the panel
    face the default sans-serif face of the look-and-feel it resolves when it is built (the
    process's default look-and-feel, as it has no parent yet), so that the default font of its
    rows is the panel face.
*/

#include <juce_gui_basics/juce_gui_basics.h>

class ZDJuce_TagBrowserTable : public juce::TableListBox,
                               public juce::TableListBoxModel,
                               public juce::ActionBroadcaster
{
public:
    ~ZDJuce_TagBrowserTable() override;

    void paintRowBackground (juce::Graphics& g, int row, int width, int height, bool selected) override;
    void paintCell (juce::Graphics&, int, int, int, int, bool) override {}

    /** The text of a row; rows past the end return an empty string. */
    virtual juce::String getRowText (int row) const = 0;

    static constexpr juce::uint32 selectedRowColour = 0xff0000ff;
    static constexpr juce::uint32 rowColour = 0xfff5f5f5;

protected:
    /** One column of the given title and width (less the scroll bar's width). The subclass
        makes the table its own model once it is built (setModel (this)). */
    ZDJuce_TagBrowserTable (const juce::String& columnTitle, int columnWidth);

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZDJuce_TagBrowserTable)
};
