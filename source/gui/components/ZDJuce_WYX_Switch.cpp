#include "ZDJuce_WYX_Switch.h"

#include "DropShadowCache.h"
#include "core/ParameterUndoManager.h"
#include "ActionMessages.h"

#include <cmath>
#include <utility>

namespace
{
    constexpr juce::uint32 shadowColour = 0x90000000;
    constexpr juce::uint32 outlineGrey = 0xff555555;
    constexpr juce::uint32 gripGrey = 0xff808080;

    constexpr double lineFraction = 0.12;
    constexpr double slotAcross = 0.65;  // slot size across the travel
    constexpr double slotAlong = 0.8;    // slot size along the travel
    constexpr double capAcross = 0.7;
    constexpr double capTravel = 0.8;    // of the slot, between the centres of the end positions
    constexpr double capMargin = 0.1;

    constexpr int gripLines = 5;
    constexpr double verticalGripWidth = 0.075;
    constexpr double verticalGripStart = 0.3;
    constexpr double verticalGripEnd = 1.15;
    constexpr double verticalGripSpread = 0.7;
    constexpr double horizontalGripWidth = 0.1;
    constexpr double horizontalGripStart = 0.3;
    constexpr double horizontalGripEnd = 1.2;
    constexpr double horizontalGripSpread = 0.8;
}

ZDJuce_WYX_Switch::ZDJuce_WYX_Switch()
{
    vertical = true;
    continuous = false;
    learnable = true;
    multiPosition = true;
    shadowRadius = 1;
    cornerSize = 2;
    lineThickness = 2;
    outlineColour = juce::Colour (outlineGrey);
    foregroundColour = juce::Colour (gripGrey);
    backgroundColour = defaultBackgroundColour();
    setBufferedToImage (true);
}

void ZDJuce_WYX_Switch::settlePositionsAndOrientation()
{
    numPositions = juce::jmax (0, static_cast<int> (maxValue + 1.0f) - static_cast<int> (minValue));

    if (getHeight() < getWidth())
        vertical = false;
}

float ZDJuce_WYX_Switch::travelPosition (juce::Point<float> point) const
{
    const auto w = static_cast<float> (getWidth());
    const auto h = static_cast<float> (getHeight());

    if ((vertical ? h : w) <= 0.0f)
        return 0.0f;

    return juce::jlimit (0.0f, 1.0f, vertical ? (h - point.y) / h : point.x / w);
}

//==============================================================================
void ZDJuce_WYX_Switch::mouseDown (const juce::MouseEvent&)
{
    if (locked)
        return;

    settlePositionsAndOrientation();

    if (midiLearnMode)
    {
        markLearnTarget();
        return;
    }

    {
        // What changed a moment ago stays in its own step; the switch's value joins the new one.
        const ParameterUndoManager::Edit gestureStart { undoManager };
    }

    if (attachment != nullptr)
    {
        attachment->beginGesture();
        gestureOpen = true;
    }
}

void ZDJuce_WYX_Switch::mouseDrag (const juce::MouseEvent& e)
{
    settlePositionsAndOrientation();

    if (locked || midiLearnMode || numPositions != 3)
        return;

    lastMousePosition = e.position;
    setNormalisedValue (travelPosition (e.position));
    sendActionMessage ({});
}

void ZDJuce_WYX_Switch::mouseUp (const juce::MouseEvent& e)
{
    // The gesture ends first, even when the lock or learn mode came on during the press.
    if (std::exchange (gestureOpen, false) && attachment != nullptr)
        attachment->endGesture();

    if (locked)
        return;

    settlePositionsAndOrientation();

    if (midiLearnMode)
    {
        sendActionMessage ({});
        return;
    }

    if (numPositions == 2)
    {
        setValue (value == 0.0f ? 1.0f : 0.0f);
    }
    else
    {
        lastMousePosition = e.position;
        setNormalisedValue (travelPosition (e.position));
    }

    // Delivered after the gesture has ended: the host sees the new value outside it.
    sendActionMessage (ActionMessages::choiceMessage (getParameterValue(), parameterIndex));
    repaint();
}

//==============================================================================
// The face keeps to whole pixels: each part is centred across the switch with an even margin on
// both sides, so slot, cap and grip stay crisp and aligned at every size.
namespace
{
    /** A length of fraction x total (truncated), made to leave the same margin on both sides. */
    juce::Range<int> centredSpan (int total, double fraction)
    {
        auto length = static_cast<int> (fraction * total);
        if ((total - length) % 2 != 0)
            length = juce::jmax (0, length - 1);
        return juce::Range<int>::withStartAndLength ((total - length) / 2, length);
    }

