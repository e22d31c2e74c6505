// Step recording and the hand-over of sequences between the audio thread and the
// message thread (published snapshots, loads, the start note).

#include "ZDJuce_Arpeggiator.h"

#include "engine/SimpleVoice.h"

void ZDJuce_Arpeggiator::setStartNote (int32_t note) noexcept
{
    startNote = note;
    publishedStartNote.store (note, std::memory_order_release);
}

ZDJuce_Arpeggiator::SequenceSnapshot ZDJuce_Arpeggiator::snapshotOf (int32_t i) const noexcept
{
    const auto index = static_cast<size_t> (i & 1);
    const auto& sequence = sequences[index];
    SequenceSnapshot snapshot;

    for (int32_t s = 0; s < sequence.size(); ++s)
        snapshot.steps[static_cast<size_t> (s)] = sequence[s];

    snapshot.count = sequence.size();
    snapshot.present = sequencePresent[index];
    snapshot.generation = loadedGeneration[index];
    return snapshot;
}

void ZDJuce_Arpeggiator::publishSequence (int32_t i) noexcept
{
    snapshots[static_cast<size_t> (i & 1)].publish (snapshotOf (i));
}

bool ZDJuce_Arpeggiator::takeSequenceSnapshot (int32_t i, SequenceSnapshot& out) noexcept
{
    return snapshots[static_cast<size_t> (i & 1)].take (out);
}

void ZDJuce_Arpeggiator::reportRecorded (int32_t sequence, int32_t result) noexcept
{
    if (result == 0)
        return;

    publishSequence (sequence);
    report (sequence, result);

    if (result == -1 && sequenceEndCallback)
        sequenceEndCallback (sequence, 0, true, true);
}

void ZDJuce_Arpeggiator::setStepRecord (int32_t sequence, bool on, std::span<const int32_t> keysDown) noexcept
{
    const bool wasRecording = recording;
    recordSequence = sequence & 1;
    recording = on;
    auto& recorded = sequences[static_cast<size_t> (recordSequence)];
    stepIndex = 0;

    if (on)
    {
        active = true;

        if (voice != nullptr)
            voice->arpeggiatorActive = false;

        // The keys play the voice themselves from now on: the step sounding now ends here.
        forgetSoundingStep (Then::stops);
        recorded.setRecording (true);
        sequencePresent[static_cast<size_t> (recordSequence)] = true;
        publishSequence (recordSequence);
        return;
    }

    active = state != off;

    if (wasRecording)
        takeUpKeysAfterRecording (keysDown);

    if (voice != nullptr)
        voice->arpeggiatorActive = state != off;

    recorded.setRecording (false);
    publishSequence (recordSequence);

    if (mode == sequence1 + recordSequence)
        updateMode (static_cast<float> (mode));
}

void ZDJuce_Arpeggiator::takeUpKeysAfterRecording (std::span<const int32_t> keysDown) noexcept
{
    // Off, the keys go on reaching the voice themselves.
    if (state == off)
        return;

    // The notes the recording played end with it: the keys reach the arpeggiator again.
    if (voice != nullptr)
        voice->releaseHeldKeys();

    // Hold latches the keys let go; On and DAW Start take their note-offs now.
    if (state == on || state == dawStart)
        letGoOfKeysNotDown (keysDown);
}

void ZDJuce_Arpeggiator::recordRest() noexcept
{
    if (recording)
        reportRecorded (recordSequence, sequences[static_cast<size_t> (recordSequence)].addStep (ArpSequence::restStep()));
}

void ZDJuce_Arpeggiator::recordTie() noexcept
{
    auto& sequence = sequences[static_cast<size_t> (recordSequence)];

    if (recording && sequence.lastStepIsNoteOrTie())
        reportRecorded (recordSequence, sequence.addStep (ArpSequence::tieStep()));
}

void ZDJuce_Arpeggiator::loadSequence (int32_t index, const SequenceSnapshot& loaded) noexcept
{
    const auto i = static_cast<size_t> (index & 1);
    sequences[i].setSteps (loaded.steps.data(), loaded.count);
    // A sequence the store took out is absent again: it is published as one never recorded.
    sequencePresent[i] = loaded.present;
    loadedGeneration[i] = loaded.generation;
    publishSequence (index & 1);

    // The mode stays what its parameter says: a sequence loaded while it plays plays on with
    // the new steps; loading one never switches to it.
    if (mode == sequence1 + (index & 1))
        updateMode (static_cast<float> (mode));
}
