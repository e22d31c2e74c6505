#pragma once

/*
    The filter of every list of patch files: ".vym" and ".xml" files, any folder. The letter
    case of the extension does not count (the framework's wildcards ignore it): "Pad.XML" is a
    patch file, and the processor loads it.
*/

#include <juce_core/juce_core.h>

class PatchFileFilter : public juce::WildcardFileFilter
{
public:
    PatchFileFilter();

    /** An existing file (not a folder) whose name the filter accepts. */
    bool isPatchFile (const juce::File& file) const;
};
