#pragma once

/*
    The filter of every list of patch files: ".vym" and ".xml" files, any folder. Letter case
    of the extensions counts where the file system's does.
*/

#include <juce_core/juce_core.h>

class PatchFileFilter : public juce::WildcardFileFilter
{
public:
    PatchFileFilter();

    /** An existing file (not a folder) whose name the filter accepts. */
    bool isPatchFile (const juce::File& file) const;
};
