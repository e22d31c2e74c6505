#pragma once

/*
    A look-and-feel for editor tests that records the alerts shown with it (their titles and
    messages) and draws them as the instrument does.
*/

#include "gui/components/ZDJuce_WYX_DefaultLookAndFeel.h"

namespace vym::test
{

struct AlertRecorder : ZDJuce_WYX_DefaultLookAndFeel
{
    juce::AlertWindow* createAlertWindow (const juce::String& title, const juce::String& message, const juce::String& b1,
                                          const juce::String& b2, const juce::String& b3, juce::MessageBoxIconType icon,
                                          int numButtons, juce::Component* associated) override
    {
        titles.add (title);
        messages.add (message);
        last = ZDJuce_WYX_DefaultLookAndFeel::createAlertWindow (title, message, b1, b2, b3, icon, numButtons, associated);
        return last;
    }

    juce::StringArray titles, messages;
    juce::Component::SafePointer<juce::AlertWindow> last;
};

/** Makes a look-and-feel the process-wide default while it lives (alerts without a parent use it). */
struct ScopedDefaultLookAndFeel
{
    explicit ScopedDefaultLookAndFeel (juce::LookAndFeel& lookAndFeel) { juce::LookAndFeel::setDefaultLookAndFeel (&lookAndFeel); }
    ~ScopedDefaultLookAndFeel() { juce::LookAndFeel::setDefaultLookAndFeel (nullptr); }

    ScopedDefaultLookAndFeel (const ScopedDefaultLookAndFeel&) = delete;
    ScopedDefaultLookAndFeel& operator= (const ScopedDefaultLookAndFeel&) = delete;
};

} // namespace vym::test
