#include "DropShadowCache.h"

#include <algorithm>

JUCE_IMPLEMENT_SINGLETON (DropShadowCache)

DropShadowCache::~DropShadowCache()
{
    clearSingletonInstance();
}

void DropShadowCache::drawForPath (juce::Graphics& g, const juce::Path& path, const juce::DropShadow& shadow)
{
    const auto& mask = getInstance()->find (path, shadow.radius, shadow.offset);

    // The framework blurs only the part near the clip; the blur reaches radius pixels, so inside
    // the clip the whole mask gives the same pixels.
    if (mask.image.isValid())
    {
        g.setColour (shadow.colour);
        g.drawImageAt (mask.image, mask.origin.x, mask.origin.y, true);
    }
}

const DropShadowCache::Mask& DropShadowCache::find (const juce::Path& path, int radius, juce::Point<int> offset)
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

    if (masks.size() < capacity)
        return masks.emplace_back (std::move (fresh));

    auto& oldest = *std::min_element (masks.begin(), masks.end(),
                                      [] (const Mask& a, const Mask& b) { return a.lastUse < b.lastUse; });
    oldest = std::move (fresh);
    return oldest;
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
