// The tag browser: the tag table's filter message, the patch table's substring filter over the
// factory list file, and the file a chosen patch names.

#include "FactoryData.h"
#include "GuiTestSupport.h"
#include "gui/components/ActionMessages.h"
#include "gui/components/EmbeddedTypefaces.h"
#include "gui/components/ZDJuce_WYX_TagBrowserComponent.h"

#include <gtest/gtest.h>

using namespace vym::test;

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

TEST (TagBrowser, AChosenPatchNamesItsFileInTheFactoryBank)
{
    const InstalledFactory factory;
    ASSERT_TRUE (factory.installed);

    ZDJuce_WYX_TagBrowserComponent browser;
    browser.setSize (500, 300);
    MessageRecorder recorder;
    browser.addActionListener (&recorder);
    EXPECT_EQ (browser.patchesTable.patchNames.size(), 34);  // the bank and "Initialise"
    EXPECT_EQ (browser.patchesTable.findPatchFile ("Initialise"), InstalledFactory::patchesFolder().getChildFile ("Initialise.xml"));

    // The tables make the panel face the default face of the default look-and-feel.
    EXPECT_EQ (juce::LookAndFeel::getDefaultLookAndFeel().getTypefaceForFont (juce::Font (14.0f))->getName(),
               getPanelTypefaceName());

    browser.tagsTable.selectRow (browser.tagsTable.tags.indexOf ("Deep"));
    ASSERT_TRUE (pumpUntil ([&] { return browser.patchesTable.getNumRows() > 0; }));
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
