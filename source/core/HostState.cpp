/*
 * Filters an incoming state element down to what the processor writes. keepKnown walks the
 * top-level children once and sends each "PARAM" to keepParameter, "SEQUENCES" to keepSequences
 * and the rest to keepOther. It keeps only the copies these return, and only the first accepted
 * one of each kind. Each helper builds fresh elements and copies only the listed attributes, so
 * text, unlisted attributes and deeper children never reach the result.
 */
#include "HostState.h"

#include "GuiSettings.h"
#include "LockState.h"
#include "PatchFile.h"
#include "PresetState.h"
#include "engine/SequenceStore.h"

#include <array>
#include <initializer_list>
#include <set>

namespace HostState
{

namespace
{
    const juce::Identifier idAttribute { "id" };
    const juce::Identifier valueAttribute { "value" };
    const juce::String paramTag { "PARAM" };
    const juce::String sequencesTag { "SEQUENCES" };

    using Names = std::initializer_list<juce::StringRef>;

    /** The known children besides "PARAM" and "SEQUENCES", with their known attributes. */
    struct KnownChild
    {
        juce::StringRef tag;
        Names attributes;
    };

    // A tag not in this list, compared exactly, makes keepOther return nothing, so the child is
    // dropped.
    const KnownChild knownChildren[] {
        { PresetState::type, { PresetState::name, PresetState::filePath, PresetState::fileName, PresetState::index, PresetState::init } },
        { GuiSettings::pluginPropertiesType,
          { GuiSettings::Property::pluginWidth, GuiSettings::Property::pluginHeight, GuiSettings::Property::currentTab,
            GuiSettings::Property::flip, GuiSettings::Property::extend, GuiSettings::Property::arpExtend,
            GuiSettings::Property::normalWidth, GuiSettings::Property::normalHeight } },
        { LockState::type, { LockState::fxLock, LockState::arpLock } },
    };

    // The only attributes a sequence step keeps; a step's own children are never copied.
    const Names stepAttributes { "pitch", "velocity", "channel", "offset", "type" };

    /** Tree types are exact: the framework's tag comparison ignores case. */
    bool isTag (const juce::XmlElement& element, const juce::String& tag)
    {
        return element.getTagName() == tag;
    }

    /** Copies the named attributes of source that are present. Every lookup walks the
        source's attributes once, so a crafted element costs its size times the few names. */
    void copyAttributes (const juce::XmlElement& source, juce::XmlElement& target, Names names)
    {
        for (const auto& name : names)
            if (source.hasAttribute (name))
                target.setAttribute (juce::String (name), source.getStringAttribute (name));
    }

    std::unique_ptr<juce::XmlElement> keepParameter (const juce::XmlElement& child, juce::AudioProcessorValueTreeState& parameters)
    {
        const auto id = child.getStringAttribute (idAttribute);
        auto* parameter = parameters.getParameter (id);

        // An id that names no host parameter, or a missing value, drops the whole child.
        if (parameter == nullptr || ! child.hasAttribute (valueAttribute))
            return {};

        auto kept = std::make_unique<juce::XmlElement> (paramTag);
        kept->setAttribute (idAttribute, id);
        // The value text is read against the parameter's own range and written back as a number.
        const auto value = PatchFile::readValue (child.getStringAttribute (valueAttribute), parameter->getNormalisableRange());
        kept->setAttribute (valueAttribute, static_cast<double> (value));
        return kept;
    }

    std::unique_ptr<juce::XmlElement> keepSequence (const juce::XmlElement& sequence)
    {
        auto kept = std::make_unique<juce::XmlElement> (sequence.getTagName());
        int steps = 0;

        for (const auto* step : sequence.getChildIterator())
        {
            if (step->isTextElement())
                continue;

            // Counts only element children: with maxSteps of N, the first N steps are copied and
            // the check on the (N+1)th breaks out, so later steps are dropped.
            if (steps++ == SequenceStore::maxSteps)
                break;

            auto* copy = kept->createNewChildElement (step->getTagName());
            copyAttributes (*step, *copy, stepAttributes);
        }

        return kept;
    }

    std::unique_ptr<juce::XmlElement> keepSequences (const juce::XmlElement& sequences)
    {
        auto kept = std::make_unique<juce::XmlElement> (sequencesTag);
        copyAttributes (sequences, *kept, { "startNote" });

        // One slot per sequence type, filled by the first child whose tag matches that type
        // exactly; later children of the same type are ignored.
        std::array<const juce::XmlElement*, SequenceStore::numSequences> found {};

        for (const auto* child : sequences.getChildIterator())
            for (size_t index = 0; index < found.size(); ++index)
                if (found[index] == nullptr && isTag (*child, SequenceStore::typeForIndex (static_cast<int> (index)).toString()))
                    found[index] = child;

        // Sequences are added in index order, not in the order they stood in the source, and a
        // missing type leaves no element.
        for (const auto* sequence : found)
            if (sequence != nullptr)
                kept->addChildElement (keepSequence (*sequence).release());

        return kept;
    }

    std::unique_ptr<juce::XmlElement> keepOther (const juce::XmlElement& child)
    {
        for (const auto& known : knownChildren)
        {
            if (! isTag (child, known.tag))
                continue;

            auto kept = std::make_unique<juce::XmlElement> (known.tag);
            copyAttributes (child, *kept, known.attributes);
            return kept;
        }

        return {};
    }
} // namespace

juce::XmlElement keepKnown (const juce::XmlElement& state, juce::AudioProcessorValueTreeState& parameters)
{
    // Only the tag is taken over: the state element's own attributes are dropped.
    juce::XmlElement kept (state.getTagName());
    std::set<juce::String> seen;

    // Children are prepended (constant time) in reverse and the list is reversed at the end.
    std::vector<std::unique_ptr<juce::XmlElement>> children;

    for (const auto* child : state.getChildIterator())
    {
        if (child->isTextElement())
            continue;

        const bool parameter = isTag (*child, paramTag);
        // Parameters are told apart by id, other children by tag: two "PARAM" children with ids
        // "a" and "b" give keys "PARAM:a" and "PARAM:b" and both stay, while a second "SEQUENCES"
        // has the same key as the first.
        const auto key = parameter ? paramTag + ":" + child->getStringAttribute (idAttribute) : child->getTagName();

        // The framework and the processor read the first child of a kind; later ones are dropped.
        if (seen.count (key) != 0)
            continue;

        auto copy = parameter ? keepParameter (*child, parameters)
                              : isTag (*child, sequencesTag) ? keepSequences (*child) : keepOther (*child);

        // The key is marked seen only once a copy is kept, so a rejected child (say a "PARAM" with
        // no value) does not block a later one with the same key.
        if (copy != nullptr)
        {
            seen.insert (key);
            children.push_back (std::move (copy));
        }
    }

    for (auto it = children.rbegin(); it != children.rend(); ++it)
        kept.prependChildElement (it->release());

    return kept;
}

} // namespace HostState
