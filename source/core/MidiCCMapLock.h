#pragma once

/*
    The lock that instances in several processes take while they change "cc.xml": each one
    reads the map, changes its own entry and writes it back while holding it, so that no
    instance writes over a binding another one made in the meantime.

    It is an advisory lock (flock) on the file "cc.lock" beside the map. The map itself is
    not locked: it is replaced by a rename on every write, and a lock on the replaced file
    would lock nothing. The lock goes with the open file, so a process that ends or crashes
    lets go of it; and it is the open file's, not the process's, so two instances in one
    process exclude each other too. Message thread only: it may wait.
*/

#include <juce_core/juce_core.h>

class MidiCCMapLock final
{
public:
    enum class Result
    {
        held,        // taken: changes may be written
        busy,        // another instance held it for the whole wait
        unavailable  // no lock can be had here (no lock file, no locking on this file system)
    };

    /** Tries to take the lock of the map at mapFile, waiting at most maxWaitMs for another
        holder to let go. The folder of the map is made when it is missing (FileSaving::makeFolder). */
    MidiCCMapLock (const juce::File& mapFile, int maxWaitMs);
    /** Lets go of the lock, if taken. The lock file stays (removing it could split the lock). */
    ~MidiCCMapLock();

    Result getResult() const noexcept { return result; }

    /** The lock file of a map: "cc.lock" in the map's folder. */
    static juce::File lockFileFor (const juce::File& mapFile);

private:
    int descriptor = -1;
    Result result = Result::unavailable;

    JUCE_DECLARE_NON_COPYABLE (MidiCCMapLock)
};
