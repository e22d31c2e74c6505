/*
 * Builds each data path anew from the platform's folders: on Linux from the XDG variables and a
 * list of data roots, on macOS and Windows from fixed sub-folders of the framework's special
 * locations. The factory patches folder comes from the first data root that holds one. The
 * initialise patch is found in it, and outside Linux the manual search climbs from it. On Linux
 * the user patches folder is created when it is missing.
 */
#include "DataFolders.h"

#include "FileSaving.h"

#ifndef VYM_SYSTEM_DATA_ROOT
 // The build may override this root. The default repeats an entry of the fixed list in
 // getDataRoots, and addIfNotAlreadyThere drops that repeat.
 #define VYM_SYSTEM_DATA_ROOT "/usr/local/share/Zandrel/VYM"
#endif

namespace
{
    constexpr const char* vendorAndProduct = "Zandrel/VYM";
    constexpr const char* factoryPatches = "Patches/Patches";
    constexpr const char* userPatches = "Patches/User";
    constexpr const char* initialisePatchName = "Initialise.xml";
    constexpr const char* manualFolderName = "Manual";
    constexpr const char* manualStartPage = "index.html";

    juce::File special (juce::File::SpecialLocationType type)
    {
        return juce::File::getSpecialLocation (type);
    }

   #if JUCE_LINUX || JUCE_BSD
    /** The XDG base folder named by an environment variable; relative values are ignored, as the
        XDG rules ask. */
    juce::File xdgFolder (const char* variable, const char* fallbackBelowHome)
    {
        const auto value = juce::SystemStats::getEnvironmentVariable (variable, {});

        // An unset or empty variable gives an empty string, which is not absolute, so it falls
        // back as well. For example, XDG_DATA_HOME=data gives ~/.local/share.
        if (juce::File::isAbsolutePath (value))
            return juce::File (value);

        return special (juce::File::userHomeDirectory).getChildFile (fallbackBelowHome);
    }

    juce::File linuxFactoryFolder()
    {
        // The user root comes first in getDataRoots, so a user copy of the factory patches wins
        // over a system one. When no root holds the folder, the user root's path is returned even
        // though the folder does not exist.
        for (const auto& root : DataFolders::getDataRoots())
            if (root.getChildFile (factoryPatches).isDirectory())
                return root.getChildFile (factoryPatches);

        return DataFolders::getUserDataRoot().getChildFile (factoryPatches);
    }

    juce::File settingsFolder()
    {
        // The config root gets an extra "Data" level that the data root does not have.
        return xdgFolder ("XDG_CONFIG_HOME", ".config").getChildFile (vendorAndProduct).getChildFile ("Data");
    }
   #endif
} // namespace

namespace DataFolders
{

juce::File getUserDataRoot()
{
   #if JUCE_LINUX || JUCE_BSD
    return xdgFolder ("XDG_DATA_HOME", ".local/share").getChildFile (vendorAndProduct);
   #else
    return special (juce::File::userApplicationDataDirectory).getChildFile (vendorAndProduct);
   #endif
}

juce::Array<juce::File> getDataRoots()
{
    juce::Array<juce::File> roots { getUserDataRoot() };

    // Roots are compared by juce::File equality, so a build default equal to one of the fixed
    // paths adds no second entry.
    for (const auto* path : { VYM_SYSTEM_DATA_ROOT, "/usr/local/share/Zandrel/VYM", "/usr/share/Zandrel/VYM" })
        roots.addIfNotAlreadyThere (juce::File (path));

    return roots;
}

juce::Array<juce::File> getManualSearchFolders()
{
    juce::Array<juce::File> folders;

   #if JUCE_LINUX || JUCE_BSD
    // Every root gets a candidate, even one without patches; findManualFolder then keeps the first
    // that holds index.html.
    for (const auto& root : getDataRoots())
        folders.add (root.getChildFile (manualFolderName));
   #else
    // Beside the factory patches: their folder ends in ".../VYM/Patches/Patches" (Windows) or
    // ".../VYM/Patches" (macOS).
    auto product = juce::File (getPatchesFolder());
    // Each trailing "Patches" level is climbed out of: ".../VYM/Patches/Patches" gives ".../VYM",
    // so the manual lies at ".../VYM/Manual" on both platforms.
    while (product.getFileName() == "Patches")
        product = product.getParentDirectory();
    folders.add (product.getChildFile (manualFolderName));
   #endif

    return folders;
}

std::optional<juce::File> findManualFolder (const juce::Array<juce::File>& folders)
{
    for (const auto& folder : folders)
        if (folder.getChildFile (manualStartPage).existsAsFile())
            return folder;

    // This is also the result for an empty folder list.
    return std::nullopt;
}

} // namespace DataFolders

//==============================================================================
juce::String getPatchesFolder()
{
   #if JUCE_MAC
    return special (juce::File::commonApplicationDataDirectory)
        .getChildFile ("Application Support").getChildFile (vendorAndProduct).getChildFile ("Patches").getFullPathName();
   #elif JUCE_WINDOWS
    // Here the factory patches sit under the system-wide applications folder, not in a per-user
    // folder.
    return special (juce::File::globalApplicationsDirectory).getChildFile (vendorAndProduct).getChildFile (factoryPatches).getFullPathName();
   #else
    return linuxFactoryFolder().getFullPathName();
   #endif
}

juce::String getInitialisePatchFile()
{
    return juce::File (getPatchesFolder()).getChildFile (initialisePatchName).getFullPathName();
}

juce::String getUserPatchesFolder()
{
   #if JUCE_MAC
    return special (juce::File::userApplicationDataDirectory)
        .getChildFile ("Audio/Presets").getChildFile (vendorAndProduct).getFullPathName();
   #elif JUCE_WINDOWS
    return special (juce::File::globalApplicationsDirectory).getChildFile (vendorAndProduct).getChildFile (userPatches).getFullPathName();
   #else
    const auto folder = DataFolders::getUserDataRoot().getChildFile (userPatches);
    // Not inside a read-only folder (FileSaving); the result shows in the folder's existence.
    FileSaving::makeFolder (folder);
    // The path is returned whether or not makeFolder succeeded.
    return folder.getFullPathName();
   #endif
}

juce::String getMidiCCFile()
{
   #if JUCE_MAC
    return special (juce::File::userApplicationDataDirectory)
        .getChildFile ("Application Support").getChildFile (vendorAndProduct).getChildFile ("cc.xml").getFullPathName();
   #elif JUCE_WINDOWS
    // The map lies one "Roaming" deeper than the window settings.
    return special (juce::File::userApplicationDataDirectory)
        .getChildFile ("Roaming").getChildFile (vendorAndProduct).getChildFile ("Data/cc.xml").getFullPathName();
   #else
    return settingsFolder().getChildFile ("cc.xml").getFullPathName();
   #endif
}

juce::String getGuiSettingsFile()
{
   #if JUCE_MAC
    return special (juce::File::userApplicationDataDirectory)
        .getChildFile ("Application Support").getChildFile (vendorAndProduct).getChildFile ("gui.xml").getFullPathName();
   #elif JUCE_WINDOWS
    // Unlike the MIDI map, no "Roaming" level is added here.
    return special (juce::File::userApplicationDataDirectory).getChildFile (vendorAndProduct).getChildFile ("Data/gui.xml").getFullPathName();
   #else
    return settingsFolder().getChildFile ("gui.xml").getFullPathName();
   #endif
}
