#pragma once

/*
    The standalone application's window: the framework's standalone window with two changes.

    Its Options menu offers what the standalone does: the audio/MIDI settings and a reset to the
    default state. The standalone keeps no instrument state of its own (it starts with the first
    factory patch; a patch file keeps a sound with its name and both sequences), so the
    framework's items that would save and load one, which wrote empty files, are not offered.

    The window stays within the work area of its screen: a drag of the editor's corner stops at
    the work area's edge (the editor's own rule, EditorWindowSize, the same in a host); when the
    editor grows otherwise (a size restored at start-up, the normal view after the extended one)
    so far that the window would not fit, the editor takes the largest size of its aspect ratio
    that does (below its view's smallest size where the screen has no room for that), and a
    window that then reaches past an edge of the work area moves back onto it. Such a fitted
    size is the screen's, not the musician's: the editor keeps the size it was given for the
    next start, which a larger screen then shows.
*/

#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_audio_utils/juce_audio_utils.h>
#include <juce_gui_extra/juce_gui_extra.h>
#include <juce_audio_plugin_client/Standalone/juce_StandaloneFilterWindow.h>

class StandaloneWindow : public juce::StandaloneFilterWindow
{
public:
    /** settings: the application's settings (devices, window position), not owned. */
    StandaloneWindow (const juce::String& title, juce::PropertySet* settings);

    /** The items of the Options menu, with the ids the framework's window answers. */
    static juce::PopupMenu createOptionsMenu();

    void childBoundsChanged (juce::Component* child) override;

private:
    void buttonClicked (juce::Button*) override;
    /** Gives the editor the largest size of its ratio with which the window fits the work area
        of its screen, when it has a larger one. */
    void fitEditorOnScreen();
    /** Moves a window that reaches past an edge of the work area back onto it. */
    void moveOntoScreen();

    bool fitting = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StandaloneWindow)
};
