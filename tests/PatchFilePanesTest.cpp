// The two tabs of the patch browser over a temporary folder: folders on the left, patch files
// on the right, and the messages that choosing a file sends.

#include "PatchFolderFixture.h"
#include "PersistenceTestSupport.h"
#include "core/XmlInput.h"
#include "gui/components/ActionMessages.h"
#include "gui/components/PatchFolderList.h"
#include "gui/components/ZDJuce_WYX_FileBrowserComponent.h"
#include "gui/components/ZDJuce_WYX_UserFileBrowserComponent.h"

#include <gtest/gtest.h>

using namespace vym::test;

namespace
{
/** A tab over the fixture's folder, 400 x 200, with its messages recorded. */
template <typename Tab>
struct TabRig
{
    TabRig()
    {
        tab.setSize (400, 200);
        tab.addActionListener (&recorder);
    }

    ~TabRig() { tab.removeActionListener (&recorder); }

    juce::ListBox& left() { return tab.folderPane.listView; }
    juce::ListBox& right() { return tab.filePane.listView; }
    bool leftShows (int rows) { return waitForRows (tab.folderPane.contentsList, left(), rows); }
    bool rightShows (int rows) { return waitForRows (tab.filePane.contentsList, right(), rows); }
    /** Clicks a folder on the left and waits until the right list shows its files. */
    bool open (int leftRow, int files)
    {
        clickRow (left(), leftRow);
        return rightShows (files);
    }

    /** True when nothing arrived from the tab for a while. */
    bool staysSilent()
    {
        pumpMessages (100);
        return recorder.messages.isEmpty();
    }

    juce::StringArray leftNames() const
    {
        juce::StringArray names;
        for (int i = 0; i < tab.folderPane.contentsList.getNumFiles(); ++i)
            names.add (tab.folderPane.contentsList.getFile (i).getFileName());
        return names;
    }

    PatchFolder folder;
    Tab tab { folder.root };
    MessageRecorder recorder;
};

juce::StringArray announcement (const juce::File& file, int row)
{
    return { ActionMessages::loadPatchMessage (file), ActionMessages::currentPatchDirectoryMessage (file, row) };
}

const auto rightArrow = juce::KeyPress (juce::KeyPress::rightKey);
const auto leftArrow = juce::KeyPress (juce::KeyPress::leftKey);
} // namespace

TEST (PatchFilePanes, FactoryTabListsFoldersAndAnnouncesChosenFiles)
{
    TabRig<ZDJuce_WYX_FileBrowserComponent> rig;
    ASSERT_TRUE (rig.leftShows (3));
    EXPECT_EQ (rig.leftNames(), juce::StringArray ({ "Bass, Deep", "Empty", "Leads" }));
    EXPECT_EQ (rig.tab.folderPane.getBounds(), juce::Rectangle<int> (0, 0, 200, 200));
    EXPECT_EQ (rig.tab.filePane.getBounds(), juce::Rectangle<int> (200, 0, 200, 200));

    // A folder opens on the right, without other kinds of file, and sends nothing.
    ASSERT_TRUE (rig.open (0, 3));
    EXPECT_TRUE (rig.staysSilent()) << rig.recorder.messages.joinIntoString ("|");

    // A file: "lp" first, then its folder and row.
    clickRow (rig.right(), 2);
    ASSERT_TRUE (pumpUntil ([&] { return rig.recorder.messages.size() >= 2; }));
    pumpMessages();
    EXPECT_EQ (rig.recorder.messages, announcement (rig.folder.bass().getChildFile ("04 Wide.xml"), 2));

    // A folder of other files only shows nothing on the right.
    EXPECT_TRUE (rig.open (1, 0));
}

TEST (PatchFilePanes, RightArrowLoadsTheFirstPatchLeftArrowGoesBack)
{
    TabRig<ZDJuce_WYX_FileBrowserComponent> factory;
    TabRig<ZDJuce_WYX_UserFileBrowserComponent> user;
    struct Case { ZDJuce_PatchFileTab& tab; juce::ListBox& right; MessageRecorder& recorder; juce::File bass; bool usesKeys; };
    const Case cases[] = {
        { factory.tab, factory.right(), factory.recorder, factory.folder.bass(), true },
        { user.tab, user.right(), user.recorder, user.folder.bass(), false },
    };

    ASSERT_TRUE (factory.leftShows (3));
    ASSERT_TRUE (user.leftShows (6));
    clickRow (factory.left(), 0);
    clickRow (user.left(), 0);
    ASSERT_TRUE (factory.rightShows (3));
    ASSERT_TRUE (user.rightShows (3));

    for (const auto& c : cases)
    {
        // With a modifier an arrow is no command: nothing is selected or sent.
        EXPECT_FALSE (c.tab.keyPressed (juce::KeyPress (juce::KeyPress::rightKey, juce::ModifierKeys::shiftModifier, 0)));
        EXPECT_FALSE (c.tab.keyPressed (juce::KeyPress ('x')));
        EXPECT_EQ (c.right.getNumSelectedRows(), 0);

        EXPECT_EQ (c.tab.keyPressed (rightArrow), c.usesKeys);
        ASSERT_TRUE (pumpUntil ([&] { return c.recorder.messages.size() >= 2; }));
        pumpMessages();
        EXPECT_EQ (c.recorder.messages, announcement (c.bass.getChildFile ("01 Sub, Low.xml"), 0));
        EXPECT_EQ (c.tab.keyPressed (leftArrow), c.usesKeys);
    }
}

