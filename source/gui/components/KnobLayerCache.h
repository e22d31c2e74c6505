#pragma once

/*
    Images of the parts of a knob's face that neither turn nor change with the value (the body
    with its shadow, the cap, the turn arrows), kept per look, size and pixel scale and shared by
    every knob that draws the same part: a panel's knobs come in a few sizes, so after a resize the
    first knob of each size draws the part and the others copy it.

    The image is used only where it lands exactly on the screen's pixels (a whole-number pixel
    scale, no transform on the knob or above it); anywhere else the part is drawn directly.
    A few dozen images are kept, the least recently drawn going first. Message thread only.
*/

#include "WholePixelImageCache.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <functional>
#include <vector>

class KnobLayerCache : private juce::DeletedAtShutdown
{
public:
    ~KnobLayerCache() override;

    /** Draws what paint draws in the knob's local area, from a kept image where one fits. The key
        names the part and everything its look depends on besides the knob's size. */
    static void draw (juce::Graphics& g, const juce::Component& knob, const juce::String& key,
                      const std::function<void (juce::Graphics&)>& paint);

    static constexpr size_t capacity = 48;

    JUCE_DECLARE_SINGLETON_SINGLETHREADED_MINIMAL (KnobLayerCache)

private:
    KnobLayerCache() = default;

    struct Layer
    {
        juce::String key;
        juce::Rectangle<int> area;
        WholePixelImageCache::InkedDrawing drawing;
        std::uint64_t lastUse = 0;
    };

    const Layer& find (const juce::String& key, juce::Rectangle<int> area, int scale,
                       const std::function<void (juce::Graphics&)>& paint);

    std::vector<Layer> layers;
    std::uint64_t useCount = 0;

    JUCE_DECLARE_NON_COPYABLE (KnobLayerCache)
};
