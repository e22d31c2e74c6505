// The patch browser over the factory bank installed in the test's data folder, with a real
// processor loading what the browser announces, as the editor will; and pictures of both
// tabs at the overlay's size and at twice that, for looking at by eye.

#include "FactoryData.h"
#include "PatchFolderFixture.h"
#include "core/WyxAudioProcessor.h"
#include "gui/components/ActionMessages.h"
#include "gui/components/ZDJuce_WYX_PatchBrowser.h"
#include "gui/editor/WyxAudioProcessorEditor.h"

#include <gtest/gtest.h>

using namespace vym::test;

namespace
{
const juce::Identifier presetType { "PRESET" };

/** Does with "lp" what the editor does: loads the file and names the patch after it, with its
    place in the browser's folder. */
struct PatchLoader : juce::ActionListener
{
    PatchLoader (WyxAudioProcessor& p, ZDJuce_WYX_PatchBrowser& b) : processor (p), browser (b) {}

    void actionListenerCallback (const juce::String& message) override
    {
        if (ActionMessages::getHead (message) != ActionMessages::loadPatch)
            return;

        const juce::File file (ActionMessages::getLoadPatchPath (message));
        loaded.add (processor.loadNamedPatch (file, browser.locate (file)) ? "ok" : "failed");
    }

    WyxAudioProcessor& processor;
    ZDJuce_WYX_PatchBrowser& browser;
    juce::StringArray loaded;
};

/** A processor started with the factory bank installed, and a browser over its state. */
struct FactoryRig
{
    FactoryRig()
    {
        browser.undoManager = &processor.undoManager;
        browser.setSize (494, 236);
        browser.addActionListener (&loader);
    }

    ~FactoryRig() { browser.removeActionListener (&loader); }

    juce::String patchName() const { return preset()["presetName"].toString(); }
    int patchIndex() const { return static_cast<int> (preset()["presetIndex"]); }
    juce::ValueTree preset() const { return processor.parameters.state.getChildWithName (presetType); }

    /** Runs step and waits until the loader has handled one more patch. */
    bool loads (const std::function<void()>& step)
    {
        const auto before = loader.loaded.size();
        step();
        return pumpUntil ([&] { return loader.loaded.size() > before; }) && loader.loaded[before] == "ok";
    }

    const InstalledFactory factory;
    WyxAudioProcessor processor;
    ZDJuce_WYX_PatchBrowser browser { processor.parameters };
    PatchLoader loader { processor, browser };
};

/** The saved host state's "PRESET" child. */
juce::ValueTree savedPreset (WyxAudioProcessor& processor)
{
    juce::MemoryBlock block;
    processor.getStateInformation (block);
    const auto xml = juce::AudioProcessor::getXmlFromBinary (block.getData(), static_cast<int> (block.getSize()));
    return xml != nullptr ? juce::ValueTree::fromXml (*xml).getChildWithName (presetType) : juce::ValueTree();
}

/** The browser drawn at its size times scale. */
juce::Image snapshot (juce::Component& browser, float scale)
{
    return browser.createComponentSnapshot (browser.getLocalBounds(), true, scale);
}
} // namespace

TEST (PatchBrowserFactory, BrowsesTheBankByFolderAndStepsThroughIt)
{
    FactoryRig rig;
    ASSERT_TRUE (rig.factory.installed);
    auto& tab = rig.browser.factoryTab;

    ASSERT_TRUE (waitForRows (tab.folderPane.contentsList, tab.folderPane.listView, 1));
    EXPECT_EQ (tab.folderPane.contentsList.getFile (0).getFileName(), "Alpha Patches");
    clickRow (tab.folderPane.listView, 0);
    ASSERT_TRUE (waitForRows (tab.filePane.contentsList, tab.filePane.listView, 33));

    ASSERT_TRUE (rig.loads ([&] { clickRow (tab.filePane.listView, 1); }));
    EXPECT_EQ (rig.patchName(), "02 Cellar Sub");
    EXPECT_EQ (rig.browser.presetIndex, 1);
    EXPECT_EQ (rig.patchIndex(), 1);

    const struct { void (ZDJuce_WYX_PatchBrowser::*step)(); const char* name; int index; } steps[] = {
        { &ZDJuce_WYX_PatchBrowser::loadNextPatch, "03 Acid Worm", 2 },
        { &ZDJuce_WYX_PatchBrowser::loadPreviousPatch, "02 Cellar Sub", 1 },
        { &ZDJuce_WYX_PatchBrowser::loadPreviousPatch, "01 Big Saws", 0 },
    };

    for (const auto& s : steps)
    {
        ASSERT_TRUE (rig.loads ([&] { (rig.browser.*s.step)(); })) << s.name;
        EXPECT_EQ (rig.patchName(), s.name);
        EXPECT_EQ (rig.patchIndex(), s.index);
    }

    // At the first patch PREV loads nothing.
    EXPECT_FALSE (rig.loads ([&] { rig.browser.loadPreviousPatch(); }));
    EXPECT_EQ (rig.patchName(), "01 Big Saws");
}

