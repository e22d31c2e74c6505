/*
 * Tests for ZDJuce_Button and ZDJuce_WYX_LED. Each control is wrapped in a Rig, a RecordedControl
 * of 40 × 20 that also records the values its click callback receives. The tests drive mouse
 * events at the control's centre through the click, mouseEventAt and dragVertically helpers. They
 * then compare the messages the control sent, its value, its pressed state and the callback values
 * with each case's expectations. One test attaches a real parameter through ParameterHostProcessor
 * and counts the host gestures with GestureCounter.
 */
#include "ControlTestSupport.h"
#include "GuiTestSupport.h"
#include "ParameterHostProcessor.h"
#include "gui/components/ZDJuce_Button.h"
#include "gui/components/ZDJuce_WYX_LED.h"

#include <gtest/gtest.h>

namespace
{
/** A button of 40 x 20 with its messages and the values its callback received. */
template <typename ButtonType>
struct Rig : vym::test::RecordedControl<ButtonType>
{
    Rig() : vym::test::RecordedControl<ButtonType> (40, 20)
    {
        // The lambda captures this, so the values go to the Rig that built it.
        button.clickCallback = [this] (float v) { callbackValues.push_back (v); };
    }

    // Bound to the base's control, which exists before this member is initialised.
    ButtonType& button = this->control;
    std::vector<float> callbackValues;
};

// Centre of the 40 × 20 rig. Every press, release and drag in these tests starts here.
const auto middle = juce::Point<float> (20.0f, 10.0f);

/** Counts the host gestures of one parameter. */
struct GestureCounter : juce::AudioProcessorParameter::Listener
{
    void parameterValueChanged (int, float) override {}
    // Counts a begin when a gesture starts and an end when it stops. Value changes are ignored.
    void parameterGestureChanged (int, bool starting) override { ++(starting ? begins : ends); }
    int begins = 0;
    int ends = 0;
};

juce::AudioProcessorValueTreeState::ParameterLayout oneSwitchParameter()
{
    juce::AudioProcessorValueTreeState::ParameterLayout layout;
    // Range 0 to 1 with step 1, so the switch holds only 0 or 1. It starts at 0.
    layout.add (std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { "switch", 1 }, "Switch",
                                                             juce::NormalisableRange<float> (0.0f, 1.0f, 1.0f), 0.0f));
    return layout;
}
} // namespace

TEST (Button, ToggleAndMomentarySteps)
{
    struct Case { float maxValue; bool momentary; std::vector<float> values; std::vector<float> callbacks; };
    // With maxValue 1, clicks toggle 1, 0, 1. With maxValue 2 they cycle 1, 2, 0, 1. A momentary
    // button is back to 0 after each click, but its callback receives 1.
    const Case cases[] = {
        { 1.0f, false, { 1, 0, 1 }, { 1, 0, 1 } },
        { 2.0f, false, { 1, 2, 0, 1 }, { 1, 2, 0, 1 } },
        { 1.0f, true, { 0, 0 }, { 1, 1 } }, // the callback hears 1, the value ends at 0
    };

    for (const auto& c : cases)
    {
        Rig<ZDJuce_Button> rig;
        rig.button.maxValue = c.maxValue;
        rig.button.momentary = c.momentary;
        std::vector<float> values;

        for (size_t i = 0; i < c.values.size(); ++i)
        {
            vym::test::click (rig.button);
            values.push_back (rig.button.value);
        }

        EXPECT_EQ (values, c.values) << "max " << c.maxValue << (c.momentary ? " momentary" : "");
        EXPECT_EQ (rig.callbackValues, c.callbacks);
        juce::StringArray releases;
        // One empty expected message per click.
        for (size_t i = 0; i < c.values.size(); ++i)
            releases.add ({});
        EXPECT_EQ (rig.messages(), releases) << "one empty message per release, none per press";
    }
}

