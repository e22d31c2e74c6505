/*
 * Wildcard filter for patch files, with a check that also requires a regular file.
 */
#include "PatchFileFilter.h"

#include "core/NativeFileNames.h"

PatchFileFilter::PatchFileFilter()
    : juce::WildcardFileFilter ("*.vym;*.xml", "*", "Filter to only show xml presets")
{
}

bool PatchFileFilter::isPatchFile (const juce::File& file) const
{
    return NativeFileNames::isRegularFile (file) && isFileSuitable (file);
}
