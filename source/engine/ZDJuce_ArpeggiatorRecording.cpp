// Step recording and the hand-over of sequences between the audio thread and the
// message thread (published snapshots, loads, the start note).

#include "ZDJuce_Arpeggiator.h"

#include "engine/SimpleVoice.h"

#include <algorithm>
#include <array>

void ZDJuce_Arpeggiator::setStartNote (int32_t note) noexcept
{
    startNote = note;
    const auto packed = (static_cast<uint64_t> (startNoteRequest) << 32) | static_cast<uint32_t> (note);
    publishedStartNote.store (packed, std::memory_order_release);
}

void ZDJuce_Arpeggiator::setStartNoteFromMessageThread (int32_t note, uint32_t request) noexcept
{
    startNoteRequest = request;
    setStartNote (note);
}

ZDJuce_Arpeggiator::PublishedStartNote ZDJuce_Arpeggiator::getPublishedStartNote() const noexcept
{
    const auto packed = publishedStartNote.load (std::memory_order_acquire);
    return { static_cast<int32_t> (static_cast<uint32_t> (packed)), static_cast<uint32_t> (packed >> 32) };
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

void ZDJuce_Arpeggiator::setStepRecord (int32_t sequence, bool on, std::span<const ArpStep> keysDown) noexcept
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
    recorded.setRecording (false);
    publishSequence (recordSequence);

    // The new steps play from here on, and the keys are pressed into them.
    if (mode == sequence1 + recordSequence)
        updateMode (static_cast<float> (mode));

    if (wasRecording)
        takeUpKeysAfterRecording (keysDown);
    else if (voice != nullptr)
        voice->arpeggiatorActive = state != off;
}

void ZDJuce_Arpeggiator::takeUpKeysAfterRecording (std::span<const ArpStep> keysDown) noexcept
{
    // Off, the keys go on reaching the voice themselves.
    if (state == off)
    {
        if (voice != nullptr)
            voice->arpeggiatorActive = false;
        return;
    }

    // The notes the recording played end with it: the keys reach the arpeggiator again.
    if (voice != nullptr)
    {
        voice->releaseHeldKeys();
        voice->arpeggiatorActive = true;
    }

    // The keys down that the arpeggiator does not hold were pressed during the recording.
    std::array<int32_t, heldCapacity> pitches {};
    std::array<ArpStep, heldCapacity> pressedDuring {};
    size_t count = 0, pressedCount = 0;

    for (const auto& key : keysDown.first (std::min (keysDown.size(), pitches.size())))
    {
        pitches[count++] = key.pitch;

        if (heldSteps.find (key.pitch) < 0)
            pressedDuring[pressedCount++] = key;
    }

    // First the keys let go meanwhile go up, with only the keys held all through still down:
    // Hold latches them, On and DAW Start take their note-offs now. Then the keys pressed
    // during the recording and still down are pressed, one after another.
    const auto keysReallyHeld = keysHeld;
    keysHeld = static_cast<int32_t> (count - pressedCount);

    if (state == on || state == dawStart)
        letGoOfKeysNotDown ({ pitches.data(), count });

    for (const auto& key : std::span (pressedDuring).first (pressedCount))
    {
        ++keysHeld;
        handleNoteOn (key);
    }

    keysHeld = keysReallyHeld;

    // The recording set the start note to its first note: a sequence plays on the keys held.
    if (! heldSteps.empty())
        setStartNote (pickHeldNote().pitch);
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
