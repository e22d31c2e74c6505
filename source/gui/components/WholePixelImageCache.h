#pragma once

/*
    An image cache for a component that seldom changes (a caption, a picture): its drawing is kept
    in an image and drawn from there until the component repaints, resizes or is drawn at another
    scale.

    The image is used only where it lands exactly on the screen's pixels: at a whole-number pixel
    scale and with no transform on the component or above it. Anywhere else (a fractional desktop
    scale, a rotated parent) the component draws itself as it would without a cache, so text
    never gets resampled.

    After a change (a repaint, a new size or scale) the component first draws itself directly: an
    image is made only when it is drawn again unchanged, so while the window is dragged to
    another size no image is made that would be thrown away at the next step.
*/

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

class WholePixelImageCache : public juce::CachedComponentImage
{
public:
    explicit WholePixelImageCache (juce::Component& owner) noexcept : owner (owner) {}

    void paint (juce::Graphics& g) override;
    bool invalidateAll() override;
    bool invalidate (const juce::Rectangle<int>&) override { return invalidateAll(); }
    void releaseResources() override;

    /** Gives every caption (a label that can't be edited) and every picture component in the
        tree below root a cache of this kind, unless it has a cache already. */
    static void attachToStaticChildren (juce::Component& root);

    /** The whole-number scale the context draws the component at, or 0 when an image of it would
        not land on the screen's pixels. */
    static int wholePixelScale (const juce::Graphics& g, const juce::Component& component);

    /** A drawing kept at a whole-number pixel scale. Only the part with ink is kept: blending
        the clear rest would cost as much as the part, and a short caption in a wide box then
        costs only its text. */
    struct InkedDrawing
    {
        /** Draws paint over an area of that size at the scale. */
        static InkedDrawing render (juce::Rectangle<int> area, int scale,
                                    const std::function<void (juce::Graphics&)>& paint);

        /** Draws the kept part where paint would have drawn it, at the given opacity. */
        void draw (juce::Graphics& g, float alpha = 1.0f) const;

        /** The inked part, its top left in the drawing, and the scale it was drawn at. */
        juce::Image image;
        juce::Point<int> origin;
        int scale = 0;
    };

private:
    juce::Component& owner;
    InkedDrawing drawing;
    juce::Rectangle<int> imageArea;
    bool valid = false;
    /** The component was drawn directly since the last change, at this size and scale. */
    bool drawnSinceChange = false;
    juce::Rectangle<int> drawnArea;
    int drawnScale = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WholePixelImageCache)
};
