#pragma once

/*
    Collects the child processes the instrument started and no longer watches itself.

    A child that has ended stays in the process table as a zombie until its parent collects it.
    Whoever stops watching a child that may still run (a page opener whose answer was given, or
    whose owner went) hands it over here: a thread of the reaper's own asks each handed-over child,
    without blocking, whether it has ended, every pollMilliseconds, and collects it then. Only the
    children handed over are waited for; the host's own children are left to the host, and no
    signal handler is installed. The thread sleeps while there is nothing to collect, and stops
    when the program (or the plug-in's library) is unloaded.

    Process-wide; adopt() may be called from any thread. POSIX systems only.
*/

#include <juce_core/juce_core.h>

#if JUCE_LINUX || JUCE_BSD || JUCE_MAC
 #include <sys/types.h>

namespace ChildProcessReaper
{
    constexpr int pollMilliseconds = 100;

    /** Takes over a child of this process: it is collected once it has ended. */
    void adopt (pid_t child);
}
#endif
