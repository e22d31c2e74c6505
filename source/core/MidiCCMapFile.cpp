#include "MidiCCMapFile.h"

#include "ParameterIDs.h"
#include "PatchFile.h"
#include "XmlInput.h"

namespace MidiCCMapFile
{

const juce::String rootTag { "MidiCCMappings" };
const juce::String mappingTag { "Mapping" };

namespace
{
    const juce::Identifier parameterIDAttribute { "ParameterID" };
    const juce::Identifier ccNumberAttribute { "CCNumber" };
    constexpr int unbound = -1;

    juce::XmlElement* findMapping (const juce::XmlElement& document, const juce::String& parameterID)
    {
        for (auto* child : document.getChildIterator())
            if (child->getStringAttribute (parameterIDAttribute) == parameterID)
                return child;

        return nullptr;
    }

    juce::XmlElement& appendMapping (juce::XmlElement& document, const juce::String& parameterID)
    {
        auto* mapping = document.createNewChildElement (mappingTag);
        mapping->setAttribute (parameterIDAttribute, parameterID);
        mapping->setAttribute (ccNumberAttribute, unbound);
        return *mapping;
    }
} // namespace

const juce::StringArray& midiCCParameterIDs()
{
    namespace ID = ParameterIDs;
    static const juce::StringArray ids = []
    {
        auto list = patchVoiceParameterIDs();
        list.addArray ({ ID::controlMode, ID::assignmentMode, ID::octaveSelect, ID::reverbSize, ID::reverbDamping,
                         ID::reverbDecay, ID::reverbLevel, ID::portamentoGlobal, ID::portamentoVCO2, ID::vibratoRate,
                         ID::vibratoAmount, ID::arpRate, ID::arpSyncRate, ID::arpMode, ID::arpOctaves,
                         ID::arpState, ID::arpThird, ID::arpFifth, ID::arpSwing, ID::delayTimeLeft,
                         ID::delayTimeRight, ID::delaySyncTimeLeft, ID::delaySyncTimeRight, ID::delayHpf, ID::delayFeedback,
                         ID::delayMix, ID::delaySyncToggle, ID::masterVolume, ID::vymOnly });
        return list;
    }();
    return ids;
}

void fillDefaults (juce::XmlElement& document)
{
    document = juce::XmlElement (rootTag);

    for (const auto& id : midiCCParameterIDs())
        appendMapping (document, id);
}

bool isReadableMap (const juce::File& file)
{
    const auto parsed = XmlInput::parseFile (file);
    return parsed != nullptr && parsed->getTagName() == rootTag;
}

juce::XmlElement& findOrCreateMapping (juce::XmlElement& document, const juce::String& parameterID)
{
    if (auto* mapping = findMapping (document, parameterID))
        return *mapping;

    return appendMapping (document, parameterID);
}

} // namespace MidiCCMapFile
