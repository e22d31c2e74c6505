/*
 * Reads a legacy patch's text and cuts it into one value text per voice identifier. The whole text
 * is rejected unless every piece begins with a number; otherwise the texts are applied to the
 * matching host parameters.
 */
#include "LegacyPatch.h"

#include "PatchFile.h"
#include "XmlInput.h"

#include <string>

namespace LegacyPatch
{

const juce::String extension { ".vym" };

std::optional<juce::String> readText (const juce::File& file)
{
    return XmlInput::readTextFileOrLatin1 (file);
}

namespace
{
    /** True when the piece begins, after white space, with a decimal number: an optional sign,
        then a digit or a point followed by a digit. */
    bool beginsWithNumber (const juce::String& piece)
    {
        const auto trimmed = piece.trimStart();
        auto p = trimmed.getCharPointer();

        if (*p == '+' || *p == '-')
            ++p;

        // A point may lead, so ".5" and "-.5" pass, while "." alone, "-" or an empty piece fail,
        // because the character checked is then no digit.
        if (*p == '.')
            ++p;

        return juce::CharacterFunctions::isDigit (*p);
    }
} // namespace

std::optional<juce::StringArray> splitValues (const juce::String& text)
{
    juce::StringArray values;
    int start = 0;

    for (int i = 0; i < patchVoiceParameterIDs().size(); ++i)
    {
        const auto comma = text.indexOfChar (start, ',');

        // Fewer commas than identifiers means no legacy patch; whatever follows the last needed
        // comma is never looked at.
        if (comma < 0)
            return std::nullopt;

        values.add (text.substring (start, comma));
        start = comma + 1;

        if (! beginsWithNumber (values.strings.getLast()))
            return std::nullopt;
    }

    return values;
}

void apply (const juce::StringArray& values, juce::AudioProcessorValueTreeState& parameters)
{
    const auto& ids = patchVoiceParameterIDs();

    for (int i = 0; i < ids.size(); ++i)
        if (auto* parameter = parameters.getParameter (ids[i]))
            PatchFile::applyValue (*parameter, values[i]);
}

} // namespace LegacyPatch
