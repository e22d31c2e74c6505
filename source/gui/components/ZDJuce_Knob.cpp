/*
 * Implements the knob's drag input and its drawing helpers. A press, unless the knob is locked or
 * learning, opens the host gesture and records the position, value and modifiers. Each drag turns
 * vertical distance into a plain, stepped or truncated target, sets it and sends the empty
 * message. mouseUp ends the gesture, paired through gestureOpen. paint draws a shadowed disc with
 * a pointer line. Faces built on it use the notch ring, whose outline is kept per geometry in a
 * table shared by all knobs and rotated by position; the cap rings, drawn through KnobLayerCache;
 * and the linked and secondary value arcs.
 */
#include "ZDJuce_Knob.h"

#include "DropShadowCache.h"
#include "KnobLayerCache.h"
#include "core/ParameterUndoManager.h"

#include <array>
#include <cmath>
#include <utility>

namespace
{
    constexpr juce::uint32 shadowColour = 0x90000000;
    constexpr juce::uint32 overlapArcColour = 0xd900ff4c;
    constexpr juce::uint32 secondaryColour = 0xff00b2ff;
    constexpr juce::uint32 linkedColour = 0xffecf014;

    constexpr double centreZoneFraction = 0.18;
    constexpr float overlayOpacity = 0.5f;
    constexpr double overlayFontFraction = 0.25;

    constexpr int notchCount = 12;
    constexpr size_t sharedOutlineCount = 8;
    constexpr float notchFirstDegrees = 15.0f;
    constexpr float notchStepDegrees = 30.0f;
    constexpr double notchRingFraction = 0.43;
    constexpr float notchHalfWidth = 0.3f;
    constexpr float notchHalfDepth = 0.5f;

    constexpr juce::uint32 notchGrey = 0xffd3d3d3;
    constexpr juce::uint32 sheenGrey = 0xff808080;
    constexpr float sheenAlpha = 0.3f;
    constexpr double ringStrokeFraction = 0.02;
    constexpr double notchGradientBottom = 0.65;
    constexpr double capFraction = 0.38;
    constexpr double sheenStepFraction = 0.01;
    constexpr double capStepFraction = 0.005;

    constexpr float degreesOfTravel = 270.0f;
    constexpr float degreesAtZero = 45.0f;

    /** An arc offset that is not a number counts as none. */
    float finiteOr0 (float offset) noexcept { return std::isfinite (offset) ? offset : 0.0f; }

    /** How far (in pixels at a pixel scale of one) a notch's chords may stray from its ellipse. */
    constexpr float notchChordDeviation = 0.01f;
    constexpr float notchLargestStep = 0.5f;

    /** Path::addCentredArc with as few chords as keep within notchChordDeviation of the ellipse:
        the framework steps every 0.05 radians, which on a notch a few pixels wide gives chords
        far below a pixel and a ring outline of thousands of points. */
    void addNotchArc (juce::Path& path, juce::Point<float> centre, float radiusX, float radiusY, float rotation,
                      float fromRadians, float toRadians, bool startAsNewSubPath)
    {
        // A zero or negative radius adds no point at all for this arc.
        if (radiusX <= 0.0f || radiusY <= 0.0f)
            return;

        // A chord over angle θ strays about r·θ²/8 from the curve, so θ = sqrt(8d / r). A radius
        // of 4 gives about 0.141 rad, so a half turn takes 23 chords; tiny radii are capped at 0.5
        // rad.
        const auto step = juce::jmin (notchLargestStep, std::sqrt (8.0f * notchChordDeviation / juce::jmax (radiusX, radiusY)));
        // There is at least one step, so even a zero sweep adds its end point.
        const auto steps = juce::jmax (1, static_cast<int> (std::ceil (std::abs (toRadians - fromRadians) / step)));
        const auto turn = juce::AffineTransform::rotation (rotation, centre.x, centre.y);
        const auto pointAtAngle = [&] (float a) { return centre.getPointOnCircumference (radiusX, radiusY, a).transformedBy (turn); };

        // Only the first notch starts a subpath. Later ones join with a line from the previous
        // notch's end, so all notches form one outline that closeSubPath ends.
        if (startAsNewSubPath)
            path.startNewSubPath (pointAtAngle (fromRadians));
        else
            path.lineTo (pointAtAngle (fromRadians));

        for (int i = 1; i <= steps; ++i)
            path.lineTo (pointAtAngle (fromRadians + (toRadians - fromRadians) * static_cast<float> (i) / static_cast<float> (steps)));
    }
}

