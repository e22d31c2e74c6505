/*
 * Builds the typefaces and pictures declared in the header at run time. The typefaces are the
 * system's default monospaced and sans-serif fonts at 14 points. The pictures are drawn by vector
 * into new ARGB images cleared to transparent. The two-state pictures go through twoFrames, which
 * puts the unlit frame on the left half of one image and the lit frame on the right half.
 */
#include "PendingGuiResources.h"

juce::Font getDisplayTypeface()
{
    return juce::Font (juce::Font::getDefaultMonospacedFontName(), 14.0f, juce::Font::plain);
}

juce::Font getPanelTypeface()
{
    return juce::Font (juce::Font::getDefaultSansSerifFontName(), 14.0f, juce::Font::plain);
}

namespace
{
// Calls draw once for each frame with that frame's area and whether it is lit. For example, 44 by
// 44 frames give an 88 by 44 image whose lit frame starts at x = 44.
juce::Image twoFrames (int frameWidth, int height, const std::function<void (juce::Graphics&, juce::Rectangle<float>, bool)>& draw)
{
    juce::Image image (juce::Image::ARGB, frameWidth * 2, height, true);
    juce::Graphics g (image);
    draw (g, juce::Rectangle<float> (0.0f, 0.0f, (float) frameWidth, (float) height), false);
    draw (g, juce::Rectangle<float> ((float) frameWidth, 0.0f, (float) frameWidth, (float) height), true);
    return image;
}
}

juce::Image EmbeddedPictures::getTempoBackground()
{
    juce::Image image (juce::Image::ARGB, 212, 136, true);
    juce::Graphics g (image);
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff1b1c18), 0, 0, juce::Colour (0xff33352e), 0, 136, false));
    g.fillRoundedRectangle (0, 0, 212, 136, 10);
    return image;
}

juce::Image EmbeddedPictures::getPlatedButton()
{
    return twoFrames (128, 128, [] (juce::Graphics& g, juce::Rectangle<float> r, bool lit)
    {
        // Both frames draw the same plate, inset 16 pixels. Only the white's opacity tells lit
        // (0.35) from unlit (0.15).
        g.setColour (juce::Colours::white.withAlpha (lit ? 0.35f : 0.15f));
        g.fillRoundedRectangle (r.reduced (16.0f), 12.0f);
    });
}

juce::Image getPendingLedLamp()
{
    return twoFrames (44, 44, [] (juce::Graphics& g, juce::Rectangle<float> r, bool lit)
    {
        const auto lamp = r.reduced (8.0f);
        g.setColour (juce::Colour (0xff202020));
        // The dark disc is inset 6 pixels and the lamp inset 8 is drawn over it, leaving a 2-pixel
        // rim. The radial gradient runs from the lamp's centre out to its top-left corner.
        g.fillEllipse (r.reduced (6.0f));
        g.setGradientFill (juce::ColourGradient (lit ? juce::Colour (0xffff6a3a) : juce::Colour (0xff5a2418), lamp.getCentre(),
                                                 lit ? juce::Colour (0xffc21a00) : juce::Colour (0xff2a0d08), lamp.getTopLeft(), true));
        g.fillEllipse (lamp);
    });
}
