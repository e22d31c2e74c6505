/*
 * Parses "RRGGBB" into an opaque colour. Each two-character piece is read by strtol in base 16 and
 * keeps only its low byte. A missing piece, or one holding no number, gives black.
 */
#include "ColourStrings.h"

#include <cstdlib>
#include <optional>

namespace
{
    constexpr std::size_t digitsPerComponent = 2;
    constexpr int hexBase = 16;
    constexpr long lowByteMask = 0xff;

    /** Reads the piece at the position the way std::stoi (piece, nullptr, 16) does, without throwing. */
    std::optional<juce::uint8> readComponent (const std::string& text, std::size_t position)
    {
        if (position >= text.size())
            return std::nullopt;

        // For example, in "1a2b3c" position 2 gives "2b", which reads as 0x2b = 43. A piece "-1"
        // reads as -1 and is masked to 255.
        const auto piece = text.substr (position, digitsPerComponent);
        const char* start = piece.c_str();
        char* end = nullptr;
        const auto number = std::strtol (start, &end, hexBase);

        if (end == start)
            return std::nullopt;

        return static_cast<juce::uint8> (number & lowByteMask);
    }
} // namespace

juce::Colour colourFromHexString (std::string text)
{
    const auto blue  = readComponent (text, 2 * digitsPerComponent);
    const auto green = readComponent (text, digitsPerComponent);
    const auto red   = readComponent (text, 0);

    if (! (red && green && blue))
        return juce::Colours::black;

    return juce::Colour (*red, *green, *blue);
}
