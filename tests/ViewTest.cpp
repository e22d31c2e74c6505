/*
 * Checks the view's value model and its side effects: skewed mapping both ways, clamping of the
 * position, rounding of stepped values, and when a change repaints or calls back. It also checks
 * the double-click actions under lock and learn mode, that no message arrives once the view is
 * gone, and the MIDI-learn interface. `CountingView` counts `valueChanged` calls.
 * `RepaintCounter`, installed as the view's cached image, counts each repaint request. `ShownView`
 * joins the two in a visible view.
 */
#include "GuiTestSupport.h"
#include "gui/components/ZDJuce_View.h"

#include <gtest/gtest.h>

#include <utility>

using vym::test::MessageRecorder;
using vym::test::pumpMessages;

namespace
{
/** A view that counts its value changes. */
struct CountingView : ZDJuce_View
{
    void valueChanged() override { ++changes; }

    int changes = 0;
};

/** Counts the repaints of a visible view: a cached image is told of every repaint request,
    with or without a window. */
struct RepaintCounter : juce::CachedComponentImage
{
    void paint (juce::Graphics&) override {}
    bool invalidateAll() override { ++repaints; return true; }
    bool invalidate (const juce::Rectangle<int>&) override { ++repaints; return true; }
    void releaseResources() override {}

    int repaints = 0;
};

// The view is made visible so that its repaint requests reach the cached image.
struct ShownView
{
    ShownView()
    {
        view.setBounds (0, 0, 60, 60);
        view.setVisible (true);
        view.setCachedComponentImage (counter);
    }
    // Clearing the cached image here disposes of the counter while the view still exists.
    ~ShownView() { view.setCachedComponentImage (nullptr); }

    // Returns the count and resets it to zero, so each check sees only the repaints since the
    // previous one.
    int takeRepaints() { return std::exchange (counter->repaints, 0); }

    CountingView view;
    RepaintCounter* counter = new RepaintCounter(); // owned by the view
};
} // namespace

TEST (View, SkewRoundTrip)
{
    ZDJuce_View view;
    // With skew set, position 0.5 maps to 0.125 and back again.
    view.setSkew();

    view.setValue (0.5f);
    EXPECT_FLOAT_EQ (view.position, 0.5f);
    EXPECT_FLOAT_EQ (view.skewedPosition, 0.125f);
    EXPECT_FLOAT_EQ (view.skewedValue, 0.125f);
    EXPECT_FLOAT_EQ (view.getParameterValue(), 0.125f);

    ZDJuce_View back;
    back.setSkew();
    back.setNormalisedValue (0.125f);
    EXPECT_FLOAT_EQ (back.position, 0.5f);
    EXPECT_FLOAT_EQ (back.value, 0.5f);
    EXPECT_FLOAT_EQ (back.skewedValue, 0.125f);

    // On a range of its own the round trip holds too: 20..100 at position 0.5.
    ZDJuce_View ranged;
    ranged.setSkew();
    ranged.minValue = 20.0f;
    ranged.maxValue = 100.0f;
    // 60 lies halfway across 20..100, so its position is 0.5. Feeding the skewed position back as
    // a normalised value restores 60.
    ranged.setValue (60.0f);
    ranged.setNormalisedValue (ranged.skewedPosition);
    EXPECT_NEAR (ranged.value, 60.0f, 1e-4f);
}

TEST (View, SetValueStoresUnclampedAndClampsThePosition)
{
    ZDJuce_View view;
    // The value is kept as given, beyond the range, while the position is clamped to 0..1.
    view.setValue (1.5f);
    EXPECT_FLOAT_EQ (view.value, 1.5f);
    EXPECT_FLOAT_EQ (view.position, 1.0f);

    view.setValue (-2.0f);
    EXPECT_FLOAT_EQ (view.position, 0.0f);

    // An empty range gives position 0, not NaN.
    view.minValue = view.maxValue = 3.0f;
    view.setValue (4.0f);
    EXPECT_FLOAT_EQ (view.position, 0.0f);
}

