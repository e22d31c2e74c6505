/*
 * Tests the LED selector bound to the "octaveSelect" parameter through a GUIAttachment. The
 * fixture builds the parameters, a read-out recorder, the selector, the binding and a recorder of
 * the selector's action messages. Each test drives the selector with action messages, lamp clicks,
 * parameter writes or double-clicks, pumps the message loop so queued updates arrive, and then
 * checks which lamp is lit, the value the host holds, the messages sent and the learn-mode state.
 */
#include "PanelTestSupport.h"
#include "gui/components/GUIAttachment.h"
#include "gui/editor/ZDJuce_VYM_LEDArray.h"

#include <gtest/gtest.h>

using namespace vym::test;

namespace
{
struct LEDSelectorFixture : testing::Test
{
    LEDSelectorFixture()
    {
        selector.setBounds (0, 0, 160, 46);
        selector.setParameterID ("octaveSelect");
        selector.addActionListener (&recorder);
    }

    // The body runs before any member is destroyed, so the selector drops its pointer to the
    // recorder while the recorder still exists; the recorder is declared last and is destroyed
    // first.
    ~LEDSelectorFixture() override { selector.removeActionListener (&recorder); }

    // Returns the index of the one lit lamp, otherwise minus the count minus one: no lamp lit
    // gives -1 and two lit give -3, so a failure never looks like a valid index.
    int litLed() const
    {
        int lit = -1, count = 0;
        for (int i = 0; i < ZDJuce_VYM_LEDArray::numLeds; ++i)
            if (selector.leds[(size_t) i].value == 1.0f)
                lit = i, ++count;
        return count == 1 ? lit : -count - 1;
    }

    // Reads the host's normalised value and maps it back into the parameter's own range, so it
    // compares directly with a lamp index such as 3.0.
    float hostValue() { return parameters.state.getParameter ("octaveSelect")->convertFrom0to1 (parameters.state.getParameter ("octaveSelect")->getValue()); }

    void enterLearnMode()
    {
        selector.setMidiLearnMode (true);
        juce::Image image (juce::Image::ARGB, 160, 46, true);
        juce::Graphics g (image);
        selector.paintEntireComponent (g, true); // the paint hands the learn lock to the lamps
    }

    // Declaration order matters: the binding is built from the parameters, the read-out and the
    // selector, so all three must exist before it and outlive it.
    InstrumentParameters parameters;
    RecordingReadOut readOut;
    ZDJuce_VYM_LEDArray selector;
    GUIAttachment binding { *parameters.state.getParameter ("octaveSelect"), selector, nullptr, &readOut };
    MessageRecorder recorder;
};
} // namespace

TEST_F (LEDSelectorFixture, StartsAtTheMiddleLampWithLabelsMinusTwoToTwo)
{
    EXPECT_EQ (selector.value, 2.0f);
    EXPECT_EQ (litLed(), 2);
    juce::StringArray labels;
    for (auto& l : selector.ledLabels)
        labels.add (l.getText());
    EXPECT_EQ (labels.joinIntoString (" "), "-2 -1 0 1 2");
}

TEST_F (LEDSelectorFixture, ChoiceMessagesSelectALampAndWriteTheParameter)
{
    struct Case { const char* message; float expectedValue; bool sendsEmpty; };
    const Case cases[] = {
        { "cg,1,3", 3.0f, true },
        { "cg,0,3", 3.0f, true },  // the lit lamp clicked again stays lit
        { "cg,1,0", 0.0f, true },
        { "cg,1,7", 0.0f, true },  // no such lamp: the value stays, the lamp is lit again
        { "cg", 0.0f, true },      // no index at all
        { "cg,1,4", 4.0f, true },
        { "bg,3", 4.0f, false },   // anything else is ignored
        { "3", 4.0f, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.message);
        recorder.messages.clear();
        selector.leds[1].value = 1.0f; // a stray lit lamp, as a lamp's own toggling leaves it
        selector.actionListenerCallback (c.message);
        pumpMessages();

        EXPECT_EQ (selector.value, c.expectedValue);
        if (c.sendsEmpty)
        {
            // With one lamp per step, the lit index equals the selector's value, e.g. value 3.0
            // lights lamp 3.
            EXPECT_EQ (litLed(), (int) c.expectedValue);
            EXPECT_EQ (texts (recorder.messages), Texts { "" });
            EXPECT_EQ (hostValue(), c.expectedValue);
        }
        else
        {
            EXPECT_TRUE (recorder.messages.isEmpty());
        }
    }
}

TEST_F (LEDSelectorFixture, ALampClickSelectsThroughTheLampsOwnMessages)
{
    auto& lamp = selector.leds[4];
    lamp.mouseDown (makeMouseEvent (lamp));
    lamp.mouseUp (makeMouseEvent (lamp));
    pumpMessages();
    EXPECT_EQ (litLed(), 4);
    EXPECT_EQ (hostValue(), 4.0f);
}