TEST (Button, MomentaryHoldsOneWhilePressed)
{
    Rig<ZDJuce_Button> rig;
    rig.button.momentary = true;

    rig.button.mouseDown (vym::test::mouseEventAt (rig.button, middle, middle));
    EXPECT_TRUE (rig.button.pressed);
    EXPECT_EQ (rig.button.value, 1.0f);
    // The callback has not been called while the button is held. The first test shows the
    // momentary callback receiving 1 per click.
    EXPECT_TRUE (rig.callbackValues.empty());

    rig.button.mouseUp (vym::test::mouseEventAt (rig.button, middle, middle));
    EXPECT_FALSE (rig.button.pressed);
    EXPECT_EQ (rig.button.value, 0.0f);
}

TEST (Button, LearnModeAndLockLeaveTheValueAlone)
{
    struct Case { bool learnMode; bool locked; juce::StringArray expected; bool marked; };
    // Learn mode alone sends two empty messages and marks learnTarget. Lock, with or without learn
    // mode, sends nothing and marks nothing. In every case the value stays 0 and the callback
    // stays silent.
    const Case cases[] = {
        { true, false, { "", "" }, true }, // marked by the first press, kept by the second
        { false, true, {}, false },
        { true, true, {}, false },
    };

    for (const auto& c : cases)
    {
        Rig<ZDJuce_Button> rig;
        rig.button.midiLearnMode = c.learnMode;
        rig.button.locked = c.locked;
        vym::test::click (rig.button);
        vym::test::click (rig.button);

        EXPECT_EQ (rig.messages(), c.expected) << "learn " << c.learnMode << ", locked " << c.locked;
        EXPECT_EQ (rig.button.learnTarget, c.marked);
        EXPECT_EQ (rig.button.value, 0.0f);
        EXPECT_TRUE (rig.callbackValues.empty());
    }
}

TEST (Button, OneHostGesturePerClickOutsideLearnMode)
{
    vym::test::ParameterHostProcessor processor (oneSwitchParameter());
    auto& parameter = *processor.state.getParameter ("switch");
    juce::UndoManager undo;
    GestureCounter counter;
    parameter.addListener (&counter);

    {
        Rig<ZDJuce_Button> rig;
        // No-op callback, with changes recorded in the undo manager. Leaving the inner scope
        // destroys the attachment and the rig before the listener is removed.
        juce::ParameterAttachment attachment (parameter, [] (float) {}, &undo);
        rig.button.attachment = &attachment;

        rig.button.mouseDown (vym::test::mouseEventAt (rig.button, middle, middle));
        // The press begins the gesture and the release ends it.
        EXPECT_EQ (counter.begins, 1);
        EXPECT_EQ (counter.ends, 0);
        rig.button.mouseUp (vym::test::mouseEventAt (rig.button, middle, middle));
        EXPECT_EQ (counter.ends, 1);

        rig.button.midiLearnMode = true;
        vym::test::click (rig.button);
        // Clicks in learn mode begin and end no gesture.
        EXPECT_EQ (counter.begins, 1);
        EXPECT_EQ (counter.ends, 1);

        // Learn mode switched off while the button is held: the release ends no gesture it never began.
        rig.button.mouseDown (vym::test::mouseEventAt (rig.button, middle, middle));
        rig.button.midiLearnMode = false;
        rig.button.mouseUp (vym::test::mouseEventAt (rig.button, middle, middle));
        EXPECT_EQ (counter.begins, 1);
        EXPECT_EQ (counter.ends, 1);
    }

    parameter.removeListener (&counter);
}

