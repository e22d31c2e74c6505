#include "PatchFolderList.h"

#include "core/NativeFileNames.h"

#include <algorithm>

#if ! JUCE_WINDOWS
 #include <dirent.h>
 #include <sys/stat.h>
#endif

namespace
{
    /** How often an idle list looks whether its folder still exists. */
    constexpr int folderCheckMilliseconds = 500;

    bool comesBefore (const PatchFolderList::Entry& a, const PatchFolderList::Entry& b)
    {
       #if JUCE_WINDOWS
        if (a.isDirectory != b.isDirectory)
            return a.isDirectory;
       #endif

        return a.name.compareNatural (b.name) < 0;
    }

    bool isWanted (const juce::File& folder, const PatchFolderList::Entry& entry, bool includeDirectories,
                   bool includeFiles, const juce::FileFilter* filter)
    {
        if (entry.isDirectory ? ! includeDirectories : ! includeFiles)
            return false;

        if (filter == nullptr)
            return true;

        const auto file = folder.getChildFile (entry.name);
        return entry.isDirectory ? filter->isDirectorySuitable (file) : filter->isFileSuitable (file);
    }

   #if JUCE_WINDOWS
    std::vector<PatchFolderList::Entry> readFolder (const juce::File& folder, const std::atomic<bool>& stop)
    {
        std::vector<PatchFolderList::Entry> found;
        const auto flags = juce::File::findFilesAndDirectories | juce::File::ignoreHiddenFiles;

        for (const auto& entry : juce::RangedDirectoryIterator (folder, false, "*", flags))
        {
            if (stop)
                break;

            found.push_back ({ entry.getFile().getFileName(), entry.isDirectory() });
        }

        return found;
    }
   #else
    /** Every entry of the folder but the hidden ones (names beginning with a dot). An entry
        that cannot be examined (gone, or a link to nothing) is left out. */
    std::vector<PatchFolderList::Entry> readFolder (const juce::File& folder, const std::atomic<bool>& stop)
    {
        std::vector<PatchFolderList::Entry> found;
        const auto path = NativeFileNames::nativePath (folder);
        auto* dir = ::opendir (path.c_str());

        if (dir == nullptr)
            return found;

        const auto prefix = path + "/";

        while (! stop)
        {
            const auto* item = ::readdir (dir);

            if (item == nullptr)
                break;

            if (item->d_name[0] == '.')
                continue;

            bool isDirectory = item->d_type == DT_DIR;

            if (item->d_type != DT_DIR && item->d_type != DT_REG)
            {
                struct stat info {};

                if (::stat ((prefix + item->d_name).c_str(), &info) != 0)
                    continue;

                isDirectory = S_ISDIR (info.st_mode);
            }

            found.push_back ({ NativeFileNames::decode (item->d_name), isDirectory });
        }

        ::closedir (dir);
        return found;
    }
   #endif
}

PatchFolderList::PatchFolderList (juce::TimeSliceThread& timeSliceThread)
    : thread (timeSliceThread)
{
}

PatchFolderList::~PatchFolderList()
{
    stopScanning();
}

std::vector<PatchFolderList::Entry> PatchFolderList::scanFolder (const juce::File& folder, bool includeDirectories,
                                                                 bool includeFiles, const juce::FileFilter* filter,
                                                                 const std::atomic<bool>& stopFlag)
{
    auto found = readFolder (folder, stopFlag);

    found.erase (std::remove_if (found.begin(), found.end(),
                                 [&] (const Entry& entry)
                                 { return ! isWanted (folder, entry, includeDirectories, includeFiles, filter); }),
                 found.end());

    std::sort (found.begin(), found.end(), comesBefore);

    // Two names that read the same (one UTF-8, one Latin-1) are one row, as the system finds one.
    found.erase (std::unique (found.begin(), found.end(),
                              [] (const Entry& a, const Entry& b) { return a.name == b.name; }),
                 found.end());

    // A folder deleted while it was read leaves nothing to list.
    if (! NativeFileNames::isDirectory (folder))
        found.clear();

    return found;
}

void PatchFolderList::setDirectory (const juce::File& folder, bool includeDirectories, bool includeFiles)
{
    jassert (includeDirectories || includeFiles);

    if (folder == root && includeDirectories == findDirectories && includeFiles == findFiles)
        return;

    stopScanning();

    if (folder != root)
        publish ({});

    {
        const juce::ScopedLock sl (lock);
        root = folder;
    }

    findDirectories = includeDirectories;
    findFiles = includeFiles;
    loading = root != juce::File();
    startScanning();
}

void PatchFolderList::setFileFilter (const juce::FileFilter* filter)
{
    const auto wasRunning = running;
    stopScanning();
    fileFilter = filter;

    if (wasRunning)
        startScanning();
}

void PatchFolderList::refresh()
{
    stopScanning();
    loading = root != juce::File();
    startScanning();
}

void PatchFolderList::clear()
{
    stopScanning();
    loading = false;
    publish ({});
}

void PatchFolderList::listNow()
{
    if (! loading)
        return;

    stopScanning();
    const std::atomic<bool> never { false };
    auto found = scanFolder (root, findDirectories, findFiles, fileFilter, never);
    publish (std::move (found));
    loading = false;
    startScanning();
}

int PatchFolderList::getNumFiles() const
{
    const juce::ScopedLock sl (lock);
    return static_cast<int> (entries.size());
}

juce::File PatchFolderList::getFile (int index) const
{
    const juce::ScopedLock sl (lock);

    if (index < 0 || index >= static_cast<int> (entries.size()))
        return {};

    return root.getChildFile (entries[static_cast<size_t> (index)].name);
}

bool PatchFolderList::isDirectory (int index) const
{
    const juce::ScopedLock sl (lock);
    return index >= 0 && index < static_cast<int> (entries.size()) && entries[static_cast<size_t> (index)].isDirectory;
}

int PatchFolderList::useTimeSlice()
{
    if (loading)
    {
        auto found = scanFolder (root, findDirectories, findFiles, fileFilter, stop);

        // Stopped half way: whoever stopped the scan decides what follows.
        if (stop)
            return 0;

        publish (std::move (found));
        loading = false;
    }
    else if (getNumFiles() > 0 && ! NativeFileNames::isDirectory (root))
    {
        publish ({});
    }

    return folderCheckMilliseconds;
}

void PatchFolderList::stopScanning()
{
    stop = true;
    thread.removeTimeSliceClient (this);
    stop = false;
    running = false;
}

void PatchFolderList::startScanning()
{
    if (root == juce::File())
        return;

    running = true;
    thread.addTimeSliceClient (this);
}

void PatchFolderList::publish (std::vector<Entry> newEntries)
{
    {
        const juce::ScopedLock sl (lock);
        entries = std::move (newEntries);
    }

    sendChangeMessage();
}
