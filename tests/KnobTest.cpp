#include "ControlTestRig.h"
#include "gui/components/ZDJuce_WYX_LargeKnob.h"
#include "gui/components/ZDJuce_WYX_SmallKnob.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace vym::test;

namespace
{
constexpr float knobSize = 100.0f;
const juce::Point<float> pressPoint { 50.0f, 90.0f }; // off the centre zone

/** Presses, drags up by pixels (down when negative) and releases. */
void dragKnob (ZDJuce_Knob& knob, float pixels, juce::ModifierKeys atPress, juce::ModifierKeys whileDragging,
               juce::Point<float> press = pressPoint)
{
    knob.mouseDown (mouseAt (knob, press, atPress));
    knob.mouseDrag (mouseAt (knob, press.translated (0.0f, -pixels * 0.5f), whileDragging));
    knob.mouseDrag (mouseAt (knob, press.translated (0.0f, -pixels), whileDragging));
    knob.mouseUp (mouseAt (knob, press.translated (0.0f, -pixels), whileDragging));
}

void configure (ZDJuce_Knob& knob, float start, float end, float initial)
{
    knob.setBounds (0, 0, static_cast<int> (knobSize), static_cast<int> (knobSize));
    knob.minValue = start;
    knob.maxValue = end;
    knob.setValue (initial);
}
} // namespace

TEST (Knob, DragTravel)
{
    // 147 pixels move the value by the range maximum (a fifth of that with Shift at the press);
    // drags are clamped to the range; integer knobs move by the distance rounded to whole units.
    const struct { float start, end, initial; bool integer; float pixels; juce::ModifierKeys mods; float expected; } cases[] = {
        { 0, 1, 0, false, 147, leftButton, 1 },
        { 0, 1, 0, false, 73.5f, leftButton, 0.5f },
        { 0, 1, 0, false, 735, withShift, 1 },
        { 0, 1, 0, false, 147, withShift, 0.2f },
        { 0, 1, 0.5f, false, 400, leftButton, 1 },
        { 0, 1, 0.5f, false, -400, leftButton, 0 },
        { -24, 24, 0, false, 147, leftButton, 24 },
        { -24, 24, -24, false, 147, leftButton, 0 }, // the whole travel takes 294 pixels
        { -24, 24, -24, false, 294, leftButton, 24 },
        { 0, 4, 0, true, 147, leftButton, 4 },
        { 0, 4, 0, true, 107, leftButton, 3 },      // 2.91 -> 3
        { -24, 24, 0, true, -22.6625f, leftButton, -4 }, // -3.7 -> -4
        { 0, 4, 0, true, 18, leftButton, 0 },       // 0.49 -> 0
    };

    for (const auto& c : cases)
    {
        ZDJuce_WYX_SmallKnob knob;
        configure (knob, c.start, c.end, c.initial);
        knob.continuous = ! c.integer;
        dragKnob (knob, c.pixels, c.mods, c.mods);
        EXPECT_NEAR (knob.value, c.expected, 1e-4f) << c.start << ".." << c.end << " from " << c.initial
                                                    << " by " << c.pixels << " px";
        EXPECT_FALSE (knob.fineMode) << "a release ends fine mode";
    }
}