TEST (PatchBrowserFactory, AnInstanceStartsOnTheFirstPatchAndNextSavesTheSecond)
{
    FactoryRig rig;
    ASSERT_TRUE (rig.factory.installed);
    EXPECT_EQ (rig.patchName(), "01 Big Saws");
    ASSERT_TRUE (waitForFiles (rig.browser.presetList, 33));

    ASSERT_TRUE (rig.loads ([&] { rig.browser.loadNextPatch(); }));
    const auto saved = savedPreset (rig.processor);
    EXPECT_EQ (saved["presetName"].toString(), "02 Cellar Sub");
    EXPECT_EQ (static_cast<int> (saved["presetIndex"]), 1);
}

TEST (PatchBrowserFactory, SnapshotsOfBothTabs)
{
    FactoryRig rig;
    ASSERT_TRUE (rig.factory.installed);
    const auto user = juce::File (getUserPatchesFolder());
    for (const auto* name : { "My Bass.xml", "Night Lead.xml", "Sketches/Pad Idea.xml" })
    {
        user.getChildFile (name).getParentDirectory().createDirectory();
        rig.processor.savePatchFile (user.getChildFile (name));
    }
    rig.browser.refreshLists();

    auto& factory = rig.browser.factoryTab;
    ASSERT_TRUE (waitForRows (factory.folderPane.contentsList, factory.folderPane.listView, 1));
    clickRow (factory.folderPane.listView, 0);
    ASSERT_TRUE (waitForRows (factory.filePane.contentsList, factory.filePane.listView, 33));
    clickRow (factory.filePane.listView, 2);
    auto& userTab = rig.browser.userTab;
    ASSERT_TRUE (waitForRows (userTab.folderPane.contentsList, userTab.folderPane.listView, 3));
    clickRow (userTab.folderPane.listView, 1);
    pumpMessages (100);

    for (const int tab : { 0, 1 })
    {
        rig.browser.setCurrentTabIndex (tab);
        for (const float scale : { 1.0f, 2.0f })
        {
            const auto image = snapshot (rig.browser, scale);
            const auto name = juce::String ("patch_browser_") + (tab == 0 ? "factory" : "user") + "_x" + juce::String ((int) scale);
            EXPECT_TRUE (writePng (image, name)) << name;

            // The close button's disc is red between its rim and its cross; the lists are light.
            const auto close = rig.browser.closeButton.getBounds().toFloat();
            const auto disc = juce::Point<float> (close.getCentreX(), close.getY() + 0.25f * close.getHeight()) * scale;
            EXPECT_GT (image.getPixelAt ((int) disc.x, (int) disc.y).getRed(), 200) << name;
            EXPECT_GT (image.getPixelAt ((int) (300 * scale), (int) (200 * scale)).getBrightness(), 0.8f) << name;
        }
    }
}

