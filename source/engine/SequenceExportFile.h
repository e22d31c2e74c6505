#pragma once

#include "engine/SequenceMidiExport.h"

/**
    The latest MIDI file one instrument exported for a drag. Each export writes a file of its own
    (SequenceMidiExport::writeFile) and first removes the one before it; the last is removed with
    this object, when the instrument closes. Message thread only.
*/
class SequenceExportFile
{
public:
    SequenceExportFile() = default;
    ~SequenceExportFile();

    /** Removes the previous export and writes this one; the new file, or an invalid File when the
        export failed. A sequence without steps gives an invalid File and leaves the previous
        export as it is. */
    juce::File replace (int sequence, const std::vector<ArpStep>& steps, int startNote, int division, float swing);

    /** The file written last, or an invalid File. */
    const juce::File& getFile() const noexcept { return file; }

    /** Removes the file written last with its folder, as closing does. */
    void remove();

private:
    juce::File file;

    JUCE_DECLARE_NON_COPYABLE (SequenceExportFile)
};
