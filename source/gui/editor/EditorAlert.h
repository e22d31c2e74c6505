#pragma once

/*
    An alert of the editor's own: centred on the editor, drawn with its look-and-feel, and owned
    by it, so that it closes unanswered when the editor goes and its answer only ever reaches
    an editor that still exists. Return gives the first button, Escape the last.

    The editor shows them about files: the question before a save replaces a patch, the notice
    that a file chosen or stepped to is not a readable patch, the notice that the folder PREV
    and NEXT step in is gone, and the notices of a patch or a controller map change that could
    not be saved. The message is wrapped into lines that fit
    a small screen: at spaces, and a name or path too long for a line after a "/" or between
    characters.
*/

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

class EditorAlert
{
public:
    /** Shows the alert modally at once. The first button answers 1, the others 0; onAnswer is
        called with the answer on the message thread, unless the alert is destroyed first. */
    EditorAlert (juce::Component& editor, const juce::String& title, const juce::String& message,
                 juce::MessageBoxIconType icon, const juce::StringArray& buttons,
                 std::function<void (int)> onAnswer = {});
    ~EditorAlert();

    juce::AlertWindow& getWindow() noexcept { return *window; }
    /** The message as given, unwrapped. */
    const juce::String& getMessage() const noexcept { return message; }
    /** The message as the alert shows it, wrapped. */
    const juce::String& getShownMessage() const noexcept { return shownMessage; }
    /** The message in lines no wider than an alert shows in font. */
    static juce::String wrap (const juce::String& text, const juce::Font& font);
    /** The button with this text; nullptr when there is none. */
    juce::Button* findButton (const juce::String& text) const;
    /** Has the windows under a dialog that just left the screen draw what it covered, now:
        an X server without a compositor keeps the dialog's last picture there until they do. */
    static void redrawUnder (const juce::Component& gone);

private:
    juce::String message, shownMessage;
    std::unique_ptr<juce::AlertWindow> window;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EditorAlert)
};