TEST (PatchFilePanes, UserTabAnnouncesOnlyPatchFilesOfItsOwnFolder)
{
    TabRig<ZDJuce_WYX_UserFileBrowserComponent> rig;
    ASSERT_TRUE (rig.leftShows (6));
    EXPECT_EQ (rig.leftNames(), juce::StringArray ({ "Bass, Deep", "Empty", "Leads", "Loose.xml", "notes.txt", "Zed.vym" }));

    // A patch chosen on the right first, so that choosing a file on the left must empty it.
    ASSERT_TRUE (rig.open (0, 3));
    clickRow (rig.right(), 1);
    ASSERT_TRUE (pumpUntil ([&] { return rig.recorder.messages.size() >= 2; }));
    rig.recorder.messages.clear();

    // Its row is its index among the folder's patch files (Loose.xml, Zed.vym), as the
    // browser counts them for PREV and NEXT.
    clickRow (rig.left(), 5);
    ASSERT_TRUE (rig.rightShows (0));
    pumpMessages();
    EXPECT_EQ (rig.recorder.messages, announcement (rig.folder.root.getChildFile ("Zed.vym"), 1));
    EXPECT_EQ (rig.right().getNumSelectedRows(), 0);

    // A file of another kind is listed but never sent as a patch.
    rig.recorder.messages.clear();
    clickRow (rig.left(), 4);
    EXPECT_TRUE (rig.staysSilent()) << rig.recorder.messages.joinIntoString ("|");
}

TEST (PatchFilePanes, ListsFollowTheDiskOnRefreshAndAGoneFileIsNotAnnounced)
{
    TabRig<ZDJuce_WYX_UserFileBrowserComponent> rig;
    ASSERT_TRUE (rig.leftShows (6));
    ASSERT_TRUE (rig.open (2, 1));

    rig.folder.root.getChildFile ("Saved.xml").replaceWithText ("patch");
    rig.folder.folder ("Leads").getChildFile ("Tape.xml").replaceWithText ("patch");
    rig.tab.refreshLists();
    EXPECT_TRUE (rig.leftShows (7));
    ASSERT_TRUE (rig.rightShows (2));

    // Removed after the scan: its row is still listed, but nothing is sent for it.
    ASSERT_TRUE (rig.folder.folder ("Leads").getChildFile ("Saw.xml").deleteFile());
    clickRow (rig.right(), 0);
    EXPECT_TRUE (rig.staysSilent()) << rig.recorder.messages.joinIntoString ("|");
}

TEST (PatchFilePanes, EveryPatchIsListedAndAnnouncedByThePathThatReadsIt)
{
    // Beside "Saw.xml", patches whose names are Latin-1 bytes (not UTF-8) and one UTF-8 name.
    TabRig<ZDJuce_WYX_FileBrowserComponent> rig;
    const auto leads = rig.folder.folder ("Leads");
    const std::pair<std::string, const char*> added[] = {
        { "Caf\xe9.xml", "Caf\xc3\xa9.xml" },
        { "M\xfcller.vym", "M\xc3\xbcller.vym" },
        { "\xd8re.xml", "\xc3\x98re.xml" },
        { "\xc3\x89t\xc3\xa9.xml", "\xc3\x89t\xc3\xa9.xml" },
    };

    for (const auto& [bytes, shown] : added)
        ASSERT_TRUE (writeFileNamedByBytes (leads, bytes, bytes));

    ASSERT_TRUE (rig.leftShows (3));
    ASSERT_TRUE (rig.open (2, 5));

    for (int row = 0; row < 5; ++row)
    {
        rig.recorder.messages.clear();
        clickRow (rig.right(), row);
        ASSERT_TRUE (pumpUntil ([&] { return rig.recorder.messages.size() == 2; })) << "row " << row;

        const auto file = rig.tab.filePane.contentsList.getFile (row);
        EXPECT_EQ (rig.recorder.messages, announcement (file, row));

        // The name shown decodes the bytes; the path announced reads the file of those bytes.
        std::string expected = "patch";

        for (const auto& [bytes, shown] : added)
            if (file.getFileName() == juce::String::fromUTF8 (shown))
                expected = bytes;

        const auto read = XmlInput::readRegularFile (file);
        ASSERT_TRUE (read.has_value()) << file.getFileName();
        EXPECT_EQ (std::string (static_cast<const char*> (read->getData()), read->getSize()), expected) << file.getFileName();
    }
}

