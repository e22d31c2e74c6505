#include "PatchFolderList.h"

#include "core/NativeFileNames.h"

#include <algorithm>

#if ! JUCE_WINDOWS
 #include <sys/stat.h>
#endif

namespace
{
    /** How often an idle list looks whether its folder has changed on disk. */
    constexpr int folderCheckMilliseconds = 500;
    /** A folder changed this close to the start of its scan may change again without its
        time stamp showing it (file systems that keep whole or even seconds): it is scanned
        again at the next look until the change lies further back. */
    constexpr juce::int64 unsettledMilliseconds = 2000;

    bool comesBefore (const PatchFolderList::Entry& a, const PatchFolderList::Entry& b)
    {
       #if JUCE_WINDOWS
        if (a.isDirectory != b.isDirectory)
            return a.isDirectory;
       #endif

        // Names that differ only in letter case ("Mm", "mm") have one order too, capitals
        // first, so that every name has one place in the list, also one that is gone.
        if (const auto natural = a.name.compareNatural (b.name); natural != 0)
            return natural < 0;

        if (const auto cased = a.name.compareNatural (b.name, true); cased != 0)
            return cased < 0;

        return a.name.compare (b.name) < 0;
    }

    bool isWanted (const juce::File& folder, const PatchFolderList::Entry& entry, bool includeDirectories,
                   bool includeFiles, const juce::FileFilter* filter)
    {
        if (entry.isDirectory ? ! includeDirectories : ! includeFiles)
            return false;

        if (filter == nullptr)
            return true;

        const auto file = NativeFileNames::childFile (folder, entry.name);
        return entry.isDirectory ? filter->isDirectorySuitable (file) : filter->isFileSuitable (file);
    }

   #if JUCE_WINDOWS
    PatchFolderList::FolderStamp stampOf (const juce::File& folder)
    {
        PatchFolderList::FolderStamp stamp;
        stamp.exists = folder.isDirectory();

        if (stamp.exists)
            stamp.modified = folder.getLastModificationTime().toMilliseconds() * 1000000;

        return stamp;
    }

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
    PatchFolderList::FolderStamp stampOf (const juce::File& folder)
    {
        PatchFolderList::FolderStamp stamp;
        const auto path = NativeFileNames::nativePath (folder);
        struct stat info {};

        if (path.empty() || ::stat (path.c_str(), &info) != 0 || ! S_ISDIR (info.st_mode))
            return stamp;

        stamp.exists = true;
        stamp.device = static_cast<juce::uint64> (info.st_dev);
        stamp.node = static_cast<juce::uint64> (info.st_ino);
       #if JUCE_MAC
        const auto& modified = info.st_mtimespec;
       #else
        const auto& modified = info.st_mtim;
       #endif
        stamp.modified = static_cast<juce::int64> (modified.tv_sec) * 1000000000 + modified.tv_nsec;
        return stamp;
    }

    /** Every entry of the folder but the hidden ones (names beginning with a dot). An entry
        that cannot be examined (gone, or a link to nothing) is left out. */
    std::vector<PatchFolderList::Entry> readFolder (const juce::File& folder, const std::atomic<bool>& stop)
    {
        std::vector<PatchFolderList::Entry> found;

        NativeFileNames::forEachVisibleEntry (folder, [&found, &stop] (const juce::String& name, bool isFolder)
        {
            if (stop)
                return false;

            found.push_back ({ name, isFolder });
            return true;
        });

        return found;
    }
   #endif
}

PatchFolderList::PatchFolderList (juce::TimeSliceThread& timeSliceThread, Clock computerClock)
    : thread (timeSliceThread), clock (computerClock != nullptr ? std::move (computerClock) : Clock (juce::Time::currentTimeMillis))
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
    scan (never);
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

    return NativeFileNames::childFile (root, entries[static_cast<size_t> (index)].name);
}

bool PatchFolderList::isDirectory (int index) const
{
    const juce::ScopedLock sl (lock);
    return index >= 0 && index < static_cast<int> (entries.size()) && entries[static_cast<size_t> (index)].isDirectory;
}

int PatchFolderList::placeOf (const juce::File& file) const
{
    const juce::ScopedLock sl (lock);

    if (file == juce::File() || file.getParentDirectory() != root)
        return -1;

    const Entry entry { file.getFileName(), false };
    return static_cast<int> (std::lower_bound (entries.begin(), entries.end(), entry, comesBefore) - entries.begin());
}

int PatchFolderList::indexOf (const juce::File& file) const
{
    const juce::ScopedLock sl (lock);

    if (file == juce::File() || file.getParentDirectory() != root)
        return -1;

    const auto name = file.getFileName();

    for (size_t i = 0; i < entries.size(); ++i)
        if (entries[i].name == name)
            return static_cast<int> (i);

    return -1;
}

int PatchFolderList::useTimeSlice()
{
    // Stopped half way: whoever stopped the scan decides what follows.
    if ((loading || hasChangedOnDisk()) && ! scan (stop))
        return 0;

    return folderCheckMilliseconds;
}

bool PatchFolderList::hasChangedOnDisk() const
{
    const auto readAgain = scannedStamp.readAgainFrom != 0 && clock() >= scannedStamp.readAgainFrom;
    return readAgain || stampOf (root) != scannedStamp;
}

bool PatchFolderList::scan (const std::atomic<bool>& stopFlag)
{
    // Stamped before reading: a change made while the folder is read shows at the next look.
    auto stamp = stampOf (root);
    const auto started = clock();
    auto found = scanFolder (root, findDirectories, findFiles, fileFilter, stopFlag);

    if (stopFlag)
        return false;

    stamp.readAgainFrom = readAgainFrom (stamp, started);
    scannedStamp = stamp;

    // A look that finds the same entries (a file's contents changed, a folder renamed and back
    // between two looks) tells nobody.
    if (loading || ! holds (found))
        publish (std::move (found));

    loading = false;
    return true;
}

juce::int64 PatchFolderList::readAgainFrom (const FolderStamp& stamp, juce::int64 scanStarted) const
{
    const auto modified = stamp.modified / 1000000;

    if (! stamp.exists || scanStarted - modified >= unsettledMilliseconds)
        return 0;

    // A change time ahead of this clock (a file server's clock that runs ahead) says nothing
    // about how long ago the change was: the folder is read once more, as long after this scan
    // as after a recent change; when that read finds the same stamp, the change lies behind.
    if (modified > scanStarted)
    {
        const auto isTheLookAgain = ! (stamp != scannedStamp)
                                    && (scannedStamp.readAgainFrom == 0 || scanStarted >= scannedStamp.readAgainFrom);
        return isTheLookAgain ? 0 : scanStarted + unsettledMilliseconds;
    }

    // A recent change: read again at every look until it lies further back.
    return scanStarted;
}

bool PatchFolderList::holds (const std::vector<Entry>& found) const
{
    const juce::ScopedLock sl (lock);
    return std::equal (entries.begin(), entries.end(), found.begin(), found.end(),
                       [] (const Entry& a, const Entry& b) { return a.name == b.name && a.isDirectory == b.isDirectory; });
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
