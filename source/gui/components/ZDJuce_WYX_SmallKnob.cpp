/*
 * Paints the small knob and holds its links to other knobs. Each paint derives the rim, pointer
 * and arc sizes from the current width, then draws the body, wedge pointer, notch ring, cap and
 * value arcs in that order, with the turn arrows and the learn overlay only when they are set. The
 * body and the arrows go to KnobLayerCache::draw with a key built from their geometry. Pressure
 * targets sit in a six-slot array addressed by numbers from 1.
 */
#include "ZDJuce_WYX_SmallKnob.h"

#include "DropShadowCache.h"
#include "KnobLayerCache.h"
#include "core/ColourStrings.h"

#include <cmath>

namespace
{
    constexpr juce::uint32 shadowColour = 0x90000000;
    constexpr juce::uint32 pointerFill = 0xff555555;

    constexpr double rimFraction = 0.05;
    constexpr double pointerFraction = 0.14;
    constexpr double arcInsetFraction = 0.38;
    constexpr double arcWidthFraction = 0.04;
    constexpr double bodyFraction = 0.38;
    constexpr double pointerBaseFraction = 0.43;
    constexpr double bodyShadowFraction = 0.05;
    constexpr double strokeFraction = 0.02;
    constexpr float notchFactor = 0.13f;
    constexpr float pointerHalfAngleDegrees = 14.0f;
    constexpr float pointerFillAlpha = 0.5f;

    constexpr double capGradientTop = 0.2;
    constexpr float notchBrightnessTop = 0.95f;
    constexpr float notchBrightnessBottom = 0.25f;

    constexpr double arrowRadiusExtra = 0.15;
    constexpr double arrowLineFraction = 0.01;
    constexpr double arrowHeadWidthFraction = 0.05;
    constexpr double arrowHeadLengthFraction = 0.1;
}

ZDJuce_WYX_SmallKnob::ZDJuce_WYX_SmallKnob()
    : capColour (colourFromHexString ("2F2D2E"))
{
    shadowRadius = 1;
    lineThickness = 5;
    setValue (0.5f);
    learnable = true;
    backgroundColour = defaultBackgroundColour();
    useFaceArcColours();
    pointerShadeColour = juce::Colours::transparentBlack;
}

void ZDJuce_WYX_SmallKnob::refreshLinkedDisplays()
{
    // Passes what getParameterValue returns, unchanged, to each linked knob that is set; an empty
    // slot is skipped.
    const auto amount = getParameterValue();

    for (auto* knob : { firstLinkedKnob, secondLinkedKnob })
        if (knob != nullptr)
            knob->setLinkedArcValue (amount);
}

void ZDJuce_WYX_SmallKnob::setPressureTarget (int number, ZDJuce_Knob* knob) noexcept
{
    // Numbers count from 1: number 1 fills slot 0 and number 6 fills slot 5; 0, 7 or a negative
    // number changes nothing.
    if (number >= 1 && number <= numPressureTargets)
        pressureTargets[static_cast<size_t> (number - 1)] = knob;
}

ZDJuce_Knob* ZDJuce_WYX_SmallKnob::getPressureTarget (int number) const noexcept
{
    return (number >= 1 && number <= numPressureTargets) ? pressureTargets[static_cast<size_t> (number - 1)] : nullptr;
}

//==============================================================================
void ZDJuce_WYX_SmallKnob::paint (juce::Graphics& g)
{
    const auto w = getWidth();
    tickInset = 0;
    rimWidth = fractionOf (rimFraction, w);
    pointerLength = fractionOf (pointerFraction, w);
    // These two are whole pixels by truncation: a 100 px wide knob gets an arc inset of 38 and an
    // arc width of 4, and a 30 px one gets 11 and 1.
    arcInset = static_cast<int> (arcInsetFraction * w);
    arcWidth = static_cast<int> (arcWidthFraction * w);
    pointerHalfAngle = pointerHalfAngleDegrees;

    // A zero width or height draws nothing, though the sizes above are already updated for it.
    if (w == 0 || getHeight() == 0)
        return;

    const juce::Point<float> centre (static_cast<float> (w) / 2.0f, static_cast<float> (getHeight()) / 2.0f);
    paintBody (g, centre);
    paintPointer (g, centre);
    paintNotchRing (g, notchPath, notchFactor, notchBrightnessTop, notchBrightnessBottom);
    paintCapRings (g, centre, capColour, { centre.x, fractionOf (capGradientTop, getHeight()) });
    paintValueArcs (g, linkedArcPath, secondaryArcPath, false);

    if (turnArrowsVisible)
        paintTurnArrows (g, centre);

    if (midiLearnMode)
        paintMidiLearnOverlay (g);
}

