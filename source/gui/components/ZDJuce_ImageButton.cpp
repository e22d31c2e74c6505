/*
 * Paints the image button as one half of its two-frame picture stretched over the bounds, the
 * right frame when value equals maxValue. The learn overlay goes on top in learn mode.
 */
#include "ZDJuce_ImageButton.h"

ZDJuce_ImageButton::~ZDJuce_ImageButton()
{
    image = {};
}

void ZDJuce_ImageButton::drawFrame (juce::Graphics& g, juce::Rectangle<int> area, bool on) const
{
    if (! image.isValid() || area.isEmpty())
        return;

    // The frame width uses integer division: an 81-pixel picture gives 40-pixel frames, with the
    // right frame starting at x 40 and the last column unused.
    const auto frameWidth = image.getWidth() / 2;
    g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
    g.drawImage (image, area.getX(), area.getY(), area.getWidth(), area.getHeight(),
                 on ? frameWidth : 0, 0, frameWidth, image.getHeight());
}

void ZDJuce_ImageButton::paint (juce::Graphics& g)
{
    drawFrame (g, getLocalBounds(), value == maxValue);

    if (midiLearnMode)
        paintMidiLearnOverlay (g);
}
