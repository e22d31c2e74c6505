#pragma once

/*
    Legacy patches (".vym"): the 60 voice values of a patch, in the voice list's order,
    each a number in the parameter's own units followed by a comma ("0.5, 0.25,\n2,...").
    White space may stand before a number; anything between a number and its comma and
    everything after the sixtieth comma is ignored. A file that does not hold 60 such values
    is not a legacy patch and is not read at all. Global values and sequences are not
    part of the format: they come from the initialise patch that is read first.
*/

#include <juce_audio_processors/juce_audio_processors.h>

#include <optional>

namespace LegacyPatch
{
    extern const juce::String extension; // ".vym"

    /** A legacy file's text: UTF-8 (or UTF-16 with a byte order mark) when its bytes are
        that, otherwise every byte read as Latin-1, so that an odd byte in a comment does not
        cost the values. Nothing when the file is not a readable regular file. */
    std::optional<juce::String> readText (const juce::File& file);

    /** The value texts of a legacy file, one per voice identifier (60), each ending before its
        comma. Nothing unless the text holds that many pieces ended by a comma, each beginning
        with a decimal number (after white space): such a text is no legacy patch. */
    std::optional<juce::StringArray> splitValues (const juce::String& text);

    /** Sets the voice parameters from the 60 value texts (values clamped, host notified). */
    void apply (const juce::StringArray& values, juce::AudioProcessorValueTreeState& parameters);
} // namespace LegacyPatch
