#pragma once

/*
    The left table of the tag browser: 65 fixed tag names, several selectable at once. Every
    change of selection sends the tag filter: each selected tag in row order followed by a comma
    ("Bass,Dark,"), or the empty message when none is selected.
*/

#include "ZDJuce_TagBrowserTable.h"

class ZDJuce_TagsTableList : public ZDJuce_TagBrowserTable
{
public:
    ZDJuce_TagsTableList();

    int getNumRows() override { return tags.size(); }
    void selectedRowsChanged (int lastRowSelected) override;
    juce::String getRowText (int row) const override { return tags[row]; }

    juce::StringArray tags;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZDJuce_TagsTableList)
};
