/*
 * Builds the text conversions that the host parameters use. Each public maker returns a
 * FloatFormat or an IntFormat whose std::function members wrap one of the helpers in the unnamed
 * namespace, and attributes() hands those functions to the framework's parameter attributes. Plain
 * parameter values are turned into text. Typed text goes through readLeadingNumber, which reads
 * with XmlInput::readNumber and turns magnitudes beyond the float range into infinities. The
 * helpers keep no state, and the lambdas hold by-value copies of the names, texts or factor they
 * capture.
 */
#include "ParameterFormats.h"

#include "XmlInput.h"

#include <cmath>
#include <limits>

namespace ParameterFormats
{
namespace
{
    // At or below this level a gain is shown as "-INF dB", and a typed level reads as gain 0.
    constexpr float silenceDb = -100.0f;
    constexpr float decibelsPerLog = 20.0f;
    // The reciprocal of decibelsPerLog, turning decibels back into an exponent of ten.
    constexpr float logPerDecibel = 0.05f;
    constexpr float percentScale = 100.0f;
    // Span plus cutoffLowestHz is 22000, so value 1 lands on 22000Hz and value 0 on 40Hz.
    constexpr double cutoffSpanHz = 21960.0;
    constexpr double cutoffLowestHz = 40.0;
    constexpr double cutoffPower = 4.0;
    // Twice the distance from the centre 0.5, in percent, so value 0 is 100% of the left end.
    constexpr double balanceScale = 200.0;
    constexpr float millisecondsPerSecond = 1000.0f;
    constexpr float glideSpanSeconds = 20.0f;
    // Shifts integer values from -3 upward onto list positions from 0.
    constexpr int listOffset = 3;

    // The framework's float-to-text: six significant digits, no trailing zeros ("700", "0.1").
    juce::String plain (double number)
    {
        return juce::String (number);
    }

    juce::String twoDecimals (float number)
    {
        // The product of a float and 100 is exact in double, so this rounds the float itself.
        const auto hundredths = std::round (static_cast<double> (number) * 100.0);
        return juce::String (hundredths / 100.0, 2);
    }

    float leadingNumber (const juce::String& text)
    {
        return ParameterFormats::readLeadingNumber (text);
    }

    juce::String decibelText (float gain)
    {
        // Non-positive gains skip the logarithm and stay at silenceDb. Gain 0.5 gives 20 * log10
        // (0.5) = -6.0206, shown as "-6.02 dB", and gain 1 gives "+0.00 dB".
        auto decibels = silenceDb;

        if (gain > 0.0f)
            decibels = std::max (decibelsPerLog * std::log10 (gain), silenceDb);

        if (decibels <= silenceDb)
            return "-INF dB";

        // Levels of zero and above get an explicit plus sign, so every shown level is signed.
        return (decibels >= 0.0f ? "+" : "") + twoDecimals (decibels) + " dB";
    }

    float decibelValue (const juce::String& text)
    {
        const auto decibels = leadingNumber (text);

        // NaN and positive infinity pass through unchanged; negative infinity falls to the silence
        // case below and reads as 0.
        if (std::isnan (decibels) || decibels == std::numeric_limits<float>::infinity())
            return decibels;

        if (decibels <= silenceDb) // also "-INF dB", the text of silence
            return 0.0f;

        // "-6.02 dB" gives 10^(-0.301), about 0.499; a huge level overflows pow to infinity, which
        // the clamp turns into the largest float.
        const auto gain = std::pow (10.0f, logPerDecibel * decibels);
        return std::min (gain, std::numeric_limits<float>::max());
    }

    juce::String cutoffText (float value)
    {
        // Value 0.7 gives 0.7^4 * 21960 + 40 = 5312.6, rounded to 5313 and shown as "5313Hz"; a
        // NaN fails the range test below and gives the empty text.
        const auto hertz = std::round (std::pow (static_cast<double> (value), cutoffPower) * cutoffSpanHz + cutoffLowestHz);

        // Only a number within the range of the whole-number type is turned into one.
        if (! (std::abs (hertz) < 1.0e15))
            return {};

        return juce::String (static_cast<juce::int64> (hertz)) + "Hz";
    }

    float cutoffValue (const juce::String& text)
    {
        const auto hertz = leadingNumber (text);

        // NaN and both infinities are returned as read, before the bottom check could turn
        // negative infinity into 0.
        if (! std::isfinite (hertz))
            return hertz;

        // Below the lowest frequency, or without a number, the cutoff is at its bottom.
        if (hertz <= static_cast<float> (cutoffLowestHz))
            return 0.0f;

        // Inverts cutoffText: "5313Hz" gives (5313 - 40) / 21960 = 0.2401, whose fourth root is
        // 0.7. Text above 22000Hz gives more than 1, which is not limited here.
        const auto proportion = (hertz - static_cast<float> (cutoffLowestHz)) / static_cast<float> (cutoffSpanHz);
        return std::pow (proportion, 1.0f / static_cast<float> (cutoffPower));
    }

