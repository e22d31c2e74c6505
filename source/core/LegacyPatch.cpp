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
