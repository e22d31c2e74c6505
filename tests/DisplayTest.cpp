/*
 * Exercises the display controls: the plain value display, the wave and aftertouch steppers, and
 * the tempo display. Most tests drive a control through a Rig and compare the list of action
 * strings it sent. A drag or click is framed by "bg,-1" and "eg,-1", with a "value,-1" string for
 * each step in between. A double-click reset sends the value followed by "cg,value,-1". The
 * stepper test builds its controls by hand and pumps the message loop before reading the recorder.
 */
#include "ControlTestSupport.h"
#include "GuiTestSupport.h"
#include "gui/components/ZDJuce_ImageBPMDisplay.h"
#include "gui/components/ZDJuce_WYX_AftertouchDisplay.h"
#include "gui/components/ZDJuce_WYX_WaveDisplay.h"

#include <gtest/gtest.h>

#include <limits>

using vym::test::MessageRecorder;
using vym::test::pumpMessages;

namespace
{
// Tests reach the widget through .control and the strings it has sent through messages().
template <typename ControlType>
using Rig = vym::test::RecordedControl<ControlType>;

// With a control 40 pixels high, as the stepper test sets, upperHalf and lowerHalf fall on either
// side of the midline at 20.
const auto start = juce::Point<float> (30.0f, 20.0f);
const auto upperHalf = juce::Point<float> (30.0f, 5.0f);
const auto lowerHalf = juce::Point<float> (30.0f, 35.0f);
} // namespace

TEST (Display, DragsTenPixelsAUnitWithinTheRange)
{
    struct Case { float minValue; float maxValue; float start; std::initializer_list<float> drags; juce::StringArray expected; };
    // Moving up raises the value by one unit per 10 pixels. For example, 25 pixels up from 60
    // gives 62.5, which is sent as 62, and 15 pixels down from 440 gives 438.5, sent as 438. Large
    // drags clamp at maxValue or minValue. A value string is sent on every move, even when the
    // whole number does not change.
    const Case cases[] = {
        { 0, 127, 60, { -25 }, { "bg,-1", "62,-1", "eg,-1" } },             // 62.5 truncated
        { 0, 127, 60, { -5, -10, 14 }, { "bg,-1", "60,-1", "61,-1", "58,-1", "eg,-1" } },
        { 0, 127, 60, { -2000 }, { "bg,-1", "127,-1", "eg,-1" } },
        { 0, 127, 60, { 2000 }, { "bg,-1", "0,-1", "eg,-1" } },
        { 430, 450, 440, { -500 }, { "bg,-1", "450,-1", "eg,-1" } },
        { 430, 450, 440, { 15 }, { "bg,-1", "438,-1", "eg,-1" } },           // 438.5 truncated toward zero
    };

    for (const auto& c : cases)
    {
        Rig<ZDJuce_Display> rig;
        rig.control.minValue = c.minValue;
        rig.control.maxValue = c.maxValue;
        rig.control.value = c.start;
        vym::test::dragVertically (rig.control, start, c.drags);
        EXPECT_EQ (rig.messages(), c.expected) << c.minValue << ".." << c.maxValue << " from " << c.start;
    }
}

TEST (Display, LockedDisplayFramesButIgnoresDrags)
{
    Rig<ZDJuce_Display> rig;
    rig.control.locked = true;
    vym::test::dragVertically (rig.control, start, { -30 });
    // The value 60 is what a fresh display holds, since this test never sets it.
    EXPECT_EQ (rig.control.value, 60.0f);
    EXPECT_EQ (rig.messages(), juce::StringArray ({ "bg,-1", "eg,-1" }));
}

TEST (Display, DoubleClickResetsOnlyInDragMode)
{
    Rig<ZDJuce_Display> plain;
    plain.control.value = 75.0f;
    // The fifth argument is the click count, so this call arrives as a double-click. The plain
    // display resets to 60, while the wave display, checked below, keeps its value and sends
    // nothing.
    plain.control.mouseDoubleClick (vym::test::mouseEventAt (plain.control, start, start, {}, 2));
    EXPECT_EQ (plain.control.value, 60.0f);
    EXPECT_EQ (plain.messages(), juce::StringArray ({ "60,-1", "cg,60,-1" }));

    Rig<ZDJuce_WYX_WaveDisplay> wave;
    wave.control.value = 3.0f;
    wave.control.mouseDoubleClick (vym::test::mouseEventAt (wave.control, start, start, {}, 2));
    EXPECT_EQ (wave.control.value, 3.0f);
    EXPECT_TRUE (wave.messages().isEmpty());
}

TEST (Display, ClickSteppersStepAndClamp)
{
    // The steppers step down for a click in the upper half, up for one in the lower half.
    struct Case { bool aftertouch; float start; juce::Point<float> at; float expected; };
    // For example, a wave stepper at 3 goes to 2 above the midline and to 4 below it. Wave
    // steppers stop at 0 and 5, and aftertouch steppers stop at 0 and 4.
    const Case cases[] = {
        { false, 3, upperHalf, 2 }, { false, 3, lowerHalf, 4 }, { false, 0, upperHalf, 0 }, { false, 5, lowerHalf, 5 },
        { true, 2, upperHalf, 1 },  { true, 2, lowerHalf, 3 },  { true, 4, lowerHalf, 4 },  { true, 0, upperHalf, 0 },
    };

    for (const auto& c : cases)
    {
        // A base-class pointer lets each case build whichever stepper it names.
        std::unique_ptr<ZDJuce_Display> display;
        if (c.aftertouch)
            display = std::make_unique<ZDJuce_WYX_AftertouchDisplay>();
        else
            display = std::make_unique<ZDJuce_WYX_WaveDisplay>();

        display->setBounds (0, 0, 60, 40);
        MessageRecorder recorder;
        display->addActionListener (&recorder);
        display->value = c.start;

        vym::test::clickAt (*display, c.at);
        // Action messages arrive through the message loop, so they must be pumped before the
        // recorder holds them.
        pumpMessages();
        EXPECT_EQ (display->value, c.expected) << (c.aftertouch ? "aftertouch" : "wave") << " from " << c.start;
        // A stepper click sends only its frame and no value string, even when the value changes.
        EXPECT_EQ (recorder.messages, juce::StringArray ({ "bg,-1", "eg,-1" }));
        // The recorder is destroyed before the display, so it must be detached first or the
        // display would keep a dangling listener.
        display->removeActionListener (&recorder);
    }
}

