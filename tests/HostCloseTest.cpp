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
#include <cerrno>
#include <cstdlib>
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

/** One run of a close: its process and how it ended. A run that was never started, or whose
    process could not be waited for, stays uncounted and is no clean close. */
struct CloseRun
{
    enum class End { uncounted, clean, failed, crashed };

    pid_t pid = -1;
    juce::File home;
    End end = End::uncounted;
    int signal = 0;
    std::string output;   // the end of its output, when it did not end cleanly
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

/** Waits for the run's own process, and no other, and records how it ended: clean only when
    it exited normally with its one test passed. A process that cannot be waited for (never
    started, or collected by someone else) leaves the run uncounted. */
void waitFor (CloseRun& run)
{
    if (run.pid <= 0)
        return;

    int status = 0;
    pid_t waited = -1;

    do
        waited = waitpid (run.pid, &status, 0);
    while (waited < 0 && errno == EINTR);

    if (waited != run.pid)
        return;

    const auto output = run.home.getChildFile ("output.txt").loadFileAsString();

    if (WIFSIGNALED (status))
    {
        run.end = CloseRun::End::crashed;
        run.signal = WTERMSIG (status);
    }
    else
    {
        const auto passed = WIFEXITED (status) && WEXITSTATUS (status) == 0 && output.contains ("[  PASSED  ] 1 test");
        run.end = passed ? CloseRun::End::clean : CloseRun::End::failed;
    }

    if (run.end != CloseRun::End::clean)
        run.output = output.getLastCharacters (3000).toStdString();
}

/** Runs the one run named times times, each in a process of its own with a home folder (and an
    X server) of its own, a few at a time, and tells how each ended. */
std::vector<CloseRun> runRepeatedly (const std::string& name, int times)
{
    constexpr size_t atOnce = 3;
    const auto folder = juce::File::createTempFile ("close-runs");
    std::vector<CloseRun> runs (static_cast<size_t> (times));

    // A run starts once the one started atOnce runs before it has ended.
    for (size_t i = 0; i < runs.size(); ++i)
    {
        if (i >= atOnce)
            waitFor (runs[i - atOnce]);

        runs[i].home = folder.getChildFile (juce::String (i));
        runs[i].home.createDirectory();
        runs[i].pid = startRun (name, runs[i].home);
    }

    for (size_t i = runs.size() > atOnce ? runs.size() - atOnce : 0; i < runs.size(); ++i)
        waitFor (runs[i]);

    folder.deleteRecursively();
    return runs;
}

/** Every run that did not end cleanly, one a line, and the output of the last of them. */
std::string describeUnclean (const std::vector<CloseRun>& runs)
{
    std::string text, lastOutput;

    for (size_t i = 0; i < runs.size(); ++i)
    {
        const auto& run = runs[i];

        if (run.end == CloseRun::End::clean)
            continue;

        const auto how = run.end == CloseRun::End::crashed ? "signal " + std::to_string (run.signal)
                       : run.end == CloseRun::End::failed  ? std::string ("failed")
                                                           : std::string ("never counted");
        text += "run " + std::to_string (i + 1) + ": " + how + "\n";

        if (! run.output.empty())
            lastOutput = run.output;
    }

    return text + lastOutput;
}

TEST (HostCloseTest, APlugInClosedByItsHostWithADialogOpenNeverCrashes)
{
    // The editor closed and the plug-in at once, with SAVE's dialog or a notice (about the patch
    // folder, or the controller map) open: the VST2 crashed its host in roughly one run of three
    // to six, so the counts are large enough to show it. The sanitized build, whose checker
    // reports a freed object used at its first use, runs a third of them: each of its runs takes
    // several times as long.
   #if VYM_TESTS_SANITIZED
    constexpr int share = 3;
   #else
    constexpr int share = 1;
   #endif

    const struct
    {
        const char* run;
        int times;
    } cases[] = {
        { "Formats/ClosingHostEditorTest.SaveDialogOpenThenEditorAndPlugInClosedAtOnce/VST", 30 / share },
        { "Formats/ClosingHostEditorTest.NoticeOpenThenEditorAndPlugInClosedAtOnce/VST", 20 / share },
        { "Formats/ClosingHostEditorTest.MapNoticeOpenThenEditorAndPlugInClosedAtOnce/VST", 20 / share },
        { "Formats/ClosingHostEditorTest.SaveDialogOpenThenEditorClosedAndThePlugInAMomentLater/VST", 5 },
        { "Formats/ClosingHostEditorTest.SaveDialogOpenThenEditorAndPlugInClosedAtOnce/VST3", 5 },
        { "Formats/ClosingHostEditorTest.NoticeOpenThenEditorAndPlugInClosedAtOnce/VST3", 5 },
        { "Formats/ClosingHostEditorTest.MapNoticeOpenThenEditorAndPlugInClosedAtOnce/VST3", 5 },
    };

    // Each close counts by its own process: as many clean closes as asked for.
    for (const auto& c : cases)
    {
        const auto runs = runRepeatedly (c.run, c.times);
        const auto clean = std::count_if (runs.begin(), runs.end(), [] (const CloseRun& r) { return r.end == CloseRun::End::clean; });
        EXPECT_EQ (clean, c.times) << c.run << "\n" << describeUnclean (runs);
    }
}

} // namespace
