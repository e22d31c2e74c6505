#pragma once

/*
    Mouse gestures for the control tests: events at a point of the control with chosen buttons
    and keys, and a press, drags and release in one call. The handlers are called directly, as
    the framework would call them, so no window is needed.
*/

#include "GuiTestSupport.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <initializer_list>
#include <utility>

namespace vym::test
{

inline juce::MouseEvent mouseEventAt (juce::Component& component, juce::Point<float> position,
                                      juce::Point<float> downPosition,
                                      juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier, int clicks = 1)
{
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), position, mods,
                             juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f,
                             &component, &component, now, downPosition, now, clicks, position != downPosition);
}

/** Presses at start, drags by each vertical offset in turn (negative is up) and releases at the last one. */
inline void dragVertically (juce::Component& c, juce::Point<float> start, std::initializer_list<float> offsets,
                            juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier)
{
    c.mouseDown (mouseEventAt (c, start, start, mods));
    auto at = start;

    for (const auto dy : offsets)
    {
        at = start.translated (0.0f, dy);
        c.mouseDrag (mouseEventAt (c, at, start, mods));
    }

    // A release carries the buttons as they were just before it, as the framework reports them.
    c.mouseUp (mouseEventAt (c, at, start, mods));
}

/** A press and release at a point, with no drag. */
inline void clickAt (juce::Component& c, juce::Point<float> at,
                     juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier)
{
    dragVertically (c, at, {}, mods);
}

/** A click at the centre of a component. */
inline void click (juce::Component& c)
{
    clickAt (c, c.getLocalBounds().getCentre().toFloat());
}

/** Renders a component alone on a transparent image, at a scale. */
inline juce::Image render (juce::Component& c, float scale = 1.0f)
{
    return c.createComponentSnapshot (c.getLocalBounds(), true, scale);
}

/** A control of the given type, sized, with the action messages it sends. */
template <typename ControlType>
struct RecordedControl
{
    explicit RecordedControl (int width = 60, int height = 40)
    {
        control.setBounds (0, 0, width, height);
        control.addActionListener (&recorder);
    }
    ~RecordedControl() { control.removeActionListener (&recorder); }

    /** The messages delivered since the last call. */
    juce::StringArray messages()
    {
        pumpMessages();
        return std::exchange (recorder.messages, {});
    }

    ControlType control;
    MessageRecorder recorder;
};

} // namespace vym::test
