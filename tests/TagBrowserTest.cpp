// The tag browser: the tag table's filter message, the patch table's substring filter over the
// factory list file, and the file a chosen patch names.

#include "FactoryData.h"
#include "GuiTestSupport.h"
#include "gui/components/ActionMessages.h"
#include "gui/components/EmbeddedTypefaces.h"
#include "gui/components/ZDJuce_WYX_TagBrowserComponent.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace vym::test;

namespace
{
/** Lets a reader that waits on a named pipe go: when it is not finished within the grace
    time, it opens the pipe for writing and closes it again, which gives a blocked reader an end
    of file. finish() says whether it had to. */
class PipeRescue : private juce::Thread
{
public:
    explicit PipeRescue (const juce::File& pipeFile) : juce::Thread ("pipe rescue"), pipe (pipeFile) { startThread(); }
    ~PipeRescue() override { finish(); }

    bool finish()
    {
        finished.signal();
        stopThread (5000);
        return rescued;
    }

private:
    void run() override
    {
        if (finished.wait (graceMilliseconds))
            return;

        // Opening for writing succeeds only while a reader has the pipe open (or waits in open).
        while (! threadShouldExit())
        {
            const int fd = ::open (pipe.getFullPathName().toRawUTF8(), O_WRONLY | O_NONBLOCK);

            if (fd >= 0)
            {
                rescued = true;
                ::close (fd);
            }

            if (finished.wait (10))
                return;
        }
    }

    static constexpr int graceMilliseconds = 2000;
    const juce::File pipe;
    juce::WaitableEvent finished;
    std::atomic<bool> rescued { false };
};
} // namespace

TEST (TagBrowser, TagTableSendsTheSelectedTagsInRowOrder)
{
    ZDJuce_TagsTableList table;
    MessageRecorder recorder;
    table.addActionListener (&recorder);
    ASSERT_EQ (table.getNumRows(), 65);
    EXPECT_EQ (table.tags[0], "Aggressive");
    EXPECT_EQ (table.tags[64], "Wub");

    juce::SparseSet<int> rows;
    rows.addRange ({ table.tags.indexOf ("Dark"), table.tags.indexOf ("Dark") + 1 });
    rows.addRange ({ table.tags.indexOf ("Bass"), table.tags.indexOf ("Bass") + 1 });
    table.setSelectedRows (rows);
    table.deselectAllRows();
    pumpUntil ([&] { return recorder.messages.size() >= 2; });

    EXPECT_EQ (recorder.messages, juce::StringArray ({ "Bass,Dark,", "" }));
    table.removeActionListener (&recorder);
}

TEST (TagBrowser, PatchTableShowsPatchesWhoseTagsHoldEverySelectedTag)
{
    const auto listFile = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("tags.txt");
    listFile.replaceWithText ("Sub,Bass,Deep,\r\nLine,Bassline,Dark,\nPlain\n\nPad,Pad,Dark,\n");

    ZDJuce_PatchesTableList table;
    table.patchNames.clear();
    table.patchTagTexts.clear();
    table.readPatchList (listFile);
    EXPECT_EQ (table.patchNames, juce::StringArray ({ "Sub", "Line", "Plain", "Pad" }));
    EXPECT_EQ (table.patchTagTexts, juce::StringArray ({ ",Bass,Deep,", ",Bassline,Dark,", "", ",Pad,Dark," }));
    EXPECT_EQ (table.getNumRows(), 0) << "no rows before the first filter";

    const struct { const char* filter; juce::StringArray shown; } cases[] = {
        { "", { "Sub", "Line", "Plain", "Pad" } },
        { "Bass,", { "Sub", "Line" } },   // "Bassline" holds "Bass"
        { "Bass,Dark,", { "Line" } },
        { "Dark,D", { "Line", "Pad" } },  // a single letter after the last comma is no tag
        { "bass,", {} },                  // letter case counts
        { "Deep", { "Sub" } },
    };

    for (const auto& c : cases)
    {
        table.actionListenerCallback (c.filter);
        EXPECT_EQ (table.shownNames, c.shown) << c.filter;
        EXPECT_EQ (table.getNumRows(), c.shown.size()) << c.filter;
    }

    listFile.deleteFile();
}

