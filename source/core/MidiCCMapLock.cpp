/*
 * Takes an exclusive flock on the lock file beside the map, polling without blocking until it is
 * held, a non-waiting error occurs or the deadline passes. The descriptor stays open for the
 * object's life and the destructor closes it, letting go of the lock.
 */
#include "MidiCCMapLock.h"

#include "FileSaving.h"

#include <cerrno>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace
{
    constexpr int retryIntervalMs = 1;

    /** Opens (or makes) the lock file without following a link and without waiting on a pipe. */
    int openLockFile (const juce::File& lockFile)
    {
        FileSaving::makeFolder (lockFile.getParentDirectory());
        constexpr int flags = O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK;
        return ::open (lockFile.getFullPathName().toRawUTF8(), flags, 0644);
    }
} // namespace

juce::File MidiCCMapLock::lockFileFor (const juce::File& mapFile)
{
    return mapFile.getSiblingFile ("cc.lock");
}

MidiCCMapLock::MidiCCMapLock (const juce::File& mapFile, int maxWaitMs)
    : descriptor (openLockFile (lockFileFor (mapFile)))
{
    if (descriptor < 0)
        return;

    // A negative wait counts as zero, so there is still one attempt before busy.
    const auto deadline = juce::Time::getMillisecondCounter() + static_cast<juce::uint32> (juce::jmax (0, maxWaitMs));

    for (;;)
    {
        if (::flock (descriptor, LOCK_EX | LOCK_NB) == 0)
        {
            result = Result::held;
            return;
        }

        if (errno == EINTR)
            continue;

        // Errors other than contention leave result unavailable.
        if (errno != EWOULDBLOCK)
            break;

        if (juce::Time::getMillisecondCounter() >= deadline)
        {
            result = Result::busy;
            break;
        }

        juce::Thread::sleep (retryIntervalMs);
    }

    ::close (descriptor);
    // Marks the descriptor closed so the destructor does not close it again.
    descriptor = -1;
}

MidiCCMapLock::~MidiCCMapLock()
{
    // Closing the file lets go of the lock.
    if (descriptor >= 0)
        ::close (descriptor);
}