TEST (Knob, AStepMovesTheSamePositionsUpAndDown)
{
    // Stepped knobs as the arpeggiator has them: STATE 0..3, OCTAVES -3..+3, RATE 0..13. A
    // position's share of the travel is 147 / maximum pixels (49 for STATE and OCTAVES).
    const struct { const char* name; float start, end, initial; } knobs[] = {
        { "STATE", 0, 3, 1 }, { "OCTAVES", -3, 3, 0 }, { "RATE", 0, 13, 6 },
    };

    for (const auto& k : knobs)
    {
        const auto share = 147.0f / k.end;

        for (const auto shares : { 0.3f, 0.6f, 0.8f, 1.0f, 1.3f, 1.6f, 2.0f })
        {
            const auto pixels = shares * share;
            const auto positions = std::round (shares);
            float moved[2] {};

            if (k.initial - positions < k.start || k.initial + positions > k.end)
                continue; // the range would stop it

            for (const int direction : { 1, -1 })
            {
                ZDJuce_WYX_SmallKnob knob;
                configure (knob, k.start, k.end, k.initial);
                knob.continuous = false;
                dragKnob (knob, direction * pixels, leftButton, leftButton);
                moved[direction > 0 ? 0 : 1] = std::abs (knob.value - k.initial);
            }

            EXPECT_EQ (moved[0], positions) << k.name << ": up by " << shares << " of a position's share";
            EXPECT_EQ (moved[1], positions) << k.name << ": down by " << shares << " of a position's share";
        }
    }
}

TEST (Knob, IntegerSnapOnlyWhenHeldAtThePress)
{
    const float toMinus3_7 = -3.7f / 24.0f * 147.0f;
    const struct { bool enabled; juce::ModifierKeys atPress, whileDragging; float expected; } cases[] = {
        { true, withCtrl, withCtrl, -3 },
        { true, rightButton, rightButton, -3 },
        { true, withCtrl, leftButton, -3 },   // released during the drag: still snapping
        { true, leftButton, withCtrl, -3.7f }, // pressed only after the press: no snap
        { false, withCtrl, withCtrl, -3.7f },
    };

    for (const auto& c : cases)
    {
        ZDJuce_WYX_LargeKnob knob;
        configure (knob, -24, 24, 0);
        if (c.enabled)
            knob.enableIntegerSnap();
        dragKnob (knob, toMinus3_7, c.atPress, c.whileDragging);
        EXPECT_NEAR (knob.value, c.expected, 1e-4f) << "snap " << c.enabled << ", ctrl at press "
                                                    << c.atPress.isCtrlDown() << ", right " << c.atPress.isRightButtonDown();
    }
}

TEST (Knob, CentreFineZone)
{
    // The zone reaches 0.18 x width from the centre (integer halves of the size).
    const struct { int width; bool enabled; float offset; juce::ModifierKeys mods; bool fine; } cases[] = {
        { 100, true, 18.0f, leftButton, true },
        { 100, true, 19.0f, leftButton, false },
        { 100, true, 19.0f, withShift, true },
        { 101, true, 18.0f, leftButton, true },  // centre 50, zone 18.18
        { 101, true, 19.0f, leftButton, false },
        { 100, false, 0.0f, leftButton, false },
    };

    for (const auto& c : cases)
    {
        ZDJuce_WYX_SmallKnob knob;
        knob.setBounds (0, 0, c.width, c.width);
        knob.setValue (0.0f);
        if (c.enabled)
            knob.enableCentreFineZone();

        const juce::Point<float> press (static_cast<float> (c.width / 2) + c.offset, static_cast<float> (c.width / 2));
        knob.mouseDown (mouseAt (knob, press, c.mods));
        EXPECT_EQ (knob.fineMode, c.fine) << "width " << c.width << ", " << c.offset << " px from the centre";
        knob.mouseDrag (mouseAt (knob, press.translated (0.0f, -147.0f), c.mods));
        EXPECT_NEAR (knob.value, c.fine ? 0.2f : 1.0f, 1e-5f);
        knob.mouseUp (mouseAt (knob, press, c.mods));
    }
}

