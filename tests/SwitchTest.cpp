/*
 * Drives a ZDJuce_WYX_Switch with mouse events made by hand and checks its value, its action
 * messages and the gesture events of a bound parameter. With a maxValue of 1, every release
 * toggles the value wherever it lands. With a maxValue of 2, the switch has three positions chosen
 * by where the pointer sits along its travel, which runs upward on a taller-than-wide switch and
 * rightward otherwise. Learn mode and lock change what a press does, and one test paints the face
 * to find the cap. Recorded messages are read only after the message loop is pumped.
 */
#include "ControlTestRig.h"
#include "gui/components/ZDJuce_WYX_Switch.h"

#include <gtest/gtest.h>

using namespace vym::test;

namespace
{
/** A switch of the given size and range that has never been painted. */
void configure (ZDJuce_WYX_Switch& s, int width, int height, float end, float initial = 0.0f)
{
    // The range is set before the bounds here; the "late" switch below shows that a range set
    // after the bounds still counts at the next press.
    s.maxValue = end;
    s.setBounds (0, 0, width, height);
    // No switch here has a position at -1, so setValue (initial) always starts from a different
    // value, even when initial is 0.
    s.value = -1.0f;
    s.setValue (initial);
}

void click (ZDJuce_WYX_Switch& s, juce::Point<float> at)
{
    // A press and a release at the same point, with no drag between them.
    s.mouseDown (mouseAt (s, at));
    s.mouseUp (mouseAt (s, at));
}

/** A point at a fraction of the travel: from the bottom of a vertical switch, from the left of a horizontal one. */
juce::Point<float> along (const ZDJuce_WYX_Switch& s, float fraction)
{
    // For a 20x60 vertical switch, fraction 0.2 gives (10, 48), twelve pixels above the bottom
    // edge; fractions outside 0..1 give points outside the bounds, which the clamping cases use.
    const auto w = static_cast<float> (s.getWidth()), h = static_cast<float> (s.getHeight());
    return s.vertical ? juce::Point<float> (w / 2.0f, h - fraction * h) : juce::Point<float> (fraction * w, h / 2.0f);
}
} // namespace

TEST (Switch, TwoPositionsToggleWhereverClickedAndIgnoreDrags)
{
    ZDJuce_WYX_Switch s;
    configure (s, 20, 40, 1.0f);
    MessageRecorder recorder;
    s.addActionListener (&recorder);

    // The value starts at 0 and each release flips it, so the expected values alternate whatever
    // clickAt holds, even at the middle (0.5).
    const float expected[] = { 1, 0, 1, 0 };
    const float clickAt[] = { 0.1f, 0.1f, 0.9f, 0.5f };
    for (size_t i = 0; i < std::size (expected); ++i)
    {
        s.mouseDown (mouseAt (s, along (s, clickAt[i])));
        // The drag goes to the mirrored point, so a switch that followed drags would move toward
        // the other end.
        s.mouseDrag (mouseAt (s, along (s, 1.0f - clickAt[i])));
        EXPECT_FLOAT_EQ (s.value, 1.0f - expected[i]) << "a drag moves nothing";
        s.mouseUp (mouseAt (s, along (s, clickAt[i])));
        EXPECT_FLOAT_EQ (s.value, expected[i]) << "click " << i;
    }
    pumpMessages();
    // One message per release, in order, with the value it left after "cg,".
    EXPECT_EQ (texts (recorder.messages), Texts ({ "cg,1,-1", "cg,0,-1", "cg,1,-1", "cg,0,-1" }));
    s.removeActionListener (&recorder);
}

TEST (Switch, ThreePositionsBeforeTheFirstPaint)
{
    // Released at a fraction of the travel; the switches are never painted.
    const struct { int width, height; float initial, fraction, expected; bool vertical; } cases[] = {
        { 20, 60, 0, 0.2f, 0, true },
        { 20, 60, 0, 0.5f, 1, true },
        { 20, 60, 0, 0.7f, 2, true },  // 1.4 is above 1.33 (a toggle would give 1)
        { 20, 100, 2, 0.32f, 0, true },
        { 20, 100, 0, 0.34f, 1, true },
        { 20, 100, 0, 0.66f, 1, true },
        { 20, 100, 0, 0.67f, 2, true },
        { 20, 100, 1, 1.5f, 2, true },  // beyond the ends: clamped
        { 20, 100, 1, -0.5f, 0, true },
        { 60, 20, 0, 0.9f, 2, false }, // wider than high: the travel runs left to right
        { 60, 20, 2, 0.1f, 0, false },
        { 60, 20, 0, 0.5f, 1, false },
    };

    for (const auto& c : cases)
    {
        ZDJuce_WYX_Switch s;
        // A maxValue of 2 must give three positions, and the switch counts as vertical when it is
        // taller than wide.
        configure (s, c.width, c.height, 2.0f, c.initial);
        EXPECT_EQ (s.vertical, c.vertical);
        EXPECT_EQ (s.numPositions, 3);
        // The boundaries sit near a third and two thirds of the travel: on a 100-pixel switch,
        // 0.32 gives 0, 0.34 and 0.66 give 1, and 0.67 gives 2, whatever the initial value.
        click (s, along (s, c.fraction));
        EXPECT_FLOAT_EQ (s.value, c.expected) << c.width << "x" << c.height << " at " << c.fraction;
    }

    // A range given after the bounds counts from the next press on.
    ZDJuce_WYX_Switch late;
    late.setBounds (0, 0, 20, 60);
    late.maxValue = 2.0f;
    click (late, along (late, 0.9f));
    EXPECT_FLOAT_EQ (late.value, 2.0f);
}

