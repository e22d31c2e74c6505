// The built standalone application ended by SIGTERM (a desktop logout) or SIGHUP (its session
// gone): it ends as its close button does, keeping the window settings and leaving nothing in
// the temporary folder. The process has an X server of its own for the application's window.
// Its X server going away ends it too, with the window settings kept.

#include "PrivateXServer.h"
#include "core/DataFolders.h"

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace vym::test;

namespace
{
struct Screen : testing::Environment
{
    void SetUp() override { server = std::make_unique<PrivateXServer> ("1024x768x24"); }

    std::unique_ptr<PrivateXServer> server;
};

[[maybe_unused]] const auto* const environment = testing::AddGlobalTestEnvironment (new Screen());

/** Whether the process has a handler of its own for the signal (its "SigCgt" mask). */
bool catchesSignal (pid_t pid, int signal)
{
    std::ifstream status ("/proc/" + std::to_string (pid) + "/status");
    std::string line;

    while (std::getline (status, line))
        if (line.rfind ("SigCgt:", 0) == 0)
            return ((std::stoull (line.substr (7), nullptr, 16) >> (signal - 1)) & 1) != 0;

    return false;
}

/** Starts the standalone with the temporary folder given; its output goes nowhere. */
pid_t startStandalone (const juce::File& temporaryFolder)
{
    const std::string tmpdir = temporaryFolder.getFullPathName().toStdString();
    const auto pid = ::fork();

    if (pid == 0)
    {
        const auto silent = ::open ("/dev/null", O_WRONLY);
        ::dup2 (silent, STDOUT_FILENO);
        ::dup2 (silent, STDERR_FILENO);
        ::setenv ("TMPDIR", tmpdir.c_str(), 1);
        ::execl (VYM_STANDALONE_PATH, VYM_STANDALONE_PATH, static_cast<char*> (nullptr));
        ::_exit (127);
    }

    return pid;
}

template <typename Condition>
bool waitFor (Condition condition, std::chrono::seconds limit)
{
    const auto end = std::chrono::steady_clock::now() + limit;

    while (! condition())
    {
        if (std::chrono::steady_clock::now() > end)
            return false;

        std::this_thread::sleep_for (std::chrono::milliseconds (20));
    }

    return true;
}
/** One run of the standalone: its window settings hold one setting (closing writes all six,
    and nothing writes them before), and it has a temporary folder of its own. */
struct StandaloneRun
{
    StandaloneRun()
    {
        EXPECT_TRUE (gui.getParentDirectory().createDirectory());
        EXPECT_TRUE (gui.replaceWithText ("<GuiSettings><pluginWidth val=\"900\"/></GuiSettings>"));
        EXPECT_TRUE (temporary.createDirectory());
    }

    ~StandaloneRun() { temporary.deleteRecursively(); }

    /** Whether the process ended within its time; one that did not is killed. */
    bool waitForEnd (pid_t pid, int& status) const
    {
        const auto ended = waitFor ([&] { return ::waitpid (pid, &status, WNOHANG) == pid; }, std::chrono::seconds (30));

        if (! ended)
        {
            ::kill (pid, SIGKILL);
            ::waitpid (pid, &status, 0);
        }

        return ended;
    }

    /** What closing keeps was kept, and what it removes was removed. */
    void expectClosedAsTheCloseButtonCloses() const
    {
        const auto saved = juce::parseXML (gui);
        ASSERT_NE (saved, nullptr);
        EXPECT_EQ (saved->getNumChildElements(), 6) << "the window settings were not written as it ended";
        EXPECT_EQ (saved->getChildByName ("pluginWidth")->getStringAttribute ("val"), "900");
        EXPECT_EQ (temporary.getNumberOfChildFiles (juce::File::findFilesAndDirectories | juce::File::ignoreHiddenFiles, "*"), 0);
    }

    const juce::File gui { getGuiSettingsFile() };
    const juce::File temporary { juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("standalone", "") };
};
} // namespace

TEST (StandaloneSignals, SigtermAndSighupEndTheStandaloneAsItsCloseButtonDoes)
{
    for (const int signal : { SIGTERM, SIGHUP })
    {
        SCOPED_TRACE (::strsignal (signal));
        const StandaloneRun run;
        const auto pid = startStandalone (run.temporary);
        ASSERT_GT (pid, 0);
        // Up once it handles the signal; a standalone that never does is ended by it all the same.
        EXPECT_TRUE (waitFor ([&] { return catchesSignal (pid, signal); }, std::chrono::seconds (30)));
        ::kill (pid, signal);

        int status = 0;
        ASSERT_TRUE (run.waitForEnd (pid, status)) << "the standalone did not end";
        EXPECT_TRUE (WIFEXITED (status)) << "ended by the signal itself";
        run.expectClosedAsTheCloseButtonCloses();
    }
}

TEST (StandaloneSignals, LosingItsXServerKeepsWhatClosingKeeps)
{
    const StandaloneRun run;
    const juce::String screenOfTheSuite = juce::SystemStats::getEnvironmentVariable ("DISPLAY", {});
    pid_t pid = -1;

    {
        // A server of its own, which goes away under the running standalone.
        const PrivateXServer lost ("1024x768x24");
        pid = startStandalone (run.temporary);
        ASSERT_GT (pid, 0);
        EXPECT_TRUE (waitFor ([&] { return catchesSignal (pid, SIGTERM); }, std::chrono::seconds (30)));
    }

    ::setenv ("DISPLAY", screenOfTheSuite.toRawUTF8(), 1);
    int status = 0;
    ASSERT_TRUE (run.waitForEnd (pid, status)) << "the standalone did not end";
    run.expectClosedAsTheCloseButtonCloses();
}