ZDJuce_Knob::ZDJuce_Knob()
{
    // The painted knob is cached as an image and only redrawn after a repaint.
    setBufferedToImage (true);
}

void ZDJuce_Knob::useFaceArcColours()
{
    arcOverlapColour = juce::Colour (overlapArcColour);
    secondaryArcColour = juce::Colour (secondaryColour);
    linkedArcColour = juce::Colour (linkedColour);
}

void ZDJuce_Knob::setLinkedArcValue (float offset)
{
    // A zero offset still makes the arc visible. It is hidden only when paintValueArcs is asked to
    // skip zero offsets.
    linkedArcValue = finiteOr0 (offset);
    linkedArcVisible = true;
    repaint();
}

void ZDJuce_Knob::setSecondaryArcValue (float offset)
{
    secondaryArcValue = finiteOr0 (offset);
    secondaryArcVisible = true;
    repaint();
}

//==============================================================================
void ZDJuce_Knob::mouseDown (const juce::MouseEvent& e)
{
    if (locked)
        return;

    // In learn mode a press only marks the knob. No gesture opens and nothing is recorded, so
    // drags target the current value.
    if (midiLearnMode)
    {
        markLearnTarget();
        return;
    }

    beginHostGesture();
    mouseDownPosition = e.position;
    valueAtMouseDown = value;
    mouseDownModifiers = e.mods;
    // Fine mode is fixed at the press and holds for the whole drag.
    fineMode = e.mods.isShiftDown() || (centreFineZoneEnabled && pressIsInCentreZone (e.position));
}

void ZDJuce_Knob::mouseDrag (const juce::MouseEvent& e)
{
    if (locked)
        return;

    // The press's modifiers decide snapping, not the ones held during the drag. Snapping takes
    // precedence over stepping.
    const bool snap = integerSnapEnabled
                      && (mouseDownModifiers.isCtrlDown() || mouseDownModifiers.isRightButtonDown());

    if (snap)
        setValue (std::trunc (juce::jlimit (minValue, maxValue, dragTarget (e))));
    else if (! continuous)
        setValue (juce::jlimit (minValue, maxValue, steppedDragTarget (e)));
    else
        setValue (juce::jlimit (minValue, maxValue, dragTarget (e)));

    // In learn mode too: the attachment then records the knob as the one touched.
    sendActionMessage ({});
}

void ZDJuce_Knob::mouseUp (const juce::MouseEvent&)
{
    // A gesture this press began is ended even when the lock or learn mode came on meanwhile.
    endHostGesture();

    if (locked)
        return;

    if (midiLearnMode)
    {
        sendActionMessage ({});
        return;
    }

    fineMode = false;
}

void ZDJuce_Knob::beginHostGesture()
{
    // What changed a moment ago (another control, a display) stays in its own step; the turn's
    // values join the new one as they come (GUIAttachment).
    {
        const ParameterUndoManager::Edit gestureStart { undoManager };
    }

    // gestureOpen is set only when a gesture really began, so endHostGesture never ends one that
    // was not opened here.
    if (attachment != nullptr)
    {
        attachment->beginGesture();
        gestureOpen = true;
    }
}

void ZDJuce_Knob::endHostGesture()
{
    // Clearing the flag first makes a second end, or an end without a begin, do nothing.
    if (std::exchange (gestureOpen, false) && attachment != nullptr)
        attachment->endGesture();
}

bool ZDJuce_Knob::pressIsInCentreZone (juce::Point<float> press) const
{
    const juce::Point<float> centre (static_cast<float> (getWidth() / 2), static_cast<float> (getHeight() / 2));
    // The zone is a circle of 18% of the width around the integer-halved centre: 10.8 pixels on a
    // 60-pixel knob.
    return press.getDistanceFrom (centre) <= static_cast<float> (centreZoneFraction * getWidth());
}

float ZDJuce_Knob::dragTarget (const juce::MouseEvent& e) const
{
    // Learn mode never moves the value, whatever modifiers a press left behind.
    if (midiLearnMode)
        return value;

    return valueAtMouseDown + dragDistance (e);
}

