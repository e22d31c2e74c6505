#pragma once

/*
    Drop shadows of paths drawn from kept images. A shadow is a blurred mask of its path: it
    depends only on the path, the blur radius and the offset, so equal shapes (knobs of one size,
    the buttons of a row) share one mask and a repaint draws it without blurring again. The
    drawing is the framework's DropShadow::drawForPath to the pixel.

    At a pixel scale of one the mask is also kept tinted in the shadow's colour, as an image whose
    pixels are what the framework's blend of the colour through the mask adds; drawing it is a
    plain image blit, much cheaper than clipping to the mask.

    A few dozen masks are kept, the least recently drawn going first. Message thread only.
*/

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <vector>

class DropShadowCache : private juce::DeletedAtShutdown
{
public:
    ~DropShadowCache() override;

    /** Draws the shadow of the path as shadow.drawForPath (g, path) would. */
    static void drawForPath (juce::Graphics& g, const juce::Path& path, const juce::DropShadow& shadow);

    /** The number of masks the cache keeps at most. */
    static constexpr size_t capacity = 64;

    JUCE_DECLARE_SINGLETON_SINGLETHREADED_MINIMAL (DropShadowCache)

private:
    DropShadowCache() = default;

    struct Mask
    {
        juce::Path path;
        int radius = 0;
        juce::Point<int> offset;
        /** The blurred mask and where its top left lies in the path's coordinates. */
        juce::Image image;
        juce::Point<int> origin;
        /** The mask tinted in tintColour (made when first drawn at a pixel scale of one). */
        juce::Image tinted;
        juce::Colour tintColour;
        std::uint64_t lastUse = 0;
    };

    Mask& find (const juce::Path& path, int radius, juce::Point<int> offset);
    static Mask render (const juce::Path& path, int radius, juce::Point<int> offset);
    static juce::Image tint (const juce::Image& mask, juce::Colour colour);

    std::vector<Mask> masks;
    std::uint64_t useCount = 0;

    JUCE_DECLARE_NON_COPYABLE (DropShadowCache)
};
