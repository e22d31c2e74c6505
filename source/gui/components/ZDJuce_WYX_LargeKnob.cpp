/*
 * Paints the large knob in layers: a cached body with its shadow and lit gradient, the notch ring,
 * cap rings, value arcs and a triangular pointer, then the learn overlay. resized derives every
 * radius, inset and light point from the size, and paint only reads them, so the geometry changes
 * only on a resize. The pointer angle is worked out from position on each paint.
 */
#include "ZDJuce_WYX_LargeKnob.h"

#include "DropShadowCache.h"
#include "KnobLayerCache.h"
#include "core/ColourStrings.h"

namespace
{
    constexpr juce::uint32 shadowColour = 0x90000000;
    constexpr juce::uint32 lightGrey = 0xffd3d3d3;
    constexpr juce::uint32 pointerColour = 0xb2ffffff;

    constexpr double rimFraction = 0.05;
    constexpr double arcInsetFraction = 0.2;
    constexpr double arcWidthFraction = 0.08;
    constexpr double pointerFraction = 0.14;
    constexpr double bodyFraction = 0.4;
    constexpr double pointerBaseFraction = 0.45;
    constexpr float notchFactor = 0.15f;
    constexpr float bodyDarkBrightness = 0.1f;
    constexpr float notchBrightnessTop = 0.7f;
    constexpr float notchBrightnessBottom = 0.15f;
    // The body is lit from just inside its top edge; the cap darkens from a fifth of the height.
    constexpr double bodyLightTop = 0.01;
    constexpr double bodyLightReach = 0.36;
    constexpr double capGradientTop = 0.2;
}

ZDJuce_WYX_LargeKnob::ZDJuce_WYX_LargeKnob()
{
    shadowRadius = 2;
    lineThickness = 5;
    setValue (0.5f);
    linkedArcVisible = true;
    secondaryArcVisible = true;
    useFaceArcColours();
    pointerHalfAngle = 14.0f;
    learnable = true;
    backgroundColour = colourFromHexString ("2F2D2E");
}

void ZDJuce_WYX_LargeKnob::resized()
{
    const auto w = getWidth();
    const auto h = getHeight();

    rimWidth = fractionOf (rimFraction, w);
    tickInset = 0;
    arcInset = static_cast<int> (arcInsetFraction * w);
    arcWidth = static_cast<int> (arcWidthFraction * w);
    pointerLength = fractionOf (pointerFraction, w);
    bounds = getBounds().toFloat();
    centre = { static_cast<float> (w) / 2.0f, static_cast<float> (h) / 2.0f };
    bodyRadius = fractionOf (bodyFraction, w);
    // With no tick inset, the inner disc stops one pointer length inside the body's edge.
    innerDiscRadius = bodyRadius - static_cast<float> (tickInset) - pointerLength;
    // The pointer tip lies at pointerRadius + pointerLength, which is the 0.45 fraction minus the
    // rim. At w = 100, with fractions of 45 and 5, that is 40, the body's radius, so the tip
    // reaches the body's edge.
    pointerRadius = fractionOf (pointerBaseFraction, w) - static_cast<float> (tickInset) - rimWidth - pointerLength;

    bodyLight = { centre.x, fractionOf (bodyLightTop, h) };
    bodyDark = { centre.x, fractionOf (bodyLightReach, h) };
    capLight = { static_cast<float> (w / 2), fractionOf (capGradientTop, h) };
}

//==============================================================================
void ZDJuce_WYX_LargeKnob::paint (juce::Graphics& g)
{
    if (getWidth() == 0 || getHeight() == 0)
        return;

    // Position 0 gives -45 degrees, 0.5 gives -180 and 1 gives -315, a 270-degree sweep.
    pointerAngleDegrees = -270.0f * position - 45.0f;
    paintBody (g);
    paintNotchRing (g, notchPath, notchFactor, notchBrightnessTop, notchBrightnessBottom);
    paintCapRings (g, centre, capColour, capLight);
    paintValueArcs (g, linkedArcPath, secondaryArcPath, true);
    paintPointer (g);

    if (midiLearnMode)
        paintMidiLearnOverlay (g);
}

void ZDJuce_WYX_LargeKnob::paintBody (juce::Graphics& g) const
{
    // The key names every value the layer's drawing reads: the colour, the shadow radius, the
    // centre, both radii and the light points' heights (the x of each is the centre's). Any change
    // in them therefore gives a new key instead of reusing a stale layer.
    const auto key = "large body " + backgroundColour.toString() + " " + juce::String (shadowRadius) + " "
                     + juce::String (centre.x) + " " + juce::String (centre.y) + " " + juce::String (bodyRadius) + " "
                     + juce::String (innerDiscRadius) + " " + juce::String (bodyLight.y) + " " + juce::String (bodyDark.y);

    KnobLayerCache::draw (g, *this, key, [&] (juce::Graphics& layer)
    {
        const auto body = circle (centre, bodyRadius);
        const auto dark = backgroundColour.withBrightness (bodyDarkBrightness);

        if (shadowRadius > 0)
            DropShadowCache::drawForPath (layer, body, juce::DropShadow (juce::Colour (shadowColour), shadowRadius, { 0, 2 }));

        // The radial fill runs from just inside the top down to 0.36 of the height, where the body
        // reaches the background colour at a brightness of 0.1.
        layer.setGradientFill (juce::ColourGradient (juce::Colour (lightGrey), bodyLight, dark, bodyDark, true));
        layer.fillPath (body);

        layer.setColour (dark);
        layer.fillPath (circle (centre, innerDiscRadius));
    });
}

void ZDJuce_WYX_LargeKnob::paintPointer (juce::Graphics& g) const
{
    const auto v = juce::degreesToRadians (pointerAngleDegrees);
    const auto halfAngle = juce::degreesToRadians (pointerHalfAngle);
    const auto baseCentre = pointAt (centre, pointerRadius, v);

    juce::Path pointer;
    // The triangle's base joins two points on the pointer radius, 14 degrees either side of the
    // angle, through the base centre. Its tip lies one pointer length further out.
    pointer.startNewSubPath (baseCentre);
    pointer.lineTo (pointAt (centre, pointerRadius, v + halfAngle));
    pointer.lineTo (pointAt (centre, pointerRadius + pointerLength, v));
    pointer.lineTo (pointAt (centre, pointerRadius, v - halfAngle));
    pointer.closeSubPath();

    g.setColour (juce::Colour (pointerColour));
    g.fillPath (pointer);
}