float ZDJuce_Knob::steppedDragTarget (const juce::MouseEvent& e) const
{
    if (midiLearnMode)
        return value;

    // Whole positions from the one at the press, the distance rounded to the nearest position:
    // a drag moves as many positions up as the same drag moves down, and about a position's
    // share of the travel moves one.
    return std::round (valueAtMouseDown) + std::round (dragDistance (e));
}

float ZDJuce_Knob::dragDistance (const juce::MouseEvent& e) const
{
    // dragPixelsPerRange pixels of upward drag move the value by maxValue, scaled by fineFactor in
    // fine mode.
    const auto delta = static_cast<float> ((mouseDownPosition.y - e.position.y) / dragPixelsPerRange * maxValue);
    return fineMode ? delta * fineFactor : delta;
}

//==============================================================================
float ZDJuce_Knob::pointerAngle (float p) noexcept
{
    // Position 0 gives -45 degrees and 1 gives -315 degrees, the negative of the rotation
    // notchRotation applies.
    return juce::degreesToRadians (-degreesOfTravel * p - degreesAtZero);
}

float ZDJuce_Knob::arcAngle (float p) const noexcept
{
    // Adding a quarter turn moves paint's angle, measured from 3 o'clock, into addCentredArc's,
    // measured clockwise from 12 o'clock. This way an arc starts where the pointer points.
    return p * sweepAngle + startAngle + juce::MathConstants<float>::halfPi;
}

juce::Point<float> ZDJuce_Knob::pointAt (juce::Point<float> centre, float radius, float angle) noexcept
{
    // With sin for x and cos for y, angle 0 lies straight below the centre and a quarter turn lies
    // to its right.
    return { centre.x + radius * std::sin (angle), centre.y + radius * std::cos (angle) };
}

void ZDJuce_Knob::buildNotchPath (juce::Path& path, float notchFactor) const
{
    const auto w = static_cast<double> (getWidth());
    const auto r0 = static_cast<float> (notchRingFraction * w);
    const auto g = r0 * notchFactor;
    // For example, at width 60 r0 is 25.8. With notchFactor 0.1, g is 2.58, and a tick inset of 2,
    // rim 1 and pointer 3 give r = 25.8 - 6 - 0.86 = 18.94.
    const auto r = r0 - static_cast<float> (tickInset) - rimWidth - pointerLength - g / 3.0f;
    const auto centre = notchCentre();

    path.clear();

    for (int k = 0; k < notchCount; ++k)
    {
        // The twelve notches sit at 15, 45, …, 345 degrees.
        const auto m = notchFirstDegrees + notchStepDegrees * static_cast<float> (k);
        const auto notchCentre = pointAt (centre, r, juce::degreesToRadians (m));
        // Each notch is the π to 2π half of an ellipse 0.3g by 0.5g, turned by 90 degrees minus
        // its position angle.
        addNotchArc (path, notchCentre, notchHalfWidth * g, notchHalfDepth * g, juce::degreesToRadians (90.0f - m),
                     juce::MathConstants<float>::pi, juce::MathConstants<float>::twoPi, k == 0);
    }

    path.closeSubPath();
}

juce::Point<float> ZDJuce_Knob::notchCentre() const noexcept
{
    return { static_cast<float> (getWidth() / 2.0), static_cast<float> (getHeight() / 2.0) };
}

juce::AffineTransform ZDJuce_Knob::notchRotation() const noexcept
{
    const auto centre = notchCentre();
    // Position 0 turns the ring 45 degrees and position 1 turns it 315 degrees.
    return juce::AffineTransform::rotation (juce::degreesToRadians (degreesOfTravel * position + degreesAtZero),
                                            centre.x, centre.y);
}

juce::Path ZDJuce_Knob::circle (juce::Point<float> centre, float radius)
{
    juce::Path p;
    p.addEllipse (juce::Rectangle<float> (2.0f * radius, 2.0f * radius).withCentre (centre));
    return p;
}

