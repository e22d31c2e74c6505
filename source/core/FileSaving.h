#pragma once

/*
    Saving a file the user owns (a patch, the controller map) in place of what stands at its
    path, or not at all, with the reason when it cannot be done.

    A file or folder the user made read-only (no write permission in its mode bits) is never
    replaced or written into. The mode bits are read, not only the process's access rights: a
    process running as the administrator may write anything, and would otherwise replace a
    file that was made read-only on purpose. A folder standing at the path is never replaced.
*/

#include <juce_core/juce_core.h>

#include <functional>

namespace FileSaving
{
    /** True for an existing file or folder that grants no write permission to anyone, or that
        this process may not write. */
    bool isReadOnly (const juce::File& file);

    /** Why file cannot be saved, found without writing: no name, a folder at the path, the
        file or its folder read-only. Ok when nothing stands in the way. */
    juce::Result checkSavable (const juce::File& file);

    /** Writes file whole: checkSavable first, then write into a hidden temporary file beside
        it, which one rename puts in place of the target (a reader sees the old file or the
        new one). On failure the target is unchanged and the result holds the reason, the
        system's words for it where the system refused. */
    juce::Result replace (const juce::File& file, const std::function<void (juce::OutputStream&)>& write);
} // namespace FileSaving
