#pragma once

#include <juce_graphics/juce_graphics.h>

#include <string>

/** Turns a colour written as six hexadecimal digits "RRGGBB" (either letter case) into an
    opaque colour; digits after the sixth are ignored.

    Each two-character piece is read like std::stoi in base 16 (leading white space and a sign
    accepted, reading stops at the first character that is not a hexadecimal digit) and its low
    8 bits are the component. A text with a piece that holds no number at all gives opaque black.
    Never throws; callable from any thread.
*/
juce::Colour colourFromHexString (std::string text);
