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

    /** The controller an element binds: its "CCNumber" as plain decimal digits naming a
        controller from 0 to 127 other than the sustain pedal (64); -1 for anything else
        (a missing or empty attribute, -1, signs, letters, numbers out of range). */
    int readControllerNumber (const juce::XmlElement& mapping);

    /** The controller of an identifier in a document: that of its first element, -1 when
        it has none. */
    int getControllerNumber (const juce::XmlElement& document, const juce::String& parameterID);

    /** Sets the "CCNumber" of an identifier's element (made when missing). */
    void setControllerNumber (juce::XmlElement& document, const juce::String& parameterID, int ccNumber);

    /** Replaces the document's content by the complete map, every identifier in list order,
        taking the number of each from the first element of source that names it (unbound
        when source is null, lacks it or holds a number that binds nothing). */
    void fillFrom (juce::XmlElement& document, const juce::XmlElement* source);

    /** Reads a map file into a complete document: what can be read of it is kept, the rest
        is unbound (a missing, unreadable or foreign file leaves every identifier unbound). */
    void read (juce::XmlElement& document, const juce::File& file);

    /** Writes the document with the framework's writer through a temporary file that then
        replaces the target (making the folder first). False when it could not be written. */
    bool write (const juce::XmlElement& document, const juce::File& file);
} // namespace MidiCCMapFile
