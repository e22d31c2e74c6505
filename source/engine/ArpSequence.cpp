/*
 * Records, stores and converts one arpeggiator step sequence. addStep appends recorded steps after
 * setRecording(true) has emptied the sequence, and makes note pitches relative to the first
 * recorded note; setSteps and loadFromXml replace the steps directly. toXml and toValueTree write
 * every stored step under an index-based name with the five fields in fieldNames order. readStep
 * reads those fields back from attributes through XmlInput::leadingInt and clamps each field of a
 * note.
 */
#include "ArpSequence.h"

#include "core/XmlInput.h"

#include <algorithm>

namespace
{
    // Order matches fieldsOf, and readStep picks fields by these positions, with the type at
    // position 4.
    constexpr std::array<const char*, 5> fieldNames { "pitch", "velocity", "channel", "offset", "type" };
    constexpr int32_t maxPitchOffset = 127;
    constexpr int32_t maxVelocity = 127;
    constexpr int32_t maxChannel = 16;

    std::array<int32_t, 5> fieldsOf (const ArpStep& step) noexcept
    {
        return { step.pitch, step.velocity, step.channel, step.offset, step.type };
    }
} // namespace

void ArpSequence::setRecording (bool on) noexcept
{
    recording = on;

    if (on)
    {
        numSteps = 0;
        recordedCount = 0;
        referencePitch = -1;
    }
}

int32_t ArpSequence::addStep (ArpStep step) noexcept
{
    // capacity can lower the limit below maxSteps but never raise it.
    const int32_t limit = std::min (capacity, maxSteps);

    // numSteps is checked too, since setSteps can fill the array without changing recordedCount.
    if (recordedCount >= limit || numSteps >= maxSteps)
        return 0;

    if (step.type == ArpStep::note)
    {
        // Example: recording pitches 60, 64, 55 stores 0, 4, -5; rests and ties keep their fields.
        if (referencePitch == -1)
        {
            referencePitch = step.pitch;
            step.pitch = 0;
        }
        else
        {
            step.pitch -= referencePitch;
        }
    }

    steps[static_cast<size_t> (numSteps++)] = step;
    ++recordedCount;
    // The step that reaches the limit returns -1 instead of its count, such as the 32nd step with
    // the default capacity.
    return recordedCount == limit ? -1 : recordedCount;
}

bool ArpSequence::lastStepIsNoteOrTie() const noexcept
{
    // A recordedCount of 0 makes this false even when steps were loaded by setSteps or
    // loadFromXml.
    if (recordedCount == 0 || numSteps == 0)
        return false;

    const auto type = steps[static_cast<size_t> (numSteps - 1)].type;
    return type == ArpStep::note || type == ArpStep::tie;
}

void ArpSequence::setSteps (const ArpStep* first, int32_t count) noexcept
{
    // Counts above maxSteps are cut and negative ones give an empty sequence; first must hold at
    // least the clamped count.
    numSteps = std::clamp (count, 0, maxSteps);
    std::copy (first, first + numSteps, steps.begin());
}

std::vector<ArpStep> ArpSequence::getSteps() const
{
    return { steps.begin(), steps.begin() + numSteps };
}

juce::Identifier ArpSequence::treeType (int32_t sequenceIndex)
{
    // Any index other than 0 gets the second sequence's names.
    return sequenceIndex == 0 ? juce::Identifier ("arpSeq0") : juce::Identifier ("arpSeq1");
}

juce::String ArpSequence::patchTag (int32_t sequenceIndex)
{
    return sequenceIndex == 0 ? "arpSeq1Notes" : "arpSeq2Notes";
}

std::unique_ptr<juce::XmlElement> ArpSequence::toXml() const
{
    auto element = std::make_unique<juce::XmlElement> (patchTag (index));

    for (int32_t i = 0; i < numSteps; ++i)
    {
        auto* note = element->createNewChildElement ("note" + juce::String (i));
        const auto values = fieldsOf ((*this)[i]);

        for (size_t f = 0; f < values.size(); ++f)
            note->setAttribute (fieldNames[f], values[f]);
    }

    return element;
}

juce::ValueTree ArpSequence::toValueTree() const
{
    juce::ValueTree tree (treeType (index));

    for (int32_t i = 0; i < numSteps; ++i)
    {
        juce::ValueTree note ("note" + juce::String (i));
        const auto values = fieldsOf ((*this)[i]);

        for (size_t f = 0; f < values.size(); ++f)
            note.setProperty (fieldNames[f], values[f], nullptr);

        tree.appendChild (note, nullptr);
    }

    return tree;
}

std::optional<ArpStep> ArpSequence::readStep (const juce::XmlElement& element)
{
    // A missing attribute reads as empty text, which leadingInt turns into 0.
    const auto field = [&element] (size_t i) { return XmlInput::leadingInt (element.getStringAttribute (fieldNames[i])); };

    // A rest or tie ignores its stored fields and is rebuilt with its fixed values.
    switch (field (4))
    {
        case ArpStep::note:
            return ArpStep { std::clamp (field (0), -maxPitchOffset, maxPitchOffset),
                             std::clamp (field (1), 1, maxVelocity),
                             std::clamp (field (2), 1, maxChannel),
                             std::clamp (field (3), 0, maxOffset),
                             ArpStep::note };
        case ArpStep::rest: return restStep();
        case ArpStep::tie:  return tieStep();
        default:            return std::nullopt;
    }
}

void ArpSequence::loadFromXml (const juce::XmlElement& element)
{
    numSteps = 0;

    for (auto* child : element.getChildIterator())
    {
        // At most maxSteps steps are read; later children are ignored.
        if (numSteps >= maxSteps)
            break;

        if (child->isTextElement())
            continue;

        // A child with an unknown type is dropped without leaving a gap in the steps.
        if (const auto step = readStep (*child))
            steps[static_cast<size_t> (numSteps++)] = *step;
    }
}
