#pragma once

/*
    The behaviour every rotary control shares; the panels place its two drawn faces
    (ZDJuce_WYX_SmallKnob, ZDJuce_WYX_LargeKnob).

    A vertical drag moves the value: 147 pixels move it by the range maximum (upward raises it),
    a fifth as fast in fine mode (Shift at the press, or a press near the centre when the centre
    zone is on). With integer snap on, Ctrl or the right button at the press drags in whole units.
    Modifiers count only at the press. Outside MIDI-learn mode a press begins the host change
    gesture on the bound parameter and the release ends it; each drag step sends the empty
    message, on which the attachment moves the parameter. In learn mode a press marks the knob as
    the learn target and the value stays.

    Two arcs can be laid around the pointer: the linked arc (another control's amount applied to
    this one) and the secondary arc, each an offset in normalised position units from the
    current position, clamped to the ends of the scale. Message thread only.
*/

#include "ZDJuce_View.h"

#include <functional>

class ZDJuce_Knob : public ZDJuce_View
{
public:
    ZDJuce_Knob();
    ~ZDJuce_Knob() override = default;

    void mouseEnter (const juce::MouseEvent&) override {}
    void mouseExit (const juce::MouseEvent&) override {}
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    /** The plain face, for a knob without a face of its own. */
    void paint (juce::Graphics& g) override;
    void resized() override {}
    /** A half-black disc over the cap with the controller number ("--" for none). */
    void paintMidiLearnOverlay (juce::Graphics& g) override;

    void enableCentreFineZone() noexcept { centreFineZoneEnabled = true; }
    void enableIntegerSnap() noexcept { integerSnapEnabled = true; }
    /** Shows the linked arc with this offset (normalised position units) and repaints. */
    void setLinkedArcValue (float offset);
    /** Shows the secondary arc with this offset and repaints. */
    void setSecondaryArcValue (float offset);

    /** The pixels of vertical drag that move the value by the range maximum. */
    static constexpr double dragPixelsPerRange = 147.0;

    float startAngle = juce::MathConstants<float>::pi * 0.75f;
    float sweepAngle = juce::MathConstants<float>::pi * 1.5f;
    juce::Point<float> mouseDownPosition;
    float linkedArcValue = 0.0f;
    float secondaryArcValue = 0.0f;
    juce::Colour arcOverlapColour { 0x00000000 };
    bool secondaryArcVisible = false;
    juce::Colour secondaryArcColour;
    bool linkedArcVisible = false;
    int arcInset = 0;
    int arcWidth = 0;
    juce::Colour linkedArcColour;
    float capRadius = 0.0f;
    float rimWidth = 0.0f;
    float pointerHalfAngle = 14.0f;
    float pointerLength = 0.0f;
    juce::Colour pointerShadeColour { 0x00000000 };
    bool fineMode = false;
    float fineFactor = 0.2f;
    bool integerSnapEnabled = false;
    int tickInset = 0;
    bool centreFineZoneEnabled = false;
    juce::ModifierKeys mouseDownModifiers;

protected:
    /** The arc colours both faces use. */
    void useFaceArcColours();

    /** The pointer angle of a position, in radians: 0 points to 7:30, 0.5 up, 1 to 4:30. A point
        at radius r of that angle lies at (cx + r sin a, cy + r cos a). */
    static float pointerAngle (float p) noexcept;
    /** The same position as an angle of the framework's arcs (clockwise from 12 o'clock). */
    float arcAngle (float p) const noexcept;
    static juce::Point<float> pointAt (juce::Point<float> centre, float radius, float angle) noexcept;

    /** Twelve scalloped notches around the centre, at position 0; notchFactor sets their size
        against the knob's width. notchRotation turns them with the value. */
    void buildNotchPath (juce::Path& path, float notchFactor) const;
    juce::AffineTransform notchRotation() const noexcept;
    /** The notch ring stroked 0.02 x width wide in light grey, lit from above: brightness
        brightnessTop at the top edge falling to brightnessBottom at 0.65 x height. The stroke's
        outline is kept in outline and built again only when the knob's geometry changes. */
    void paintNotchRing (juce::Graphics& g, juce::Path& outline, float notchFactor, float brightnessTop,
                         float brightnessBottom);
    /** The cap: three concentric discs (the cap colour, a faint grey sheen, then the cap colour
        darkening to black at the bottom from gradientStart); capRadius keeps the innermost. */
    void paintCapRings (juce::Graphics& g, juce::Point<float> centre, juce::Colour cap, juce::Point<float> gradientStart);

    static float fractionOf (double fraction, int size) noexcept { return static_cast<float> (fraction * size); }
    static juce::Path circle (juce::Point<float> centre, float radius);

    /** Strokes the linked and secondary arcs (those visible and, with skipZeroOffsets, those with
        an offset), building them into the two given paths. */
    void paintValueArcs (juce::Graphics& g, juce::Path& linkedArc, juce::Path& secondaryArc,
                         bool skipZeroOffsets) const;

private:
    void beginHostGesture();
    void endHostGesture();
    bool pressIsInCentreZone (juce::Point<float> press) const;
    /** The value a drag points at, unrounded. */
    float dragTarget (const juce::MouseEvent& e) const;
    /** The whole position a drag points at on a stepped (integer) knob. */
    float steppedDragTarget (const juce::MouseEvent& e) const;
    /** The change of value a drag asks for: the range maximum per dragPixelsPerRange, upward
        positive, scaled down in fine mode. */
    float dragDistance (const juce::MouseEvent& e) const;

    juce::Point<float> notchCentre() const noexcept;

    /** What the notch ring's outline was built for. */
    struct NotchRingShape
    {
        int width = 0, height = 0;
        float notchFactor = 0.0f, tickInset = 0.0f, rimWidth = 0.0f, pointerLength = 0.0f, strokeWidth = 0.0f;
        bool operator== (const NotchRingShape&) const = default;
    };

    /** The ring outline of a geometry, built by build unless a knob of the same geometry drew
        it lately. Message thread only. */
    static const juce::Path& sharedNotchOutline (const NotchRingShape& shape, const std::function<juce::Path()>& build);

    /** The current press began a host gesture, which its release ends. */
    bool gestureOpen = false;
    NotchRingShape notchRingShape;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZDJuce_Knob)
};