    juce::String balanceText (float value, const juce::String& leftName, const juce::String& rightName)
    {
        constexpr auto centre = 0.5f;

        // Value 0.25 gives (0.5 - 0.25) * 200 = 50, shown as "50% " plus the left name.
        if (value < centre)
            return plain (std::round ((centre - static_cast<double> (value)) * balanceScale)) + "% " + leftName;

        // Just off centre can round to zero: 0.501 shows "0% " plus the right name. Only exactly
        // 0.5, or a NaN that fails both tests, reaches "Off".
        if (value > centre)
            return plain (std::round ((static_cast<double> (value) - centre) * balanceScale)) + "% " + rightName;

        return "Off";
    }

    juce::String glideOffsetText (float value)
    {
        // The cube is computed in double and then narrowed to float. Value 0 gives -0.125 * 20000
        // = "-2500ms", and value 0.75 gives 312.5, rounded away from zero to "+313ms".
        const auto offset = static_cast<double> (value) - 0.5;
        const auto cube = static_cast<float> (offset * offset * offset);
        const auto milliseconds = std::round (cube * glideSpanSeconds * millisecondsPerSecond);

        if (milliseconds > 0.0f)
            return "+" + plain (milliseconds) + "ms";

        if (milliseconds < 0.0f)
            return plain (milliseconds) + "ms";

        // An offset that rounds to zero, even to negative zero, fails both sign tests and is shown
        // as "0ms".
        return "0ms";
    }

    juce::String ratioText (float value)
    {
        // Value 0.25 gives right = 25 and "75/25"; the left part is 100 minus the rounded right
        // part, so for values 0..1 the two parts add up to 100.
        const auto right = std::round (value * percentScale);
        return plain (percentScale - right) + "/" + plain (right);
    }
} // namespace

float readLeadingNumber (const juce::String& text)
{
    // Beyond the float range the number is an infinity (a plain cast would be undefined).
    const auto number = XmlInput::readNumber (text);
    constexpr auto largest = static_cast<double> (std::numeric_limits<float>::max());

    // 1e39 becomes positive infinity and -1e39 negative infinity; a NaN fails the comparison and
    // is narrowed as it is.
    if (std::abs (number) > largest)
        return std::copysign (std::numeric_limits<float>::infinity(), static_cast<float> (number > 0.0 ? 1.0 : -1.0));

    return static_cast<float> (number);
}

juce::AudioParameterFloatAttributes FloatFormat::attributes() const
{
    // Both functions are passed on, whether or not they are empty.
    return juce::AudioParameterFloatAttributes().withStringFromValueFunction (valueToText)
                                                .withValueFromStringFunction (textToValue);
}

juce::AudioParameterIntAttributes IntFormat::attributes() const
{
    // Only the value-to-text function is set; the attributes' text-to-value stays at its default.
    return juce::AudioParameterIntAttributes().withStringFromValueFunction (valueToText);
}

FloatFormat decibelFormat()
{
    return { [] (float value, int) { return decibelText (value); },
             decibelValue };
}

FloatFormat percentFormat()
{
    // Shows 0.5 as "50 %" and reads "50 %" back as 0.5.
    return { [] (float value, int) { return plain (std::round (value * percentScale)) + " %"; },
             [] (const juce::String& text) { return leadingNumber (text) / percentScale; } };
}

FloatFormat cutoffFormat()
{
    return { [] (float value, int) { return cutoffText (value); },
             cutoffValue };
}

FloatFormat hertzFormat()
{
    return { [] (float value, int) { return plain (value) + "Hz"; },
             leadingNumber };
}

FloatFormat balanceFormat (juce::String leftName, juce::String rightName)
{
    return { [leftName, rightName] (float value, int) { return balanceText (value, leftName, rightName); },
             leadingNumber };
}

FloatFormat millisecondsFormat (int multiplier)
{
    const auto factor = static_cast<float> (multiplier);

    // With multiplier 3, value 0.1 shows as round (3 * 0.1 * 1000) = "300ms", and "300ms" reads
    // back as 300 / 1000 / 3 = 0.1.
    return { [factor] (float value, int) { return plain (std::round (factor * value * millisecondsPerSecond)) + "ms"; },
             [factor] (const juce::String& text) { return leadingNumber (text) / millisecondsPerSecond / factor; } };
}

FloatFormat glideOffsetFormat()
{
    return { [] (float value, int) { return glideOffsetText (value); },
             millisecondsFormat (1).textToValue };
}

FloatFormat ratioFormat()
{
    return { [] (float value, int) { return ratioText (value); },
             {} };
}

IntFormat listFormat (juce::StringArray texts)
{
    // Values below 0 or at or past the list size give the empty text, so a three-entry list shows
    // only 0, 1 and 2.
    return { [texts] (int value, int) { return juce::isPositiveAndBelow (value, texts.size()) ? texts[value] : juce::String(); } };
}

IntFormat offsetListFormat (juce::StringArray texts)
{
    return { [texts] (int value, int)
             {
                 // With seven entries for a -3..3 range, -3 shows entry 0 and 3 shows entry 6; any
                 // value below -3, or from 4 up, gives the empty text.
                 if (value < -listOffset || value >= texts.size() - listOffset)
                     return juce::String();

                 return texts[value + listOffset];
             } };
}

} // namespace ParameterFormats
