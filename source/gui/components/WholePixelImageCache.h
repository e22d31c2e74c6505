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

    /** The smallest area holding every pixel of the image that isn't fully transparent. */
    static juce::Rectangle<int> inkBounds (const juce::Image& image);

private:

    /** Draws the component at the scale and keeps the part of the drawing that has ink. */
    void render (juce::Rectangle<int> bounds, int scale);

    juce::Component& owner;
    /** The inked part of the drawing, its top left in the drawing, and the size and scale drawn at. */
    juce::Image image;
    juce::Point<int> inkOrigin;
    juce::Rectangle<int> imageArea;
    int imageScale = 0;
    bool valid = false;
    /** The component was drawn directly since the last change, at this size and scale. */
    bool drawnSinceChange = false;
    juce::Rectangle<int> drawnArea;
    int drawnScale = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WholePixelImageCache)
};
