#pragma once

/*
    Saving a file the user owns (a patch, the controller map, the window settings) in place of
    what stands at its path, or not at all, with the reason when it cannot be done.

    A name is the file it stands for: a symbolic link is followed (through a chain of links)
    and the file it names is written; the link stays as it is. A file that is replaced keeps
    its permission bits and, where the system allows, its owner. The data reaches the disk
    before the new file takes the old one's place, so a power cut leaves the one or the other.

    A file or folder the user made read-only (no write permission in its mode bits) is never
    replaced or written into, nor is a folder made inside one. The mode bits are read, not only
    the process's access rights: a process running as the administrator may write anything,
    and would otherwise replace a file that was made read-only on purpose. Only a regular file
    is ever replaced: never a folder, nor a named pipe, a device or a socket standing at the
    end of the links (a link to /dev/null keeps a program from keeping its settings, and
    /dev/null stays what it is).

    A reason names the place that failed: where the name is a link, the file it leads to, and
    a folder that is read-only or missing by its path.
*/

#include <juce_core/juce_core.h>

#include <functional>

namespace FileSaving
{
    /** True for an existing file or folder that grants no write permission to anyone, or that
        this process may not write. */
    bool isReadOnly (const juce::File& file);

    /** Why file cannot be saved, found without writing: no name, a folder at the path, the
        file or its folder read-only. Links are followed first. Ok when nothing stands in the
        way; also for a pipe, a device or a socket, which replace refuses. */
    juce::Result checkSavable (const juce::File& file);

    /** checkSavable, and also why a pipe, a device or a socket at the end of the links cannot
        be replaced ("Something else has that name."), and why a link into a folder that does
        not exist cannot be written ("The folder ... does not exist."): ok only where replace
        would find a regular file or nothing, in a folder it finds or makes. */
    juce::Result checkReplaceable (const juce::File& file);

    /** Makes folder and the missing folders above it, unless the nearest one that exists is
        read-only. Ok when the folder exists afterwards. */
    juce::Result makeFolder (const juce::File& folder);

    /** Writes file whole: checkSavable first, and nothing but a regular file or nothing at the
        end of the links ("Something else has that name."); then writes into a short hidden
        temporary file in the folder of the file the name stands for, made with no more than
        the replaced file's permission bits and given its bits and owner before any data, synced
        to the disk and then put in its place by one rename (a reader sees the old file or the
        new one), after which the folder is synced. Any name the file system takes can be
        written. On failure the target is unchanged and the result holds the reason, the
        system's words for it where the system refused. */
    juce::Result replace (const juce::File& file, const std::function<void (juce::OutputStream&)>& write);
} // namespace FileSaving
