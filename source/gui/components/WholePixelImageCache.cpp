/*
 * Keeps a component's drawing as an image of only its inked pixels and draws that image back at
 * the component's opacity. paint takes one of three paths. It draws directly when the scale is not
 * whole or a transform applies. It also draws directly on the first paint after each change. It
 * renders and then reuses the image once the same size and scale are painted again. invalidateAll
 * and releaseResources reset this state, so the next paint starts again with a direct draw.
 */
#include "WholePixelImageCache.h"

#include <cmath>

namespace
{
    // How far the physical pixel scale may stray from the nearest whole number and still count as
    // whole. For example, 2.00005 counts as 2.
    constexpr float scaleTolerance = 1.0e-4f;

    bool isStatic (const juce::Component& c)
    {
        if (auto* label = dynamic_cast<const juce::Label*> (&c))
            return ! label->isEditable();

        return dynamic_cast<const juce::ImageComponent*> (&c) != nullptr;
    }

/** The smallest area holding every pixel of the image that isn't fully transparent. */
juce::Rectangle<int> inkBounds (const juce::Image& image)
{
    const juce::Image::BitmapData data (image, juce::Image::BitmapData::readOnly);
    // The box starts out empty, with left past the right edge and right at -1, so the first inked
    // pixel sets all four sides. bottom needs no jmax because the rows are read downward.
    int left = data.width, right = -1, top = data.height, bottom = -1;

    for (int y = 0; y < data.height; ++y)
    {
        const auto* row = reinterpret_cast<const juce::PixelARGB*> (data.getLinePointer (y));

        for (int x = 0; x < data.width; ++x)
        {
            if (row[x].getAlpha() != 0)
            {
                left = juce::jmin (left, x);
                right = juce::jmax (right, x);
                top = juce::jmin (top, y);
                bottom = y;
            }
        }
    }

    // right still at -1 means no pixel had any alpha. Adding 1 makes right and bottom exclusive,
    // so a single inked pixel at (3, 5) gives a 1 by 1 box at (3, 5).
    return right < 0 ? juce::Rectangle<int>() : juce::Rectangle<int>::leftTopRightBottom (left, top, right + 1, bottom + 1);
}
} // namespace

WholePixelImageCache::InkedDrawing WholePixelImageCache::InkedDrawing::render (
    juce::Rectangle<int> area, int scale, const std::function<void (juce::Graphics&)>& paint)
{
    juce::Image full (juce::Image::ARGB, area.getWidth() * scale, area.getHeight() * scale, true);
    {
        juce::Graphics imageContext (full);
        // paint draws in component units, and the scale makes one unit cover scale pixels. For
        // example, a 100 by 20 area at scale 2 fills a 200 by 40 image.
        imageContext.addTransform (juce::AffineTransform::scale (static_cast<float> (scale)));
        paint (imageContext);
    }

    const auto ink = inkBounds (full);
    // A drawing with no ink keeps an invalid image, which draw skips. Otherwise only the cropped
    // part is copied and kept.
    return { ink.isEmpty() ? juce::Image() : full.getClippedImage (ink).createCopy(), ink.getPosition(), scale };
}

void WholePixelImageCache::InkedDrawing::draw (juce::Graphics& g, float alpha) const
{
    if (! image.isValid())
        return;

    g.setColour (juce::Colours::black.withAlpha (alpha));
    // The transform adds origin and then divides by scale, which puts the crop back where it was
    // drawn. For example, origin (40, 10) at scale 2 lands at (20, 5).
    g.drawImageTransformed (image, juce::AffineTransform::translation (origin.toFloat())
                                       .scaled (1.0f / static_cast<float> (scale)), false);
}

int WholePixelImageCache::wholePixelScale (const juce::Graphics& g, const juce::Component& component)
{
    const auto scale = g.getInternalContext().getPhysicalPixelScaleFactor();
    const auto whole = std::round (scale);

    // A scale that rounds below 1 (0.4) or lies off a whole number (1.25) gives 0.
    if (whole < 1.0f || std::abs (scale - whole) > scaleTolerance)
        return 0;

    // The walk goes up through every ancestor, because a transform at any level would resample the
    // image.
    for (auto* c = &component; c != nullptr; c = c->getParentComponent())
        if (c->isTransformed())
            return 0;

    return static_cast<int> (whole);
}

void WholePixelImageCache::paint (juce::Graphics& g)
{
    const auto bounds = owner.getLocalBounds();
    const auto scale = wholePixelScale (g, owner);

    if (scale == 0 || bounds.isEmpty())
    {
        owner.paintEntireComponent (g, false);
        return;
    }

    // A kept image of another size or scale is stale.
    if (scale != drawing.scale || bounds != imageArea)
        valid = false;

    if (! valid)
    {
        // The first paint after a change draws directly and records its size and scale. Only a
        // second paint at the same ones renders the image.
        if (! drawnSinceChange || drawnScale != scale || drawnArea != bounds)
        {
            drawnSinceChange = true;
            drawnScale = scale;
            drawnArea = bounds;
            owner.paintEntireComponent (g, false);
            return;
        }

        drawing = InkedDrawing::render (bounds, scale, [this] (juce::Graphics& ig) { owner.paintEntireComponent (ig, true); });
        imageArea = bounds;
        valid = true;
    }

    drawing.draw (g, owner.getAlpha());
}

bool WholePixelImageCache::invalidateAll()
{
    valid = false;
    drawnSinceChange = false;
    return true;
}

void WholePixelImageCache::releaseResources()
{
    drawing = {};
    valid = false;
    drawnSinceChange = false;
}

void WholePixelImageCache::attachToStaticChildren (juce::Component& root)
{
    for (auto* child : root.getChildren())
    {
        // A component that already has a cache keeps it, and the component owns the new one. The
        // recursion goes below every child, static or not.
        if (isStatic (*child) && child->getCachedComponentImage() == nullptr)
            child->setCachedComponentImage (new WholePixelImageCache (*child));

        attachToStaticChildren (*child);
    }
}