TEST (Knob, GestureAroundADragAndTheHostFollows)
{
    ZDJuce_WYX_SmallKnob knob;
    configure (knob, 0, 1, 0.25f);
    BoundParameter bound (knob, 0.0f, 1.0f, 0.25f);

    knob.mouseDown (mouseAt (knob, pressPoint));
    EXPECT_EQ (texts (bound.events), Texts ({ "begin" }));
    knob.mouseDrag (mouseAt (knob, pressPoint.translated (0.0f, -14.7f)));
    pumpMessages(); // the attachment reads the knob when the message arrives
    knob.mouseDrag (mouseAt (knob, pressPoint.translated (0.0f, -29.4f)));
    pumpMessages();
    knob.mouseUp (mouseAt (knob, pressPoint.translated (0.0f, -29.4f)));
    pumpMessages();

    EXPECT_EQ (texts (bound.events), Texts ({ "begin", "value", "value", "end" }));
    EXPECT_EQ (texts (bound.messages()), Texts ({ "", "" }));
    EXPECT_NEAR (bound.hostValue(), 0.45f, 1e-5f);
}

TEST (Knob, LearnModeAndLockKeepValueAndHost)
{
    struct Case { bool learn, locked; bool marked; juce::StringArray messages; };
    const Case cases[] = {
        { true, false, true, { "", "", "" } }, // two drag steps and the release
        { false, true, false, {} },
        { true, true, false, {} },
    };

    for (const auto& c : cases)
    {
        ZDJuce_WYX_LargeKnob knob;
        configure (knob, 0, 1, 0.5f);
        BoundParameter bound (knob, 0.0f, 1.0f, 0.5f);

        // A press with Shift just before learn mode came on leaves nothing behind.
        knob.mouseDown (mouseAt (knob, pressPoint, withShift));
        knob.mouseUp (mouseAt (knob, pressPoint, withShift));
        pumpMessages();
        bound.events.clear();

        knob.midiLearnMode = c.learn;
        knob.locked = c.locked;
        for (int press = 0; press < 2; ++press) // the second press leaves the mark as it is
        {
            knob.mouseDown (mouseAt (knob, pressPoint, withShift));
            EXPECT_EQ (knob.learnTarget, c.marked);
        }
        dragKnob (knob, 100.0f, withShift, withShift);
        pumpMessages();

        EXPECT_FLOAT_EQ (knob.value, 0.5f) << "learn " << c.learn << ", locked " << c.locked;
        EXPECT_TRUE (bound.events.isEmpty()) << bound.events.joinIntoString (" ");
        EXPECT_EQ (texts (bound.messages()), texts (c.messages));
        EXPECT_EQ (knob.learnTarget, c.marked);
    }
}

TEST (Knob, WithoutAttachmentStillMoves)
{
    ZDJuce_WYX_SmallKnob knob;
    configure (knob, 0, 1, 0);
    dragKnob (knob, 147.0f, leftButton, leftButton);
    EXPECT_FLOAT_EQ (knob.value, 1.0f);
}

namespace
{
/** A small knob in a shown parent: painted as a window paints it, from the knob's kept image
    while that image is valid. */
struct ShownKnob
{
    ShownKnob()
    {
        parent.setSize (60, 60);
        knob.setBounds (0, 0, 60, 60);
        parent.addAndMakeVisible (knob);
    }

    juce::Image picture() { return renderOnPanel (parent); }

    juce::Component parent;
    ZDJuce_WYX_SmallKnob knob;
};

int differingPixels (const juce::Image& a, const juce::Image& b)
{
    int n = 0;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            n += a.getPixelAt (x, y) != b.getPixelAt (x, y) ? 1 : 0;
    return n;
}
} // namespace

