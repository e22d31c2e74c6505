#pragma once

/*
    SAVE's dialog: the framework's file browser in save mode, in a window of its own centred on
    the editor. It opens in the user patch folder, or on a name typed before, and its
    instructions say where patches go: the user patch folder or a folder directly inside it,
    the one level of folders LOAD lists, and that a name such as "Fresh/Bass" makes the folder
    "Fresh" there.
*/

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

class PatchSaveDialog : private juce::TextEditor::Listener,
                        private juce::KeyListener
{
public:
    /** Opens the dialog modally at once, on start (a folder, or a file name in its folder).
        Answered, it leaves the screen; then onChosen gets the file chosen, or none when the
        dialog was cancelled, on the message thread, unless the dialog is destroyed first.
        onChosen may destroy the dialog. */
    PatchSaveDialog (juce::Component& editor, const juce::File& start, std::function<void (const juce::File&)> onChosen);
    ~PatchSaveDialog();

    juce::FileChooserDialogBox& getWindow() noexcept { return window; }

    /** The instructions shown above the files: where patches go, the folder named. */
    static juce::String instructions (const juce::File& userFolder);

private:
    void finished (int result);
    /** Return in the name field answers as Save does, for every name Save takes. */
    void answerOnReturn (juce::TextEditor& field);
    juce::Button* findSaveButton();
    /** Escape answers as Cancel does, from the name typed or anywhere else in the window. */
    void textEditorEscapeKeyPressed (juce::TextEditor&) override;
    bool keyPressed (const juce::KeyPress& key, juce::Component*) override;
    void cancel();

    std::function<void (const juce::File&)> onChosen;
    juce::WildcardFileFilter filter { "*.xml", "*", "VYM patches" };
    juce::FileBrowserComponent browser;
    juce::FileChooserDialogBox window;

    JUCE_DECLARE_WEAK_REFERENCEABLE (PatchSaveDialog)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PatchSaveDialog)
};
