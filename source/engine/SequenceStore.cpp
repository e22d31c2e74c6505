#include "SequenceStore.h"

#include "engine/ArpSequence.h"

#include "core/XmlInput.h"

namespace
{
    const juce::Identifier sequencesType { "SEQUENCES" };
    const juce::Identifier startNoteProperty { "startNote" };
    constexpr std::array<const char*, 5> fieldNames { "pitch", "velocity", "channel", "offset", "type" };

    constexpr int32_t maxPitchOffset = 127;
    constexpr int32_t maxVelocity = 127;
    constexpr int32_t maxChannel = 16;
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

juce::ValueTree SequenceStore::makeNoteTree (const ArpStep& step, int position)
{
    juce::ValueTree note ("note" + juce::String (position));
    const std::array<int32_t, 5> values { step.pitch, step.velocity, step.channel, step.offset, step.type };

    for (size_t i = 0; i < values.size(); ++i)
        note.setProperty (fieldNames[i], values[i], nullptr);

    return note;
}

juce::ValueTree SequenceStore::makeSequenceTree (int index, const juce::XmlElement& notes)
{
    juce::ValueTree sequence (typeForIndex (index));

    for (auto* element : notes.getChildIterator())
    {
        if (sequence.getNumChildren() >= maxSteps)
            break;

        if (element->isTextElement())
            continue;

        // Steps of an unknown type are skipped; note steps are brought into range.
        if (const auto step = ArpSequence::readStep (*element))
            sequence.appendChild (makeNoteTree (*step, sequence.getNumChildren()), nullptr);
    }

    return sequence;
}

void SequenceStore::loadSequences (int index, const juce::XmlElement& notes)
{
    if (index < 0 || index >= numSequences)
        return;

    const auto sequence = makeSequenceTree (index, notes);
    auto& list = steps[static_cast<size_t> (index)];
    list.clear();

    for (const auto& note : sequence)
        list.push_back ({ note["pitch"], note["velocity"], note["channel"], note["offset"], note["type"] });

    sequencesTree.removeChild (sequencesTree.getChildWithName (sequence.getType()), nullptr);
    sequencesTree.addChild (sequence, index, nullptr);

    if (onSequenceLoaded)
        onSequenceLoaded (index);
}

std::unique_ptr<juce::XmlElement> SequenceStore::toXml (int index) const
{
    auto element = std::make_unique<juce::XmlElement> (index == 0 ? "arpSeq1Notes" : "arpSeq2Notes");

    int position = 0;

    for (const auto& step : getSteps (index))
    {
        auto* note = element->createNewChildElement ("note" + juce::String (position++));
        const std::array<int32_t, 5> values { step.pitch, step.velocity, step.channel, step.offset, step.type };

        for (size_t i = 0; i < values.size(); ++i)
            note->setAttribute (fieldNames[i], values[i]);
    }

    return element;
}

std::vector<ArpStep> SequenceStore::getSteps (int index) const
{
    if (index < 0 || index >= numSequences)
        return {};

    return steps[static_cast<size_t> (index)];
}

void SequenceStore::setStartNote (int note)
{
    startNote.store (juce::jlimit (0, highestNote, note));
    startNoteChanged.store (false);
    sequencesTree.setProperty (startNoteProperty, startNote.load(), nullptr);
}

void SequenceStore::setStartNoteFromAudio (int note) noexcept
{
    startNote.store (juce::jlimit (0, highestNote, note));
    startNoteChanged.store (true);
}

void SequenceStore::syncStartNote()
{
    if (startNoteChanged.exchange (false))
        sequencesTree.setProperty (startNoteProperty, startNote.load(), nullptr);
}

juce::ValueTree SequenceStore::copySequencesTree()
{
    syncStartNote();
    return sequencesTree.createCopy();
}
