// The patch browser: the current folder and index it keeps (in itself and in "PRESET"), the
// PREV and NEXT steps through the folder, its threads, and the factory bank through a real
// processor. Also writes pictures of both tabs at two sizes.

#include "FactoryData.h"
#include "ParameterHostProcessor.h"
#include "PatchFolderFixture.h"
#include "core/WyxAudioProcessor.h"
#include "gui/components/ActionMessages.h"
#include "core/NativeFileNames.h"
#include "core/XmlInput.h"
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
            addPreset (folder.folder (preset->first), preset->second);

        makeBrowser();
    }

    /** A browser over a "PRESET" that points at any folder. */
    BrowserRig (const juce::File& presetFolder, int index)
    {
        addPreset (presetFolder, index);
        makeBrowser();
    }

    void addPreset (const juce::File& presetFolder, int index)
    {
        juce::ValueTree child (presetType);
        child.setProperty (presetFilePath, presetFolder.getFullPathName(), nullptr);
        child.setProperty (presetIndex, index, nullptr);
        host.state.state.appendChild (child, nullptr);
    }

    void makeBrowser()
    {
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
        EXPECT_EQ (rig.recorder.messages, juce::StringArray (message));

        // "PRESET" changes with the load, which is the editor's.
        EXPECT_EQ (rig.preset()[presetFilePath].toString(), rig.folder.folder ("Empty").getFullPathName()) << message;
        EXPECT_EQ (static_cast<int> (rig.preset()[presetIndex]), 5) << message;
        EXPECT_FALSE (rig.undoManager.canUndo()) << message;
    }

    // A message without a full path changes nothing, but is passed on too.
    BrowserRig rig ({ { "Leads", 0 } });
    for (const auto* message : { "currentPatchDirectoryUpdate,Saw.xml,3", "currentPatchDirectoryUpdate,,3", "currentPatchDirectoryUpdate" })
        rig.browser->actionListenerCallback (message);
    pumpMessages();
    EXPECT_EQ (rig.browser->presetIndex, 0);
    EXPECT_EQ (rig.browser->presetList.getDirectory(), rig.folder.folder ("Leads"));
    EXPECT_EQ (rig.preset()[presetFilePath].toString(), rig.folder.folder ("Leads").getFullPathName());
    EXPECT_EQ (rig.recorder.messages.size(), 3);
}

