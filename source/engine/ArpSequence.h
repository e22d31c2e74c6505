#pragma once

#include "engine/ArpStep.h"

#include <juce_data_structures/juce_data_structures.h>

#include <array>
#include <memory>
#include <optional>
#include <vector>

/**
    One recordable step sequence of the arpeggiator: up to 32 notes, rests and ties.

    A note is stored relative to the first note recorded (which becomes 0); a rest holds
    -1 and a tie -2 in every field. The steps live in a fixed array, so recording and
    copying never allocate and the audio thread may use a sequence freely. The XML and
    value-tree forms are built and read on the message thread.

    Forms:
      patch element  "arpSeq1Notes" / "arpSeq2Notes", one child per step
      state tree     "arpSeq0" / "arpSeq1", children "note0", "note1", ...
    each step carrying "pitch", "velocity", "channel", "offset" and "type".
    Reading checks every step: a type other than note, rest or tie is skipped, a note's
    pitch is kept within +-127, its velocity within 1..127, its channel within 1..16 and
    its offset within 0..maxOffset, and at most 32 steps are taken.
*/
class ArpSequence
{
public:
    static constexpr int32_t maxSteps = 32;
    static constexpr int32_t maxOffset = 1 << 16;

    explicit ArpSequence (int32_t sequenceIndex = 0) noexcept : index (sequenceIndex) {}

    /** On: empties the sequence and starts counting recorded steps. Off: stops recording. */
    void setRecording (bool on) noexcept;

    /** Appends a recorded step (a note is made relative to the first recorded note).
        Returns the number of recorded steps, -1 when this step filled the sequence,
        or 0 when the sequence was already full and the step was dropped. */
    int32_t addStep (ArpStep step) noexcept;

    bool lastStepIsNoteOrTie() const noexcept;
    bool isRecording() const noexcept { return recording; }

    int32_t size() const noexcept { return numSteps; }
    bool isEmpty() const noexcept { return numSteps == 0; }
    const ArpStep& operator[] (int32_t i) const noexcept { return steps[static_cast<size_t> (i)]; }

    /** Replaces the steps (recording counters stay as they are). */
    void setSteps (const ArpStep* first, int32_t count) noexcept;
    std::vector<ArpStep> getSteps() const;

    /** The patch element "arpSeq1Notes" (index 0) or "arpSeq2Notes" (index 1). */
    std::unique_ptr<juce::XmlElement> toXml() const;
    /** The state tree "arpSeq0" or "arpSeq1". */
    juce::ValueTree toValueTree() const;
    /** Replaces the steps by the checked steps of the element's children, whatever their names. */
    void loadFromXml (const juce::XmlElement& element);

    /** A step as read from one note element; nothing for an unknown type. */
    static std::optional<ArpStep> readStep (const juce::XmlElement& element);
    static ArpStep restStep() noexcept { return { -1, -1, -1, -1, ArpStep::rest }; }
    static ArpStep tieStep() noexcept { return { -2, -2, -2, -2, ArpStep::tie }; }

    static juce::Identifier treeType (int32_t index);
    static juce::String patchTag (int32_t index);

    int32_t index = 0;
    int32_t capacity = maxSteps;
    int32_t recordedCount = 0;
    int32_t referencePitch = -1;

private:
    std::array<ArpStep, maxSteps> steps {};
    int32_t numSteps = 0;
    bool recording = false;
};
