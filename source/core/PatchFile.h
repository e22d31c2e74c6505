#pragma once

/*
    Patch files (".xml"): the sound as the values of 88 host parameters and the two
    step sequences.

        <patch>
          <metadata> patch_name ... is_favourite (empty), <instrument>VYM</instrument> </metadata>
          <parameter_data>
            60 voice values, "AmpVelocity" first, "vco1frequency" last;
            28 global values, "bendRange" to "vymOnly";
            <arpSeq1Notes> <note0 pitch=".." velocity=".." channel=".." offset=".." type=".."/> ... </arpSeq1Notes>
            <arpSeq2Notes> ... </arpSeq2Notes>
          </parameter_data>
          <macro_data> macro1 .. macro4 (empty) </macro_data>
        </patch>

    A value is the parameter's plain value written with six significant digits. Reading
    finds elements by name ignoring letter case, in any order; a value that is missing
    keeps the parameter's current value, one that is not a number reads as 0, and every
    value is clamped into the parameter's range.
*/

#include <juce_audio_processors/juce_audio_processors.h>

namespace PatchFile
{
    extern const juce::String instrumentName; // "VYM"
    extern const juce::String extension;      // ".xml"

    /** The root element is a VYM patch: metadata/instrument (names ignoring case) holds
        exactly "VYM". */
    bool isVymPatch (const juce::XmlElement& root);

    /** The plain value as a patch writes it: general notation, six significant digits,
        "." as the decimal point. */
    juce::String formatValue (float plainValue);

    /** The plain value a patch text stands for in a range: a number read like
        juce::String::getDoubleValue (0 when none stands there, and for "nan"), clamped into
        the range (infinities to its ends). Always finite. */
    float readValue (const juce::String& text, const juce::NormalisableRange<float>& range);

    /** Sets a host parameter from a patch text and notifies the host, unless the parameter
        holds that value already. */
    void applyValue (juce::RangedAudioParameter& parameter, const juce::String& text);

    /** The element "value" of a patch for a host parameter: its value text. */
    std::unique_ptr<juce::XmlElement> makeValueElement (const juce::String& parameterID,
                                                        const juce::RangedAudioParameter& parameter);

    /** The file a save should write: the chosen file's name without spaces around it (taken
        off before the extension is looked at: "Kick.xml " is "Kick.xml") and with ".xml" appended when it does not end in ".xml" (in any letter case). Where the
        folder holds a patch that the lists show under that name with ".xml" in another letter
        case ("Upper.XML" for "Upper"), that file. The empty file for a name of spaces alone. */
    juce::File withPatchExtension (const juce::File& chosen);

    /** The folder of the current patch from the state child "PRESET": its presetFilePath
        when that is an absolute path of an existing folder, else the factory folder. */
    juce::File presetFolderFromState (const juce::ValueTree& preset);
} // namespace PatchFile

/** The 60 voice parameters of a patch, in list order (a patch file lists them reversed). */
const juce::StringArray& patchVoiceParameterIDs();

/** The 30 global identifiers of a patch, in file order; "arpSeq1Notes" and "arpSeq2Notes"
    name the sequence elements, the other 28 host parameters. */
const juce::StringArray& patchGlobalParameterIDs();

/** The delay and reverb settings that the effects lock keeps (13 identifiers). */
bool isFxLockParameter (const juce::String& parameterID);

/** The arpeggiator settings that the arpeggiator lock keeps (7 identifiers). */
bool isArpLockParameter (const juce::String& parameterID);

/** The skeleton of a patch: metadata with "VYM" as instrument, empty parameter_data,
    macro_data with four empty macros. */
juce::XmlElement createEmptyPatchXml();
