/*
    A host that closes the plug-in while a dialog of the plug-in's is open: the editor shown in a
    window of the host's, the dialog opened by a click or a key on the screen as a musician opens
    it, then the editor closed and the plug-in after it, at once or a moment later. Nothing may
    crash, in whatever order and at whatever moment the host closes them.

    A crash there comes and goes with the timing of two threads, so each close is run many
    times, each in a process of its own (this program, started again for one ClosingHostEditorTest
    run): a crash is one failed run rather than the end of the test.
*/

#include "HostedPlugin.h"

#include <gtest/gtest.h>

#include <X11/keysym.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <utility>
#include <string>
#include <vector>

extern char** environ;

namespace
{

using namespace vym::test;

/** Set in the environment of the processes HostCloseTest starts: only there do the runs run. */
constexpr const char* runVariable = "VYM_HOST_CLOSE_RUN";

/** What is open when the host closes the plug-in. */
enum class Open { saveDialog, notice, mapNotice };

class ClosingHostEditorTest : public HostTest
{
protected:
    void SetUp() override
    {
        if (std::getenv (runVariable) == nullptr)
            GTEST_SKIP() << "run by HostCloseTest, in a process of its own";

        ASSERT_TRUE (HostDisplay::get().isOpen()) << "the runs need a display";
        HostTest::SetUp();
    }

    /** Opens the editor, then what is named, and waits until the screen shows it. */
    void openEditorWith (Open what)
    {
        editor = std::make_unique<OpenEditor> (*instance);
        ASSERT_NE (editor->editor, nullptr);
        ASSERT_TRUE (looksPainted (editor->picture()));
        auto& display = HostDisplay::get();
        const auto window = editor->window->windowId();

        if (what == Open::saveDialog)
        {
            // SAVE, left of the patch name in the top panel.
            const auto width = editor->editor->getWidth(), height = editor->editor->getHeight();
            display.click (window, { width * 22 / 100, height * 24 / 674 });
            ASSERT_TRUE (pumpUntil ([&] { return display.showsWindowTitled ("Save the patch"); }));
        }
        else if (what == Open::notice)
        {
            // NEXT from a patch whose folder is not there (no patches are installed) tells so.
            display.focus (window);
            display.typeWithAlt ('.');
            ASSERT_TRUE (pumpUntil ([&] { return display.showsWindowTitled ("Patch folder not found"); }));
        }
        else
        {
            // Learn mode on, a parameter moved by the host, then a controller: the binding is
            // learnt, and the map's file, a folder, cannot take it.
            display.focus (window);
            display.typeWithAlt ('m');
            pump (300);
            instance->getParameters()[12]->setValueNotifyingHost (0.3f);
            pump (300);
            juce::AudioBuffer<float> buffer (instance->getTotalNumOutputChannels(), blockSize);
            juce::MidiBuffer midi;
            midi.addEvent (juce::MidiMessage::controllerEvent (1, 74, 64), 0);
            instance->processBlock (buffer, midi);
            ASSERT_TRUE (pumpUntil ([&] { return display.showsWindowTitled ("Could not save the MIDI CC mappings"); }));
        }
    }

    /** A new instance whose controller map's file is a folder. */
    void startWithAMapThatCannotBeWritten()
    {
        const auto map = juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory).getChildFile ("Zandrel/VYM/Data/cc.xml");
        instance.reset();
        ASSERT_TRUE (map.deleteFile() && map.createDirectory());
        instance = createInstance();
        ASSERT_NE (instance, nullptr);
        instance->prepareToPlay (sampleRate, blockSize);
    }

    std::unique_ptr<OpenEditor> editor;
};

TEST_P (ClosingHostEditorTest, SaveDialogOpenThenEditorAndPlugInClosedAtOnce)
{
    openEditorWith (Open::saveDialog);
    editor.reset();
    instance.reset();
}

TEST_P (ClosingHostEditorTest, NoticeOpenThenEditorAndPlugInClosedAtOnce)
{
    openEditorWith (Open::notice);
    editor.reset();
    instance.reset();
}

TEST_P (ClosingHostEditorTest, MapNoticeOpenThenEditorAndPlugInClosedAtOnce)
{
    startWithAMapThatCannotBeWritten();
    openEditorWith (Open::mapNotice);
    editor.reset();
    instance.reset();
}

TEST_P (ClosingHostEditorTest, SaveDialogOpenThenEditorClosedAndThePlugInAMomentLater)
{
    openEditorWith (Open::saveDialog);
    editor.reset();
    pump (300);
    instance.reset();
}

INSTANTIATE_TEST_SUITE_P (Formats, ClosingHostEditorTest, ::testing::ValuesIn (hostedFormats()),
                          [] (const ::testing::TestParamInfo<HostedFormat>& info) { return std::string (info.param.formatName); });

/** How the runs of one close ended. */
struct Outcomes
{
    int crashed = 0, failed = 0;
    std::string lastFailure;   // the output of the last run that did not end normally
};

