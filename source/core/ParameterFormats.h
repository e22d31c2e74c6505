#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

/** The value formats of the host parameters: how a plain (denormalised) value is shown as text
    and how a typed text is read back.

    Numbers are written "plain" (the framework's default float-to-text: at most six significant
    digits, no trailing zeros, whole numbers without a point) or with exactly two decimals.
    Rounding is to the nearest whole number with halves away from zero. Texts are read by their
    leading number (readLeadingNumber): "700ms" reads 700, a text without a number 0.

    A typed "nan" or "inf" gives a non-finite result, which VymParameterFloat refuses; the one
    exception is decibelFormat's own "-INF", which reads as silence.

    The maximum-length argument of the value-to-text functions is ignored: texts are never cut.
    Every function only reads what it captured when it was made, so any thread may call it.
*/
namespace ParameterFormats
{
    using FloatToText = std::function<juce::String (float value, int maximumLength)>;
    using TextToFloat = std::function<float (const juce::String& text)>;
    using IntToText   = std::function<juce::String (int value, int maximumLength)>;

    /** The two functions of a continuous parameter; an empty function leaves the framework's own. */
    struct FloatFormat
    {
        FloatToText valueToText;
        TextToFloat textToValue;

        juce::AudioParameterFloatAttributes attributes() const;
    };

    /** The value-to-text function of an integer parameter; integer parameters always keep the
        framework's reading of typed text (the leading whole number). */
    struct IntFormat
    {
        IntToText valueToText;

        juce::AudioParameterIntAttributes attributes() const;
    };

    /** The number at the start of a typed text, read as the file readers read numbers (leading
        white space, sign, digits, fraction, exponent of any length, "inf", "nan"); 0 when none
        stands there; a magnitude beyond the float range is an infinity. */
    float readLeadingNumber (const juce::String& text);

    /** Gain 0..1 as "+0.00 dB", "-6.02 dB", "-INF dB" (at or below -100 dB). */
    FloatFormat decibelFormat();

    /** 0..1 as "50 %". */
    FloatFormat percentFormat();

    /** Filter cutoff 0..1 as "40Hz" to "22000Hz" along value^4 * 21960 + 40. */
    FloatFormat cutoffFormat();

    /** The value as "5Hz", "0.1Hz". */
    FloatFormat hertzFormat();

    /** 0..1 as a balance between two named ends: "100% Saw", "Off" at exactly 0.5, "50% Square". */
    FloatFormat balanceFormat (juce::String leftName, juce::String rightName);

    /** Seconds times the multiplier as "700ms". */
    FloatFormat millisecondsFormat (int multiplier);

    /** 0..1 as a glide offset of (value - 0.5)^3 * 20 s: "-2500ms", "0ms", "+313ms". */
    FloatFormat glideOffsetFormat();

    /** 0..1 as the split "100/0", "75/25", "0/100"; no reading of its own. */
    FloatFormat ratioFormat();

    /** Integer value i as entry i of the texts; the empty text outside the list. */
    IntFormat listFormat (juce::StringArray texts);

    /** Integer value i as entry i + 3 of the texts (for values from -3); the empty text outside the list. */
    IntFormat offsetListFormat (juce::StringArray texts);
} // namespace ParameterFormats
