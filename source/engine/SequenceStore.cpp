#include "SequenceStore.h"

#include "engine/ArpSequence.h"

namespace
{
    const juce::Identifier sequencesType { "SEQUENCES" };
    const juce::Identifier startNoteProperty { "startNote" };

    constexpr int32_t highestNote = 127;
} // namespace

SequenceStore::SequenceStore()
    : sequencesTree (sequencesType)
{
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

    const auto sequence = makeSequenceTree (index, notes);
    {
        const std::scoped_lock guard (lock);
        auto& list = steps[static_cast<size_t> (index)];
        list.clear();

        for (const auto& note : sequence)
            list.push_back ({ note["pitch"], note["velocity"], note["channel"], note["offset"], note["type"] });

        sequencesTree.removeChild (sequencesTree.getChildWithName (sequence.getType()), nullptr);
        sequencesTree.addChild (sequence, index, nullptr);
    }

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

juce::ValueTree SequenceStore::copySequence (int index) const
{
    const std::scoped_lock guard (lock);
    return sequencesTree.getChildWithName (typeForIndex (index)).createCopy();
}

bool SequenceStore::holdsSequence (int index) const
{
    const std::scoped_lock guard (lock);
    return sequencesTree.getChildWithName (typeForIndex (index)).isValid();
}

std::unique_ptr<juce::XmlElement> SequenceStore::toXml (int index) const
{
    const auto list = getSteps (index);
    ArpSequence sequence (index);
    sequence.setSteps (list.data(), static_cast<int32_t> (list.size()));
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

    if (startNote.exchange (clamped) != clamped)
        startNoteChanged.store (true);
}

void SequenceStore::syncStartNote()
{
    if (startNoteChanged.exchange (false))
        sequencesTree.setProperty (startNoteProperty, startNote.load(), nullptr);
}

juce::ValueTree SequenceStore::copySequencesTree()
{
    const std::scoped_lock guard (lock);
    syncStartNote();
    return sequencesTree.createCopy();
}