TEST_F (LEDSelectorFixture, TheParameterMovesTheLitLamp)
{
    parameters.set ("octaveSelect", 0.0f);
    EXPECT_EQ (litLed(), 0);
    parameters.set ("octaveSelect", 3.0f);
    EXPECT_EQ (litLed(), 3);

    // A value between steps lights the lamp below it.
    ZDJuce_VYM_LEDArray unbound;
    // 3.9 / 4 is 0.975 normalised, which is 3.9 on a 0..4 scale and lies between lamps 3 and 4.
    unbound.setNormalisedValue (3.9f / 4.0f);
    EXPECT_EQ (unbound.leds[3].value, 1.0f);
    EXPECT_EQ (unbound.leds[4].value, 0.0f);
}

TEST_F (LEDSelectorFixture, DoubleClickOutsideLearnModeResetsToTheMiddle)
{
    parameters.set ("octaveSelect", 4.0f);
    selector.mouseDoubleClick (makeMouseEvent (selector, 2));
    pumpMessages();
    EXPECT_EQ (litLed(), 2);
    EXPECT_EQ (hostValue(), 2.0f);
}

TEST_F (LEDSelectorFixture, InLearnModeALampClickMarksTheTargetInsteadOfSelecting)
{
    enterLearnMode();
    auto& lamp = selector.leds[0];
    lamp.mouseDown (makeMouseEvent (lamp));
    lamp.mouseUp (makeMouseEvent (lamp));
    pumpMessages();

    // The click only marks the selector as the learn target, so the middle lamp lit at start stays
    // lit.
    EXPECT_TRUE (selector.learnTarget);
    EXPECT_EQ (litLed(), 2);
    EXPECT_EQ (texts (recorder.messages), Texts { "" }); // shows the selector, recording it as the target
    EXPECT_EQ (texts (readOut.shown), Texts { "octaveSelect" });

    // Leaving learn mode reaches the lamps only through another paint, so the test paints before
    // checking that the lamp's lock is lifted.
    selector.setMidiLearnMode (false);
    juce::Image image (juce::Image::ARGB, 160, 46, true);
    juce::Graphics g (image);
    selector.paintEntireComponent (g, true);
    EXPECT_FALSE (lamp.locked);
}

TEST_F (LEDSelectorFixture, ClearingInLearnModeAlsoDropsTheProcessorsMapping)
{
    enterLearnMode();

    // A lamp's double-click and the selector's own double-click both clear.
    for (auto* source : { static_cast<juce::Component*> (&selector.leds[3]), static_cast<juce::Component*> (&selector) })
    {
        readOut.cleared.clear();
        selector.ccNumber = 21;
        selector.learnTarget = true;
        source->mouseDoubleClick (makeMouseEvent (*source, 2));
        pumpMessages();

        EXPECT_EQ (selector.ccNumber, -1);
        EXPECT_FALSE (selector.learnTarget);
        EXPECT_EQ (texts (readOut.cleared), Texts { "octaveSelect" });
        EXPECT_EQ (litLed(), 2);
    }
}

TEST_F (LEDSelectorFixture, LearnOverlaySnapshot)
{
    // Three rows of 92 px: plain at y 0, learn mode at y 92, learn target at y 184.
    juce::Image sheet (juce::Image::ARGB, 320, 92 * 3, true);
    juce::Graphics g (sheet);
    g.fillAll (ZDJuce_View::defaultBackgroundColour());
    selector.setBounds (0, 0, 320, 92);
    selector.paintEntireComponent (g, true);
    enterLearnMode();
    g.setOrigin (0, 92);
    selector.paintEntireComponent (g, true);
    selector.ccNumber = 74;
    selector.learnTarget = true;
    // setOrigin moves relative to the current origin, so this second shift puts the third paint at
    // y 184, not 92.
    g.setOrigin (0, 92);
    selector.paintEntireComponent (g, true);
    EXPECT_TRUE (writePng (sheet, "led_selector"));

    // Rows: plain, learn mode ("--" in white), learn target ("74" in orange). The overlay darkens the strip.
    const juce::Rectangle<int> learning (0, 92, 320, 92), target (0, 184, 320, 92);
    EXPECT_EQ (countPixels (sheet, learning, isLearnTargetOrange), 0);
    EXPECT_GT (countPixels (sheet, target, isLearnTargetOrange), 100);
    EXPECT_GT (countPixels (sheet, learning, isWhite), 10);
    EXPECT_EQ (countPixels (sheet, target, isWhite), 0);
    // The same point is sampled in the plain row and the learn-mode row; the overlay must make it
    // at least 0.2 darker.
    EXPECT_LT (sheet.getPixelAt (64, 92 + 28).getBrightness(), sheet.getPixelAt (64, 28).getBrightness() - 0.2f);
}
