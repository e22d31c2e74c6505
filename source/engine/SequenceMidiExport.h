#pragma once

#include "engine/ArpStep.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <vector>

/**
    Writes a step sequence as a Standard MIDI File (format 1, one track, 96 ticks per
    quarter note, channel 1, no tempo or meta events besides the end of the track).

    Each step lasts one step of the arpeggiator's division (ties lengthen the note before
    them); a note ends where the next step begins, its note-off coming before that step's
    note-on at the same tick; swing delays every odd-numbered step and lengthens the step
    before it; a rest is a silent note 0 of velocity 0.
    Keys are (start note + step pitch) modulo 128; a negative start note counts as 48.
*/
namespace SequenceMidiExport
{
    constexpr int ticksPerQuarter = 96;
    constexpr int defaultStartNote = 48;

    /** The track's events at their tick times. */
    juce::MidiMessageSequence buildTrack (const std::vector<ArpStep>& steps, int startNote, int division, float swing);

    /** The whole file; false when a write failed. */
    bool write (const std::vector<ArpStep>& steps, int startNote, int division, float swing, juce::OutputStream& out);

    /** This user's private export folder inside the temporary folder (created with mode 0700
        on POSIX systems), or an invalid File when it cannot be made safely. */
    juce::File privateFolder();

    /** Writes "seq1.mid" or "seq2.mid" (sequence 0 or 1) into a new folder of its own inside the
        private folder, so that no other export (of this or another instrument) writes the same
        file. Returns the file, or an invalid File when the sequence holds no steps or anything
        failed (nothing is left behind then). The caller removes the file's folder. */
    juce::File writeFile (int sequence, const std::vector<ArpStep>& steps, int startNote, int division, float swing);
}
