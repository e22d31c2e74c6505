/*
 * Serves knob parts from one shared list of pixel-aligned images: draw asks for a whole-number
 * pixel scale, paints directly when there is none or the knob has no area, and otherwise lets find
 * match key, area and scale or render a new image.
 */
#include "KnobLayerCache.h"

#include "LeastRecentlyUsed.h"
#include "WholePixelImageCache.h"

JUCE_IMPLEMENT_SINGLETON (KnobLayerCache)

KnobLayerCache::~KnobLayerCache()
{
    clearSingletonInstance();
}

void KnobLayerCache::draw (juce::Graphics& g, const juce::Component& knob, const juce::String& key,
                           const std::function<void (juce::Graphics&)>& paint)
{
    const auto area = knob.getLocalBounds();
    const auto scale = WholePixelImageCache::wholePixelScale (g, knob);

    if (scale == 0 || area.isEmpty())
    {
        paint (g);
        return;
    }

    getInstance()->find (key, area, scale, paint).drawing.draw (g);
}

const KnobLayerCache::Layer& KnobLayerCache::find (const juce::String& key, juce::Rectangle<int> area, int scale,
                                                   const std::function<void (juce::Graphics&)>& paint)
{
    // Each lookup takes a fresh stamp, so the entry with the smallest lastUse is the one unused
    // longest and goes first when the list is full.
    ++useCount;

    for (auto& layer : layers)
    {
        if (layer.drawing.scale == scale && layer.area == area && layer.key == key)
        {
            layer.lastUse = useCount;
            return layer;
        }
    }

    Layer fresh { key, area, WholePixelImageCache::InkedDrawing::render (area, scale, paint), useCount };
    return keepInPlaceOfLeastRecentlyUsed (layers, std::move (fresh), capacity);
}
