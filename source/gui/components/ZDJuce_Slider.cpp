/*
 * Draws the MIDI-learn overlay of linear controls: a half-opaque black veil, then the learn text
 * in a box and font size that depend on orientation.
 */
#include "ZDJuce_Slider.h"

namespace
{
    constexpr float overlayOpacity = 0.5f;
    constexpr double overlayFontFraction = 0.25;
    constexpr double verticalTextHalfHeight = 0.2;
}

void ZDJuce_Slider::paintMidiLearnOverlay (juce::Graphics& g)
{
    const auto w = getWidth();
    const auto h = getHeight();

    g.setColour (juce::Colours::black.withAlpha (overlayOpacity));
    g.fillRect (getLocalBounds());

    if (vertical)
    {
        // A height of 100 gives a full-width band from y 30 to 70 and a 25-pixel font.
        const juce::Rectangle<int> box (0, static_cast<int> (h / 2 - verticalTextHalfHeight * h), w,
                                        static_cast<int> (2.0 * verticalTextHalfHeight * h));
        paintLearnText (g, box, static_cast<float> (overlayFontFraction * h));
    }
    else
    {
        // A horizontal control uses the view's centred box, with the font a quarter of the width.
        paintLearnText (g, centredLearnTextBox(), static_cast<float> (overlayFontFraction * w));
    }
}