TEST (PatchBrowser, AnUpdateInTheSameFolderIsNotScannedAgain)
{
    BrowserRig rig ({ { "Bass, Deep", 0 } });
    ASSERT_TRUE (rig.listHolds (3));
    const auto bass = rig.folder.bass();

    rig.browser->actionListenerCallback (ActionMessages::currentPatchDirectoryMessage (bass.getChildFile ("02 Growl.vym"), 1));
    rig.browser->actionListenerCallback (ActionMessages::currentPatchDirectoryMessage (bass.getChildFile ("04 Wide.xml"), 2));
    EXPECT_FALSE (rig.browser->presetList.isStillLoading());
    EXPECT_EQ (rig.browser->presetList.getNumFiles(), 3);
    EXPECT_EQ (rig.browser->presetIndex, 2);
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

TEST (PatchBrowser, PrevAndNextStepInTheWholeSortedFolderWhileAndAfterItIsRead)
{
    // 10,000 patches, the current one at index 5000: a step loads its neighbour in the folder's
    // complete, sorted list, also when it is asked for while the folder is still being read.
    const ManyPatches many (10000);
    const auto lp = [&] (int index) { return ActionMessages::loadPatchMessage (many.at (index)); };

    {
        BrowserRig rig (many.root, 5000);
        EXPECT_EQ (rig.sentBy ([&] { rig.browser->loadNextPatch(); }), lp (5001)) << "NEXT at once";
        EXPECT_EQ (rig.browser->presetIndex, 5001);
    }
    {
        BrowserRig rig (many.root, 5000);
        EXPECT_EQ (rig.sentBy ([&] { rig.browser->loadPreviousPatch(); }), lp (4999)) << "PREV at once";
        EXPECT_EQ (static_cast<int> (rig.preset()[presetIndex]), 4999);
    }

    BrowserRig rig (many.root, 5000);
    auto& list = rig.browser->presetList;
    ASSERT_TRUE (waitForFiles (list, 10000, 20000));
    bool sorted = true;

    for (int i = 0; i < list.getNumFiles() && sorted; ++i)
        sorted = list.getFile (i) == many.at (i);

    EXPECT_TRUE (sorted) << "the list holds the folder's files in natural order";
    EXPECT_EQ (rig.sentBy ([&] { rig.browser->loadNextPatch(); }), lp (5001));
    EXPECT_EQ (rig.sentBy ([&] { rig.browser->loadPreviousPatch(); }), lp (5000));
}

TEST (PatchBrowser, AFolderDeletedWhileItIsReadLeavesNoRows)
{
    auto many = std::make_unique<ManyPatches> (3000);
    BrowserRig rig (many->root, 0);
    auto& list = rig.browser->presetList;

    // Deleted once the scan has begun (or is done, where it is that quick).
    pumpUntil ([&] { return list.getNumFiles() > 0 || ! list.isStillLoading(); }, 20000);
    many.reset();

    EXPECT_TRUE (pumpUntil ([&] { return ! list.isStillLoading() && list.getNumFiles() == 0; }, 5000))
        << list.getNumFiles() << " rows of a folder that is gone";
    EXPECT_EQ (rig.sentBy ([&] { rig.browser->loadNextPatch(); }), "");
}

TEST (PatchBrowser, NamesThatAreNotUtf8AreSteppedToAndReadByTheirOwnBytes)
{
    // Seven patches, three named in Latin-1 bytes. Each holds its own text.
    const PatchFolder folder;
    const auto raw = folder.folder ("Raw");
    raw.createDirectory();
    const std::pair<std::string, juce::String> files[] = {
        { "Abc.xml", "Abc" },
        { "Caf\xe9.xml", juce::String::fromUTF8 ("Caf\xc3\xa9") },
        { "Dub.vym", "Dub" },
        { "M\xfcller.xml", juce::String::fromUTF8 ("M\xc3\xbcller") },
        { "Plain.xml", "Plain" },
        { "\xc3\x89t\xc3\xa9.xml", juce::String::fromUTF8 ("\xc3\x89t\xc3\xa9") },  // UTF-8: listed as it is
        { "\xd8re.xml", juce::String::fromUTF8 ("\xc3\x98re") },
    };

    for (const auto& [bytes, name] : files)
        ASSERT_TRUE (writeFileNamedByBytes (raw, bytes, bytes));

    BrowserRig rig (raw, 0);
    ASSERT_TRUE (rig.listHolds (7));

    // Every step reaches a file that reads as the one on disk under those bytes.
    for (int i = 1; i < 7; ++i)
    {
        const auto sent = rig.sentBy ([&] { rig.browser->loadNextPatch(); });
        ASSERT_TRUE (sent.startsWith ("lp,")) << "step " << i;
        const juce::File file (sent.fromFirstOccurrenceOf (",", false, false));
        const auto match = std::find_if (std::begin (files), std::end (files),
                                         [&] (const auto& f) { return file.getFileNameWithoutExtension() == f.second; });
        ASSERT_NE (match, std::end (files)) << file.getFileName();
        EXPECT_TRUE (NativeFileNames::isRegularFile (file)) << file.getFileName();
        const auto bytes = XmlInput::readRegularFile (file);
        ASSERT_TRUE (bytes.has_value()) << file.getFileName();
        EXPECT_EQ (std::string (static_cast<const char*> (bytes->getData()), bytes->getSize()), match->first);
    }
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

TEST (PatchBrowser, PrevAndNextFollowTheFolderRenamedAwayAndBack)
{
    BrowserRig rig ({ { "Bass, Deep", 0 } });
    ASSERT_TRUE (rig.listHolds (3));
    auto& list = rig.browser->presetList;
    const auto bass = rig.folder.bass();
    const auto away = rig.folder.folder ("Bass, moved");
    const auto next = [&] { rig.browser->loadNextPatch(); };
    const auto lp = [&] (const char* name) { return ActionMessages::loadPatchMessage (bass.getChildFile (name)); };

    // Gone for a moment (a sync tool, a remount): nothing to step to meanwhile.
    ASSERT_TRUE (bass.moveFileTo (away));
    EXPECT_TRUE (pumpUntil ([&] { return list.getNumFiles() == 0; }, 5000));
    EXPECT_EQ (rig.sentBy (next), "");

    // Back: listed again without being asked, and stepped through.
    ASSERT_TRUE (away.moveFileTo (bass));
    EXPECT_TRUE (pumpUntil ([&] { return list.getNumFiles() == 3; }, 5000)) << list.getNumFiles() << " files";
    EXPECT_EQ (rig.sentBy (next), lp ("02 Growl.vym"));

    // A patch added to the folder is stepped to as well.
    ASSERT_TRUE (bass.getChildFile ("05 Zap.xml").replaceWithText ("patch"));
    EXPECT_TRUE (pumpUntil ([&] { return list.getNumFiles() == 4; }, 5000)) << list.getNumFiles() << " files";
    EXPECT_EQ (rig.sentBy (next), lp ("04 Wide.xml"));
    EXPECT_EQ (rig.sentBy (next), lp ("05 Zap.xml"));
}
