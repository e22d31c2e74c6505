#pragma once

/*
    What the knob and switch tests share: mouse events at a point with modifiers, a host
    parameter bound to a control the way the panels bind it, which records the gestures and
    value changes the host sees, in order, and painting a control onto the panel colour.
*/

#include "GuiTestSupport.h"
#include "ParameterHostProcessor.h"
#include "gui/components/GUIAttachment.h"
#include "gui/components/ZDJuce_View.h"

#include <memory>
#include <string>
#include <vector>

namespace vym::test
{

using Texts = std::vector<std::string>;

/** Lists of messages and events as the test framework prints them readably. */
inline Texts texts (const juce::StringArray& strings)
{
    Texts result;
    for (const auto& s : strings)
        result.push_back (s.toStdString());
    return result;
}

/** A mouse event on component at point, with the given modifiers (buttons included). */
inline juce::MouseEvent mouseAt (juce::Component& component, juce::Point<float> point,
                                 juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier)
{
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), point, mods,
                             juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f,
                             &component, &component, now, point, now, 1, false);
}

inline const juce::ModifierKeys leftButton { juce::ModifierKeys::leftButtonModifier };
inline const juce::ModifierKeys withShift { juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::shiftModifier };
inline const juce::ModifierKeys withCtrl { juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::ctrlModifier };
inline const juce::ModifierKeys rightButton { juce::ModifierKeys::rightButtonModifier };

/** One float parameter of the given range on a processor of its own, bound to a control by a
    GUIAttachment as the panels bind it. Records what the host sees and what the control sends. */
class BoundParameter : private juce::AudioProcessorParameter::Listener
{
public:
    BoundParameter (ZDJuce_View& controlToBind, float start, float end, float initial)
        : control (controlToBind),
          processor (makeLayout (start, end, initial)),
          parameter (*processor.state.getParameter ("amount")),
          binding (parameter, control, nullptr, nullptr)
    {
        control.addActionListener (&recorder);
        parameter.addListener (this);
    }

    ~BoundParameter() override
    {
        parameter.removeListener (this);
        control.removeActionListener (&recorder);
    }

    float hostValue() const { return parameter.convertFrom0to1 (parameter.getValue()); }
    const juce::StringArray& messages() const { return recorder.messages; }

    /** What the host saw, in order: "begin", "end" and "value". */
    juce::StringArray events;

private:
    static juce::AudioProcessorValueTreeState::ParameterLayout makeLayout (float start, float end, float initial)
    {
        juce::AudioProcessorValueTreeState::ParameterLayout layout;
        layout.add (std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { "amount", 1 }, "Amount",
                                                                 juce::NormalisableRange<float> (start, end), initial));
        return layout;
    }

    void parameterValueChanged (int, float) override { events.add ("value"); }
    void parameterGestureChanged (int, bool starting) override { events.add (starting ? "begin" : "end"); }

    ZDJuce_View& control;
    ParameterHostProcessor processor;
    juce::RangedAudioParameter& parameter;
    MessageRecorder recorder;
    GUIAttachment binding;
};

/** Paints a component onto the panel colour, at its own size. */
inline juce::Image renderOnPanel (juce::Component& component)
{
    juce::Image image (juce::Image::ARGB, juce::jmax (1, component.getWidth()), juce::jmax (1, component.getHeight()), true);
    juce::Graphics g (image);
    g.fillAll (ZDJuce_View::defaultBackgroundColour());
    component.paintEntireComponent (g, true);
    return image;
}

} // namespace vym::test
