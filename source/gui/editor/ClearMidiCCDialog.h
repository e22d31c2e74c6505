#pragma once

/*
    The confirmation asked before every controller binding is removed (the editor's CLEAR
    button). The editor owns the dialog: destroying it (with the editor) closes the window
    without clearing anything, so the dialog never outlives the editor, and "Yes" only ever
    reaches a processor that still has its editor.
*/

#include "core/WyxAudioProcessor.h"

#include <juce_gui_basics/juce_gui_basics.h>

class ClearMidiCCDialog
{
public:
    /** Shows the dialog centred on the editor, drawn with the editor's look-and-feel; "Yes"
        clears every binding of the processor, "No" (or Escape) changes nothing. Keep the
        object in a member declared after the editor's look-and-feel. */
    ClearMidiCCDialog (juce::Component& editor, WyxAudioProcessor& processor);
    ~ClearMidiCCDialog();

    juce::AlertWindow& getWindow() noexcept { return *window; }

    static constexpr int yes = 1;
    static constexpr int no = 0;

private:
    std::unique_ptr<juce::AlertWindow> window;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ClearMidiCCDialog)
};