/** Starts this program for the one run named, in a process of its own with the home folder
    given, its output going to a file there; returns the process, or -1. */
pid_t startRun (const std::string& run, const juce::File& home)
{
    const auto self = juce::File::getSpecialLocation (juce::File::currentExecutableFile).getFullPathName().toStdString();
    std::vector<std::string> variables { std::string (runVariable) + "=1", "VYM_TEST_ROOT=" + home.getFullPathName().toStdString() };

    for (auto** variable = environ; *variable != nullptr; ++variable)
        if (const std::string text (*variable); text.rfind ("VYM_TEST_ROOT=", 0) != 0)
            variables.push_back (text);

    std::vector<char*> environment;

    for (auto& variable : variables)
        environment.push_back (variable.data());

    environment.push_back (nullptr);
    std::string filter = "--gtest_filter=" + run;
    char* arguments[] { const_cast<char*> (self.c_str()), filter.data(), nullptr };
    const auto log = home.getChildFile ("output.txt").getFullPathName().toStdString();

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init (&actions);
    posix_spawn_file_actions_addopen (&actions, STDOUT_FILENO, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2 (&actions, STDOUT_FILENO, STDERR_FILENO);
    pid_t pid = -1;
    const auto spawned = posix_spawn (&pid, self.c_str(), &actions, nullptr, arguments, environment.data());
    posix_spawn_file_actions_destroy (&actions);
    return spawned == 0 ? pid : -1;
}

/** Runs the one run named times times, each in a process of its own with a home folder (and an
    X server) of its own, a few at a time, and tells how they ended. */
Outcomes runRepeatedly (const std::string& run, int times)
{
    constexpr int atOnce = 3;
    const auto folder = juce::File::createTempFile ("close-runs");
    std::vector<std::pair<pid_t, juce::File>> running;
    Outcomes outcomes;

    const auto endOne = [&]
    {
        int status = 0;
        const auto pid = waitpid (-1, &status, 0);
        const auto it = std::find_if (running.begin(), running.end(), [pid] (const auto& r) { return r.first == pid; });

        if (it == running.end())
        {
            ++outcomes.failed;
            running.clear();
            return;
        }

        const auto output = it->second.getChildFile ("output.txt").loadFileAsString();
        const auto crashed = WIFSIGNALED (status);
        const auto normal = WIFEXITED (status) && WEXITSTATUS (status) == 0 && output.contains ("[  PASSED  ] 1 test");
        running.erase (it);

        if (crashed)
            ++outcomes.crashed;
        else if (! normal)
            ++outcomes.failed;

        if (crashed || ! normal)
            outcomes.lastFailure = (crashed ? "signal " + std::to_string (WTERMSIG (status)) + "\n" : std::string())
                                   + output.getLastCharacters (3000).toStdString();
    };

    for (int i = 0; i < times; ++i)
    {
        if (running.size() == atOnce)
            endOne();

        const auto home = folder.getChildFile (juce::String (i));
        home.createDirectory();

        if (const auto pid = startRun (run, home); pid > 0)
            running.emplace_back (pid, home);
        else
            ++outcomes.failed;
    }

    while (! running.empty())
        endOne();

    folder.deleteRecursively();
    return outcomes;
}

TEST (HostCloseTest, APlugInClosedByItsHostWithADialogOpenNeverCrashes)
{
    // The editor closed and the plug-in at once, with SAVE's dialog or a notice (about the patch
    // folder, or the controller map) open: the VST2 crashed its host in roughly one run of three
    // to six, so the counts are large enough to show it.
    const struct
    {
        const char* run;
        int times;
    } cases[] = {
        { "Formats/ClosingHostEditorTest.SaveDialogOpenThenEditorAndPlugInClosedAtOnce/VST", 30 },
        { "Formats/ClosingHostEditorTest.NoticeOpenThenEditorAndPlugInClosedAtOnce/VST", 20 },
        { "Formats/ClosingHostEditorTest.MapNoticeOpenThenEditorAndPlugInClosedAtOnce/VST", 20 },
        { "Formats/ClosingHostEditorTest.SaveDialogOpenThenEditorClosedAndThePlugInAMomentLater/VST", 5 },
        { "Formats/ClosingHostEditorTest.SaveDialogOpenThenEditorAndPlugInClosedAtOnce/VST3", 5 },
        { "Formats/ClosingHostEditorTest.NoticeOpenThenEditorAndPlugInClosedAtOnce/VST3", 5 },
        { "Formats/ClosingHostEditorTest.MapNoticeOpenThenEditorAndPlugInClosedAtOnce/VST3", 5 },
    };

    for (const auto& c : cases)
    {
        const auto outcomes = runRepeatedly (c.run, c.times);
        EXPECT_EQ (outcomes.crashed, 0) << c.run << " of " << c.times << "\n" << outcomes.lastFailure;
        EXPECT_EQ (outcomes.failed, 0) << c.run << " of " << c.times << "\n" << outcomes.lastFailure;
    }
}

} // namespace
