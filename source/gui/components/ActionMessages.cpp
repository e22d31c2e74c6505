/*
 * Builds and reads the comma-separated action messages declared in the header. Each builder joins
 * a head, a value and an index or path with commas. The readers split at the first comma, or also
 * at the last one. Fixing the number format in formatValue lets sender and receiver agree whatever
 * the user's locale.
 */
#include "ActionMessages.h"

#include <locale>
#include <sstream>

namespace ActionMessages
{

juce::String formatValue (float value)
{
    std::ostringstream stream;
    // The classic locale writes a dot as the decimal point and no digit grouping, so a comma can
    // never appear inside a value and split it into two fields.
    stream.imbue (std::locale::classic());
    stream << static_cast<double> (value);
    return juce::String (stream.str());
}

juce::String valueMessage (float value, int index)
{
    return formatValue (value) + "," + juce::String (index);
}

juce::String beginGestureMessage (int index)
{
    return juce::String (beginGesture) + "," + juce::String (index);
}

juce::String endGestureMessage (int index)
{
    return juce::String (endGesture) + "," + juce::String (index);
}

juce::String choiceMessage (float value, int index)
{
    return juce::String (choice) + "," + valueMessage (value, index);
}

juce::String midiDragMessage (int sequence)
{
    return juce::String (midiDrag) + "," + juce::String (sequence);
}

juce::String loadPatchMessage (const juce::File& file)
{
    return juce::String (loadPatch) + "," + file.getFullPathName();
}

juce::String currentPatchDirectoryMessage (const juce::File& file, int row)
{
    return juce::String (currentPatchDirectoryUpdate) + "," + file.getFullPathName() + "," + juce::String (row);
}

juce::String getHead (const juce::String& message)
{
    return message.upToFirstOccurrenceOf (",", false, false);
}

bool isClearCC (const juce::String& message)
{
    return message == clearCC;
}

juce::String getLoadPatchPath (const juce::String& message)
{
    return message.fromFirstOccurrenceOf (",", false, false);
}

namespace
{
    bool isDecimalInteger (const juce::String& text)
    {
        const auto digits = text.startsWithChar ('-') ? text.substring (1) : text;
        // Nine digits at most keeps getIntValue inside the int range (999999999 is below 2^31).
        return digits.isNotEmpty() && digits.length() < 10 && digits.containsOnly ("0123456789");
    }
}

PatchPosition parsePatchPosition (const juce::String& message)
{
    const auto rest = message.fromFirstOccurrenceOf (",", false, false);
    const auto rowText = rest.fromLastOccurrenceOf (",", false, false);

    // "currentPatchDirectoryUpdate,/a,b/x.patch,7" gives path "/a,b/x.patch" and row 7.
    // "currentPatchDirectoryUpdate,/a/x,b" ends in a non-number, so it gives path "/a/x,b" and row
    // -1.
    if (! rest.containsChar (',') || ! isDecimalInteger (rowText))
        return { rest, -1 };

    return { rest.upToLastOccurrenceOf (",", false, false), rowText.getIntValue() };
}

} // namespace ActionMessages
