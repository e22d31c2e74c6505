#pragma once

/*
    The drawing of every panel picture and vector drawing of the instrument: our own artwork,
    made of plain shapes, gradients and a stroke alphabet of the few capitals the logos need.
    Used by the picture generator only; the plug-in embeds the files it writes.
*/

#include <juce_graphics/juce_graphics.h>

#include <functional>
#include <vector>

namespace PanelArtwork
{
struct Picture
{
    const char* fileName;
    std::function<juce::Image()> draw;
};

struct Drawing
{
    const char* fileName;
    std::function<juce::String()> svg;
};

std::vector<Picture> pictures();
std::vector<Drawing> drawings();

/** A filled path as the document of an SVG drawing of the given canvas, filled in one colour. */
juce::String toSvg (const juce::Path& path, int width, int height, juce::Colour fill);

/** Capitals of the stroke alphabet (Z A N D R E L V Y M and space), as strokes on a cap height
    of 1, starting at x = 0; returns the advance. Unknown characters advance by a space. */
float addLetterStrokes (juce::Path& strokes, juce::juce_wchar letter, float x);
/** A word in the stroke alphabet turned into a filled outline: cap height, stroke weight as a
    fraction of it, extra letter spacing as a fraction of it, top-left corner. */
juce::Path wordOutline (const juce::String& word, float capHeight, float weight, float spacing, juce::Point<float> topLeft);
/** The maker's mark (a rounded square with a ramp wave through it) as a filled outline in a square. */
juce::Path markOutline (juce::Rectangle<float> square);
} // namespace PanelArtwork
