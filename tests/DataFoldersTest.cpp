// The data folders on Linux, with the test's own home, configuration and data folders.

#include "FactoryData.h"

#include "core/DataFolders.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace
{

using namespace vym::test;

// Wraps an environment variable's value as a juce::File, passing an empty default for when the
// variable is unset.
juce::File environmentFolder (const char* name)
{
    return juce::File (juce::SystemStats::getEnvironmentVariable (name, {}));
}

TEST (DataFolders, LinuxPathsFollowTheRedirectedHomes)
{
    const auto config = environmentFolder ("XDG_CONFIG_HOME").getChildFile ("Zandrel/VYM/Data");
    const auto data = environmentFolder ("XDG_DATA_HOME").getChildFile ("Zandrel/VYM");
    // The tests stop here unless the data home lies under the user's home, so the expectations
    // below only run against a redirected home inside it.
    ASSERT_TRUE (data.isAChildOf (juce::File::getSpecialLocation (juce::File::userHomeDirectory)));

    EXPECT_EQ (juce::File (getMidiCCFile()), config.getChildFile ("cc.xml"));
    EXPECT_EQ (juce::File (getGuiSettingsFile()), config.getChildFile ("gui.xml"));
    EXPECT_EQ (DataFolders::getUserDataRoot(), data);
    // The user root must lead the list of data roots, ahead of any other root.
    EXPECT_EQ (DataFolders::getDataRoots().getFirst(), data);

    EXPECT_EQ (juce::File (getUserPatchesFolder()), data.getChildFile ("Patches/User"));
    // Asking for the user patches folder has the side effect of creating it on disk, so it exists
    // right after the call above.
    EXPECT_TRUE (data.getChildFile ("Patches/User").isDirectory()); // created when first asked for

    EXPECT_EQ (juce::File (getInitialisePatchFile()), juce::File (getPatchesFolder()).getChildFile ("Initialise.xml"));
    // The factory bank is a Patches folder nested inside the root's own Patches folder, which is
    // where Initialise.xml is looked up.
    EXPECT_TRUE (getPatchesFolder().endsWith ("/Patches/Patches"));

    // Each path function must return an absolute path, and calling it twice must give the same
    // path.
    for (auto* function : { getPatchesFolder, getInitialisePatchFile, getUserPatchesFolder, getMidiCCFile, getGuiSettingsFile })
    {
        EXPECT_TRUE (juce::File::isAbsolutePath (function()));
        EXPECT_EQ (function(), function());
    }
}

TEST (DataFolders, FactoryFolderIsTheFirstRootThatHoldsIt)
{
    const auto userFactory = DataFolders::getUserDataRoot().getChildFile ("Patches/Patches");
    {
        // The block bounds the factory's lifetime, so the expectations after it run once it is
        // gone; while it exists, a bank under the user root outranks every other root.
        const InstalledFactory factory;
        ASSERT_TRUE (factory.installed);
        EXPECT_EQ (juce::File (getPatchesFolder()), userFactory);
        EXPECT_TRUE (juce::File (getInitialisePatchFile()).existsAsFile());
    }

    // Without a user copy: the first system root that holds the bank, else the user root.
    auto expected = userFactory;

    // Roots are tried in the order getDataRoots returns them, and the first one that holds the
    // bank wins; the user root is the fallback.
    for (const auto& root : DataFolders::getDataRoots())
    {
        if (root.getChildFile ("Patches/Patches").isDirectory())
        {
            expected = root.getChildFile ("Patches/Patches");
            break;
        }
    }

    EXPECT_EQ (juce::File (getPatchesFolder()), expected);
}

TEST (DataFolders, RelativeDataHomeIsIgnored)
{
    const auto saved = juce::SystemStats::getEnvironmentVariable ("XDG_DATA_HOME", {});
    ::setenv ("XDG_DATA_HOME", "relative/data", 1);
    // The saved value is restored before any expectation runs, so a failure cannot leave the
    // relative value set for later tests.
    const auto root = DataFolders::getUserDataRoot();
    ::setenv ("XDG_DATA_HOME", saved.toRawUTF8(), 1);

    EXPECT_EQ (root, juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile (".local/share/Zandrel/VYM"));
}

TEST (DataFolders, SettingsFollowAnAbsoluteConfigHome)
{
    const auto saved = juce::SystemStats::getEnvironmentVariable ("XDG_CONFIG_HOME", {});
    const auto home = juce::File::getSpecialLocation (juce::File::userHomeDirectory);
    const auto elsewhere = home.getChildFile ("elsewhere/config");

    const struct
    {
        juce::String value;
        juce::File expectedFolder;
    } cases[] = {
        { elsewhere.getFullPathName(), elsewhere.getChildFile ("Zandrel/VYM/Data") },
        { "relative/config", home.getChildFile (".config/Zandrel/VYM/Data") },
        { "", home.getChildFile (".config/Zandrel/VYM/Data") },
    };

    // An absolute config home is followed, while a relative or empty one falls back to .config
    // under the user's home.
    for (const auto& c : cases)
    {
        ::setenv ("XDG_CONFIG_HOME", c.value.toRawUTF8(), 1);
        // Both files are read while the case's value is set, then the environment is restored
        // before the comparisons.
        const juce::File gui (getGuiSettingsFile()), cc (getMidiCCFile());
        ::setenv ("XDG_CONFIG_HOME", saved.toRawUTF8(), 1);

        EXPECT_EQ (gui, c.expectedFolder.getChildFile ("gui.xml")) << c.value;
        EXPECT_EQ (cc, c.expectedFolder.getChildFile ("cc.xml")) << c.value;
    }
}

} // namespace
