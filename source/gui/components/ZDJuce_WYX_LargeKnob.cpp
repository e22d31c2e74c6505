#include "ZDJuce_WYX_LargeKnob.h"

#include "core/ColourStrings.h"

namespace
{
    constexpr juce::uint32 shadowColour = 0x90000000;
    constexpr juce::uint32 lightGrey = 0xffd3d3d3;
    constexpr juce::uint32 sheenColour = 0xff808080;
    constexpr juce::uint32 pointerColour = 0xb2ffffff;

    constexpr double rimFraction = 0.05;
    constexpr double arcInsetFraction = 0.2;
    constexpr double arcWidthFraction = 0.08;
    constexpr double pointerFraction = 0.14;
    constexpr double bodyFraction = 0.4;
    constexpr double pointerBaseFraction = 0.45;
    constexpr double capFraction = 0.38;
    constexpr double sheenStepFraction = 0.01;
    constexpr double capStepFraction = 0.005;
    constexpr double strokeFraction = 0.02;
    constexpr float notchFactor = 0.15f;
    constexpr float sheenAlpha = 0.3f;
    constexpr float bodyDarkBrightness = 0.1f;
    constexpr float notchBrightnessTop = 0.7f;
    constexpr float notchBrightnessBottom = 0.15f;

    float fraction (double f, int size) noexcept { return static_cast<float> (f * size); }

    juce::Path circle (juce::Point<float> centre, float radius)
    {
        juce::Path p;
        p.addEllipse (juce::Rectangle<float> (2.0f * radius, 2.0f * radius).withCentre (centre));
        return p;
    }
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

    rimWidth = fraction (rimFraction, w);
    tickInset = 0;
    arcInset = static_cast<int> (arcInsetFraction * w);
    arcWidth = static_cast<int> (arcWidthFraction * w);
    pointerLength = fraction (pointerFraction, w);
    bounds = getBounds().toFloat();
    centre = { static_cast<float> (w) / 2.0f, static_cast<float> (h) / 2.0f };
    bodyRadius = fraction (bodyFraction, w);
    innerDiscRadius = bodyRadius - static_cast<float> (tickInset) - pointerLength;
    pointerRadius = fraction (pointerBaseFraction, w) - static_cast<float> (tickInset) - rimWidth - pointerLength;
    capRingRadii[0] = fraction (capFraction, w) - rimWidth - pointerLength;
    capRingRadii[1] = capRingRadii[0] - fraction (sheenStepFraction, w);
    capRingRadii[2] = capRingRadii[1] - fraction (capStepFraction, w);
    capRadius = capRingRadii[2];

    bodyLight = { centre.x, fraction (0.01, h) };
    bodyDark = { centre.x, fraction (0.36, h) };
    notchLight = { centre.x, 0.0f };
    notchDark = { centre.x, fraction (0.65, h) };
    capLight = { static_cast<float> (w / 2), fraction (0.2, h) };
    capDark = { centre.x, static_cast<float> (h) };
}

//==============================================================================
void ZDJuce_WYX_LargeKnob::paint (juce::Graphics& g)
{
    if (getWidth() == 0 || getHeight() == 0)
        return;

    pointerAngleDegrees = -270.0f * position - 45.0f;
    paintBody (g);
    paintNotches (g);
    paintCap (g);
    paintValueArcs (g, linkedArcPath, secondaryArcPath, true);
    paintPointer (g);

    if (midiLearnMode)
        paintMidiLearnOverlay (g);
}

void ZDJuce_WYX_LargeKnob::paintBody (juce::Graphics& g) const
{
    const auto body = circle (centre, bodyRadius);
    const auto dark = backgroundColour.withBrightness (bodyDarkBrightness);

    if (shadowRadius > 0)
        juce::DropShadow (juce::Colour (shadowColour), shadowRadius, { 0, 2 }).drawForPath (g, body);

    g.setGradientFill (juce::ColourGradient (juce::Colour (lightGrey), bodyLight, dark, bodyDark, true));
    g.fillPath (body);

    g.setColour (dark);
    g.fillPath (circle (centre, innerDiscRadius));
}

void ZDJuce_WYX_LargeKnob::paintNotches (juce::Graphics& g)
{
    buildNotchPath (notchPath, notchFactor);
    const juce::Colour light (lightGrey);
    g.setGradientFill (juce::ColourGradient (light.withBrightness (notchBrightnessTop), notchLight,
                                             light.withBrightness (notchBrightnessBottom), notchDark, false));
    g.strokePath (notchPath, juce::PathStrokeType (fraction (strokeFraction, getWidth())));
}

void ZDJuce_WYX_LargeKnob::paintCap (juce::Graphics& g) const
{
    g.setColour (capColour);
    g.fillPath (circle (centre, capRingRadii[0]));
    g.setColour (juce::Colour (sheenColour).withAlpha (sheenAlpha));
    g.fillPath (circle (centre, capRingRadii[1]));
    g.setGradientFill (juce::ColourGradient (capColour, capLight, juce::Colours::black, capDark, false));
    g.fillPath (circle (centre, capRingRadii[2]));
}

void ZDJuce_WYX_LargeKnob::paintPointer (juce::Graphics& g) const
{
    const auto v = juce::degreesToRadians (pointerAngleDegrees);
    const auto halfAngle = juce::degreesToRadians (pointerHalfAngle);
    const auto baseCentre = pointAt (centre, pointerRadius, v);

    juce::Path pointer;
    pointer.startNewSubPath (baseCentre);
    pointer.lineTo (pointAt (centre, pointerRadius, v + halfAngle));
    pointer.lineTo (pointAt (centre, pointerRadius + pointerLength, v));
    pointer.lineTo (pointAt (centre, pointerRadius, v - halfAngle));
    pointer.closeSubPath();

    g.setColour (juce::Colour (pointerColour));
    g.fillPath (pointer);
}
