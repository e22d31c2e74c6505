/*
 * Turns SIGTERM and SIGHUP into a callback on the message thread. The handler writes one byte into
 * a non-blocking pipe, whose write end it finds through an atomic. The event loop watches the read
 * end, drains it and calls onSignal. The destructor undoes the setup: it restores the earlier
 * actions, clears the atomic, unregisters the callback and closes both ends.
 */
#include "QuitSignals.h"

#if JUCE_LINUX || JUCE_BSD

#include <atomic>
#include <cerrno>

#include <fcntl.h>
#include <unistd.h>

namespace
{
// The pipe's end that the handler writes to; -1 while no watch is installed.
std::atomic<int> signalPipe { -1 };
// The signal handler reads this variable, so it must not rely on a lock.
static_assert (std::atomic<int>::is_always_lock_free);

void writeSignalByte (int)
{
    // write() may change errno, and this handler interrupts arbitrary code; restoring errno keeps
    // that code's view unchanged.
    const auto savedErrno = errno;
    const char byte = 1;

    if (const auto fd = signalPipe.load(); fd >= 0)
        [[maybe_unused]] const auto written = ::write (fd, &byte, 1);

    errno = savedErrno;
}
} // namespace

QuitSignals::QuitSignals (std::function<void()> onSignalToUse) : onSignal (std::move (onSignalToUse))
{
    int ends[2] {};

    // Non-blocking: a handler never waits on a full pipe (one byte is enough to end).
    if (::pipe2 (ends, O_CLOEXEC | O_NONBLOCK) != 0)
        return;

    readEnd = ends[0];
    writeEnd = ends[1];
    signalPipe.store (writeEnd);
    juce::LinuxEventLoop::registerFdCallback (readEnd, [this] (int fd) { readPipe (fd); });

    struct sigaction action {};
    action.sa_handler = writeSignalByte;
    sigemptyset (&action.sa_mask);
    // SA_RESTART: system calls interrupted by these signals resume instead of failing with EINTR.
    action.sa_flags = SA_RESTART;
    ::sigaction (SIGTERM, &action, &previousTerminate);
    ::sigaction (SIGHUP, &action, &previousHangUp);
}

QuitSignals::~QuitSignals()
{
    // readEnd stays -1 when pipe2 failed; then no handler or callback was installed.
    if (readEnd < 0)
        return;

    ::sigaction (SIGTERM, &previousTerminate, nullptr);
    ::sigaction (SIGHUP, &previousHangUp, nullptr);
    signalPipe.store (-1);
    juce::LinuxEventLoop::unregisterFdCallback (readEnd);
    ::close (readEnd);
    ::close (writeEnd);
}

void QuitSignals::readPipe (int fd)
{
    char bytes[16];
    bool arrived = false;

    // Reads until the non-blocking pipe is empty, so bytes from signals that arrived together give
    // a single call.
    while (::read (fd, bytes, sizeof (bytes)) > 0)
        arrived = true;

    if (arrived && onSignal != nullptr)
        onSignal();
}

#endif
