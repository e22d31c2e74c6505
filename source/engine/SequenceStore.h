#pragma once

/*
    The two step sequences as the arpeggiator keeps them, in the forms they are saved in.

    The live tree "SEQUENCES" holds "arpSeq0" and "arpSeq1" (each once it has been loaded)
    and the property "startNote"; the host state saves it as it stands. Each sequence
    tree holds one child per step, "note0", "note1", ..., with the int properties
    "pitch", "velocity", "channel", "offset" and "type". A patch file carries the same
    steps as the elements "arpSeq1Notes" and "arpSeq2Notes".

    Loading reads every child element as a step, whatever its name; a missing or
    non-numeric attribute reads 0. Steps are checked as they come in (ArpSequence::readStep):
    at most 32 per sequence; a rest or tie gets its fixed fields (-1 or -2); a note keeps its
    pitch within -127..127, velocity 1..127, channel 1..16 and offset 0..65536; a step of any
    other type is skipped.

    Changed on the message thread only. Reading (getSteps, toXml, copySequencesTree) is safe
    from any thread but the audio thread: a host may save its state from a thread of its own,
    so the steps and the tree are guarded by a lock that only these non-real-time callers take.
    getStartNote and setStartNoteFromAudio, which any thread may call, are atomic: the audio
    thread's start note reaches the tree when it is next copied.

    While a sequence is being recorded the store follows the recording (the steps so far and the
    start note it set), but what is saved (copySequencesTree, toXml) is the sequence and the start
    note as they were when the recording started: a save never holds a half-made recording.
*/

#include "engine/ArpStep.h"

#include <juce_data_structures/juce_data_structures.h>

#include <array>
#include <atomic>
#include <functional>
#include <mutex>
#include <optional>
#include <vector>

class SequenceStore
{
public:
    static constexpr int numSequences = 2;
    static constexpr int maxSteps = 32;
    static constexpr int defaultStartNote = 48;
    static constexpr int32_t maxOffset = 1 << 16;

    SequenceStore();

    /** 0 for "arpSeq0", 1 for "arpSeq1", nothing for any other type. */
    static std::optional<int> indexForType (const juce::Identifier& type);

    /** "arpSeq0" or "arpSeq1". */
    static juce::Identifier typeForIndex (int index);

    /** Replaces sequence index (0 or 1) by the steps of the element's children and puts its
        tree into the live tree at that position. Other indexes are ignored. */
    void loadSequences (int index, const juce::XmlElement& notes);

    /** Empties sequence index and takes its tree out of the live tree: the store holds it as
        one that was never recorded or loaded, and saves no tree for it. */
    void removeSequence (int index);

    /** True while the live tree holds sequence index. */
    bool holdsSequence (int index) const;

    /** The sequence as its patch element, "arpSeq1Notes" or "arpSeq2Notes". */
    std::unique_ptr<juce::XmlElement> toXml (int index) const;

    /** The steps of a sequence in playing order (empty for another index). */
    std::vector<ArpStep> getSteps (int index) const;

    /** The number of steps of a sequence (0 for another index). */
    int getStepCount (int index) const;

    /** The transposition reference of the sequences; 48 until one is set. */
    int getStartNote() const noexcept { return startNote.load(); }

    /** Sets the start note (clamped to 0..127) and the live tree's "startNote". */
    void setStartNote (int note);

    /** The start note back to 48 and no "startNote" in the live tree, as in a new store. */
    void resetStartNote();

    /** Stores a start note from the audio thread; the tree takes it when it is next copied. */
    void setStartNoteFromAudio (int note) noexcept;

    /** How a copy holds a sequence being recorded. */
    enum class Recording { asBefore, asRecorded };

    /** A copy of the live tree as it stands now, with the latest start note; a sequence being
        recorded as it was before its recording, with the start note of then, or as recorded so
        far (a recording that has ended but is not stored yet). */
    juce::ValueTree copySequencesTree (Recording recording = Recording::asBefore);

    /** What a recording started from: the sequence's tree (invalid when the store held none) and
        the live tree's "startNote" (void when it had none). */
    struct BeforeRecording
    {
        int index = -1;
        juce::ValueTree sequence;
        juce::var startNote;
    };

    /** A recording of sequence index starts: saves hold the sequence and start note of now until
        endRecording. */
    void beginRecording (int index);

    /** The recording ended, kept or not: saves hold the store's own sequences again. */
    void endRecording();

    /** What the recording in progress started from (index -1 when none is in progress). */
    BeforeRecording getBeforeRecording() const;

    /** Puts back the sequence and start note that a recording started from. */
    void putBack (const BeforeRecording& before);

    /** The checked tree "arpSeq0" or "arpSeq1" of the steps of an element's children. */
    static juce::ValueTree makeSequenceTree (int index, const juce::XmlElement& notes);

    /** Called after a sequence was loaded or removed, with its index. */
    std::function<void (int)> onSequenceLoaded;

private:
    void syncStartNote();

    mutable std::mutex lock;
    juce::ValueTree sequencesTree;
    std::array<std::vector<ArpStep>, numSequences> steps;
    std::atomic<int32_t> startNote { defaultStartNote };
    std::atomic<bool> startNoteChanged { false };
    BeforeRecording beforeRecording;
};
