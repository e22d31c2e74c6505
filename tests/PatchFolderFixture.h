#pragma once

/*
    A temporary folder of patches for the browser tests, and waiting for background scans.

        <root>/Bass, Deep/   01 Sub, Low.xml  02 Growl.vym  03 Readme.txt  04 Wide.xml
        <root>/Empty/        only.txt
        <root>/Leads/        Saw.xml
        <root>/              Loose.xml  notes.txt  Zed.vym

    Folder and file names hold commas on purpose. The patch files hold a word, not a patch:
    the browser only lists and announces them.
*/

#include "GuiTestSupport.h"
#include "ManyPatches.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <string>

#include <fcntl.h>
#include <unistd.h>

namespace vym::test
{

struct PatchFolder
{
    PatchFolder()
    {
        const char* const files[] = {
            "Bass, Deep/01 Sub, Low.xml", "Bass, Deep/02 Growl.vym", "Bass, Deep/03 Readme.txt", "Bass, Deep/04 Wide.xml",
            "Empty/only.txt", "Leads/Saw.xml", "Loose.xml", "notes.txt", "Zed.vym",
        };

        for (const auto* path : files)
        {
            const auto file = root.getChildFile (path);
            file.getParentDirectory().createDirectory();
            file.replaceWithText ("patch");
        }
    }

    ~PatchFolder() { root.deleteRecursively(); }

    PatchFolder (const PatchFolder&) = delete;
    PatchFolder& operator= (const PatchFolder&) = delete;

    juce::File folder (const juce::String& name) const { return root.getChildFile (name); }
    juce::File bass() const { return folder ("Bass, Deep"); }

    const juce::File root = juce::File::getSpecialLocation (juce::File::tempDirectory)
                                .getNonexistentChildFile ("patch-folder", {}, false);
};

/** Writes text to a file of folder whose name is given as raw bytes (which need not be UTF-8). */
inline bool writeFileNamedByBytes (const juce::File& folder, const std::string& name, const std::string& text)
{
    const auto path = std::string (folder.getFullPathName().toRawUTF8()) + "/" + name;
    const int fd = ::open (path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);

    if (fd < 0)
        return false;

    const auto written = ::write (fd, text.data(), text.size());
    ::close (fd);
    return written == static_cast<ssize_t> (text.size());
}

/** Pumps the message loop until the list has finished scanning and holds files files. The
    list's last change message is posted just after its scan ends, so the loop runs a little
    longer for views to hear it. */
template <typename FolderList>
bool waitForFiles (const FolderList& list, int files, int timeoutMilliseconds = 2000)
{
    const auto done = pumpUntil ([&] { return ! list.isStillLoading() && list.getNumFiles() == files; }, timeoutMilliseconds);
    pumpMessages (50);
    return done;
}

/** The same for a list and the file list view that shows it. */
template <typename FolderList>
bool waitForRows (const FolderList& list, const juce::ListBox& view, int rows)
{
    return waitForFiles (list, rows) && view.getModel()->getNumRows() == rows;
}

/** Clicks a row of a list as the mouse does. */
inline void clickRow (juce::ListBox& view, int row)
{
    auto* rowComponent = view.getComponentForRowNumber (row);

    if (rowComponent == nullptr)
    {
        ADD_FAILURE() << "row " << row << " is not on screen";
        return;
    }

    rowComponent->mouseDown (makeMouseEvent (*rowComponent));
    rowComponent->mouseUp (makeMouseEvent (*rowComponent));
}

} // namespace vym::test
