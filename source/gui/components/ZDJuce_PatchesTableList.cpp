/*
 * Filters the factory patches by tag and turns a row choice into a load message.
 * actionListenerCallback reads the list file on first use and splits the filter message into
 * selectedTags. It then rebuilds shownNames from the parallel patchNames and patchTagTexts arrays
 * and refreshes the table. selectedRowsChanged maps a shown row back to a file through
 * findPatchFile.
 */
#include "ZDJuce_PatchesTableList.h"

#include "ActionMessages.h"
#include "core/DataFolders.h"
#include "core/NativeFileNames.h"
#include "core/XmlInput.h"

namespace
{
    constexpr int columnWidth = 350;
    const char* const listFileName = ".factory.txt";
    const char* const patchExtension = ".xml";

    juce::File factoryFolder()
    {
        return juce::File (getPatchesFolder());
    }
}

ZDJuce_PatchesTableList::ZDJuce_PatchesTableList()
    : ZDJuce_TagBrowserTable ("Patches", columnWidth),
      listFile (factoryFolder().getChildFile (listFileName))
{
    setModel (this);
}

void ZDJuce_PatchesTableList::readPatchList (const juce::File& file)
{
    // This is set before reading, so a missing or failed file is not tried again on every filter.
    listRead = true;

    // Read whole and without waiting: a named pipe or a device at the path gives nothing.
    const auto text = XmlInput::readTextFileOrLatin1 (file);

    if (! text.has_value())
        return;

    juce::StringArray lines;
    lines.addLines (*text);

    for (const auto& line : lines)
    {
        if (line.trim().isEmpty())
            continue;

        // The tag text keeps its leading comma: "01 Big Saws,Bass,Fat," gives the name "01 Big
        // Saws" and ",Bass,Fat,". A line with no comma becomes a name with empty tags. Both arrays
        // gain one entry per line, so their indexes stay paired.
        const auto name = line.upToFirstOccurrenceOf (",", false, false);
        patchNames.add (name);
        patchTagTexts.add (line.substring (name.length()));
    }
}

void ZDJuce_PatchesTableList::actionListenerCallback (const juce::String& message)
{
    // The list file is read when the first filter needs it, not while the editor opens.
    if (! listRead)
        readPatchList (listFile);

    selectedTags.clear();

    // "Bass,Fat," yields "Bass" then "Fat", and the loop stops at the empty rest. An empty message
    // yields no tags, so every patch is shown.
    for (auto rest = message; rest.length() >= 2;)
    {
        const auto token = rest.upToFirstOccurrenceOf (",", false, false);
        selectedTags.add (token);
        rest = rest.substring (token.length() + 1);
    }

    shownNames.clear();

    for (int i = 0; i < patchNames.size(); ++i)
        if (passesFilter (patchTagTexts[i]))
            shownNames.add (patchNames[i]);

    updateContent();
    repaint();
}

bool ZDJuce_PatchesTableList::passesFilter (const juce::String& tagText) const
{
    // Empty tokens, such as the one from ",,", are ignored rather than matched.
    for (const auto& tag : selectedTags)
        if (tag.isNotEmpty() && ! tagText.contains (tag))
            return false;

    return true;
}

void ZDJuce_PatchesTableList::selectedRowsChanged (int lastRowSelected)
{
    // The range check also covers -1, which arrives when the selection is cleared.
    if (lastRowSelected >= 0 && lastRowSelected < shownNames.size())
        sendActionMessage (ActionMessages::loadPatchMessage (findPatchFile (shownNames[lastRowSelected])));
}

juce::File ZDJuce_PatchesTableList::findPatchFile (const juce::String& name) const
{
    const auto folder = factoryFolder();
    const auto fileName = name + patchExtension;
    const auto direct = NativeFileNames::childFile (folder, fileName);

    // With no folder there is nothing to search, so the direct path is returned even though it
    // does not exist.
    if (direct.existsAsFile() || ! folder.isDirectory())
        return direct;

    juce::Array<juce::File> found;

    for (const auto& entry : juce::RangedDirectoryIterator (folder, true, "*" + juce::String (patchExtension)))
        if (entry.getFile().getFileName() == fileName)
            found.add (entry.getFile());

    if (found.isEmpty())
        return direct;

    // Sorting by path makes the chosen match independent of the order the directory is scanned in.
    std::sort (found.begin(), found.end());
    return found.getFirst();
}
