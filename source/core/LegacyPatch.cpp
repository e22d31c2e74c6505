#include "LegacyPatch.h"

#include "PatchFile.h"
#include "XmlInput.h"

#include <string>

namespace LegacyPatch
{

const juce::String extension { ".vym" };

std::optional<juce::String> readText (const juce::File& file)
{
    if (auto text = XmlInput::readTextFile (file))
        return text;

    const auto bytes = XmlInput::readRegularFile (file);

    if (! bytes.has_value())
        return std::nullopt;

    // Each byte is the character of its value, written as UTF-8 (two bytes above 127).
    std::string utf8;
    utf8.reserve (bytes->getSize() * 2);

    for (size_t i = 0; i < bytes->getSize(); ++i)
    {
        const auto byte = static_cast<unsigned char> ((*bytes)[i]);

        if (byte < 0x80)
        {
            utf8.push_back (static_cast<char> (byte));
        }
        else
        {
            utf8.push_back (static_cast<char> (0xc0 | (byte >> 6)));
            utf8.push_back (static_cast<char> (0x80 | (byte & 0x3f)));
        }
    }

    return juce::String::fromUTF8 (utf8.data(), static_cast<int> (utf8.size()));
}

juce::StringArray splitValues (const juce::String& text)
{
    juce::StringArray values;
    int start = 0;

    for (int i = 0; i < patchVoiceParameterIDs().size(); ++i)
    {
        const auto comma = text.indexOfChar (start, ',');
        const auto end = comma >= 0 ? comma : text.length();
        values.add (text.substring (start, end));
        start = comma >= 0 ? comma + 1 : text.length();
    }

    return values;
}

void apply (const juce::String& text, juce::AudioProcessorValueTreeState& parameters)
{
    const auto values = splitValues (text);
    const auto& ids = patchVoiceParameterIDs();

    for (int i = 0; i < ids.size(); ++i)
        if (auto* parameter = parameters.getParameter (ids[i]))
            PatchFile::applyValue (*parameter, values[i]);
}

} // namespace LegacyPatch
