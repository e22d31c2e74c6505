#pragma once

/*
    The MIDI controller map file "cc.xml": one "Mapping" element per learnable
    parameter, its "ParameterID" followed by its "CCNumber" (-1 when unbound).

        <MidiCCMappings>
          <Mapping ParameterID="vco1frequency" CCNumber="-1"/>
          ...
        </MidiCCMappings>
*/

#include <juce_core/juce_core.h>

namespace MidiCCMapFile
{
    extern const juce::String rootTag;     // "MidiCCMappings"
    extern const juce::String mappingTag;  // "Mapping"

    /** The 89 learnable identifiers in file order: the 60 voice identifiers of a patch,
        then the global ones. */
    const juce::StringArray& midiCCParameterIDs();

    /** Replaces the document's content by the default map: every identifier unbound. */
    void fillDefaults (juce::XmlElement& document);

    /** True when the file holds a map: well-formed XML whose root is "MidiCCMappings". */
    bool isReadableMap (const juce::File& file);

    /** The "Mapping" element of an identifier, created unbound at the end when it is missing. */
    juce::XmlElement& findOrCreateMapping (juce::XmlElement& document, const juce::String& parameterID);
} // namespace MidiCCMapFile