TEST (View, IntegerAndThreePositionRounding)
{
    // Stepped values are the normalised value times the maximum, rounded half to even. For
    // example, 0.625 × 4 = 2.5 becomes 2. With three positions and a maximum of 2, 0.67 gives
    // 1.34, which becomes 2.
    const struct { float maxValue; bool threePositions; float normalised; float expected; } cases[] = {
        { 4.0f, false, 0.625f, 2.0f }, // 2.5 -> 2 (halves to even)
        { 4.0f, false, 0.375f, 2.0f }, // 1.5 -> 2
        { 4.0f, false, 0.125f, 0.0f }, // 0.5 -> 0
        { 4.0f, false, 0.875f, 4.0f }, // 3.5 -> 4
        { 4.0f, false, 0.3f, 1.0f },   // 1.2 -> 1
        { 2.0f, true, 0.33f, 1.0f },   // 0.66 (a little above in double) -> 1
        { 2.0f, true, 0.32f, 0.0f },   // 0.64 -> 0
        { 2.0f, true, 0.67f, 2.0f },   // 1.34 -> 2
        { 2.0f, true, 0.66f, 1.0f },   // 1.32 -> 1
        { 2.0f, true, 1.0f, 2.0f },
    };

    for (const auto& c : cases)
    {
        ZDJuce_View view;
        view.maxValue = c.maxValue;
        view.continuous = false;
        view.multiPosition = c.threePositions;
        view.numPositions = c.threePositions ? 3 : 0;
        // Starting at -1 makes every case a change of value.
        view.value = -1.0f;
        view.setNormalisedValue (c.normalised);
        EXPECT_EQ (view.value, c.expected) << "max " << c.maxValue << " at " << c.normalised;
        EXPECT_FLOAT_EQ (view.position, c.normalised);
    }
}

TEST (View, NoRepaintOrChangeCallWhenTheValueStays)
{
    ShownView shown;
    auto& view = shown.view;
    view.maxValue = 4.0f;
    view.continuous = false;

    view.setNormalisedValue (0.5f);
    EXPECT_EQ (view.changes, 1);
    EXPECT_GT (shown.takeRepaints(), 0);

    // 0.55 × 4 = 2.2 rounds to 2, the value the view already has, so neither call counts as a
    // change.
    view.setNormalisedValue (0.55f); // 2.2 rounds to the value it has
    view.setValue (2.0f);
    EXPECT_EQ (view.changes, 1);
    EXPECT_EQ (shown.takeRepaints(), 0);

    view.setValue (3.0f); // a change from the control side repaints but is no parameter change
    EXPECT_EQ (view.changes, 1);
    EXPECT_GT (shown.takeRepaints(), 0);
}

TEST (View, DoubleClickVariants)
{
    struct Case { bool locked; bool learnMode; juce::StringArray expected; };
    // Unlocked without learn mode, the view resets to its default and sends "0.5,-1". In learn
    // mode it clears its controller instead. Locked, it does nothing.
    const Case cases[] = {
        { false, false, { "0.5,-1" } },
        { false, true, { "clearCC" } },
        { true, false, {} },
        { true, true, {} },
    };

    for (const auto& c : cases)
    {
        ZDJuce_View view;
        view.setBounds (0, 0, 40, 40);
        view.defaultValue = 0.5f;
        view.value = 0.9f;
        view.ccNumber = 74;
        view.learnTarget = true;
        view.locked = c.locked;
        view.midiLearnMode = c.learnMode;
        MessageRecorder recorder;
        view.addActionListener (&recorder);

        view.mouseDoubleClick (vym::test::makeMouseEvent (view, 2));
        // The messages are pumped because the recorder is reached by a posted message.
        pumpMessages();

        EXPECT_EQ (recorder.messages, c.expected) << "locked " << c.locked << ", learn " << c.learnMode;
        const bool cleared = c.learnMode && ! c.locked;
        EXPECT_EQ (view.ccNumber, cleared ? -1 : 74);
        EXPECT_EQ (view.learnTarget, ! cleared);
        EXPECT_FLOAT_EQ (view.value, (c.locked || c.learnMode) ? 0.9f : 0.5f);
        view.removeActionListener (&recorder);
    }
}

TEST (View, AMessageOfADestroyedViewReachesNobody)
{
    MessageRecorder recorder;
    {
        ZDJuce_View view;
        view.addActionListener (&recorder);
        // The reset posts a message, but the view is destroyed before it is delivered.
        view.resetToDefault();
    }
    pumpMessages();
    EXPECT_TRUE (recorder.messages.isEmpty());
}

TEST (View, LearntControllerReachesTheLinkedView)
{
    ZDJuce_View view, linked;
    view.hasLinkedView = true;
    view.linkedView = &linked;

    // Calls through the learn interface reach the view and, when linked, its linked view.
    MidiLearnControl& control = view;
    control.showLearntController (74);
    EXPECT_EQ (view.ccNumber, 74);
    EXPECT_EQ (linked.ccNumber, 74);

    control.setLearnTargetMarked (true);
    EXPECT_TRUE (view.learnTarget);
    EXPECT_TRUE (control.isLearnTargetMarked());

    view.setParameterID ("vco1frequency");
    EXPECT_EQ (control.getLearnParameterID(), "vco1frequency");

    view.hasLinkedView = false; // a pointer alone does not link
    control.showLearntController (-1);
    EXPECT_EQ (linked.ccNumber, 74);
}