void ZDJuce_Knob::paintNotchRing (juce::Graphics& g, juce::Path& outline, float notchFactor, float brightnessTop,
                                  float brightnessBottom)
{
    // The ring's outline depends only on the geometry; the value turns it.
    const auto strokeWidth = fractionOf (ringStrokeFraction, getWidth());
    // The shape holds every input of the outline, so a change in size, inset, rim, pointer, factor
    // or stroke rebuilds it.
    const NotchRingShape shape { getWidth(), getHeight(), notchFactor, static_cast<float> (tickInset), rimWidth,
                                 pointerLength, strokeWidth };

    if (shape != notchRingShape || outline.isEmpty())
    {
        // The lambda runs only when no table entry matches. The returned reference is copied into
        // outline, so a later overwrite of that entry leaves this knob's copy intact.
        outline = sharedNotchOutline (shape, [&]
        {
            juce::Path ring, stroked;
            buildNotchPath (ring, notchFactor);
            juce::PathStrokeType (strokeWidth).createStrokedPath (stroked, ring);
            return stroked;
        });
        notchRingShape = shape;
    }

    const juce::Colour light (notchGrey);
    const auto x = static_cast<float> (getWidth()) / 2.0f;
    g.setGradientFill (juce::ColourGradient (light.withBrightness (brightnessTop), x, 0.0f, light.withBrightness (brightnessBottom),
                                             x, fractionOf (notchGradientBottom, getHeight()), false));
    // Only the outline is rotated. The gradient stays vertical, running from brightnessTop at y 0
    // to brightnessBottom at 65% of the height.
    g.fillPath (outline, notchRotation());
}

const juce::Path& ZDJuce_Knob::sharedNotchOutline (const NotchRingShape& shape, const std::function<juce::Path()>& build)
{
    // The outlines of the last few geometries: the knobs of a panel share a few sizes, so after
    // a resize the first knob of each size builds the outline and the others copy it.
    static std::array<std::pair<NotchRingShape, juce::Path>, sharedOutlineCount> outlines;
    // next rotates over the eight slots, so a ninth distinct geometry overwrites the oldest entry.
    // The table is shared by every knob.
    static size_t next = 0;

    // An entry whose outline came out empty never matches, so that geometry is rebuilt on every
    // call.
    for (const auto& [knownShape, knownOutline] : outlines)
        if (knownShape == shape && ! knownOutline.isEmpty())
            return knownOutline;

    auto& entry = outlines[next];
    next = (next + 1) % outlines.size();
    entry = { shape, build() };
    return entry.second;
}

void ZDJuce_Knob::paintCapRings (juce::Graphics& g, juce::Point<float> centre, juce::Colour cap,
                                 juce::Point<float> gradientStart)
{
    const auto w = getWidth();
    // For example, at w 100 with rim 2 and pointer 4 the radii are 32, 31 and 30.5. capRadius
    // keeps the innermost one.
    const auto outer = fractionOf (capFraction, w) - rimWidth - pointerLength;
    const auto sheen = outer - fractionOf (sheenStepFraction, w);
    const auto inner = sheen - fractionOf (capStepFraction, w);
    capRadius = inner;

    // The key covers the colour, centre, gradient start and outer radius, so a change in any of
    // them draws a fresh layer.
    const auto key = "cap " + cap.toString() + " " + juce::String (centre.x) + " " + juce::String (centre.y) + " "
                     + juce::String (gradientStart.x) + " " + juce::String (gradientStart.y) + " " + juce::String (outer);
    KnobLayerCache::draw (g, *this, key, [&] (juce::Graphics& layer)
    {
        layer.setColour (cap);
        layer.fillPath (circle (centre, outer));

        layer.setColour (juce::Colour (sheenGrey).withAlpha (sheenAlpha));
        layer.fillPath (circle (centre, sheen));

        layer.setGradientFill (juce::ColourGradient (cap, gradientStart, juce::Colours::black,
                                                     { centre.x, static_cast<float> (getHeight()) }, false));
        layer.fillPath (circle (centre, inner));
    });
}

