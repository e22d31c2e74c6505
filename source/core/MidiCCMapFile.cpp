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
    constexpr int highestController = 127;
    constexpr int sustainPedal = 64;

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

int readControllerNumber (const juce::XmlElement& mapping)
{
    const auto text = mapping.getStringAttribute (ccNumberAttribute).trim();

    if (text.isEmpty() || text.length() > 3 || ! text.containsOnly ("0123456789"))
        return unbound;

    const int number = text.getIntValue();
    return number <= highestController && number != sustainPedal ? number : unbound;
}

int getControllerNumber (const juce::XmlElement& document, const juce::String& parameterID)
{
    const auto* mapping = findMapping (document, parameterID);
    return mapping != nullptr ? readControllerNumber (*mapping) : unbound;
}

void setControllerNumber (juce::XmlElement& document, const juce::String& parameterID, int ccNumber)
{
    findOrCreateMapping (document, parameterID).setAttribute (ccNumberAttribute, ccNumber);
}

void fillFrom (juce::XmlElement& document, const juce::XmlElement* source)
{
    fillDefaults (document);

    if (source == nullptr)
        return;

    for (const auto& id : midiCCParameterIDs())
        setControllerNumber (document, id, getControllerNumber (*source, id));
}

void read (juce::XmlElement& document, const juce::File& file)
{
    const auto parsed = XmlInput::parseFile (file);
    fillFrom (document, parsed != nullptr && parsed->getTagName() == rootTag ? parsed.get() : nullptr);
}

bool write (const juce::XmlElement& document, const juce::File& file)
{
    file.getParentDirectory().createDirectory();
    return document.writeTo (file);
}

} // namespace MidiCCMapFile