TEST (TagBrowser, TheListFileIsReadWhenAFilterNeedsItAndNeverWaitsForAWriter)
{
    const auto folder = InstalledFactory::patchesFolder();
    const auto madeFolder = ! folder.isDirectory();
    ASSERT_TRUE (folder.createDirectory());
    const auto listFile = folder.getChildFile (".factory.txt");

    // Built with every editor, the browser leaves the list file alone until a filter needs it.
    ASSERT_TRUE (listFile.replaceWithText ("Sub,Bass,\nPad,Pad,\n"));
    {
        ZDJuce_WYX_TagBrowserComponent browser;
        listFile.replaceWithText ("Sub,Bass,\nPad,Pad,\nLead,Lead,\n");  // read later, as it is then
        EXPECT_TRUE (browser.patchesTable.patchNames.isEmpty());
        browser.patchesTable.actionListenerCallback ("");
        EXPECT_EQ (browser.patchesTable.shownNames, juce::StringArray ({ "Sub", "Pad", "Lead" }));
    }

    // A named pipe at the path: neither building the browser nor filtering waits for a writer.
    ASSERT_TRUE (listFile.deleteFile());
    ASSERT_EQ (::mkfifo (listFile.getFullPathName().toRawUTF8(), 0644), 0);
    {
        PipeRescue rescue (listFile);
        {
            ZDJuce_WYX_TagBrowserComponent browser;
            browser.patchesTable.actionListenerCallback ("");
            EXPECT_EQ (browser.patchesTable.getNumRows(), 0);
        }
        EXPECT_FALSE (rescue.finish()) << "the list file was opened and waited on";
    }

    listFile.deleteFile();

    if (madeFolder)
        InstalledFactory::target().deleteRecursively();
}

TEST (TagBrowser, AChosenPatchNamesItsFileInTheFactoryBank)
{
    const InstalledFactory factory;
    ASSERT_TRUE (factory.installed);

    ZDJuce_WYX_TagBrowserComponent browser;
    browser.setSize (500, 300);
    MessageRecorder recorder;
    browser.addActionListener (&recorder);
    EXPECT_EQ (browser.patchesTable.findPatchFile ("Initialise"), InstalledFactory::patchesFolder().getChildFile ("Initialise.xml"));

    // The tables make the panel face the default face of the default look-and-feel.
    EXPECT_EQ (juce::LookAndFeel::getDefaultLookAndFeel().getTypefaceForFont (juce::Font (14.0f))->getName(),
               getPanelTypefaceName());

    browser.tagsTable.selectRow (browser.tagsTable.tags.indexOf ("Deep"));
    ASSERT_TRUE (pumpUntil ([&] { return browser.patchesTable.getNumRows() > 0; }));
    EXPECT_EQ (browser.patchesTable.patchNames.size(), 34);  // the bank and "Initialise"
    EXPECT_TRUE (browser.patchesTable.shownNames.contains ("02 Cellar Sub"));

    // The right arrow chooses the first patch shown; the key is used up.
    EXPECT_TRUE (browser.keyPressed (juce::KeyPress (juce::KeyPress::rightKey)));
    ASSERT_TRUE (pumpUntil ([&] { return recorder.messages.size() >= 1; }));

    const auto first = browser.patchesTable.shownNames[0];
    const auto file = InstalledFactory::patchesFolder().getChildFile ("Alpha Patches").getChildFile (first + ".xml");
    EXPECT_TRUE (file.existsAsFile());
    EXPECT_EQ (recorder.messages, juce::StringArray (ActionMessages::loadPatchMessage (file)));
    browser.removeActionListener (&recorder);
}
