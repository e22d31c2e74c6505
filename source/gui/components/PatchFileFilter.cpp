#include "PatchFileFilter.h"

PatchFileFilter::PatchFileFilter()
    : juce::WildcardFileFilter ("*.vym;*.xml", "*", "Filter to only show xml presets")
{
}

bool PatchFileFilter::isPatchFile (const juce::File& file) const
{
    return file.existsAsFile() && isFileSuitable (file);
}
