#pragma once

/*
    Where VYM keeps its files. Every function builds its path anew from the
    system's folders (nothing is cached) and never returns an empty path.

    Linux:
      user data root      $XDG_DATA_HOME/Zandrel/VYM, by default ~/.local/share/Zandrel/VYM
      system data roots   <install prefix>/share/Zandrel/VYM, /usr/local/share/Zandrel/VYM,
                          /usr/share/Zandrel/VYM
      factory patches     "Patches/Patches" under the first data root that holds it (the user
                          root when none does): "Initialise.xml", "Alpha Patches", ".factory.txt"
      user patches        "Patches/User" under the user root
      user manual         "Manual" under the first data root that holds its start page "index.html"
      "cc.xml", "gui.xml" $XDG_CONFIG_HOME/Zandrel/VYM/Data/, by default ~/.config/Zandrel/VYM/Data/

    Relative XDG values are ignored. Windows and macOS use the folders built below from the
    framework's special locations.
*/

#include <juce_core/juce_core.h>

#include <optional>

/** The factory patches folder. */
juce::String getPatchesFolder();

/** "Initialise.xml" in the factory patches folder. */
juce::String getInitialisePatchFile();

/** The user patches folder. On Linux it is created when it does not exist yet, so that a
    save dialog can start in it. */
juce::String getUserPatchesFolder();

/** The MIDI controller map "cc.xml". */
juce::String getMidiCCFile();

/** The window settings "gui.xml". */
juce::String getGuiSettingsFile();

namespace DataFolders
{
    /** The per-user data root (Linux); the factory patches go here when no system root has them. */
    juce::File getUserDataRoot();

    /** The data roots searched for the factory patches, user root first, without repeats (Linux). */
    juce::Array<juce::File> getDataRoots();

    /** The folders where an installed user manual may lie, in the order they are searched: the
        "Manual" folder beside the factory patches of every data root (Linux), or of the product's
        data folder (Windows, macOS). */
    juce::Array<juce::File> getManualSearchFolders();

    /** The first of the folders (by default those above) that holds the manual's start page
        "index.html"; none when no copy is installed. */
    std::optional<juce::File> findManualFolder (const juce::Array<juce::File>& folders = getManualSearchFolders());
} // namespace DataFolders
