// The patch browser: the current folder and index it keeps (in itself and in "PRESET"), the
// PREV and NEXT steps through the folder, its threads, and the factory bank through a real
// processor. Also writes pictures of both tabs at two sizes.

#include "FactoryData.h"
#include "ParameterHostProcessor.h"
#include "PatchFolderFixture.h"
#include "core/WyxAudioProcessor.h"
#include "gui/components/ActionMessages.h"
#include "gui/components/ZDJuce_WYX_PatchBrowser.h"

#include <gtest/gtest.h>

#include <optional>

using namespace vym::test;

namespace
{
const juce::Identifier presetType { "PRESET" };
const juce::Identifier presetFilePath { "presetFilePath" };
const juce::Identifier presetIndex { "presetIndex" };

juce::AudioProcessorValueTreeState::ParameterLayout oneParameter()
{
    juce::AudioProcessorValueTreeState::ParameterLayout layout;
    layout.add (std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { "p", 1 }, "P", 0.0f, 1.0f, 0.0f));
    return layout;
}

/** A browser of 494 x 236 over a state whose "PRESET" (when given) points at a folder of the
    fixture with an index; its messages are recorded. */
struct BrowserRig
{
    explicit BrowserRig (std::optional<std::pair<juce::String, int>> preset = std::nullopt)
    {
        if (preset.has_value())
        {
            juce::ValueTree child (presetType);
            child.setProperty (presetFilePath, folder.folder (preset->first).getFullPathName(), nullptr);
            child.setProperty (presetIndex, preset->second, nullptr);
            host.state.state.appendChild (child, nullptr);
        }

        browser = std::make_unique<ZDJuce_WYX_PatchBrowser> (host.state);
        browser->undoManager = &undoManager;
        browser->setSize (494, 236);
        browser->addActionListener (&recorder);
    }

    ~BrowserRig() { browser->removeActionListener (&recorder); }

    juce::ValueTree preset() const { return host.state.state.getChildWithName (presetType); }
    bool listHolds (int files) { return waitForFiles (browser->presetList, files); }

    /** Runs step and returns the message it sent ("" for none). */
    juce::String sentBy (const std::function<void()>& step)
    {
        recorder.messages.clear();
        step();
        pumpMessages (30);
        EXPECT_LE (recorder.messages.size(), 1);
        return recorder.messages[0];
    }

    PatchFolder folder;
    ParameterHostProcessor host { oneParameter() };
    juce::UndoManager undoManager;
    std::unique_ptr<ZDJuce_WYX_PatchBrowser> browser;
    MessageRecorder recorder;
};

/** The threads of this process. */
int countThreads()
{
    return juce::File ("/proc/self/task").getNumberOfChildFiles (juce::File::findDirectories);
}
} // namespace

TEST (PatchBrowser, UpdateMessageSetsTheFolderAndIndexAndIsPassedOn)
{
    const struct { const char* folder; const char* file; int row; int index; } cases[] = {
        { "Bass, Deep", "04 Wide.xml", 2, 2 },
        { "Bass, Deep", "01 Sub, Low.xml", 0, 0 },  // commas in the folder and in the file name
        { "Leads", "Saw.xml", -1, 0 },
        { "", "Zed.vym", 1, 1 },
    };

    for (const auto& c : cases)
    {
        BrowserRig rig ({ { "Empty", 5 } });
        const auto folder = rig.folder.folder (c.folder);
        const auto message = ActionMessages::currentPatchDirectoryMessage (folder.getChildFile (c.file), c.row);

        rig.browser->actionListenerCallback (message);
        pumpMessages();
        EXPECT_EQ (rig.browser->presetIndex, c.index) << message;
        EXPECT_EQ (rig.browser->presetList.getDirectory(), folder) << message;
        EXPECT_EQ (rig.preset()[presetFilePath].toString(), folder.getFullPathName()) << message;
        EXPECT_EQ (static_cast<int> (rig.preset()[presetIndex]), c.index) << message;
        EXPECT_EQ (rig.recorder.messages, juce::StringArray (message));
    }
}

TEST (PatchBrowser, EachUpdateIsAnUndoStepAndTheSameFolderIsNotScannedAgain)
{
    BrowserRig rig ({ { "Bass, Deep", 0 } });
    ASSERT_TRUE (rig.listHolds (3));
    const auto bass = rig.folder.bass();

    rig.browser->actionListenerCallback (ActionMessages::currentPatchDirectoryMessage (bass.getChildFile ("02 Growl.vym"), 1));
    rig.browser->actionListenerCallback (ActionMessages::currentPatchDirectoryMessage (bass.getChildFile ("04 Wide.xml"), 2));
    EXPECT_FALSE (rig.browser->presetList.isStillLoading());
    EXPECT_EQ (rig.browser->presetList.getNumFiles(), 3);
    EXPECT_EQ (static_cast<int> (rig.preset()[presetIndex]), 2);

    rig.undoManager.undo();
    EXPECT_EQ (static_cast<int> (rig.preset()[presetIndex]), 1);
}

