/*
 * Checks the parameter formats in both directions, value to text and typed text back to a value,
 * then checks that the float and int parameters built on them keep typed and host-set values
 * inside their ranges and turn down values that are not finite numbers. Each format is paired with
 * a name in NamedFormat so that a failing expectation says which format failed. The tests share no
 * state, and every format or parameter is built fresh in the test that uses it.
 */
#include "core/ParameterFormats.h"
#include "core/VymParameterFloat.h"
#include "core/VymParameterInt.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace ParameterFormats;

namespace
{
    // A format and the name printed with a failure. The milliseconds entries take their names from
    // the multiplier passed in, not from the function that builds them.
    struct NamedFormat
    {
        const char* name;
        FloatFormat format;
    };

    NamedFormat decibel()      { return { "decibel", decibelFormat() }; }
    NamedFormat percent()      { return { "percent", percentFormat() }; }
    NamedFormat cutoff()       { return { "cutoff", cutoffFormat() }; }
    NamedFormat hertz()        { return { "hertz", hertzFormat() }; }
    NamedFormat sawSquare()    { return { "balance", balanceFormat ("Saw", "Square") }; }
    NamedFormat milliseconds() { return { "milliseconds x1", millisecondsFormat (1) }; }
    NamedFormat triple()       { return { "milliseconds x3", millisecondsFormat (3) }; }
    NamedFormat glide()        { return { "glide offset", glideOffsetFormat() }; }
    NamedFormat ratio()        { return { "ratio", ratioFormat() }; }
} // namespace

// Edge values around each format's special cases. Decibels are 20·log10 of the value, so 0.5 gives
// -6.02 dB, and very small values show "-INF dB". Percent rounds half up, so 0.125 shows "13 %".
// Cutoff shows an empty text for NaN, infinity and 1e30. The balance shows "Off" only at exactly
// 0.5, and 0.499 and 0.501 already name a side.
TEST (ParameterFormats, ValuesShowAsText)
{
    struct Case { NamedFormat format; float value; const char* text; };

    const Case cases[] {
        { decibel(), 1.0f, "+0.00 dB" },
        { decibel(), 0.5f, "-6.02 dB" },
        { decibel(), 0.25f, "-12.04 dB" },
        { decibel(), 0.1f, "-20.00 dB" },
        { decibel(), 0.00001f, "-INF dB" },
        { decibel(), 0.0f, "-INF dB" },
        { decibel(), 0.99999f, "-0.00 dB" },
        { percent(), 0.5f, "50 %" },
        { percent(), 0.0f, "0 %" },
        { percent(), 0.125f, "13 %" },
        { cutoff(), 0.0f, "40Hz" },
        { cutoff(), 0.5f, "1413Hz" },
        { cutoff(), 0.7f, "5313Hz" },
        { cutoff(), 1.0f, "22000Hz" },
        { cutoff(), std::numeric_limits<float>::quiet_NaN(), "" },
        { cutoff(), std::numeric_limits<float>::infinity(), "" },
        { cutoff(), 1.0e30f, "" },
        { hertz(), 5.0f, "5Hz" },
        { hertz(), 0.1f, "0.1Hz" },
        { hertz(), 12.0f, "12Hz" },
        { hertz(), 2.345678f, "2.34568Hz" },
        { sawSquare(), 0.0f, "100% Saw" },
        { sawSquare(), 0.25f, "50% Saw" },
        { sawSquare(), 0.499f, "0% Saw" },
        { sawSquare(), 0.5f, "Off" },
        { sawSquare(), 0.501f, "0% Square" },
        { sawSquare(), 0.75f, "50% Square" },
        { sawSquare(), 1.0f, "100% Square" },
        { milliseconds(), 0.7f, "700ms" },
        { milliseconds(), 0.0f, "0ms" },
        { milliseconds(), 0.0005f, "1ms" },
        { triple(), 2.2f, "6600ms" },
        { triple(), 0.1f, "300ms" },
        { glide(), 0.0f, "-2500ms" },
        { glide(), 0.25f, "-313ms" },
        { glide(), 0.5f, "0ms" },
        { glide(), 0.51f, "0ms" },
        { glide(), 0.75f, "+313ms" },
        { glide(), 1.0f, "+2500ms" },
        { ratio(), 0.0f, "100/0" },
        { ratio(), 0.25f, "75/25" },
        { ratio(), 0.005f, "99/1" },
        { ratio(), 1.0f, "0/100" },
    };

    // valueToText takes a value and a maximum length, and 0 asks for no limit.
    for (const auto& c : cases)
        EXPECT_EQ (c.format.format.valueToText (c.value, 0), c.text) << c.format.name << " of " << c.value;
}

