#include "WholePixelImageCache.h"

#include <cmath>

namespace
{
    constexpr float scaleTolerance = 1.0e-4f;

    bool isStatic (const juce::Component& c)
    {
        if (auto* label = dynamic_cast<const juce::Label*> (&c))
            return ! label->isEditable();

        return dynamic_cast<const juce::ImageComponent*> (&c) != nullptr;
    }
}

juce::Rectangle<int> WholePixelImageCache::inkBounds (const juce::Image& image)
{
    const juce::Image::BitmapData data (image, juce::Image::BitmapData::readOnly);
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

    return right < 0 ? juce::Rectangle<int>() : juce::Rectangle<int>::leftTopRightBottom (left, top, right + 1, bottom + 1);
}

int WholePixelImageCache::wholePixelScale (const juce::Graphics& g, const juce::Component& component)
{
    const auto scale = g.getInternalContext().getPhysicalPixelScaleFactor();
    const auto whole = std::round (scale);

    if (whole < 1.0f || std::abs (scale - whole) > scaleTolerance)
        return 0;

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

    if (scale != imageScale || bounds != imageArea)
        valid = false;

    if (! valid)
    {
        if (! drawnSinceChange || drawnScale != scale || drawnArea != bounds)
        {
            drawnSinceChange = true;
            drawnScale = scale;
            drawnArea = bounds;
            owner.paintEntireComponent (g, false);
            return;
        }

        render (bounds, scale);
    }

    if (image.isValid())
    {
        g.setColour (juce::Colours::black.withAlpha (owner.getAlpha()));
        g.drawImageTransformed (image, juce::AffineTransform::translation (inkOrigin.toFloat())
                                           .scaled (1.0f / static_cast<float> (scale)), false);
    }
}

void WholePixelImageCache::render (juce::Rectangle<int> bounds, int scale)
{
    // Drawn in full, then only the part with ink is kept, so that a short caption in a wide box
    // costs only its text to draw.
    juce::Image full (juce::Image::ARGB, bounds.getWidth() * scale, bounds.getHeight() * scale, true);
    {
        juce::Graphics imageContext (full);
        imageContext.addTransform (juce::AffineTransform::scale (static_cast<float> (scale)));
        owner.paintEntireComponent (imageContext, true);
    }

    const auto ink = inkBounds (full);
    image = ink.isEmpty() ? juce::Image() : full.getClippedImage (ink).createCopy();
    inkOrigin = ink.getPosition();
    imageArea = bounds;
    imageScale = scale;
    valid = true;
}

bool WholePixelImageCache::invalidateAll()
{
    valid = false;
    drawnSinceChange = false;
    return true;
}

void WholePixelImageCache::releaseResources()
{
    image = {};
    valid = false;
    drawnSinceChange = false;
}

void WholePixelImageCache::attachToStaticChildren (juce::Component& root)
{
    for (auto* child : root.getChildren())
    {
        if (isStatic (*child) && child->getCachedComponentImage() == nullptr)
            child->setCachedComponentImage (new WholePixelImageCache (*child));

        attachToStaticChildren (*child);
    }
}
