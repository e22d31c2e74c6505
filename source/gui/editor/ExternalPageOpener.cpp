#include "ExternalPageOpener.h"

#include "gui/editor/ChildProcessReaper.h"

#include <utility>

#if JUCE_LINUX || JUCE_BSD
 #include <cerrno>
 #include <fcntl.h>
 #include <spawn.h>
 #include <sys/wait.h>
 #include <unistd.h>

extern char** environ;

namespace
{
/** Starts the program with its output going nowhere; the child's process id, or 0. */
pid_t spawn (const juce::File& program, const juce::String& argument)
{
    posix_spawn_file_actions_t actions;

    if (posix_spawn_file_actions_init (&actions) != 0)
        return 0;

    posix_spawn_file_actions_addopen (&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen (&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);

    const auto path = program.getFullPathName();
    char* arguments[] = { const_cast<char*> (path.toRawUTF8()), const_cast<char*> (argument.toRawUTF8()), nullptr };
    pid_t child = 0;
    const auto failed = posix_spawn (&child, path.toRawUTF8(), &actions, nullptr, arguments, environ) != 0;
    posix_spawn_file_actions_destroy (&actions);
    return failed ? 0 : child;
}
} // namespace
#endif

ExternalPageOpener::~ExternalPageOpener()
{
    stopTimer();
    letGo();
}

juce::File ExternalPageOpener::findOpener ([[maybe_unused]] const juce::String& searchPath)
{
   #if JUCE_LINUX || JUCE_BSD
    const auto folders = juce::StringArray::fromTokens (searchPath, ":", {});

    for (const auto* name : { "xdg-open", "x-www-browser", "sensible-browser" })
        for (const auto& folder : folders)
            if (juce::File::isAbsolutePath (folder))
                if (const auto candidate = juce::File (folder).getChildFile (name);
                    candidate.existsAsFile() && ::access (candidate.getFullPathName().toRawUTF8(), X_OK) == 0)
                    return candidate;
   #endif

    return {};
}

void ExternalPageOpener::open (const juce::URL& page, Answer answer)
{
    stopTimer();
    letGo();
    pending = std::move (answer);

   #if JUCE_LINUX || JUCE_BSD
    const auto opener = findOpener (juce::SystemStats::getEnvironmentVariable ("PATH", {}));
    process = opener != juce::File() ? spawn (opener, page.toString (false)) : 0;

    if (process == 0)
    {
        finish (false);
        return;
    }

    startedAt = juce::Time::getMillisecondCounterHiRes();
    startTimer (pollMilliseconds);
   #else
    finish (page.launchInDefaultBrowser());
   #endif
}

void ExternalPageOpener::timerCallback()
{
   #if JUCE_LINUX || JUCE_BSD
    if (process == 0)
    {
        stopTimer();
        return;
    }

    int status = 0;
    const auto result = ::waitpid (process, &status, WNOHANG);

    if (result == 0)
    {
        // Still running: it shows the page itself (a browser started in the foreground).
        if (juce::Time::getMillisecondCounterHiRes() - startedAt >= grace)
            finish (true);
        return;
    }

    if (result < 0 && errno == EINTR)
        return;

    // Ended and collected. No longer there: collected by the system (a host that ignores
    // SIGCHLD) or by someone else; its exit code is lost, and it did start.
    process = 0;
    finish (result < 0 || (WIFEXITED (status) && WEXITSTATUS (status) == 0));
   #else
    stopTimer();
   #endif
}

void ExternalPageOpener::finish (bool handed)
{
    stopTimer();
    letGo();

    // The answer may hand over another page; it is taken off first.
    if (auto answer = std::exchange (pending, nullptr))
        answer (handed);
}

void ExternalPageOpener::letGo()
{
   #if JUCE_LINUX || JUCE_BSD
    if (const auto child = std::exchange (process, 0); child != 0)
        ChildProcessReaper::adopt (child);
   #endif
}
