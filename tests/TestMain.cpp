#include "TestEnvironment.h"

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include <chrono>
#include <filesystem>
#include <system_error>
#include <thread>

#if defined(__SANITIZE_ADDRESS__)
 #include <sanitizer/lsan_interface.h>
#endif

namespace
{

#if defined(__SANITIZE_ADDRESS__)
std::ptrdiff_t countThreads()
{
    std::error_code error;
    const std::filesystem::directory_iterator tasks ("/proc/self/task", error);
    return error ? -1 : std::distance (begin (tasks), end (tasks));
}

/*  The leak checker stops every thread and reads each one's stack and thread-local storage.
    A thread that is still on its way out (framework threads are detached, so stopping one
    does not wait for its end) or one just starting can make the checker itself fail. At the
    process's end the hosted plug-ins' own shutdown stops and starts such threads, right
    before the checker would run. So the check runs here instead, before anything static is
    torn down, once the number of threads has held still for a while. */
void checkLeaksOnceThreadsHoldStill()
{
    using namespace std::chrono_literals;
    constexpr std::chrono::milliseconds poll = 50ms, still = 400ms, longest = 10s;

    auto count = countThreads();
    std::chrono::milliseconds heldFor = 0ms;
    for (std::chrono::milliseconds waited = 0ms; heldFor < still && waited < longest; waited += poll)
    {
        std::this_thread::sleep_for (poll);
        const auto now = countThreads();
        heldFor = now == count ? heldFor + poll : 0ms;
        count = now;
    }

    __lsan_do_leak_check();   // also turns off the check at exit
}
#else
void checkLeaksOnceThreadsHoldStill() {}
#endif

} // namespace

int main (int argc, char** argv)
{
    // First of all: nothing below may see the real home folder.
    const vym::test::TestEnvironment environment;

    testing::InitGoogleTest (&argc, argv);

    int result = 0;
    {
        const juce::ScopedJuceInitialiser_GUI juce;
        result = RUN_ALL_TESTS();
    }

    checkLeaksOnceThreadsHoldStill();
    return result;
}
