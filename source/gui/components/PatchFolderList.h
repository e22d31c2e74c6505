#pragma once

/*
    The entries of one folder, for the lists of the patch browser: its sub-folders and/or its
    files (those a filter accepts), without hidden ones, in the framework's order for file
    lists (natural order of the names; folders first on Windows). Names that this order
    takes as equal (they differ only in letter case, "Mm" and "mm") follow each other in the
    natural order with letter case, capitals first, and then by their characters: every name
    has one place, whether the folder holds it or not.

    A scan runs on a time-slice thread given by the owner: it reads the whole folder, sorts it
    once and only then replaces the entries, so the list holds either a complete scan of its
    folder or nothing (while the first scan of a folder runs). A rescan of the same folder
    keeps the old entries until the new ones are ready. listNow() scans at once on the calling
    thread, for a caller that must see the complete folder now. Names that are not UTF-8 are
    listed as Latin-1 (NativeFileNames); every file is the folder's path and the entry's own
    name, whatever the name begins with.

    The list follows the disk: while no scan runs, the thread looks every half second at the
    folder's stamp (whether it is there, which folder it is, when its entries last changed) and
    scans it again when the stamp has changed since the last scan. A folder changed less than
    two seconds before its scan is scanned again at each look until the change lies further
    back; one stamped ahead of this computer's clock is scanned once more, two seconds on, and
    then not again while its stamp stays as it was. A folder that goes away empties the list;
    one that comes back, or is created later, is listed again. The look reads no entries, so
    an idle list of any size costs one status call per look.

    Every change of the entries is announced as a change message (on the message thread).
    Setting the folder, the filter and the flags, refreshing and clearing are for the message
    thread; reading the entries is safe from any thread.
*/

#include <juce_events/juce_events.h>

#include <atomic>
#include <functional>
#include <vector>

class PatchFolderList : public juce::ChangeBroadcaster,
                        private juce::TimeSliceClient
{
public:
    /** This computer's clock in milliseconds, as the list reads it to judge a folder's stamp. */
    using Clock = std::function<juce::int64()>;

    /** Scans on thread; clock is this computer's clock unless another is given (one a test
        sets), read on the scanning thread and the message thread. */
    explicit PatchFolderList (juce::TimeSliceThread& thread, Clock clock = {});
    ~PatchFolderList() override;

    /** Lists folder (folders, files or both); a new folder empties the list and scans it. The
        same folder with the same flags does nothing. */
    void setDirectory (const juce::File& folder, bool includeDirectories, bool includeFiles);
    const juce::File& getDirectory() const noexcept { return root; }
    bool isFindingDirectories() const noexcept { return findDirectories; }
    bool isFindingFiles() const noexcept { return findFiles; }

    /** The filter the files and folders must pass (not owned; nullptr for none). A scan that
        is running starts again with it. */
    void setFileFilter (const juce::FileFilter* filter);

    /** Scans the folder again; the entries stay until the new scan replaces them. */
    void refresh();
    /** Stops scanning and empties the list. */
    void clear();
    /** When a scan is running or due: scans the folder at once on this thread and replaces
        the entries before returning. */
    void listNow();

    /** True from a change of folder or a refresh until the scan has replaced the entries. */
    bool isStillLoading() const noexcept { return loading; }

    int getNumFiles() const;
    /** The entry at index as a file of the folder; the empty file outside the list. */
    juce::File getFile (int index) const;
    /** True when the entry at index is a folder. */
    bool isDirectory (int index) const;
    /** The index of file in the list; -1 when it is not an entry of the list's folder. */
    int indexOf (const juce::File& file) const;
    /** Where file stands in the list or, when it is not listed (gone from the disk), where it
        would stand as a file: the entries before it are those that come first in the list's
        order. -1 when file is not of the list's folder. */
    int placeOf (const juce::File& file) const;

    struct Entry
    {
        juce::String name;
        bool isDirectory = false;
    };

    /** What a look at a folder finds without reading it. */
    struct FolderStamp
    {
        bool exists = false;
        juce::uint64 device = 0;
        juce::uint64 node = 0;
        juce::int64 modified = 0;  // nanoseconds since 1970
        /** When the folder changed so shortly before the scan, or at a time still ahead of this
            computer's clock, that another change in the same tick of its clock would not show:
            the time of this computer's clock (milliseconds) from which the folder is read once
            more. 0 when the scan needs no second read. */
        juce::int64 readAgainFrom = 0;

        bool operator!= (const FolderStamp& other) const noexcept
        {
            return exists != other.exists || device != other.device || node != other.node || modified != other.modified;
        }
    };

    /** Reads folder whole: its entries of the kinds asked for that filter accepts, sorted.
        Stops early, with what it has, when stop is set. Any thread. */
    static std::vector<Entry> scanFolder (const juce::File& folder, bool includeDirectories, bool includeFiles,
                                          const juce::FileFilter* filter, const std::atomic<bool>& stop);

private:
    int useTimeSlice() override;
    bool hasChangedOnDisk() const;
    /** When a scan that started at scanStarted (this computer's clock, milliseconds) and found
        stamp is to be followed by one more; 0 for none. */
    juce::int64 readAgainFrom (const FolderStamp& stamp, juce::int64 scanStarted) const;
    /** Scans the folder and, unless stopped half way (then false), takes what it found. */
    bool scan (const std::atomic<bool>& stopFlag);
    /** True when the list holds exactly these entries. */
    bool holds (const std::vector<Entry>& found) const;
    void stopScanning();
    void startScanning();
    void publish (std::vector<Entry> newEntries);

    juce::TimeSliceThread& thread;
    const Clock clock;
    juce::File root;
    bool findDirectories = false;
    bool findFiles = false;
    const juce::FileFilter* fileFilter = nullptr;
    bool running = false;  // on the thread's list of clients (message thread only)

    juce::CriticalSection lock;
    std::vector<Entry> entries;
    std::atomic<bool> loading { false };
    std::atomic<bool> stop { false };
    FolderStamp scannedStamp;  // of the last complete scan (scanning thread, or listNow)

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PatchFolderList)
};