void ZDJuce_Knob::paintValueArcs (juce::Graphics& g, juce::Path& linkedArc, juce::Path& secondaryArc,
                                  bool skipZeroOffsets) const
{
    // The paths are cleared first, so a caller gets empty paths when no arc is drawn.
    linkedArc.clear();
    secondaryArc.clear();

    const bool linkedOn = linkedArcVisible && ! (skipZeroOffsets && linkedArcValue == 0.0f);
    const bool secondaryOn = secondaryArcVisible && ! (skipZeroOffsets && secondaryArcValue == 0.0f);

    if (! linkedOn && ! secondaryOn)
        return;

    const juce::Point<float> centre (static_cast<float> (getWidth()) / 2.0f, static_cast<float> (getHeight()) / 2.0f);
    const auto radius = static_cast<float> (getHeight()) / 2.0f - static_cast<float> (arcInset);
    const juce::PathStrokeType stroke (static_cast<float> (arcWidth), juce::PathStrokeType::mitered,
                                       juce::PathStrokeType::butt);

    const auto build = [&] (juce::Path& arc, float offset)
    {
        // The end is clamped to the knob's travel: position 0.8 with offset 0.5 ends at 1.0.
        const auto end = juce::jlimit (0.0f, 1.0f, position + offset);
        arc.addCentredArc (centre.x, centre.y, radius, radius, 0.0f, arcAngle (position), arcAngle (end), true);
    };
    const auto stroke1 = [&] (const juce::Path& arc, juce::Colour colour)
    {
        g.setColour (colour);
        g.strokePath (arc, stroke);
    };

    if (linkedOn)
        build (linkedArc, linkedArcValue);
    if (secondaryOn)
        build (secondaryArc, secondaryArcValue);

    // Arcs with a zero or opposite offset are drawn independently, the secondary arc over the
    // linked one.
    const bool sameWay = linkedOn && secondaryOn
                         && ((linkedArcValue > 0.0f && secondaryArcValue > 0.0f)
                             || (linkedArcValue < 0.0f && secondaryArcValue < 0.0f));

    if (! sameWay)
    {
        if (linkedOn)
            stroke1 (linkedArc, linkedArcColour);
        if (secondaryOn)
            stroke1 (secondaryArc, secondaryArcColour);
        return;
    }

    // Where both arcs run the same way the longer one is drawn whole and the shorter one over it
    // in the overlap colour; on a tie the secondary arc goes first.
    if (std::abs (linkedArcValue) > std::abs (secondaryArcValue))
    {
        stroke1 (linkedArc, linkedArcColour);
        stroke1 (secondaryArc, arcOverlapColour);
    }
    else
    {
        stroke1 (secondaryArc, secondaryArcColour);
        stroke1 (linkedArc, arcOverlapColour);
    }
}

//==============================================================================
void ZDJuce_Knob::paint (juce::Graphics& g)
{
    // The shadow sits at shadowRadius inside the bounds, and the body a line thickness further in.
    const auto inset = static_cast<float> (shadowRadius);
    const auto thickness = static_cast<float> (lineThickness);
    const auto area = getLocalBounds().toFloat();

    if (shadowRadius > 0)
    {
        juce::Path shadowShape;
        shadowShape.addEllipse (area.reduced (inset));
        DropShadowCache::drawForPath (g, shadowShape, juce::DropShadow (juce::Colour (shadowColour), shadowRadius, {}));
    }

    const auto body = area.reduced (inset + thickness);
    g.setColour (backgroundColour);
    g.fillEllipse (body);
    g.setColour (outlineColour);
    g.drawEllipse (body, thickness);

    const auto half = static_cast<float> (getHeight()) / 2.0f;
    const juce::Point<float> centre (half, half);
    g.setColour (foregroundColour);
    // The start and sweep angles run clockwise from 3 o'clock.
    const auto angle = position * sweepAngle + startAngle;
    // For example, at height 50 with a shadow of 4 the pointer reaches 21 pixels from the centre.
    const auto reach = half - inset;
    g.drawLine ({ centre, centre + juce::Point<float> (reach * std::cos (angle), reach * std::sin (angle)) }, thickness);

    if (midiLearnMode)
        paintMidiLearnOverlay (g);
}

void ZDJuce_Knob::paintMidiLearnOverlay (juce::Graphics& g)
{
    const auto w = getWidth();
    const auto h = getHeight();
    // For example, at width 60 with a shadow of 4 the reach is 26 minus tickInset and
    // pointerLength.
    const auto reach = static_cast<int> (static_cast<int> ((w - 2 * shadowRadius) * 0.5) - tickInset - pointerLength);
    // On a small face this comes out slightly negative; the disc is the circle of its magnitude.
    const auto radius = static_cast<float> (std::abs (reach - arcInset));

    g.setColour (juce::Colours::black.withAlpha (overlayOpacity));
    g.fillEllipse (juce::Rectangle<float> (2.0f * radius, 2.0f * radius)
                       .withCentre ({ static_cast<float> (w / 2), static_cast<float> (h / 2) }));

    // The learn text is sized at a quarter of the width.
    paintLearnText (g, centredLearnTextBox(), static_cast<float> (overlayFontFraction * w));
}
