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

    /** The "Mapping" element of an identifier, created unbound at the end when it is missing. */
    juce::XmlElement& findOrCreateMapping (juce::XmlElement& document, const juce::String& parameterID);

    /** A controller a binding may carry: 0 to 119 other than the sustain pedal (64). 120 to 127
        are MIDI's channel mode messages (All Sound Off, All Notes Off...), never bound. */
    bool isBindableController (int number) noexcept;

    /** The controller an element binds: its "CCNumber" as plain decimal digits naming a
        bindable controller (isBindableController); -1 for anything else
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

    /** What stands at the map's path. */
    enum class Found
    {
        nothing,       // no file: the map may be created there
        linkToNothing, // a link to a place where nothing stands (a file not made yet, a folder
                       // on a drive not mounted): nothing to read or keep; a write goes where
                       // the link leads, and the link stays
        map,           // a map was read (text that is not UTF-8 is read as Latin-1)
        unreadable     // something the reader refuses: a folder, a pipe, a file too large, not
                       // readable, not a plain XML document or with another root. It is the
                       // user's: a regular file is never overwritten without being kept aside
                       // first, and anything else is never written over nor moved.
    };

    /** Reads a map file into a complete document: what can be read of it is kept, the rest
        is unbound (nothing, a link to nothing or something unreadable at the path leaves every
        identifier unbound). */
    Found read (juce::XmlElement& document, const juce::File& file);

    /** Moves what stands at the path to a free name beside it that says why
        ("cc.xml.unreadable", then "cc.xml.unreadable-2", ...), so that a write does not
        destroy it. A folder is never moved; false when nothing was moved. */
    bool keepAside (const juce::File& file);

    /** Writes the document with the framework's XML writer into a temporary file beside the
        target and renames it over the target in one step, so that a reader (another instance)
        sees either the old map or the new one. Makes the folder first. Refuses at once,
        without waiting, when something other than a regular file stands at the path (a folder,
        a pipe) or the file or its folder is read-only (FileSaving). On failure the target is
        unchanged and the result says why. */
    juce::Result write (const juce::XmlElement& document, const juce::File& file);

    /** Writes the document only where nothing stands at the path: the complete file appears
        there in one step, or nothing is written. False when anything stood there by then (a
        map another instance has just written included), its folder is read-only or the file
        could not be made. */
    bool create (const juce::XmlElement& document, const juce::File& file);
} // namespace MidiCCMapFile