    /** Where to put a line of a whole number of pixels so that it covers whole pixels. */
    float pixelLine (float at, int thickness)
    {
        return std::floor (at) + (thickness % 2 != 0 ? 0.5f : 0.0f);
    }
}

void ZDJuce_WYX_Switch::paint (juce::Graphics& g)
{
    settlePositionsAndOrientation();

    const auto w = getWidth();
    const auto h = getHeight();
    lineThickness = static_cast<int> (lineFraction * (vertical ? w : h));

    const auto across = centredSpan (vertical ? w : h, slotAcross);
    const auto along = centredSpan (vertical ? h : w, slotAlong);
    const auto slot = (vertical ? juce::Rectangle<int> (across.getStart(), along.getStart(), across.getLength(), along.getLength())
                                : juce::Rectangle<int> (along.getStart(), across.getStart(), along.getLength(), across.getLength()))
                          .toFloat();

    g.setColour (slotColour);
    g.fillRect (slot);
    g.setColour (outlineColour);
    g.drawRect (slot, static_cast<float> (lineThickness));

    const auto cap = capArea (slot);
    juce::Path capShape;
    capShape.addRoundedRectangle (cap, static_cast<float> (cornerSize));

    if (shadowRadius > 0)
        DropShadowCache::drawForPath (g, capShape, juce::DropShadow (juce::Colour (shadowColour), shadowRadius, { 0, 1 }));

    g.setColour (slotColour);
    g.fillPath (capShape);
    paintGrip (g, cap);

    if (midiLearnMode)
        paintMidiLearnOverlay (g);
}

juce::Rectangle<float> ZDJuce_WYX_Switch::capArea (juce::Rectangle<float> slot) const
{
    const auto n = juce::jmax (1, numPositions);

    if (vertical)
    {
        // The cap centres lie between a tenth of the slot from its ends; the cap stays inside the
        // switch with room for its shadow.
        const auto c = static_cast<int> (slot.getHeight() / static_cast<float> (n));
        const auto step = std::floor (2.0f * position + 0.5f); // 0 bottom, 1 middle, 2 top
        const auto centre = slot.getY() + static_cast<float> (((1.0 - step / 2.0) * capTravel + capMargin) * slot.getHeight());
        const auto top = juce::jlimit (shadowRadius, juce::jmax (shadowRadius, getHeight() - c - 2 * shadowRadius),
                                       static_cast<int> (centre - static_cast<float> (c) / 2.0f));
        const auto x = centredSpan (getWidth(), capAcross);
        return juce::Rectangle<int> (x.getStart(), top, x.getLength(), c).toFloat();
    }

    // The end positions touch the ends of the slot; a value outside the range still leaves the
    // cap inside it.
    const auto c = static_cast<int> (slot.getWidth() / static_cast<float> (n));
    const auto step = juce::jlimit (0.0f, static_cast<float> (n - 1), value - minValue);
    const auto travel = slot.getWidth() - static_cast<float> (c);
    const auto left = static_cast<int> (slot.getX()) + (n > 1 ? juce::roundToInt (step * travel / static_cast<float> (n - 1)) : 0);
    const auto y = centredSpan (getHeight(), capAcross);
    return juce::Rectangle<int> (left, y.getStart(), c, y.getLength()).toFloat();
}

void ZDJuce_WYX_Switch::paintGrip (juce::Graphics& g, juce::Rectangle<float> cap) const
{
    // Five ridges across the cap, centred on it, evenly spaced in whole pixels.
    const auto s = static_cast<float> (shadowRadius);
    const auto d = (vertical ? cap.getHeight() : cap.getWidth()) - s;
    const auto thickness = juce::jmax (1, juce::roundToInt ((vertical ? verticalGripWidth : horizontalGripWidth) * d));
    const auto spread = (vertical ? verticalGripSpread : horizontalGripSpread) * d / gripLines;
    const auto spacing = static_cast<float> (juce::jmax (thickness + 1, juce::roundToInt (spread)));
    const auto reach = static_cast<float> (vertical ? (verticalGripEnd - verticalGripStart) * slotAcross * getWidth()
                                                    : (horizontalGripEnd - horizontalGripStart) * slotAcross * getHeight());
    const auto centre = cap.getCentre();
    const auto first = (vertical ? centre.y : centre.x) - spacing * (gripLines - 1) / 2.0f;

    g.setColour (foregroundColour);

    for (int i = 0; i < gripLines; ++i)
    {
        const auto at = pixelLine (first + spacing * static_cast<float> (i), thickness);
        const auto from = std::round ((vertical ? centre.x : centre.y) - reach / 2.0f);
        const auto to = from + std::round (reach);

        if (vertical)
            g.drawLine (from, at, to, at, static_cast<float> (thickness));
        else
            g.drawLine (at, from, at, to, static_cast<float> (thickness));
    }
}