TEST (Knob, RefreshLinkedDisplays)
{
    struct Case { bool second; bool skew; float expected; };
    const Case cases[] = {
        { false, false, 0.5f },
        { true, false, 0.5f },
        { true, true, 0.125f }, // the skewed value is what the parameter holds
    };

    for (const auto& c : cases)
    {
        ZDJuce_WYX_SmallKnob source;
        ShownKnob first, second;
        if (c.skew)
            source.setSkew();
        source.value = 0.0f;
        source.setValue (0.5f);
        source.firstLinkedKnob = &first.knob;
        if (c.second)
            source.secondLinkedKnob = &second.knob;

        // Painted once before: what the screen shows afterwards must be drawn anew.
        const auto before = first.picture();
        second.picture();
        source.refreshLinkedDisplays();
        EXPECT_TRUE (first.knob.linkedArcVisible);
        EXPECT_FLOAT_EQ (first.knob.linkedArcValue, c.expected);
        EXPECT_EQ (second.knob.linkedArcVisible, c.second);
        EXPECT_FLOAT_EQ (second.knob.linkedArcValue, c.second ? c.expected : 0.0f);

        ShownKnob fresh;
        fresh.knob.setLinkedArcValue (c.expected);
        EXPECT_GT (differingPixels (before, fresh.picture()), 0);
        EXPECT_EQ (differingPixels (first.picture(), fresh.picture()), 0) << "skew " << c.skew;
        if (c.second)
        {
            EXPECT_EQ (differingPixels (second.picture(), fresh.picture()), 0) << "skew " << c.skew;
        }
    }

    ZDJuce_WYX_SmallKnob unlinked; // no links: nothing to do, nothing to crash on
    unlinked.refreshLinkedDisplays();
}

TEST (Knob, PressureTargetsAreNumberedOneToSix)
{
    ZDJuce_WYX_SmallKnob amount, target;
    for (const int number : { -1, 0, 7 })
    {
        amount.setPressureTarget (number, &target);
        EXPECT_EQ (amount.getPressureTarget (number), nullptr);
    }
    amount.setPressureTarget (6, &target);
    EXPECT_EQ (amount.getPressureTarget (6), &target);
    EXPECT_EQ (amount.getPressureTarget (1), nullptr);
}

//==============================================================================
namespace
{
enum class Hue { linked, secondary, overlap, none };

/** Which arc colour a pixel shows: yellow, sky blue, green, or none of them. */
Hue hueOf (juce::Colour c)
{
    const auto r = c.getRed(), gr = c.getGreen(), b = c.getBlue();
    if (r > 180 && gr > 180 && b < 90)
        return Hue::linked;
    if (b > 180 && r < 80)
        return Hue::secondary;
    if (gr > 180 && r < 80 && b < 120)
        return Hue::overlap;
    return Hue::none;
}

/** The pixel on the arcs' circle of a large knob at a position of the scale (may lie beyond it). */
juce::Colour arcPixel (const juce::Image& image, const ZDJuce_WYX_LargeKnob& knob, float p)
{
    const auto radius = static_cast<float> (knob.getHeight()) / 2.0f - static_cast<float> (knob.arcInset);
    const auto angle = juce::degreesToRadians (225.0f + 270.0f * p); // clockwise from 12 o'clock
    const auto c = knob.getLocalBounds().getCentre().toFloat();
    return image.getPixelAt (juce::roundToInt (c.x + radius * std::sin (angle)),
                             juce::roundToInt (c.y - radius * std::cos (angle)));
}
} // namespace

TEST (Knob, ValueArcs)
{
    // Samples stay clear of the pointer; positions beyond 1 or below 0 lie in the gap of the scale.
    const struct { float position, linked, secondary, sample; Hue expected; } cases[] = {
        { 0.8f, 0.3f, 0.0f, 0.95f, Hue::linked },
        { 0.8f, 0.3f, 0.0f, 1.06f, Hue::none },     // clamped at the end of the scale
        { 0.3f, -0.2f, 0.0f, 0.15f, Hue::linked },
        { 0.3f, -0.2f, 0.0f, 0.05f, Hue::none },
        { 0.3f, 0.0f, 0.0f, 0.4f, Hue::none },      // no offsets, no arcs
        { 0.3f, 0.4f, 0.15f, 0.4f, Hue::overlap },  // the shorter arc over the longer one
        { 0.3f, 0.4f, 0.15f, 0.6f, Hue::linked },
        { 0.3f, 0.15f, 0.4f, 0.4f, Hue::overlap },
        { 0.3f, 0.15f, 0.4f, 0.6f, Hue::secondary },
        { 0.6f, -0.4f, -0.15f, 0.25f, Hue::linked },
        { 0.6f, -0.4f, -0.15f, 0.5f, Hue::overlap },
        { 0.5f, 0.3f, -0.3f, 0.7f, Hue::linked },   // opposite ways: each in its own colour
        { 0.5f, 0.3f, -0.3f, 0.3f, Hue::secondary },
    };

    for (const auto& c : cases)
    {
        ZDJuce_WYX_LargeKnob knob;
        knob.setBounds (0, 0, 120, 120);
        knob.setValue (c.position);
        knob.setLinkedArcValue (c.linked);
        knob.setSecondaryArcValue (c.secondary);
        const auto image = renderOnPanel (knob);
        EXPECT_EQ (hueOf (arcPixel (image, knob, c.sample)), c.expected)
            << "at " << c.position << " linked " << c.linked << " secondary " << c.secondary << ", sample " << c.sample
            << ": " << arcPixel (image, knob, c.sample).toDisplayString (true);
    }
}

