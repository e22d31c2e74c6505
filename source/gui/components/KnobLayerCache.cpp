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

    if (! layer.image.isValid())
        return;

    g.setColour (juce::Colours::black); // draws the image at full opacity
    g.drawImageTransformed (layer.image, juce::AffineTransform::translation (layer.inkOrigin.toFloat())
                                             .scaled (1.0f / static_cast<float> (scale)), false);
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

    juce::Image full (juce::Image::ARGB, area.getWidth() * scale, area.getHeight() * scale, true);
    {
        juce::Graphics imageContext (full);
        imageContext.addTransform (juce::AffineTransform::scale (static_cast<float> (scale)));
        paint (imageContext);
    }

    // Only the part with ink is kept: blending the clear rest would cost as much as the part.
    const auto ink = WholePixelImageCache::inkBounds (full);
    Layer fresh { key, area, scale, ink.isEmpty() ? juce::Image() : full.getClippedImage (ink).createCopy(),
                  ink.getPosition(), useCount };

    return keepInPlaceOfLeastRecentlyUsed (layers, std::move (fresh), capacity);
}
