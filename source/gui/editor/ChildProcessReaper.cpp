/*
 * Keeps one process-wide Reaper holding adopted child pids under a mutex, plus a worker thread,
 * started by the first adopt, that polls them with non-blocking waitpid. The worker sleeps until a
 * child arrives while the list is empty, else wakes every pollMilliseconds; the static instance's
 * destructor sets stopping and joins it.
 */
#include "ChildProcessReaper.h"

#if JUCE_LINUX || JUCE_BSD || JUCE_MAC
 #include <sys/wait.h>

 #include <cerrno>
 #include <chrono>
 #include <condition_variable>
 #include <mutex>
 #include <thread>
 #include <vector>

namespace
{
class Reaper
{
public:
    ~Reaper()
    {
        {
            const std::lock_guard lock (mutex);
            // Set under the mutex so the worker cannot miss it between checking its wait predicate
            // and going to sleep.
            stopping = true;
        }

        wake.notify_one();

        if (worker.joinable())
            worker.join();
    }

    void adopt (pid_t child)
    {
        {
            const std::lock_guard lock (mutex);
            children.push_back (child);

            // Started lazily and under the lock, so concurrent adopt calls never start two
            // workers.
            if (! worker.joinable())
                worker = std::thread ([this] { run(); });
        }

        wake.notify_one();
    }

private:
    void run()
    {
        std::unique_lock lock (mutex);

        while (! stopping)
        {
            collectEnded();

            if (children.empty())
                wake.wait (lock, [this] { return stopping || ! children.empty(); });
            else
                wake.wait_for (lock, std::chrono::milliseconds (ChildProcessReaper::pollMilliseconds),
                               [this] { return stopping; });
        }
    }

    /** Collects every child that has ended; one that is no child any more is forgotten. */
    void collectEnded()
    {
        std::erase_if (children, [] (pid_t child)
        {
            int status = 0;
            const auto result = ::waitpid (child, &status, WNOHANG);
            // A child is dropped once collected, or when waitpid fails for a reason other than
            // EINTR (such as ECHILD for a pid that is no longer a child). A result of 0 means it
            // is still running.
            return result == child || (result < 0 && errno != EINTR);
        });
    }

    std::mutex mutex;
    std::condition_variable wake;
    std::vector<pid_t> children;
    bool stopping = false;
    std::thread worker;
};

Reaper& reaper()
{
    static Reaper instance;
    return instance;
}
} // namespace

void ChildProcessReaper::adopt (pid_t child)
{
    // Pids of 0 or below are ignored, since waitpid reads them as process groups or any child.
    if (child > 0)
        reaper().adopt (child);
}
#endif
