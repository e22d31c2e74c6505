#include "SequenceExportFile.h"

SequenceExportFile::~SequenceExportFile()
{
    remove();
}

juce::File SequenceExportFile::replace (int sequence, const std::vector<ArpStep>& steps, int startNote, int division,
                                        float swing)
{
    // A sequence without steps offers nothing: no drag starts, and the last file stays.
    if (steps.empty())
        return {};

    remove();
    file = SequenceMidiExport::writeFile (sequence, steps, startNote, division, swing);
    return file;
}

void SequenceExportFile::remove()
{
    // The folder was made for this file alone.
    if (file != juce::File())
        file.getParentDirectory().deleteRecursively();

    file = juce::File();
}
