#include "DropShadowCache.h"

#include "LeastRecentlyUsed.h"

JUCE_IMPLEMENT_SINGLETON (DropShadowCache)

namespace
{
    /** The pixel with every component multiplied by factor / 256, as the renderer's blends scale it. */
    juce::PixelARGB scaled (juce::PixelARGB p, juce::uint32 factor) noexcept
    {
        const auto even = (p.getEvenBytes() * factor >> 8) & 0x00ff00ffu;
        const auto odd = (p.getOddBytes() * factor >> 8) & 0x00ff00ffu;
        juce::PixelARGB result;
        result.setARGB (static_cast<juce::uint8> (odd >> 16), static_cast<juce::uint8> (even >> 16),
                        static_cast<juce::uint8> (odd), static_cast<juce::uint8> (even));
        return result;
    }
}

DropShadowCache::~DropShadowCache()
{
    clearSingletonInstance();
}

void DropShadowCache::drawForPath (juce::Graphics& g, const juce::Path& path, const juce::DropShadow& shadow)
{
    auto& mask = getInstance()->find (path, shadow.radius, shadow.offset);

    // The framework blurs only the part near the clip; the blur reaches radius pixels, so inside
    // the clip the whole mask gives the same pixels.
    if (! mask.image.isValid())
        return;

    if (g.getInternalContext().getPhysicalPixelScaleFactor() != 1.0f)
    {
        g.setColour (shadow.colour);
        g.drawImageAt (mask.image, mask.origin.x, mask.origin.y, true);
        return;
    }

    if (! mask.tinted.isValid() || mask.tintColour != shadow.colour)
    {
        mask.tinted = tint (mask.image, shadow.colour);
        mask.tintColour = shadow.colour;
    }

    g.setColour (juce::Colours::black); // draws the image at full opacity
    g.drawImageAt (mask.tinted, mask.origin.x, mask.origin.y, false);
    g.setColour (shadow.colour);
}

juce::Image DropShadowCache::tint (const juce::Image& mask, juce::Colour colour)
{
    // The renderer blends the colour through a mask run by run: the first pixel of a run of equal
    // levels with the colour scaled by level / 256, the rest of the run by (level + 1) / 256, a
    // full level with the colour itself. Each pixel here holds exactly what that blend adds.
    const auto source = colour.getPixelARGB();
    juce::Image tinted (juce::Image::ARGB, mask.getWidth(), mask.getHeight(), true);
    const juce::Image::BitmapData in (mask, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData out (tinted, juce::Image::BitmapData::writeOnly);

    for (int y = 0; y < in.height; ++y)
    {
        auto level = [&] (int x) { return static_cast<juce::uint32> (*in.getPixelPointer (x, y)); };
        juce::uint32 previous = 0;

        for (int x = 0; x < in.width; ++x)
        {
            const auto a = level (x);
            auto& pixel = *reinterpret_cast<juce::PixelARGB*> (out.getPixelPointer (x, y));

            if (a >= 255)
                pixel = source;
            else if (a != 0)
                pixel = scaled (source, a == previous ? a + 1 : a);

            previous = a;
        }
    }

    return tinted;
}

DropShadowCache::Mask& DropShadowCache::find (const juce::Path& path, int radius, juce::Point<int> offset)
{
    ++useCount;

    for (auto& mask : masks)
    {
        if (mask.radius == radius && mask.offset == offset && mask.path == path)
        {
            mask.lastUse = useCount;
            return mask;
        }
    }

    auto fresh = render (path, radius, offset);
    fresh.lastUse = useCount;

    return keepInPlaceOfLeastRecentlyUsed (masks, std::move (fresh), capacity);
}

DropShadowCache::Mask DropShadowCache::render (const juce::Path& path, int radius, juce::Point<int> offset)
{
    Mask mask;
    mask.path = path;
    mask.radius = radius;
    mask.offset = offset;

    const auto area = (path.getBounds().getSmallestIntegerContainer() + offset).expanded (radius + 1);
    mask.origin = area.getPosition();

    if (area.getWidth() <= 2 || area.getHeight() <= 2)
        return mask;

    // The framework's own shadow, drawn in opaque white onto an empty mask, is its blurred mask.
    mask.image = juce::Image (juce::Image::SingleChannel, area.getWidth(), area.getHeight(), true);
    juce::Graphics g (mask.image);
    g.setOrigin (-area.getPosition());
    juce::DropShadow (juce::Colours::white, radius, offset).drawForPath (g, path);
    return mask;
}
