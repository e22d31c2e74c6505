#include "PatchSaveDialog.h"

#include "core/DataFolders.h"
#include "gui/editor/EditorAlert.h"

namespace
{
constexpr int browserFlags = juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles;
}

PatchSaveDialog::PatchSaveDialog (juce::Component& editor, const juce::File& start, std::function<void (const juce::File&)> chosen)
    : onChosen (std::move (chosen)),
      browser (browserFlags, start, &filter, nullptr),
      window ("Save the patch", instructions (juce::File (getUserPatchesFolder())), browser, false,
              browser.findColour (juce::AlertWindow::backgroundColourId))
{
    window.centreWithDefaultSize (&editor);
    window.addKeyListener (this);

    for (auto* child : browser.getChildren())
    {
        if (auto* field = dynamic_cast<juce::TextEditor*> (child))
        {
            field->addListener (this);
            answerOnReturn (*field);
        }
    }

    const juce::WeakReference<PatchSaveDialog> self (this);
    window.enterModalState (true, juce::ModalCallbackFunction::create ([self] (int result)
    {
        if (auto* dialog = self.get())
            dialog->finished (result);
    }));
}

PatchSaveDialog::~PatchSaveDialog()
{
    window.exitModalState (0);
}

void PatchSaveDialog::answerOnReturn (juce::TextEditor& field)
{
    auto* save = findSaveButton();

    if (save == nullptr)
        return;

    // The framework's Return opens the folder of a name typed with one ("Fresh/Bass") and waits
    // for a second Return. Here it answers as Save does whenever Save takes the name; otherwise
    // (no name, or the name of a folder that is there) it opens that folder as before.
    field.onReturnKey = [save, openFolder = std::move (field.onReturnKey)]
    {
        if (save->isEnabled())
            save->triggerClick();
        else if (openFolder)
            openFolder();
    };
}

juce::Button* PatchSaveDialog::findSaveButton()
{
    const auto saveText = TRANS ("Save");

    for (auto* child : window.getContentComponent()->getChildren())
        if (auto* button = dynamic_cast<juce::TextButton*> (child); button != nullptr && button->getButtonText() == saveText)
            return button;

    return nullptr;
}

void PatchSaveDialog::textEditorEscapeKeyPressed (juce::TextEditor&)
{
    cancel();
}

bool PatchSaveDialog::keyPressed (const juce::KeyPress& key, juce::Component*)
{
    if (key != juce::KeyPress (juce::KeyPress::escapeKey))
        return false;

    cancel();
    return true;
}

void PatchSaveDialog::cancel()
{
    if (window.isCurrentlyModal())
        window.exitModalState (0);
}

juce::String PatchSaveDialog::instructions (const juce::File& userFolder)
{
    return "Patches are saved in the user patch folder\n" + userFolder.getFullPathName()
           + "\nor in a folder directly inside it: LOAD lists these.\n"
             "A name such as \"Fresh/Bass\" makes the folder \"Fresh\" there.";
}

void PatchSaveDialog::finished (int result)
{
    // Answered, by whichever button or key: off the screen before the answer is acted on, so
    // that a question or notice it leads to stands alone. The framework's Save only ends the
    // modal state. Called once: a dialog closed by its owner answers nothing.
    window.setVisible (false);
    EditorAlert::redrawUnder (window);
    const auto chosen = result != 0 ? browser.getSelectedFile (0) : juce::File();

    // Last: the owner may destroy the dialog in its callback.
    if (auto callback = std::exchange (onChosen, nullptr))
        callback (chosen);
}