TEST (PatchBrowserFactory, LoadOpensOnTheCurrentPatchInItsFolder)
{
    const InstalledFactory factory;
    ASSERT_TRUE (factory.installed);
    WyxAudioProcessor processor;
    setDefaultView (processor.parameters.state);
    WyxAudioProcessorEditor editor (processor);
    auto& browser = editor.patchBrowser;
    const auto alpha = browser.presetList.getDirectory();
    const auto user = juce::File (getUserPatchesFolder());
    ASSERT_TRUE (user.getChildFile ("Sketches").createDirectory());

    for (const auto* name : { "My Bass.xml", "Sketches/Pad Idea.xml" })
        ASSERT_TRUE (processor.savePatchFile (user.getChildFile (name)));

    // As a tab announces a chosen patch; the editor loads it.
    const auto choose = [&] (const juce::File& file, int row) {
        browser.factoryTab.sendActionMessage (ActionMessages::loadPatchMessage (file));
        browser.factoryTab.sendActionMessage (ActionMessages::currentPatchDirectoryMessage (file, row));
        pumpUntil ([&] { return processor.parameters.state.getChildWithName (presetType)["presetName"]
                                == file.getFileNameWithoutExtension(); });
        pumpMessages (50);
    };
    const auto load = [&] {
        editor.patchCommands.closeBrowser();
        editor.topPanel.loadButton.setValue (1.0f);
        editor.patchCommands.onLoadClicked (1.0f);
    };
    const auto shown = [&] (ZDJuce_PatchFileTab& tab, const juce::File& left, const juce::File& right) {
        return pumpUntil ([&] { return tab.folderPane.listView.getSelectedFile (0) == left
                                       && tab.filePane.listView.getSelectedFile (0) == right; });
    };

    // The start-up patch: the Factory tab, its folder open, the patch chosen.
    load();
    ASSERT_TRUE (shown (browser.factoryTab, alpha, alpha.getChildFile ("01 Big Saws.xml")))
        << browser.factoryTab.filePane.listView.getSelectedFile (0).getFullPathName();
    EXPECT_EQ (browser.getCurrentTabIndex(), 0);

    // The last patch of the folder is chosen and scrolled into view.
    ASSERT_TRUE (waitForFiles (browser.presetList, 33));
    const auto last = browser.presetList.getFile (32);
    choose (last, 32);
    load();
    ASSERT_TRUE (shown (browser.factoryTab, alpha, last));
    EXPECT_NE (browser.factoryTab.filePane.listView.getComponentForRowNumber (32), nullptr);

    // A user patch in a folder of its own, and one in the user folder itself (listed on the left).
    browser.setCurrentTabIndex (0);
    choose (user.getChildFile ("Sketches/Pad Idea.xml"), 0);
    load();
    ASSERT_TRUE (shown (browser.userTab, user.getChildFile ("Sketches"), user.getChildFile ("Sketches/Pad Idea.xml")));
    EXPECT_EQ (browser.getCurrentTabIndex(), 1);

    choose (user.getChildFile ("My Bass.xml"), 0);
    load();
    ASSERT_TRUE (shown (browser.userTab, user.getChildFile ("My Bass.xml"), juce::File()));
    EXPECT_EQ (browser.getCurrentTabIndex(), 1);

    // Nothing was loaded by opening the browser.
    pumpMessages (100);
    EXPECT_EQ (processor.parameters.state.getChildWithName (presetType)["presetName"].toString(), "My Bass");

    // The marked patch loads again when it is clicked: the sound comes back after a knob turn.
    auto* cutoff = processor.parameters.getParameter ("vcfcutoff");
    const auto stored = cutoff->getValue();
    cutoff->setValueNotifyingHost (stored > 0.5f ? 0.1f : 0.9f);
    auto& left = browser.userTab.folderPane.listView;
    clickRow (left, left.getSelectedRow (0));
    EXPECT_TRUE (pumpUntil ([&] { return std::abs (cutoff->getValue() - stored) < 1.0e-4f; })) << cutoff->getValue();
    editor.patchCommands.closeBrowser();
}

TEST (PatchBrowserFactory, EveryListedNameLoadsUnderTheNameTheListShows)
{
    FactoryRig rig;
    ASSERT_TRUE (rig.factory.installed);
    const auto user = juce::File (getUserPatchesFolder());
    const struct { const char* file; const char* name; } patches[] = {
        { "Bass v1.2 final.xml", "Bass v1.2 final" },
        { "Mixed.Case.dots.XML", "Mixed.Case.dots" },
        { "~Lead.xml", "~Lead" },
    };

    // Written by their own bytes: the framework would read "~Lead.xml" as a home folder.
    for (const auto& p : patches)
        ASSERT_TRUE (rig.processor.savePatchFile (juce::File (user.getFullPathName() + "/" + p.file))) << p.file;

    rig.browser.refreshLists();
    auto& tab = rig.browser.userTab;
    ASSERT_TRUE (waitForRows (tab.folderPane.contentsList, tab.folderPane.listView, 3));

    for (int row = 0; row < 3; ++row)
    {
        const auto fileName = tab.folderPane.contentsList.getFile (row).getFileName();
        const auto* patch = std::find_if (std::begin (patches), std::end (patches),
                                          [&] (const auto& p) { return fileName == p.file; });
        ASSERT_NE (patch, std::end (patches)) << fileName;

        // The list shows the name the top panel shows once it is loaded.
        EXPECT_EQ (ZDJuce_WYX_FileBrowserLF::rowName (fileName, false), patch->name);
        ASSERT_TRUE (rig.loads ([&] { clickRow (tab.folderPane.listView, row); })) << fileName;
        EXPECT_EQ (rig.patchName(), patch->name);
    }
}