void ZDJuce_WYX_SmallKnob::paintBody (juce::Graphics& g, juce::Point<float> centre) const
{
    // tickInset is 0 after paint, so the body's radius is the body fraction of the width less the
    // pointer length, which leaves room for the pointer outside the body.
    const auto radius = fractionOf (bodyFraction, getWidth()) - static_cast<float> (tickInset) - pointerLength;
    // The shadow radius, centre and radius go into the key, so a change in any of them gives
    // KnobLayerCache::draw a different key.
    const auto key = "small body " + juce::String (shadowRadius) + " " + juce::String (centre.x) + " "
                     + juce::String (centre.y) + " " + juce::String (radius);

    KnobLayerCache::draw (g, *this, key, [&] (juce::Graphics& layer)
    {
        const auto body = circle (centre, radius);

        // A shadow radius of 0 skips the shadow; otherwise the shadow spreads 5 % of the height (5
        // px on a 100 px knob) and falls 2 px down.
        if (shadowRadius > 0)
            DropShadowCache::drawForPath (layer, body, juce::DropShadow (juce::Colour (shadowColour),
                                                                         static_cast<int> (bodyShadowFraction * getHeight()), { 0, 2 }));

        layer.setColour (juce::Colours::black);
        layer.fillPath (body);
    });
}

void ZDJuce_WYX_SmallKnob::paintPointer (juce::Graphics& g, juce::Point<float> centre) const
{
    const auto v = pointerAngle (position);
    const auto halfAngle = juce::degreesToRadians (pointerHalfAngle);
    const auto base = fractionOf (pointerBaseFraction, getWidth()) - static_cast<float> (tickInset) - rimWidth - pointerLength;

    juce::Path pointer;
    // The base corners sit 14 degrees to either side of the pointer angle at radius base, and the
    // tip lies on the angle itself, pointerLength further out.
    pointer.addTriangle (pointAt (centre, base, v + halfAngle), pointAt (centre, base + pointerLength, v),
                         pointAt (centre, base, v - halfAngle));

    if (shadowRadius > 0)
        DropShadowCache::drawForPath (g, pointer, juce::DropShadow (juce::Colour (shadowColour), shadowRadius, { 0, 2 }));

    g.setColour (juce::Colour (pointerFill).withAlpha (pointerFillAlpha));
    g.fillPath (pointer);

    // Shaded towards the ends of the travel, clear at the middle.
    const auto shade = std::abs (2.0f * (1.0f - position) - 1.0f);
    // Squaring keeps the middle clear for longer: position 0.25 gives |2 × 0.75 − 1| = 0.5 and
    // alpha 0.25, while position 0 or 1 gives alpha 1.
    g.setColour (pointerShadeColour.withAlpha (shade * shade));
    g.fillPath (pointer);

    // The cap-coloured outline comes last, so it lies over both fills.
    g.setColour (capColour);
    g.strokePath (pointer, juce::PathStrokeType (fractionOf (strokeFraction, getWidth())));
}

void ZDJuce_WYX_SmallKnob::paintTurnArrows (juce::Graphics& g, juce::Point<float> centre) const
{
    const auto w = getWidth();
    // The arrows ride on a circle 15 % of the width outside the body's radius.
    const auto reach = fractionOf (bodyFraction, w) - static_cast<float> (tickInset) - pointerLength
                       + fractionOf (arrowRadiusExtra, w);

    const auto key = "turn arrows " + juce::String (centre.x) + " " + juce::String (centre.y) + " " + juce::String (reach);
    KnobLayerCache::draw (g, *this, key, [&] (juce::Graphics& layer) { paintTurnArrows (layer, centre, reach); });
}

void ZDJuce_WYX_SmallKnob::paintTurnArrows (juce::Graphics& g, juce::Point<float> centre, float reach) const
{
    const auto w = getWidth();
    const auto lineWidth = fractionOf (arrowLineFraction, w);
    const auto headWidth = fractionOf (arrowHeadWidthFraction, w);
    const auto headLength = fractionOf (arrowHeadLengthFraction, w);

    struct Arrow { float rotation, from, to, tip; };
    const Arrow arrows[] = {
        { -juce::MathConstants<float>::halfPi, 130.0f, 210.0f, 50.0f }, // clockwise, lower right
        { juce::degreesToRadians (-140.0f), 100.0f, 20.0f, 310.0f },    // anticlockwise, lower left
    };

    g.setColour (juce::Colours::black);

    // Each arc runs between its two angles on the circle, turned by its rotation, and its head
    // starts where the arc ends and points at the tip angle on that circle.
    for (const auto& a : arrows)
    {
        juce::Path arc;
        arc.addCentredArc (centre.x, centre.y, reach, reach, a.rotation, juce::degreesToRadians (a.from),
                           juce::degreesToRadians (a.to), true);
        g.strokePath (arc, juce::PathStrokeType (lineWidth));

        juce::Path head;
        head.addArrow ({ arc.getCurrentPosition(), pointAt (centre, reach, juce::degreesToRadians (a.tip)) },
                       lineWidth, headWidth, headLength);
        g.fillPath (head);
    }
}
