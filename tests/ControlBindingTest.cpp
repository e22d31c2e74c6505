/*
 * Binds one control at a time to a parameter of a fresh host processor through GUIAttachment,
 * performs one gesture on it, pumps the message loop and reads the parameter back as a plain
 * value. Each case starts from the parameter's default, not from the previous case's result.
 */
#include "ControlTestSupport.h"
#include "GuiTestSupport.h"
#include "ParameterHostProcessor.h"
#include "gui/components/GUIAttachment.h"
#include "gui/components/ZDJuce_Button.h"
#include "gui/components/ZDJuce_ImageBPMDisplay.h"
#include "gui/components/ZDJuce_WYX_AftertouchDisplay.h"
#include "gui/components/ZDJuce_WYX_LED.h"
#include "gui/components/ZDJuce_WYX_WaveDisplay.h"

#include <gtest/gtest.h>

#include <functional>

// The controls' messages carry their values to a bound parameter: click steps, menu choices,
// drags, resets and releases all arrive, with the value at delivery time.

namespace
{
juce::AudioProcessorValueTreeState::ParameterLayout makeLayout()
{
    juce::AudioProcessorValueTreeState::ParameterLayout layout;
    // Wave runs 0 to 5 from a default of 1, so one step up lands on 2 and a step down from 0 stays
    // at 0.
    layout.add (std::make_unique<juce::AudioParameterInt> (juce::ParameterID ("wave", 1), "Wave", 0, 5, 1));
    layout.add (std::make_unique<juce::AudioParameterInt> (juce::ParameterID ("destination", 1), "Destination", 0, 4, 0));
    // The default of 120 is what the double-click reset case expects after it sets 200.
    layout.add (std::make_unique<juce::AudioParameterInt> (juce::ParameterID ("bpm", 1), "Tempo", 20, 300, 120));
    // An interval of 1 over 0..1 leaves only off and on, the two values the button and LED cases
    // expect.
    layout.add (std::make_unique<juce::AudioParameterFloat> (juce::ParameterID ("switch", 1), "Switch",
                                                             juce::NormalisableRange<float> (0.0f, 1.0f, 1.0f), 0.0f));
    return layout;
}

// Both points lie inside the 60 by 40 bounds each control is given, one near the top edge and one
// near the bottom; on the wave display a click at lower takes 1 up to 2.
const auto upper = juce::Point<float> (30.0f, 5.0f);
const auto lower = juce::Point<float> (30.0f, 35.0f);
} // namespace

TEST (ControlBinding, GesturesReachTheParameter)
{
    struct Case
    {
        const char* name;
        const char* parameterID;
        std::function<std::unique_ptr<ZDJuce_View>()> make;
        std::function<void (ZDJuce_View&)> act;
        float expected;
    };

    // Expected values are plain ones: menu item 4 gives destination 3, a 10 pixel upward drag
    // takes tempo from 120 to 125, and the momentary button is back at 0 after its release.
    const Case cases[] = {
        { "wave step up", "wave", [] { return std::make_unique<ZDJuce_WYX_WaveDisplay>(); },
          [] (ZDJuce_View& v) { vym::test::clickAt (v, lower); }, 2 },
        { "wave step down at the bottom", "wave", [] { return std::make_unique<ZDJuce_WYX_WaveDisplay>(); },
          [] (ZDJuce_View& v) { v.value = 0; vym::test::clickAt (v, upper); }, 0 },
        { "destination menu", "destination", [] { return std::make_unique<ZDJuce_WYX_AftertouchDisplay>(); },
          [] (ZDJuce_View& v) { dynamic_cast<ZDJuce_WYX_AftertouchDisplay&> (v).menuItemChosen (4); }, 3 },
        { "tempo drag", "bpm", [] { return std::make_unique<ZDJuce_ImageBPMDisplay>(); },
          [] (ZDJuce_View& v) { vym::test::dragVertically (v, upper, { -10 }); }, 125 },
        { "tempo reset", "bpm", [] { return std::make_unique<ZDJuce_ImageBPMDisplay>(); },
          [] (ZDJuce_View& v) { v.value = 200; v.mouseDoubleClick (vym::test::mouseEventAt (v, upper, upper, {}, 2)); }, 120 },
        { "toggle", "switch", [] { return std::make_unique<ZDJuce_Button>(); },
          [] (ZDJuce_View& v) { vym::test::click (v); }, 1 },
        { "momentary", "switch", [] { auto b = std::make_unique<ZDJuce_Button>(); b->momentary = true; return b; },
          [] (ZDJuce_View& v) { vym::test::click (v); }, 0 },
        { "LED", "switch", [] { return std::make_unique<ZDJuce_WYX_LED>(); },
          [] (ZDJuce_View& v) { vym::test::click (v); }, 1 },
    };

    for (const auto& c : cases)
    {
        vym::test::ParameterHostProcessor processor (makeLayout());
        auto& parameter = *processor.state.getParameter (c.parameterID);
        auto control = c.make();
        control->setBounds (0, 0, 60, 40);
        {
            // The inner scope ends the attachment before the control and processor it refers to
            // are destroyed.
            GUIAttachment attachment (parameter, *control, nullptr, nullptr);
            c.act (*control);
            // The control's changes travel as messages, so the parameter only changes once the
            // queue is pumped.
            vym::test::pumpMessages();
            // Maps the normalised value back to the parameter's range, e.g. 0.4 on wave's 0..5
            // gives 2.
            EXPECT_FLOAT_EQ (parameter.convertFrom0to1 (parameter.getValue()), c.expected) << c.name;
        }
    }
}
