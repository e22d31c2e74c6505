#pragma once

/*
    File names as the file system holds them. A POSIX file name is a string of bytes; the
    framework's file paths are Unicode text, written to the system as UTF-8. A name whose bytes
    are not UTF-8 (a patch copied from an older system, an archive unpacked without conversion)
    is read here as Latin-1, one character per byte, so that it can be shown and carried in a
    path; nativePath finds the file again by turning such a part of the path back into its
    bytes where the UTF-8 form does not exist.
*/

#include <juce_core/juce_core.h>

#include <functional>
#include <string>

namespace NativeFileNames
{
    /** A name from the file system: its bytes as UTF-8 text, or as Latin-1 when they are not
        valid UTF-8. */
    juce::String decode (const char* bytes);

    /** The bytes to hand the system for file: the path as UTF-8 where that exists; otherwise,
        part by part, the Latin-1 bytes of a part whose UTF-8 form is missing and whose Latin-1
        form exists. An empty string for the empty file. */
    std::string nativePath (const juce::File& file);

    /** The entry named name of folder: the folder's path, a separator and name as it stands.
        No name has a meaning of its own here ("~Lead.xml" is not a home folder): name is one
        entry as the folder lists it. The empty file for an empty name or the empty folder. */
    juce::File childFile (const juce::File& folder, const juce::String& name);

    /** True for an existing regular file (or a link to one) at nativePath (file). */
    bool isRegularFile (const juce::File& file);

    /** True for an existing folder (or a link to one) at nativePath (file). */
    bool isDirectory (const juce::File& file);

    /** True for a name that the lists of a folder leave out: one that begins with a dot. */
    bool isHiddenName (const juce::String& name);

    /** Calls visit with the name (decoded) of each entry of folder but the hidden ones (names
        beginning with a dot), and whether it is a folder, in the order the system lists them,
        until visit returns false. An entry that cannot be examined (gone, or a link to nothing)
        is left out; a folder that cannot be read has no entries. */
    void forEachVisibleEntry (const juce::File& folder, const std::function<bool (const juce::String& name, bool isFolder)>& visit);
} // namespace NativeFileNames
