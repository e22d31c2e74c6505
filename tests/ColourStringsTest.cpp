#include "core/ColourStrings.h"

#include <gtest/gtest.h>

TEST (ColourStrings, HexTextsBecomeOpaqueColours)
{
    struct Case { const char* text; juce::uint8 red, green, blue; };

    const Case cases[] {
        { "EAE2D6", 234, 226, 214 },
        { "31322D", 49, 50, 45 },
        { "9d9e93", 157, 158, 147 },
        { "f8d576", 248, 213, 118 },
        { "F8D576", 248, 213, 118 },
        { "000000", 0, 0, 0 },
        { "FFFFFF", 255, 255, 255 },
        { "A2999E80", 162, 153, 158 },  // a seventh and eighth digit are ignored
        { "1G2H3I", 1, 2, 3 },          // reading stops at the first non-hex digit
        { " 1 2 3", 1, 2, 3 },          // leading white space
        { "+f-1+0", 15, 255, 0 },       // a sign; the component is the low 8 bits
        { "0x0x0x", 0, 0, 0 },
        { "ABCDE", 171, 205, 14 },      // a short last piece
    };

    for (const auto& c : cases)
    {
        const auto colour = colourFromHexString (c.text);
        EXPECT_EQ (colour.getAlpha(), 255) << c.text;
        EXPECT_EQ (colour.getRed(), c.red) << c.text;
        EXPECT_EQ (colour.getGreen(), c.green) << c.text;
        EXPECT_EQ (colour.getBlue(), c.blue) << c.text;
    }
}

TEST (ColourStrings, UnreadableTextsGiveOpaqueBlackWithoutThrowing)
{
    for (const auto* text : { "", "E", "EAE", "EAE2", "EAE2zz", "zzE2D6", "EA--D6", "  E2D6" })
    {
        juce::Colour colour;
        EXPECT_NO_THROW (colour = colourFromHexString (text)) << text;
        EXPECT_EQ (colour, juce::Colours::black) << text;
    }

    EXPECT_EQ (colourFromHexString (std::string ("EA\0\0D6", 6)), juce::Colours::black);
}