TEST (Display, DestinationMenu)
{
    Rig<ZDJuce_WYX_AftertouchDisplay> rig;
    juce::Component window; // the menu opens inside the display's window
    window.setSize (400, 300);
    window.addAndMakeVisible (rig.control);

    juce::StringArray names;
    // The loop walks the menu's items and records each ID with its text.
    for (juce::PopupMenu::MenuItemIterator it (rig.control.menu); it.next();)
        names.add (juce::String (it.getItem().itemID) + " " + it.getItem().text);
    EXPECT_EQ (names, juce::StringArray ({ "1 FILT", "2 AMPL", "3 MOD1", "4 MOD2", "5 LFOR" }));

    // A right-click or Ctrl-click opens the menu and frames a click, but steps nothing.
    for (const auto mods : { juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier),
                             juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::ctrlModifier) })
    {
        rig.control.value = 2.0f;
        vym::test::clickAt (rig.control, lowerHalf, mods);
        // This returns true only if a menu was open, which proves the click opened one.
        EXPECT_TRUE (juce::PopupMenu::dismissAllActiveMenus());
        // The click sends "bg,-1" but no "eg,-1", and no value string.
        EXPECT_EQ (rig.messages(), juce::StringArray ({ "bg,-1" }));
        EXPECT_EQ (rig.control.value, 2.0f) << "dismissing the menu changes nothing";
    }

    // Only the menu's items choose; anything else a menu could report is ignored.
    const struct { int result; float expected; bool sends; } results[] = {
        { 4, 3, true }, { 1, 0, true }, { 5, 4, true }, { 0, 2, false }, { -1, 2, false }, { 6, 2, false }, { 1000, 2, false },
    };

    // Item IDs 1 to 5 choose the values 0 to 4 (ID minus one) and send a single empty string. Any
    // other result leaves the value at 2 and sends nothing.
    for (const auto& r : results)
    {
        rig.control.value = 2.0f;
        rig.control.menuItemChosen (r.result);
        EXPECT_EQ (rig.control.value, r.expected) << "result " << r.result;
        EXPECT_EQ (rig.messages(), r.sends ? juce::StringArray ({ "" }) : juce::StringArray()) << "result " << r.result;
    }
}

TEST (TempoDisplay, DragsClampsAndShowsWholeNumbers)
{
    struct Case { std::initializer_list<float> drags; float expected; juce::StringArray messages; };
    const Case cases[] = {
        { { -10 }, 125, { "bg,-1", "125,-1", "eg,-1" } }, // 120 + 0.3 x 19.05
        { { -5000 }, 300, { "bg,-1", "300,-1", "eg,-1" } },
        { { 5000 }, 20, { "bg,-1", "20,-1", "eg,-1" } },
    };

    for (const auto& c : cases)
    {
        // The tempo display takes its size through the Rig's constructor.
        Rig<ZDJuce_ImageBPMDisplay> rig (100, 64);
        rig.control.minValue = 20.0f;
        rig.control.maxValue = 300.0f;
        vym::test::dragVertically (rig.control, start, c.drags);
        EXPECT_EQ (rig.control.value, c.expected);
        // The label shows the value as a whole number.
        EXPECT_EQ (rig.control.valueLabel.getText(), juce::String (static_cast<int> (c.expected)));
        EXPECT_EQ (rig.messages(), c.messages);
    }
}

TEST (TempoDisplay, ShowAgainDefaultAndLabel)
{
    Rig<ZDJuce_ImageBPMDisplay> rig (100, 64);
    rig.control.setValue (119.9f);
    // The label truncates rather than rounds, so 119.9 shows as 119.
    EXPECT_EQ (rig.control.valueLabel.getText(), "119");

    // showAgain is a marker value: it leaves the stored value untouched and only redisplays it.
    rig.control.setValue (ZDJuce_ImageBPMDisplay::showAgain);
    EXPECT_FLOAT_EQ (rig.control.value, 119.9f);
    EXPECT_EQ (rig.control.valueLabel.getText(), "119");

    rig.control.setValue (std::numeric_limits<float>::quiet_NaN()); // no number shows as 0, not as garbage
    EXPECT_EQ (rig.control.valueLabel.getText(), "0");
    rig.control.setValue (119.9f);

    // A double-click resets the tempo to 120 and relabels it at once.
    rig.control.mouseDoubleClick (vym::test::mouseEventAt (rig.control, start, start, {}, 2));
    EXPECT_EQ (rig.control.valueLabel.getText(), "120");
    EXPECT_EQ (rig.messages(), juce::StringArray ({ "120,-1", "cg,120,-1" }));

    // A change from the parameter side shows at the next paint.
    rig.control.setNormalisedValue (0.09f);
    // Rendering runs a paint pass, which is what brings the label up to date with the
    // parameter-side change.
    vym::test::render (rig.control);
    EXPECT_EQ (rig.control.valueLabel.getText(), "90");
}