// A maximum length of 1 to 3 must give the same text as no limit. The list case expects "Triangle"
// in full even when the limit is 2.
TEST (ParameterFormats, TextsAreNeverShortened)
{
    for (const auto& named : { decibel(), percent(), cutoff(), hertz(), sawSquare(), triple(), glide(), ratio() })
        for (const auto maximumLength : { 1, 2, 3 })
            EXPECT_EQ (named.format.valueToText (0.25f, maximumLength), named.format.valueToText (0.25f, 0)) << named.name;

    EXPECT_EQ (listFormat ({ "Triangle", "Sine" }).valueToText (0, 2), "Triangle");
}

// Typed texts come back in each format's plain units, not as a knob position. For example, "50%
// Saw" reads as 50, "300ms" in the x3 format reads as 0.1, and "-2500ms" in the glide format reads
// as -2.5.
TEST (ParameterFormats, TypedTextsGiveValues)
{
    struct Case { NamedFormat format; const char* text; float value; float tolerance; };

    // For decibels, -100 dB and below read as silence (0), while -99 dB still reads as a gain.
    // Text with no number reads as 0 dB (1.0), and 1000 dB is capped at the largest float instead
    // of becoming infinity. The last two hertz cases hold exponents whose digits run past 32 bits.
    const Case cases[] {
        { decibel(), "-6 dB", 0.501187f, 1.0e-5f },
        { decibel(), "-6.02 dB", 0.500035f, 1.0e-5f },
        { decibel(), "+6 dB", 1.995262f, 1.0e-5f },
        { decibel(), "-INF dB", 0.0f, 0.0f },
        { decibel(), "-100 dB", 0.0f, 0.0f },
        { decibel(), "-99 dB", 1.122018e-5f, 1.0e-9f },
        { decibel(), "no number", 1.0f, 0.0f },
        { decibel(), "1000 dB", std::numeric_limits<float>::max(), 0.0f },
        { percent(), "25", 0.25f, 1.0e-7f },
        { percent(), "25 %", 0.25f, 1.0e-7f },
        { percent(), "  -3e1%", -0.3f, 1.0e-7f },
        { cutoff(), "22000Hz", 1.0f, 1.0e-6f },
        { cutoff(), "1413Hz", 0.5f, 1.0e-4f },
        { cutoff(), "40", 0.0f, 0.0f },
        { cutoff(), "39", 0.0f, 0.0f },
        { cutoff(), "-5000Hz", 0.0f, 0.0f },
        { cutoff(), "bright", 0.0f, 0.0f },
        { hertz(), "0.1Hz", 0.1f, 0.0f },
        { hertz(), "5", 5.0f, 0.0f },
        { sawSquare(), "50% Saw", 50.0f, 0.0f },
        { milliseconds(), "700ms", 0.7f, 1.0e-7f },
        { triple(), "300ms", 0.1f, 1.0e-7f },
        { triple(), "6600ms", 2.2f, 1.0e-6f },
        { glide(), "+313ms", 0.313f, 1.0e-7f },
        { glide(), "-2500ms", -2.5f, 1.0e-7f },
        { hertz(), "1e-4294967297", 0.0f, 0.0f },
        { hertz(), "2.5e+0000000000000000001Hz", 25.0f, 0.0f },
    };

    for (const auto& c : cases)
        EXPECT_NEAR (c.format.format.textToValue (c.text), c.value, c.tolerance) << c.format.name << " of " << c.text;
}

// The glide text "+313ms" reads as 0.313 seconds, but valueToText treats its input as a position,
// where 0.5 is the centre. Reading 0.313 back therefore lands below the centre and shows a
// negative offset, "-131ms". Typed text and shown text use different scales.
TEST (ParameterFormats, TypedGlideOffsetReadsBackOnItsOwnScale)
{
    const auto glideOffset = glideOffsetFormat();
    EXPECT_EQ (glideOffset.valueToText (glideOffset.textToValue ("+313ms"), 0), "-131ms");
}

