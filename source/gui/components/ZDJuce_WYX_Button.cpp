/*
 * Paints the rounded command button in layers: an optional drop shadow under the rim, the rim in
 * the outline colour, the face inside it, the caption on the face and, in MIDI-learn mode, the
 * learn overlay. paint sets lineThickness from the height before anything reads it, and faceBounds
 * uses that thickness, so a subclass that asks for faceBounds while painting gets the face at the
 * current size.
 */
#include "ZDJuce_WYX_Button.h"

#include "DropShadowCache.h"
#include "core/ColourStrings.h"

namespace
{
    constexpr double lineFraction = 0.08;
    constexpr double rimCornerFraction = 0.1;
    constexpr double faceCornerFraction = 0.15;
    constexpr float onTintAlpha = 0.2f;

    constexpr float litCentreAlpha = 0.5f;
    constexpr float litEdgeAlpha = 0.2f;
    constexpr float litEdgeXFraction = 0.25f;
    constexpr juce::uint32 unlitCentreColour = 0xff808080;
    constexpr float unlitCentreAlpha = 0.1f;
    constexpr float unlitEdgeAlpha = 0.4f;
    constexpr float unlitEdgeXFraction = 1.0f / 3.0f;
}

ZDJuce_WYX_Button::ZDJuce_WYX_Button()
    : faceColour (colourFromHexString ("9d9e93"))
{
    backgroundColour = colourFromHexString ("EAE2D6");
    onColour = juce::Colour (0x00ffffff);
    outlineColour = juce::Colour (0xff000000);
    foregroundColour = colourFromHexString ("A2999E");
    glowColour = colourFromHexString ("f8d576");
    lineThickness = 1;
    cornerSize = 2;
    shadowRadius = 1;
}

juce::Rectangle<float> ZDJuce_WYX_Button::faceBounds() const
{
    // Worked example: width 100, height 25, shadow radius 1 and thickness 2 give a rim of 98 by 23
    // at x = 1, and a face from (2, 1) that is 96 by 21, half a line inside the rim on each side.
    const auto s = shadowRadius;
    const auto t = static_cast<float> (lineThickness);
    const auto w = static_cast<float> (getWidth() - 2 * s);
    const auto h = static_cast<float> (getHeight() - 2 * s);
    return { static_cast<float> (s) + t / 2.0f, t / 2.0f, w - t, h - t };
}

void ZDJuce_WYX_Button::paint (juce::Graphics& g)
{
    const auto s = shadowRadius;
    const auto w = getWidth();
    const auto h = getHeight();
    // This is set before the size check so that faceBounds always sees the thickness for the
    // current height: 25 gives int (2.0) = 2, and any height under 13 gives 0.
    lineThickness = static_cast<int> (lineFraction * h);

    if (w - 2 * s <= 0 || h - 2 * s <= 0)
        return;

    const juce::Rectangle<int> rim (s, 0, w - 2 * s, h - 2 * s);
    const auto shadowRadiusHere = static_cast<int> (lineFraction * h);

    // The shadow is left out while the button is pressed or at its maximum, and when the radius or
    // the height-derived blur rounds to zero.
    if (! pressed && value != maxValue && s > 0 && shadowRadiusHere > 0)
    {
        juce::Path shape;
        shape.addRoundedRectangle (rim.toFloat(), static_cast<float> (cornerSize));
        DropShadowCache::drawForPath (g, shape, juce::DropShadow (juce::Colour (shadowColour), shadowRadiusHere, { 0, 1 }));
    }

    g.setColour (outlineColour);
    g.fillRoundedRectangle (rim.toFloat(), static_cast<float> (rimCornerFraction * h));

    const auto face = faceBounds();
    paintFace (g, face);

    if (showText)
    {
        g.setFont (font);
        g.setColour (textColour);
        g.drawText (captionText, face, juce::Justification::centred, true);
    }

    if (midiLearnMode)
        paintMidiLearnOverlay (g);
}

void ZDJuce_WYX_Button::paintFace (juce::Graphics& g, juce::Rectangle<float> face) const
{
    const auto corner = static_cast<float> (faceCornerFraction * getHeight());
    g.setColour (faceColour);
    g.fillRoundedRectangle (face, corner);
    // withAlpha replaces the colour's own alpha, so the tint shows at 0.2 even though the
    // constructor gives onColour a zero alpha.
    g.setColour (onColour.withAlpha (onTintAlpha));
    g.fillRoundedRectangle (face, corner);

    const auto centre = face.getCentre();

    if (isOn())
    {
        g.setColour (glowColour);
        g.fillRoundedRectangle (face, corner);
        // The gradient is radial: its radius is the distance from the face centre to the edge
        // point, which lies on y = 0 at a fraction of the face width.
        g.setGradientFill (juce::ColourGradient (juce::Colours::white.withAlpha (litCentreAlpha), centre,
                                                 juce::Colours::white.withAlpha (litEdgeAlpha),
                                                 { litEdgeXFraction * face.getWidth(), 0.0f }, true));
    }
    else
    {
        g.setGradientFill (juce::ColourGradient (juce::Colour (unlitCentreColour).withAlpha (unlitCentreAlpha), centre,
                                                 juce::Colours::white.withAlpha (unlitEdgeAlpha),
                                                 { unlitEdgeXFraction * face.getWidth(), 0.0f }, true));
    }

    g.fillRoundedRectangle (face, corner);
}
