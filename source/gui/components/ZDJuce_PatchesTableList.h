#pragma once

/*
    The right table of the tag browser: the factory patches whose tags hold every tag of the
    last tag filter. The patches and their tags come from the list file ".factory.txt" in the
    factory patch folder, one line per patch: its name, a comma, then its tags ("01 Big Saws,
    Bass,Fat,"). A tag matches where its name occurs in the tag text (letter case counts), so
    "Bass" also finds "Bassline". The table has no rows until the first filter arrives; the
    empty filter shows every patch.

    The list file is read once, when the first filter arrives (the tag browser is built with
    every editor but rarely used), as a regular file of at most XmlInput::maxFileBytes (the
    factory list is a few kilobytes); UTF-8, or Latin-1 when it is not.

    Selecting a row sends "lp,<path>" for that patch: the file named after it with ".xml" in the
    factory patch folder or the first of its sub-folders that holds one.
*/

#include "ZDJuce_TagBrowserTable.h"

class ZDJuce_PatchesTableList : public ZDJuce_TagBrowserTable,
                                public juce::ActionListener
{
public:
    ZDJuce_PatchesTableList();

    int getNumRows() override { return shownNames.size(); }
    void selectedRowsChanged (int lastRowSelected) override;
    juce::String getRowText (int row) const override { return shownNames[row]; }
    /** A tag filter from the tags table. */
    void actionListenerCallback (const juce::String& message) override;

    /** Fills the names and tag texts from a list file; a missing or unreadable file, or
        anything but a regular file, adds nothing. After it, the list file is not read again. */
    void readPatchList (const juce::File& file);

    /** The patch file of a name below the factory patch folder (see above). */
    juce::File findPatchFile (const juce::String& name) const;

    juce::StringArray patchNames;
    juce::StringArray patchTagTexts;
    juce::StringArray selectedTags;
    juce::StringArray shownNames;
    juce::File listFile;
    /** Set once a list file has been read (or tried). */
    bool listRead = false;

private:
    bool passesFilter (const juce::String& tagText) const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZDJuce_PatchesTableList)
};