// Text that means NaN, infinity or an overflow must read as a non-finite value rather than being
// clamped, so that the parameter can see it and reject it.
TEST (ParameterFormats, NonFiniteNumbersStayNonFiniteSoTheParameterCanRefuseThem)
{
    const auto readsNonFinite = [] (const NamedFormat& named, std::initializer_list<const char*> texts)
    {
        for (const auto* text : texts)
            EXPECT_FALSE (std::isfinite (named.format.textToValue (text))) << named.name << " of " << text;
    };

    for (const auto& named : { decibel(), percent(), cutoff(), hertz(), sawSquare(), triple(), glide() })
        readsNonFinite (named, { "nan", "NaN dB", "inf", "+Inf", "1e999", "1e39", "1e4294967297", "1e18446744073709551617" });

    // The decibel format is left out of the negative cases because "-inf" is its silence.
    for (const auto& named : { percent(), cutoff(), hertz(), sawSquare(), triple(), glide() })
        readsNonFinite (named, { "-inf", "-1e39" });

    // "-INF dB" is the decibel format's own text for silence.
    EXPECT_EQ (decibelFormat().textToValue ("-inf"), 0.0f);
}

// The ratio and list formats give no text-to-value function. A typed entry for them is therefore
// left to whatever the parameter does when no function is given.
TEST (ParameterFormats, RatioAndListsHaveNoReadingOfTheirOwn)
{
    EXPECT_TRUE (ratioFormat().valueToText != nullptr);
    EXPECT_TRUE (ratioFormat().textToValue == nullptr);
    EXPECT_TRUE (ratioFormat().attributes().getValueFromStringFunction() == nullptr);
    EXPECT_TRUE (listFormat ({ "A" }).attributes().getValueFromStringFunction() == nullptr);
    EXPECT_TRUE (offsetListFormat ({ "A" }).attributes().getValueFromStringFunction() == nullptr);
    EXPECT_TRUE (decibelFormat().attributes().getValueFromStringFunction() != nullptr);
}

