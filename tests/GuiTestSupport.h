#pragma once

/*
    Helpers of the editor tests: pumping the message loop (action messages, asynchronous updates
    and repaints arrive only while it runs), collecting action messages, synthetic mouse events
    writing snapshots to the build folder and counting pixels of them.
*/

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <utility>

namespace vym::test
{

/** Pixels of an area of an image that pass a test. */
inline int countPixels (const juce::Image& image, juce::Rectangle<int> area, const std::function<bool (juce::Colour)>& test)
{
    int n = 0;
    area = area.getIntersection (image.getBounds());
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            n += test (image.getPixelAt (x, y)) ? 1 : 0;
    return n;
}

/** Runs the message loop for the given time. */
inline void pumpMessages (int milliseconds = 20)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
}

/** Runs the message loop until done() holds or the time is up; returns done(). */
inline bool pumpUntil (const std::function<bool()>& done, int timeoutMilliseconds = 2000)
{
    const auto end = juce::Time::getMillisecondCounter() + static_cast<juce::uint32> (timeoutMilliseconds);

    while (! done() && juce::Time::getMillisecondCounter() < end)
        pumpMessages (5);

    return done();
}

/** Keeps every action message it receives, in order of delivery. */
struct MessageRecorder : juce::ActionListener
{
    void actionListenerCallback (const juce::String& message) override { messages.add (message); }
    juce::StringArray messages;
};

/** A mouse event on a component, at its centre, with the given click count. */
inline juce::MouseEvent makeMouseEvent (juce::Component& component, int clicks = 1)
{
    const auto centre = component.getLocalBounds().getCentre().toFloat();
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), centre, {},
                             juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f,
                             &component, &component, now, centre, now, clicks, false);
}

/** Window settings of an editor opening on the default size, front view first, whatever an
    earlier test left in "gui.xml": the normal or the extended view, with or without the
    sequencer rows of the arpeggiator. Takes the processor's state tree. */
inline void setDefaultView (juce::ValueTree state, bool extended = false, bool arpExtend = false)
{
    auto properties = state.getOrCreateChildWithName ("PLUGINPROPERTIES", nullptr);
    for (auto [name, value] : { std::pair { "pluginWidth", extended ? 1648 : 824 }, std::pair { "pluginHeight", 676 },
                                std::pair { "extend", extended ? 1 : 0 }, std::pair { "flip", 0 },
                                std::pair { "currentTab", 0 }, std::pair { "arpExtend", arpExtend ? 1 : 0 } })
        properties.setProperty (name, value, nullptr);

    // No normal size kept from an extended view an earlier test left.
    properties.removeProperty ("normalWidth", nullptr);
    properties.removeProperty ("normalHeight", nullptr);
}

/** The folder in the build tree where the snapshot test writes its pictures. */
inline juce::File getSnapshotFolder()
{
    const juce::File folder (VYM_SNAPSHOT_DIR);
    folder.createDirectory();
    return folder;
}

inline bool writePng (const juce::Image& image, const juce::String& name)
{
    const auto file = getSnapshotFolder().getChildFile (name + ".png");
    file.deleteFile();
    juce::FileOutputStream stream (file);
    return stream.openedOk() && juce::PNGImageFormat().writeImageToStream (image, stream);
}

} // namespace vym::test
