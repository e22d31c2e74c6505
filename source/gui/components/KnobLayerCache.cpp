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

    const auto& layer = getInstance()->find (key, area, scale, paint);
    g.setColour (juce::Colours::black); // draws the image at full opacity
    g.drawImageTransformed (layer.image, juce::AffineTransform::scale (1.0f / static_cast<float> (scale)), false);
}

const KnobLayerCache::Layer& KnobLayerCache::find (const juce::String& key, juce::Rectangle<int> area, int scale,
                                                   const std::function<void (juce::Graphics&)>& paint)
{
    ++useCount;

    for (auto& layer : layers)
    {
        if (layer.scale == scale && layer.area == area && layer.key == key)
        {
            layer.lastUse = useCount;
            return layer;
        }
    }

    Layer fresh { key, area, scale, juce::Image (juce::Image::ARGB, area.getWidth() * scale, area.getHeight() * scale, true),
                  useCount };
    {
        juce::Graphics imageContext (fresh.image);
        imageContext.addTransform (juce::AffineTransform::scale (static_cast<float> (scale)));
        paint (imageContext);
    }

    return keepInPlaceOfLeastRecentlyUsed (layers, std::move (fresh), capacity);
}