TEST (Button, MidiDragAsksOncePerGesture)
{
    struct Case { bool enabled; int sequence; bool learnMode; int gestures; juce::StringArray expected; };
    // Enabled with sequence 0 or 1, each drag sends "mididrag," with the index, then the empty
    // release message. Disabled, or with sequence -1 or 2, only the release message remains.
    const Case cases[] = {
        { true, 1, false, 1, { "mididrag,1", "" } },
        { true, 0, false, 2, { "mididrag,0", "", "mididrag,0", "" } },
        { true, 1, true, 1, { "mididrag,1", "" } }, // learn mode does not stop a drag
        { false, 1, false, 1, { "" } },
        { true, -1, false, 1, { "" } },             // no sequence to export
        { true, 2, false, 1, { "" } },
    };

    for (const auto& c : cases)
    {
        Rig<ZDJuce_Button> rig;
        rig.button.midiDragEnabled = c.enabled;
        rig.button.midiDragSequenceIndex = c.sequence;
        rig.button.midiLearnMode = c.learnMode;

        for (int g = 0; g < c.gestures; ++g)
            vym::test::dragVertically (rig.button, middle, { 2.0f, 5.0f, 9.0f, 14.0f, 30.0f });

        EXPECT_EQ (rig.messages(), c.expected) << "sequence " << c.sequence << ", enabled " << c.enabled;
    }
}

TEST (LED, PressAndReleaseReportTheChoice)
{
    struct Case { bool momentary; float start; float afterPress; float afterRelease; juce::StringArray expected; };
    // Each message holds the value at that moment, then parameterIndex 3. A toggle reports the
    // same value on press and release. A momentary LED reports 1 and then 0.
    const Case cases[] = {
        { false, 0.0f, 1.0f, 1.0f, { "cg,1,3", "cg,1,3" } }, // one click, two identical choices
        { false, 1.0f, 0.0f, 0.0f, { "cg,0,3", "cg,0,3" } },
        { false, 0.5f, 0.0f, 0.0f, { "cg,0,3", "cg,0,3" } }, // anything but 0 turns off
        { true, 0.0f, 1.0f, 0.0f, { "cg,1,3", "cg,0,3" } },
    };

    for (const auto& c : cases)
    {
        Rig<ZDJuce_WYX_LED> rig;
        rig.button.parameterIndex = 3;
        rig.button.momentary = c.momentary;
        rig.button.value = c.start;

        rig.button.mouseDown (vym::test::mouseEventAt (rig.button, middle, middle));
        EXPECT_EQ (rig.button.value, c.afterPress);
        EXPECT_TRUE (rig.button.pressed);
        rig.button.mouseUp (vym::test::mouseEventAt (rig.button, middle, middle));
        EXPECT_EQ (rig.button.value, c.afterRelease);
        EXPECT_FALSE (rig.button.pressed);

        EXPECT_EQ (rig.messages(), c.expected) << "from " << c.start;
        // The callback receives 1 and then 0 in every case, whatever the starting value.
        EXPECT_EQ (rig.callbackValues, std::vector<float> ({ 1, 0 }));
    }
}

TEST (LED, LockedAndLearnStates)
{
    enum class Action { click, doubleClick };
    struct Case { bool locked; bool learnMode; Action action; juce::StringArray expected; };
    // Locked, a click sends "toggleFocus" and a double click sends "clearCC". Unlocked, a double
    // click sends nothing. In learn mode a click sends only the release's report, with value 0 and
    // index 2.
    const Case cases[] = {
        { true, false, Action::click, { "toggleFocus" } },
        { true, false, Action::doubleClick, { "clearCC" } },
        { false, false, Action::doubleClick, {} },
        { false, true, Action::click, { "cg,0,2" } }, // only the release reports, unchanged
        { false, true, Action::doubleClick, {} },
    };

    for (const auto& c : cases)
    {
        Rig<ZDJuce_WYX_LED> rig;
        rig.button.parameterIndex = 2;
        rig.button.locked = c.locked;
        rig.button.midiLearnMode = c.learnMode;

        if (c.action == Action::click)
            vym::test::click (rig.button);
        else
            rig.button.mouseDoubleClick (vym::test::mouseEventAt (rig.button, middle, middle, juce::ModifierKeys::leftButtonModifier, 2));

        EXPECT_EQ (rig.messages(), c.expected) << "locked " << c.locked << ", learn " << c.learnMode;
        EXPECT_EQ (rig.button.value, 0.0f);
        EXPECT_TRUE (rig.callbackValues.empty());
    }
}
