#include "HostState.h"

#include "PatchFile.h"

namespace HostState
{

namespace
{
    const juce::Identifier idAttribute { "id" };
    const juce::Identifier valueAttribute { "value" };

    void removeTextElements (juce::XmlElement& element)
    {
        for (auto* child = element.getFirstChildElement(); child != nullptr;)
        {
            auto* next = child->getNextElement();

            if (child->isTextElement())
                element.removeChildElement (child, true);
            else
                removeTextElements (*child);

            child = next;
        }
    }
} // namespace

void sanitise (juce::XmlElement& state, juce::AudioProcessorValueTreeState& parameters)
{
    removeTextElements (state);

    // The framework takes a parameter's value from the first child with its "id", whatever
    // the child's tag, so every such child is made safe.
    for (auto* child : state.getChildIterator())
    {
        auto* parameter = parameters.getParameter (child->getStringAttribute (idAttribute));

        if (parameter == nullptr || ! child->hasAttribute (valueAttribute))
            continue;

        const auto value = PatchFile::readValue (child->getStringAttribute (valueAttribute), parameter->getNormalisableRange());
        child->setAttribute (valueAttribute, static_cast<double> (value));
    }
}

} // namespace HostState