TEST (PatchFilePanes, RowsOfAFolderDeletedWhileShownGoAway)
{
    TabRig<ZDJuce_WYX_FileBrowserComponent> rig;
    auto many = std::make_unique<ManyPatches> (2000);
    rig.tab.filePane.setDirectory (many->root);
    pumpUntil ([&] { return rig.tab.filePane.contentsList.getNumFiles() > 0; }, 20000);
    many.reset();

    EXPECT_TRUE (pumpUntil ([&] { return rig.right().getModel()->getNumRows() == 0 && ! rig.tab.filePane.isScanning(); }, 5000))
        << rig.right().getModel()->getNumRows() << " rows of a folder that is gone";
}

TEST (PatchFilePanes, ListsFollowAFolderRenamedAwayAndBackAndOneCreatedWhileShown)
{
    // The User tab with "Leads" chosen and open, as a musician leaves it; then the disk changes
    // under it (a sync tool, a file manager). No refresh is asked for: the lists look themselves.
    TabRig<ZDJuce_WYX_UserFileBrowserComponent> rig;
    ASSERT_TRUE (rig.leftShows (6));
    ASSERT_TRUE (rig.open (2, 1));
    const auto leads = rig.folder.folder ("Leads");
    const auto away = rig.folder.folder ("Leads, moved");
    const auto rightRows = [&] { return rig.right().getModel()->getNumRows(); };
    const auto chosenOnLeft = [&] { return rig.tab.folderPane.listView.getSelectedFile (0); };

    ASSERT_TRUE (leads.moveFileTo (away));
    EXPECT_TRUE (pumpUntil ([&] { return rig.leftNames().contains ("Leads, moved") && rightRows() == 0; }, 5000))
        << rig.leftNames().joinIntoString ("|") << ", " << rightRows() << " rows on the right";
    EXPECT_EQ (chosenOnLeft(), juce::File()) << "a folder that is gone is not shown as chosen";

    ASSERT_TRUE (away.moveFileTo (leads));
    EXPECT_TRUE (pumpUntil ([&] { return rig.leftNames().contains ("Leads") && rightRows() == 1; }, 5000))
        << rig.leftNames().joinIntoString ("|") << ", " << rightRows() << " rows on the right";
    pumpMessages (50);
    EXPECT_EQ (chosenOnLeft(), leads) << "chosen again when it is back, its patches on the right";
    EXPECT_EQ (rig.tab.filePane.contentsList.getFile (0), leads.getChildFile ("Saw.xml"));

    // A folder made while the tab is shown appears above the chosen one, which stays chosen
    // (by its name, not by its row) and open; the new one opens with a click.
    const auto arps = rig.folder.folder ("Arps");
    ASSERT_TRUE (arps.createDirectory());
    ASSERT_TRUE (arps.getChildFile ("Up.xml").replaceWithText ("patch"));
    EXPECT_TRUE (pumpUntil ([&] { return rig.leftNames().contains ("Arps"); }, 5000)) << rig.leftNames().joinIntoString ("|");
    pumpMessages (50);
    EXPECT_EQ (chosenOnLeft(), leads);
    EXPECT_EQ (rig.tab.filePane.contentsList.getDirectory(), leads);
    EXPECT_EQ (rightRows(), 1);
    EXPECT_TRUE (rig.open (0, 1));
    EXPECT_EQ (rig.tab.filePane.contentsList.getFile (0), arps.getChildFile ("Up.xml"));
    EXPECT_TRUE (rig.staysSilent()) << rig.recorder.messages.joinIntoString ("|");
}

