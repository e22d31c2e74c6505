/*
 * Holds the two step sequences in two forms, a step list per sequence for fast reads and a
 * ValueTree of sequence children with a start-note property for saving, and changes both under one
 * lock. loadSequences and removeSequence update both forms and then call onSequenceLoaded outside
 * the lock. setStartNoteFromAudio takes no lock: it writes atomics and raises a flag, which
 * syncStartNote later folds into the tree. beginRecording saves the sequence and start note as
 * they were, copySequencesTree and toXml can give that saved state in place of the recorded one,
 * and putBack restores it.
 */
#include "SequenceStore.h"

#include "engine/ArpSequence.h"

namespace
{
    const juce::Identifier sequencesType { "SEQUENCES" };
    const juce::Identifier startNoteProperty { "startNote" };

    // Start notes are clamped to [0, 127].
    constexpr int32_t highestNote = 127;
} // namespace

SequenceStore::SequenceStore()
    : sequencesTree (sequencesType)
{
    // With capacity for maxSteps reserved, refilling a list of up to maxSteps steps does not
    // reallocate.
    for (auto& list : steps)
        list.reserve (maxSteps);
}

std::optional<int> SequenceStore::indexForType (const juce::Identifier& type)
{
    for (int i = 0; i < numSequences; ++i)
        if (type == typeForIndex (i))
            return i;

    return std::nullopt;
}

juce::Identifier SequenceStore::typeForIndex (int index)
{
    return index == 0 ? juce::Identifier ("arpSeq0") : juce::Identifier ("arpSeq1");
}

juce::ValueTree SequenceStore::makeSequenceTree (int index, const juce::XmlElement& notes)
{
    // The sequence's own reader checks every step and keeps at most maxSteps.
    ArpSequence sequence (index);
    sequence.loadFromXml (notes);
    return sequence.toValueTree();
}

void SequenceStore::loadSequences (int index, const juce::XmlElement& notes)
{
    if (index < 0 || index >= numSequences)
        return;

    // The tree is built from XML before the lock is taken, so parsing does not hold it.
    const auto sequence = makeSequenceTree (index, notes);
    {
        const std::scoped_lock guard (lock);
        auto& list = steps[static_cast<size_t> (index)];
        list.clear();

        // Each step is built from the child's properties in the order pitch, velocity, channel,
        // offset, type.
        for (const auto& note : sequence)
            list.push_back ({ note["pitch"], note["velocity"], note["channel"], note["offset"], note["type"] });

        // Any previous child of the same type is removed first, so the tree never holds two copies
        // of one sequence.
        sequencesTree.removeChild (sequencesTree.getChildWithName (sequence.getType()), nullptr);
        sequencesTree.addChild (sequence, index, nullptr);
    }

    // The callback runs after the lock is released.
    if (onSequenceLoaded)
        onSequenceLoaded (index);
}

void SequenceStore::removeSequence (int index)
{
    if (index < 0 || index >= numSequences)
        return;

    {
        const std::scoped_lock guard (lock);
        steps[static_cast<size_t> (index)].clear();
        sequencesTree.removeChild (sequencesTree.getChildWithName (typeForIndex (index)), nullptr);
    }

    if (onSequenceLoaded)
        onSequenceLoaded (index);
}

bool SequenceStore::holdsSequence (int index) const
{
    const std::scoped_lock guard (lock);
    return sequencesTree.getChildWithName (typeForIndex (index)).isValid();
}

std::unique_ptr<juce::XmlElement> SequenceStore::toXml (int index) const
{
    ArpSequence sequence (index);
    const auto before = getBeforeRecording();

    // While this sequence is being recorded, the saved state from before recording is exported
    // instead of the live steps.
    if (before.index == index && before.index >= 0)
    {
        if (const auto xml = before.sequence.createXml())
            sequence.loadFromXml (*xml);
    }
    else
    {
        const auto list = getSteps (index);
        sequence.setSteps (list.data(), static_cast<int32_t> (list.size()));
    }

    return sequence.toXml();
}