TEST (Knob, FacesShowThePointerAtBothEnds)
{
    // Position 0 points to 7:30, position 1 to 4:30; the other side stays without a pointer.
    const auto pixelAt = [] (const juce::Image& image, float radius, float p)
    {
        const auto angle = juce::degreesToRadians (-270.0f * p - 45.0f);
        const auto c = image.getBounds().getCentre().toFloat();
        return image.getPixelAt (juce::roundToInt (c.x + radius * std::sin (angle)),
                                 juce::roundToInt (c.y + radius * std::cos (angle)));
    };
    const auto panel = ZDJuce_View::defaultBackgroundColour();

    for (const float p : { 0.0f, 1.0f })
    {
        ZDJuce_WYX_SmallKnob small;
        small.setBounds (0, 0, 80, 80);
        small.setValue (p);
        const auto smallImage = renderOnPanel (small);
        // The small pointer is a dark wedge outside the body, shaded black at both ends.
        EXPECT_LT (pixelAt (smallImage, 0.33f * 80, p).getBrightness(), 0.25f) << "small at " << p;
        EXPECT_EQ (pixelAt (smallImage, 0.33f * 80, 1.0f - p), panel) << "small at " << p;

        ZDJuce_WYX_LargeKnob large;
        large.setBounds (0, 0, 120, 120);
        large.setValue (p);
        const auto largeImage = renderOnPanel (large);
        // The large pointer is a light dart on the dark body.
        EXPECT_GT (pixelAt (largeImage, 0.36f * 120, p).getBrightness(), 0.6f) << "large at " << p;
        EXPECT_LT (pixelAt (largeImage, 0.36f * 120, 1.0f - p).getBrightness(), 0.35f) << "large at " << p;
    }

    ZDJuce_WYX_SmallKnob flat; // no width: nothing drawn
    flat.setBounds (0, 0, 0, 40);
    juce::Image image (juce::Image::ARGB, 40, 40, true);
    juce::Graphics g (image);
    flat.paint (g);
    EXPECT_EQ (image.getPixelAt (20, 20).getAlpha(), 0);
}

TEST (Knob, GestureEndsEvenWhenLearnModeOrLockComeOnDuringAPress)
{
    enum class Change { none, learn, lock };
    for (const auto change : { Change::none, Change::learn, Change::lock })
    {
        ZDJuce_WYX_SmallKnob knob;
        configure (knob, 0, 1, 0.5f);
        BoundParameter bound (knob, 0.0f, 1.0f, 0.5f);

        knob.mouseDown (mouseAt (knob, pressPoint));
        knob.midiLearnMode = change == Change::learn;
        knob.locked = change == Change::lock;
        knob.mouseUp (mouseAt (knob, pressPoint));
        knob.mouseUp (mouseAt (knob, pressPoint)); // a stray release ends nothing more
        EXPECT_EQ (texts (bound.events), Texts ({ "begin", "end" })) << static_cast<int> (change);
    }
}