TEST (PatchFilePanes, EntriesAreTheFolderAndTheirOwnNamesWhateverTheNamesBeginWith)
{
    // "~Lead.xml" is a file of the folder, not a home folder, and a folder "~root" is not the
    // home folder of the user "root"; names with dots and capitals are files of the folder too.
    TabRig<ZDJuce_WYX_FileBrowserComponent> rig;
    const auto leads = rig.folder.folder ("Leads");
    const juce::File tilde (rig.folder.root.getFullPathName() + "/~root");
    ASSERT_TRUE (tilde.createDirectory());
    ASSERT_TRUE (tilde.getChildFile ("Inside.xml").replaceWithText ("inside"));

    for (const auto* name : { "~Lead.xml", "Mixed.Case.dots.XML", "Bass v1.2 final.xml", "~" })
        ASSERT_TRUE (writeFileNamedByBytes (leads, name, name));

    ASSERT_TRUE (rig.leftShows (4));
    ASSERT_TRUE (rig.open (rig.leftNames().indexOf ("~root"), 1));
    EXPECT_EQ (rig.tab.filePane.contentsList.getDirectory(), tilde);
    EXPECT_EQ (rig.tab.filePane.contentsList.getFile (0), tilde.getChildFile ("Inside.xml"));

    ASSERT_TRUE (rig.open (rig.leftNames().indexOf ("Leads"), 4));  // "~" is no patch file

    for (int row = 0; row < 4; ++row)
    {
        const auto file = rig.tab.filePane.contentsList.getFile (row);
        EXPECT_EQ (file.getParentDirectory(), leads) << file.getFullPathName();

        rig.recorder.messages.clear();
        clickRow (rig.right(), row);
        ASSERT_TRUE (pumpUntil ([&] { return rig.recorder.messages.size() == 2; })) << file.getFullPathName();
        EXPECT_EQ (rig.recorder.messages, announcement (file, row));

        // The announced path reads the file of that name.
        const auto read = XmlInput::readRegularFile (file);
        ASSERT_TRUE (read.has_value()) << file.getFullPathName();
        const juce::String text (static_cast<const char*> (read->getData()), read->getSize());
        EXPECT_EQ (text, file.getFileName() == "Saw.xml" ? juce::String ("patch") : file.getFileName());
    }
}

TEST (PatchFilePanes, AFolderStampedAheadOfTheClockIsLookedAtAgainOnceAndNotWhileItStaysAhead)
{
    // A file server whose clock runs an hour ahead, with stamps of whole seconds: a second
    // change within the same second of its clock leaves the folder's stamp as it was. The
    // list reads the computer's clock from the test, which moves it on as it likes.
    const ScratchFolder scratch;
    const auto folder = scratch.folder;
    std::atomic<juce::int64> now { juce::Time::currentTimeMillis() };
    ASSERT_TRUE (folder.getChildFile ("A.xml").replaceWithText ("patch"));
    const auto ahead = juce::Time ((now / 1000 + 3600) * 1000);
    ASSERT_TRUE (folder.setLastModificationTime (ahead));

    /** Counts the reads of the folder: each passes its files through the filter. */
    struct ReadCounter : juce::FileFilter
    {
        ReadCounter() : juce::FileFilter ("reads") {}
        bool isFileSuitable (const juce::File& file) const override
        {
            reads += file.getFileName() == "A.xml" ? 1 : 0;
            return true;
        }
        bool isDirectorySuitable (const juce::File&) const override { return true; }
        mutable std::atomic<int> reads { 0 };
    } counter;

    juce::TimeSliceThread thread ("folder list");
    thread.startThread();
    PatchFolderList list (thread, [&now] { return now.load(); });
    list.setFileFilter (&counter);
    list.setDirectory (folder, false, true);
    ASSERT_TRUE (pumpUntil ([&] { return list.getNumFiles() == 1 && ! list.isStillLoading(); }, 5000));

    // The change happens between two looks, while the thread waits.
    thread.stopThread (5000);
    ASSERT_TRUE (folder.getChildFile ("B.xml").replaceWithText ("patch"));
    ASSERT_TRUE (folder.setLastModificationTime (ahead));
    thread.startThread();

    // Two seconds on, by the computer's clock, the one more look finds it.
    constexpr juce::int64 pastThePeriod = 2500;
    now += pastThePeriod;
    EXPECT_TRUE (pumpUntil ([&] { return list.getNumFiles() == 2; }, 5000)) << list.getNumFiles() << " files listed";

    // While the stamp stays ahead the idle list reads nothing, however long: two looks (the
    // thread looks every half second) after each of two periods gone by.
    const auto readsBefore = counter.reads.load();

    for (int period = 1; period <= 2; ++period)
    {
        now += pastThePeriod;
        pumpMessages (1100);
        EXPECT_EQ (counter.reads - readsBefore, 0) << "an idle folder stamped ahead is read again in period " << period;
    }
}