TEST (Switch, ThreePositionsFollowADrag)
{
    ZDJuce_WYX_Switch s;
    configure (s, 20, 90, 2.0f);
    MessageRecorder recorder;
    s.addActionListener (&recorder);

    // A press near the bottom of a 90-pixel travel, then drags: with three positions the value
    // follows the pointer while the button is held.
    s.mouseDown (mouseAt (s, along (s, 0.1f)));
    s.mouseDrag (mouseAt (s, along (s, 0.5f)));
    EXPECT_FLOAT_EQ (s.value, 1.0f);
    s.mouseDrag (mouseAt (s, along (s, 0.95f)));
    EXPECT_FLOAT_EQ (s.value, 2.0f);
    s.mouseUp (mouseAt (s, along (s, 0.95f)));
    pumpMessages();
    // Only the release sends a "cg" message, carrying the final position; two empty messages come
    // before it.
    EXPECT_EQ (texts (recorder.messages), Texts ({ "", "", "cg,2,-1" }));
    s.removeActionListener (&recorder);
}

TEST (Switch, ChoiceReachesTheHostAfterTheGesture)
{
    ZDJuce_WYX_Switch s;
    configure (s, 20, 40, 1.0f);
    BoundParameter bound (s, 0.0f, 1.0f, 0.0f);

    s.mouseDown (mouseAt (s, along (s, 0.5f)));
    EXPECT_EQ (texts (bound.events), Texts ({ "begin" }));
    // Begin and end arrive inside mouseDown and mouseUp.
    s.mouseUp (mouseAt (s, along (s, 0.5f)));
    EXPECT_EQ (texts (bound.events), Texts ({ "begin", "end" }));
    pumpMessages();

    // The new value reaches the host only when the message loop runs, after the gesture has
    // already ended.
    EXPECT_EQ (texts (bound.events), Texts ({ "begin", "end", "value" }));
    EXPECT_EQ (texts (bound.messages()), Texts ({ "cg,1,-1" }));
    EXPECT_FLOAT_EQ (bound.hostValue(), 1.0f);
}

TEST (Switch, LearnModeAndLock)
{
    struct Case { bool learn, locked; bool marked; juce::StringArray messages; };
    const Case cases[] = {
        { true, false, true, { "", "" } }, // one per release
        { false, true, false, {} },
        { true, true, false, {} },
    };

    for (const auto& c : cases)
    {
        ZDJuce_WYX_Switch s;
        configure (s, 20, 60, 2.0f);
        BoundParameter bound (s, 0.0f, 2.0f, 0.0f);
        s.midiLearnMode = c.learn;
        s.locked = c.locked;

        for (int i = 0; i < 2; ++i)
        {
            s.mouseDown (mouseAt (s, along (s, 0.9f)));
            s.mouseDrag (mouseAt (s, along (s, 0.9f)));
            s.mouseUp (mouseAt (s, along (s, 0.9f)));
            EXPECT_EQ (s.learnTarget, c.marked);
        }
        pumpMessages();

        // In no case does the value leave 0 or any gesture reach the host; learn alone marks the
        // switch, while lock leaves it unmarked whether or not learn is on.
        EXPECT_FLOAT_EQ (s.value, 0.0f) << "learn " << c.learn << ", locked " << c.locked;
        EXPECT_TRUE (bound.events.isEmpty());
        EXPECT_EQ (texts (bound.messages()), texts (c.messages));
    }
}

TEST (Switch, FaceShowsTheCapAtEitherEnd)
{
    // The grip lines of the cap are the only mid grey on the face: count them in each half of the travel.
    const auto gripInHalves = [] (const juce::Image& image, bool vertical)
    {
        const auto isGrip = [] (juce::Colour c)
        {
            // Grey within two steps on each channel, with red between 0x70 and 0x90.
            return std::abs (c.getRed() - c.getBlue()) <= 2 && std::abs (c.getRed() - c.getGreen()) <= 2
                   && c.getRed() >= 0x70 && c.getRed() <= 0x90;
        };
        std::pair<int, int> counts;
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                if (isGrip (image.getPixelAt (x, y)))
                    ((vertical ? y < image.getHeight() / 2 : x >= image.getWidth() / 2) ? counts.second : counts.first)++;
        return counts; // (low end, high end)
    };

    const struct { int width, height; } sizes[] = { { 20, 40 }, { 40, 20 } };
    for (const auto& size : sizes)
        for (const float v : { 0.0f, 1.0f })
        {
            ZDJuce_WYX_Switch s;
            configure (s, size.width, size.height, 1.0f, v);
            const auto [low, high] = gripInHalves (renderOnPanel (s), s.vertical);
            // More than ten grip pixels in the half where the cap should be, and none in the other
            // half.
            EXPECT_GT (v == 0.0f ? low : high, 10) << size.width << "x" << size.height << " at " << v;
            EXPECT_EQ (v == 0.0f ? high : low, 0) << size.width << "x" << size.height << " at " << v;
        }
}

TEST (Switch, GestureEndsEvenWhenLearnModeOrLockComeOnDuringAPress)
{
    enum class Change { learn, lock };
    for (const auto change : { Change::learn, Change::lock })
    {
        ZDJuce_WYX_Switch s;
        configure (s, 20, 40, 1.0f);
        BoundParameter bound (s, 0.0f, 1.0f, 0.0f);

        // Learn mode or lock comes on between press and release; the gesture begun on the press
        // must still end, and the release must not toggle the value.
        s.mouseDown (mouseAt (s, along (s, 0.5f)));
        s.midiLearnMode = change == Change::learn;
        s.locked = change == Change::lock;
        s.mouseUp (mouseAt (s, along (s, 0.5f)));
        pumpMessages();
        EXPECT_EQ (texts (bound.events), Texts ({ "begin", "end" })) << static_cast<int> (change);
        EXPECT_FLOAT_EQ (s.value, 0.0f);
    }
}