int SequenceStore::getStepCount (int index) const
{
    if (index < 0 || index >= numSequences)
        return 0;

    const std::scoped_lock guard (lock);
    return static_cast<int> (steps[static_cast<size_t> (index)].size());
}

std::vector<ArpStep> SequenceStore::getSteps (int index) const
{
    if (index < 0 || index >= numSequences)
        return {};

    const std::scoped_lock guard (lock);
    return steps[static_cast<size_t> (index)];
}

void SequenceStore::setStartNote (int note)
{
    const std::scoped_lock guard (lock);
    startNote.store (juce::jlimit (0, highestNote, note));
    // Clearing the flag stops a pending value set without the lock from overwriting this one at
    // the next sync.
    startNoteChanged.store (false);
    sequencesTree.setProperty (startNoteProperty, startNote.load(), nullptr);
}

void SequenceStore::resetStartNote()
{
    const std::scoped_lock guard (lock);
    startNote.store (defaultStartNote);
    startNoteChanged.store (false);
    sequencesTree.removeProperty (startNoteProperty, nullptr);
}

void SequenceStore::setStartNoteFromAudio (int note) noexcept
{
    // The arpeggiator hands back the note it was given too: that is no change of the tree.
    const auto clamped = juce::jlimit (0, highestNote, note);

    // Only a real change raises the flag: setting 60 while the note is already 60 leaves the flag
    // unchanged.
    if (startNote.exchange (clamped) != clamped)
        startNoteChanged.store (true);
}

void SequenceStore::syncStartNote()
{
    // The flag is cleared in the same step it is read, so a change arriving afterwards stays
    // pending for the next sync.
    if (startNoteChanged.exchange (false))
        sequencesTree.setProperty (startNoteProperty, startNote.load(), nullptr);
}

juce::ValueTree SequenceStore::copySequencesTree (Recording recording)
{
    const std::scoped_lock guard (lock);
    syncStartNote();
    auto copy = sequencesTree.createCopy();

    // With no recording in progress, or when the recorded state is wanted, the live copy is
    // returned unchanged.
    if (beforeRecording.index < 0 || recording == Recording::asRecorded)
        return copy;

    copy.removeChild (copy.getChildWithName (typeForIndex (beforeRecording.index)), nullptr);

    // An invalid saved sequence means none existed before recording, so the recorded one is
    // removed and nothing is added back.
    if (beforeRecording.sequence.isValid())
        copy.addChild (beforeRecording.sequence.createCopy(), beforeRecording.index, nullptr);

    // A void start note means the property was absent before recording.
    if (beforeRecording.startNote.isVoid())
        copy.removeProperty (startNoteProperty, nullptr);
    else
        copy.setProperty (startNoteProperty, beforeRecording.startNote, nullptr);

    return copy;
}

void SequenceStore::beginRecording (int index)
{
    const std::scoped_lock guard (lock);
    syncStartNote();
    // Copying an absent child gives an invalid tree, which records that the sequence did not
    // exist.
    beforeRecording = { index, sequencesTree.getChildWithName (typeForIndex (index)).createCopy(),
                        sequencesTree.getProperty (startNoteProperty) };
}

void SequenceStore::endRecording()
{
    const std::scoped_lock guard (lock);
    beforeRecording = {};
}

SequenceStore::BeforeRecording SequenceStore::getBeforeRecording() const
{
    const std::scoped_lock guard (lock);
    // The tree is copied, so the caller cannot change the saved state.
    return { beforeRecording.index, beforeRecording.sequence.createCopy(), beforeRecording.startNote };
}

void SequenceStore::putBack (const BeforeRecording& before)
{
    // An index below zero means nothing was saved.
    if (before.index < 0)
        return;

    // Restoring goes through removeSequence and loadSequences, so both forms are updated and
    // onSequenceLoaded is called.
    if (! before.sequence.isValid())
        removeSequence (before.index);
    else if (const auto xml = before.sequence.createXml())
        loadSequences (before.index, *xml);

    if (before.startNote.isVoid())
        resetStartNote();
    else
        setStartNote (static_cast<int> (before.startNote));
}