// The list formats give an empty text for any index outside the list, including the int extremes.
// In the offset list, value 0 maps to the middle entry, so -3 maps to "-3" and +4 is already out
// of range.
TEST (ParameterFormats, ListsShowTheirEntryAndNothingOutside)
{
    const auto shapes = listFormat ({ "Saw", "Sine", "Square" });
    const auto octaves = offsetListFormat ({ "-3", "-2", "-1", "0", "+1", "+2", "+3" });

    struct Case { const IntFormat& format; int value; const char* text; };

    const Case cases[] {
        { shapes, 0, "Saw" },
        { shapes, 2, "Square" },
        { shapes, 3, "" },
        { shapes, -1, "" },
        { shapes, std::numeric_limits<int>::min(), "" },
        { octaves, -3, "-3" },
        { octaves, 0, "0" },
        { octaves, 1, "+1" },
        { octaves, 3, "+3" },
        { octaves, 4, "" },
        { octaves, -4, "" },
        { octaves, std::numeric_limits<int>::max(), "" },
        { octaves, std::numeric_limits<int>::min(), "" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (c.format.valueToText (c.value, 0), c.text) << c.value;
}

// Typed text is clamped to the range: "+6 dB" (about 1.995) becomes 1. Non-finite text leaves the
// value where it already was, which is captured as volumeNow and plainNow before the cases run.
TEST (VymParameterFloat, TypedTextIsLimitedToTheRangeAndNonFiniteTextIsRefused)
{
    VymParameterFloat volume ({ "volume", 1 }, "Volume", { 0.0f, 1.0f }, 0.5f, decibelFormat().attributes());
    VymParameterFloat plain ({ "plain", 1 }, "Plain", { -24.0f, 24.0f }, 0.0f);
    volume.setValueNotifyingHost (volume.convertTo0to1 (0.25f));
    plain.setValueNotifyingHost (plain.convertTo0to1 (12.0f));

    const auto volumeNow = volume.convertTo0to1 (volume.get());
    const auto plainNow = plain.convertTo0to1 (plain.get());

    struct Case { juce::RangedAudioParameter& parameter; const char* text; float normalised; };

    // For plain, whose range is -24 to 24, the value 6 normalises to (6 + 24) / 48 = 0.625.
    // "words" gives 0.5, which is the normalised form of 0.
    const Case cases[] {
        { volume, "-6 dB", 0.501187f },
        { volume, "+6 dB", 1.0f },
        { volume, "1000 dB", 1.0f },
        { volume, "-INF dB", 0.0f },
        { volume, "nan dB", volumeNow },
        { volume, "inf dB", volumeNow },
        { volume, "1e999", volumeNow },
        { plain, "6", 0.625f },
        { plain, "100", 1.0f },
        { plain, "-1e30", 0.0f },
        { plain, "words", 0.5f },
        { plain, "nan", plainNow },
        { plain, "-inf", plainNow },
        { plain, "1e39", plainNow },
        { plain, "1e4294967297", plainNow },
    };

    for (const auto& c : cases)
        EXPECT_NEAR (c.parameter.getValueForText (c.text), c.normalised, 1.0e-6f) << c.parameter.getName (20) << " " << c.text;
}

// The int parameter reads the leading whole number of the text, so " -5 keys" reads as -5 and is
// clamped to 0. Numbers too large for 32 bits clamp to whichever end of the range matches their
// sign.
TEST (VymParameterInt, TypedTextReadsItsWholeNumberWithinTheRange)
{
    VymParameterInt centre ({ "centre", 1 }, "Centre", 0, 127, 63);
    const struct { const char* text; float normalised; } cases[] {
        { "64", 64.0f / 127.0f },
        { " -5 keys", 0.0f },
        { "4294967297", 1.0f },
        { "-4294967297", 0.0f },
        { "99999999999999999999999", 1.0f },
        { "none", 0.0f },
    };

    for (const auto& c : cases)
        EXPECT_NEAR (centre.getValueForText (c.text), c.normalised, 1.0e-6f) << c.text;

    // A host sees the parameter as discrete, with one step for each of the values 0 to 127, which
    // makes 128 steps.
    const juce::AudioProcessorParameter& asHostSeesIt = centre;
    EXPECT_TRUE (asHostSeesIt.isDiscrete());
    EXPECT_EQ (asHostSeesIt.getNumSteps(), 128);
}

// Host-side setValueNotifyingHost gets NaN and both infinities for each parameter, and each call
// must leave the stored normalised value unchanged.
TEST (HostParameters, AValueThatIsNoNumberChangesNothing)
{
    VymParameterFloat level ({ "level", 1 }, "Level", { 0.0f, 2.0f }, 0.5f, cutoffFormat().attributes());
    VymParameterInt mode ({ "mode", 1 }, "Mode", 0, 4, 1);
    // A normalised 0.25 of the range 0 to 2 gives 0.5, and 0.75 of the range 0 to 4 gives 3. The
    // final checks depend on these numbers.
    level.setValueNotifyingHost (0.25f);
    mode.setValueNotifyingHost (0.75f);

    for (const auto value : { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                              -std::numeric_limits<float>::infinity() })
    {
        for (auto* parameter : { static_cast<juce::AudioProcessorParameter*> (&level), static_cast<juce::AudioProcessorParameter*> (&mode) })
        {
            const auto before = parameter->getValue();
            parameter->setValueNotifyingHost (value);
            EXPECT_EQ (parameter->getValue(), before) << parameter->getName (20) << " " << value;
        }
    }

    // A text asked for such a value is empty, never a number made from it.
    EXPECT_EQ (mode.getText (std::numeric_limits<float>::quiet_NaN(), 20), "");
    // The cast reaches the base class's getText, which takes a normalised value, so that its NaN
    // handling is what gets checked.
    EXPECT_EQ (static_cast<juce::AudioProcessorParameter&> (level).getText (std::numeric_limits<float>::quiet_NaN(), 20), "");

    EXPECT_FLOAT_EQ (level.get(), 0.5f);
    EXPECT_EQ (mode.get(), 3);

    // The plain-value setters go through the same guard and still change what they should.
    level = 1.5f;
    // The plain-value assignments go through the same guard as the host setter. Finite values
    // still land, and 0 is the bottom of mode's range.
    mode = 0;
    EXPECT_FLOAT_EQ (level.get(), 1.5f);
    EXPECT_EQ (mode.get(), 0);
}