TEST (PatchBrowser, PrevAndNextStepThroughTheFolderAndStopAtItsEnds)
{
    BrowserRig rig ({ { "Bass, Deep", 0 } });
    ASSERT_TRUE (rig.listHolds (3));
    auto& browser = *rig.browser;
    const auto prev = [&] { browser.loadPreviousPatch(); };
    const auto next = [&] { browser.loadNextPatch(); };
    const auto lp = [&] (const char* name) { return ActionMessages::loadPatchMessage (rig.folder.bass().getChildFile (name)); };

    const struct { std::function<void()> step; juce::String sent; int index; } steps[] = {
        { prev, "", 0 },
        { next, lp ("02 Growl.vym"), 1 },  // the text file between them is not a patch
        { next, lp ("04 Wide.xml"), 2 },
        { next, "", 2 },
        { prev, lp ("02 Growl.vym"), 1 },
    };

    for (size_t i = 0; i < std::size (steps); ++i)
    {
        EXPECT_EQ (rig.sentBy (steps[i].step), steps[i].sent) << "step " << i;
        EXPECT_EQ (browser.presetIndex, steps[i].index) << "step " << i;
        EXPECT_EQ (static_cast<int> (rig.preset()[presetIndex]), steps[i].index) << "step " << i;
    }

    // An index left over from a longer list steps back from the last file, never beyond it.
    browser.presetIndex = 9;
    EXPECT_EQ (rig.sentBy (next), "");
    EXPECT_EQ (rig.sentBy (prev), lp ("02 Growl.vym"));
}

TEST (PatchBrowser, PrevAndNextDoNothingInAFolderOfOneOrNoPatches)
{
    const struct { const char* folder; int files; } cases[] = { { "Leads", 1 }, { "Empty", 0 } };

    for (const auto& c : cases)
    {
        BrowserRig rig ({ { c.folder, 0 } });
        ASSERT_TRUE (rig.listHolds (c.files));
        EXPECT_EQ (rig.sentBy ([&] { rig.browser->loadNextPatch(); }), "") << c.folder;
        EXPECT_EQ (rig.sentBy ([&] { rig.browser->loadPreviousPatch(); }), "") << c.folder;
        EXPECT_EQ (rig.browser->presetIndex, 0);
    }
}

TEST (PatchBrowser, WithoutPresetChildItShowsBothTabsAndStepsNowhere)
{
    BrowserRig rig;
    EXPECT_EQ (rig.browser->getTabNames(), juce::StringArray ({ "Factory", "User" }));
    EXPECT_EQ (rig.browser->getTabbedButtonBar().getHeight(), 30);
    EXPECT_EQ (rig.browser->closeButton.getBounds(), juce::Rectangle<int> (4, 8, 14, 14));
    EXPECT_EQ (rig.sentBy ([&] { rig.browser->loadNextPatch(); }), "");

    // The update still moves the browser, but writes no "PRESET" child into the state.
    rig.browser->actionListenerCallback (ActionMessages::currentPatchDirectoryMessage (rig.folder.bass().getChildFile ("04 Wide.xml"), 2));
    EXPECT_EQ (rig.browser->presetIndex, 2);
    EXPECT_FALSE (rig.preset().isValid());
    EXPECT_FALSE (rig.undoManager.canUndo());
}

TEST (PatchBrowser, RunsFiveListThreadsAndStopsThemWhenDestroyed)
{
    { BrowserRig warmUp; pumpMessages(); }  // the first use of some framework services starts threads


    const auto before = countThreads();
    {
        BrowserRig rig ({ { "Bass, Deep", 0 } });
        EXPECT_EQ (countThreads(), before + 5);
        for (auto* thread : { &rig.browser->listThread, &rig.browser->factoryTab.folderPane.listThread,
                              &rig.browser->factoryTab.filePane.listThread, &rig.browser->userTab.folderPane.listThread,
                              &rig.browser->userTab.filePane.listThread })
        {
            EXPECT_TRUE (thread->isThreadRunning());
            EXPECT_EQ (thread->getThreadName(), "File Browser Time Thread");
        }
    }
    EXPECT_EQ (countThreads(), before);
}

TEST (PatchBrowser, TabMessagesReachTheListenerInOrder)
{
    BrowserRig rig ({ { "Leads", 0 } });
    auto& tab = rig.browser->factoryTab;
    const auto file = rig.folder.bass().getChildFile ("04 Wide.xml");

    // As the factory tab sends them for a chosen patch, and a click on the close button.
    tab.sendActionMessage (ActionMessages::loadPatchMessage (file));
    tab.sendActionMessage (ActionMessages::currentPatchDirectoryMessage (file, 2));
    rig.browser->closeButton.mouseDown (makeMouseEvent (rig.browser->closeButton));
    rig.browser->closeButton.mouseUp (makeMouseEvent (rig.browser->closeButton));
    ASSERT_TRUE (pumpUntil ([&] { return rig.recorder.messages.size() >= 3; }));

    const juce::StringArray expected { ActionMessages::loadPatchMessage (file),
                                       ActionMessages::currentPatchDirectoryMessage (file, 2), juce::String() };
    EXPECT_EQ (rig.recorder.messages, expected);
    EXPECT_EQ (rig.browser->presetList.getDirectory(), rig.folder.bass());
    EXPECT_EQ (rig.browser->closeButton.value, 0.0f);
}
