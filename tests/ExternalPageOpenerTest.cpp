// The page opener starts the desktop's opener program as a child of the instrument. A stand-in
// opener on the search path takes the page; the tests look at the answer and at the process's
// children: every child that has ended is collected, whoever stopped watching it.

#include "GuiTestSupport.h"
#include "gui/editor/ExternalPageOpener.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <csignal>

#include <optional>

using namespace vym::test;

namespace
{
struct Children
{
    int all = 0;       // running or ended
    int zombies = 0;   // ended and not collected
};

/** The children of this process, from the process table. */
Children childrenOfThisProcess()
{
    Children children;

    for (const auto& entry : juce::RangedDirectoryIterator (juce::File ("/proc"), false, "*", juce::File::findDirectories))
    {
        // "pid (name) state ppid ...": the name may hold spaces and brackets, the last ")" ends it.
        const auto stat = entry.getFile().getChildFile ("stat").loadFileAsString();
        const auto fields = juce::StringArray::fromTokens (stat.fromLastOccurrenceOf (")", false, false).trim(), " ", {});

        if (fields.size() > 1 && fields[1].getIntValue() == static_cast<int> (getpid()))
        {
            ++children.all;
            children.zombies += fields[0] == "Z" ? 1 : 0;
        }
    }

    return children;
}

/** An opener program first on the search path: it ends with the given code once the file
    "go" appears beside it, and leaves the file "ended" just before. */
struct StandInOpener
{
    explicit StandInOpener (int exitCode)
        : folder (juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("opener", {})),
          previousPath (juce::SystemStats::getEnvironmentVariable ("PATH", {}))
    {
        folder.createDirectory();
        const auto script = folder.getChildFile ("xdg-open");
        const auto dir = folder.getFullPathName().quoted ('\'');
        script.replaceWithText ("#!/bin/sh\nwhile [ ! -e " + dir + "/go ]; do /bin/sleep 0.02; done\n"
                                "/usr/bin/touch " + dir + "/ended\nexit " + juce::String (exitCode) + "\n", false, false, "\n");
        script.setExecutePermission (true);
        setenv ("PATH", (folder.getFullPathName() + ":" + previousPath).toRawUTF8(), 1);
    }

    ~StandInOpener()
    {
        letEnd();
        setenv ("PATH", previousPath.toRawUTF8(), 1);
        folder.deleteRecursively();
    }

    void letEnd() const { folder.getChildFile ("go").create(); }
    bool ended() const { return folder.getChildFile ("ended").exists(); }

    const juce::File folder;
    const juce::String previousPath;
};

const juce::URL page ("file:///nowhere/index.html");
} // namespace

TEST (ExternalPageOpener, AnOpenerThatEndsAnswersByItsExitCodeAndIsCollected)
{
    const auto before = childrenOfThisProcess();

    struct Case { int code; bool hostIgnoresChildSignals; };

    for (const auto c : { Case { 0, false }, Case { 3, false }, Case { 0, true } })
    {
        SCOPED_TRACE (testing::Message() << "exit code " << c.code << (c.hostIgnoresChildSignals ? ", SIGCHLD ignored" : ""));
        // Ignored, ended children are collected by the system: their exit code cannot be read.
        const auto previousHandler = std::signal (SIGCHLD, c.hostIgnoresChildSignals ? SIG_IGN : SIG_DFL);
        StandInOpener opener (c.code);
        ExternalPageOpener pageOpener;
        std::optional<bool> answer;
        pageOpener.open (page, [&] (bool handed) { answer = handed; });

        opener.letEnd();
        EXPECT_TRUE (pumpUntil ([&] { return answer.has_value(); }, 5000));
        std::signal (SIGCHLD, previousHandler);
        ASSERT_TRUE (answer.has_value());
        EXPECT_EQ (*answer, c.code == 0);
        EXPECT_EQ (childrenOfThisProcess().all, before.all);
    }
}

TEST (ExternalPageOpener, AnOpenerLetGoWhileRunningIsCollectedOnceItEnds)
{
    constexpr int shortGraceMilliseconds = 200;
    const auto before = childrenOfThisProcess();

    struct Case
    {
        const char* name;
        std::function<void (std::unique_ptr<ExternalPageOpener>&)> letGo;
        std::optional<bool> answer;
    };

    const Case cases[] = {
        { "answered while still running",
          [] (auto&) { pumpUntil ([] { return false; }, 2 * shortGraceMilliseconds); }, true },
        { "another page handed over", [] (auto& pageOpener) { pageOpener->open (page, [] (bool) {}); }, std::nullopt },
        { "the opener destroyed", [] (auto& pageOpener) { pageOpener.reset(); }, std::nullopt },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        std::optional<bool> answer;
        {
            StandInOpener opener (0);
            auto pageOpener = std::make_unique<ExternalPageOpener> (shortGraceMilliseconds);
            pageOpener->open (page, [&] (bool handed) { answer = handed; });
            c.letGo (pageOpener);

            EXPECT_EQ (answer, c.answer);

            opener.letEnd();
            ASSERT_TRUE (pumpUntil ([&] { return opener.ended(); }, 5000));
            pumpUntil ([&] { return childrenOfThisProcess().all == before.all; }, 3000);
            const auto after = childrenOfThisProcess();
            EXPECT_EQ (after.all, before.all);
            EXPECT_EQ (after.zombies, before.zombies) << "an opener that ended was left uncollected";
        }
    }
}
