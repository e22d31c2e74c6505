#include "PatchCommands.h"

#include "core/DataFolders.h"
#include "core/FileSaving.h"
#include "core/NativeFileNames.h"
#include "core/PatchFile.h"
#include "core/PresetState.h"

namespace
{

/** Why SAVE writes no patch under the name: a name of spaces alone names nothing, a folder is
    never replaced (also an empty one), and a patch the lists would hide could not be found
    again. Empty when nothing stands in the way. */
juce::String refusalOf (const juce::File& file)
{
    if (file == juce::File())
        return "The patch needs a name.";

    if (NativeFileNames::isDirectory (file))
        return "A folder has that name.";

    if (NativeFileNames::isHiddenName (file.getFileName()))
        return "A name that begins with a dot is hidden from the patch lists.";

    return {};
}
} // namespace

PatchCommands::PatchCommands (juce::Component& e, WyxAudioProcessor& p, ZDJuce_WYX_PatchBrowser& b,
                              ZDJuce_VYM_TopPanel& t, std::function<void()> before)
    : editor (e), processor (p), browser (b), topPanel (t), beforeLoad (std::move (before))
{
}

void PatchCommands::onLoadClicked (float v)
{
    browser.refreshLists();

    if (v == 0.0f)
    {
        closeBrowser();
        return;
    }

    // It opens on the current patch, in its folder, as a musician looks for its neighbours.
    browser.showCurrentPatch();
    browser.setVisible (true);
    browser.toFront (false);
    browser.grabKeyboardFocus();
}

void PatchCommands::closeBrowser()
{
    browser.setVisible (false);
    topPanel.loadButton.setValue (0.0f);
}

void PatchCommands::onPrevClicked (float)
{
    stepPatch (-1);
}

void PatchCommands::onNextClicked (float)
{
    stepPatch (1);
}

void PatchCommands::stepPatch (int step)
{
    // A folder gone from the disk has no patches to step to, even while its list still names
    // them; what a load ends first ends all the same.
    const auto folder = browser.presetList.getDirectory();
    const auto folderGone = folder != juce::File() && ! NativeFileNames::isDirectory (folder);
    loadPatchAsOneStep (folderGone ? juce::File() : browser.findStep (step));

    if (folderGone)
        showMissingFolder (folder);

    // Typed while the browser is open: its mark follows the current patch.
    if (browser.isVisible())
        browser.showCurrentPatch();
}

void PatchCommands::onInitClicked (float)
{
    if (beforeLoad)
        beforeLoad();

    // The name shows even when it was "Initialise" before and the value tree has no change to tell.
    processor.initialisePatch();
    showPresetName();
}

void PatchCommands::showPresetName()
{
    const auto preset = processor.parameters.state.getOrCreateChildWithName (PresetState::type, nullptr);
    topPanel.patchNameDisplay.showText (preset.getProperty (PresetState::name).toString());
}

void PatchCommands::loadPatchAsOneStep (const juce::File& file)
{
    if (beforeLoad)
        beforeLoad();

    if (file == juce::File())
        return;

    // At once, not through a message: a second step right after this one starts from here,
    // also when the file cannot be read (the sound then stays).
    const auto position = browser.locate (file);

    if (position >= 0)
        browser.presetIndex = position;

    if (processor.loadNamedPatch (file, position))
    {
        showPresetName();   // also a patch of the name shown before
        return;
    }

    showUnreadablePatch (file);
}

void PatchCommands::showUnreadablePatch (const juce::File& file)
{
    patchAlert = std::make_unique<EditorAlert> (editor, "Not a readable patch",
                                                "\"" + file.getFileName() + "\" in\n" + file.getParentDirectory().getFullPathName()
                                                    + "\nis not a VYM patch that can be read.\nThe sound stays as it was.",
                                                juce::MessageBoxIconType::WarningIcon, juce::StringArray ("OK"));
}

void PatchCommands::showMissingFolder (const juce::File& folder)
{
    patchAlert = std::make_unique<EditorAlert> (editor, "Patch folder not found",
                                                "The folder of the current patch\n" + folder.getFullPathName()
                                                    + "\nis no longer there.\nThe sound stays as it was.",
                                                juce::MessageBoxIconType::WarningIcon, juce::StringArray ("OK"));
}

void PatchCommands::onSaveClicked (float)
{
    openSaveDialog (juce::File (getUserPatchesFolder()));
}

void PatchCommands::openSaveDialog (const juce::File& start)
{
    // The dialog lists the patches already there. It asks nothing itself: whether a file would
    // be replaced is known only once ".xml" has been added to the name typed.
    saveDialog = std::make_unique<PatchSaveDialog> (editor, start, [this] (const juce::File& chosen)
    {
        // Answered: the dialog has left the screen, and goes with the file browser's thread.
        const auto answered = std::move (saveDialog);

        // A refusal, now or after the question whether to replace, takes the name typed to
        // open the dialog on it again.
        typedInDialog = chosen;
        savePresetChosen (chosen);
        typedInDialog = juce::File();
    });
}

juce::File PatchCommands::whereToTypeAgain (const juce::File& typed) const
{
    // Where the save was refused when patches go there, else where they go.
    const auto folder = typed.getParentDirectory();
    const bool listed = NativeFileNames::isDirectory (folder) && browser.userTab.listsPatch (PatchFile::withPatchExtension (typed));
    return (listed ? folder : juce::File (getUserPatchesFolder())).getChildFile (typed.getFileName());
}

PatchCommands::SaveResult PatchCommands::savePresetChosen (const juce::File& chosen)
{
    if (chosen.getFullPathName().isEmpty())
        return SaveResult::cancelled;

    const auto file = PatchFile::withPatchExtension (chosen);

    if (const auto refusal = refusalOf (file); refusal.isNotEmpty())
    {
        showSaveFailure (file == juce::File() ? chosen : file, refusal);
        return SaveResult::failed;
    }

    // Only where the User tab lists patches, so that LOAD, PREV and NEXT reach every patch saved.
    if (! browser.userTab.listsPatch (file))
    {
        showSaveFailure (file, "VYM saves patches in the user patch folder\n" + getUserPatchesFolder()
                                   + "\nor in a folder directly inside it, where LOAD lists them.");
        return SaveResult::failed;
    }

    // A folder typed with the name ("Fresh/Bass") is made there, directly inside the user folder.
    if (const auto folder = FileSaving::makeFolder (file.getParentDirectory()); folder.failed())
    {
        showSaveFailure (file, folder.getErrorMessage());
        return SaveResult::failed;
    }

    // What would be refused is told at once rather than asked about first: a read-only file,
    // or one in a read-only folder, also at the end of a link.
    if (const auto savable = FileSaving::checkSavable (file); savable.failed())
    {
        showSaveFailure (file, savable.getErrorMessage());
        return SaveResult::failed;
    }

    if (NativeFileNames::isRegularFile (file))
    {
        askToReplace (file);
        return SaveResult::asking;
    }

    return savePatch (file) ? SaveResult::saved : SaveResult::failed;
}

void PatchCommands::askToReplace (const juce::File& file)
{
    // The name typed waits with the question: a Replace the disk then refuses opens the
    // dialog again on it.
    patchAlert = std::make_unique<EditorAlert> (editor, "Replace the patch?",
                                                "\"" + file.getFileName() + "\" is already in\n" + file.getParentDirectory().getFullPathName()
                                                    + "\nReplace it with the current sound?",
                                                juce::MessageBoxIconType::QuestionIcon, juce::StringArray ("Replace", "Cancel"),
                                                [this, file, typed = std::exchange (typedInDialog, juce::File())] (int answer)
                                                {
                                                    if (answer != 1)
                                                        return;

                                                    typedInDialog = typed;
                                                    savePatch (file);
                                                    typedInDialog = juce::File();
                                                });
}

bool PatchCommands::savePatch (const juce::File& file)
{
    // The patch is renamed only when it was written and read back. It then is the current
    // patch, at its place among the patches of its folder as the browser lists them.
    int position = -1;
    const auto positionOf = [this, &position] (const juce::File& saved)
    {
        browser.refreshLists();
        return position = browser.locate (saved);
    };

    if (const auto saved = processor.savePatchAs (file, positionOf); saved.failed())
    {
        // Written but not read back: the next step goes on from it, as from a file that
        // could not be loaded.
        if (position >= 0)
            browser.presetIndex = position;

        showSaveFailure (file, saved.getErrorMessage());
        return false;
    }

    showPresetName();
    return true;
}

void PatchCommands::showSaveFailure (const juce::File& file, const juce::String& reason)
{
    // A name typed in the dialog is not lost: the dialog opens on it again after the notice.
    const auto typed = std::exchange (typedInDialog, juce::File());
    patchAlert = std::make_unique<EditorAlert> (editor, "Could not save the patch",
                                                "The patch could not be written to\n" + file.getFullPathName() + "\n" + reason,
                                                juce::MessageBoxIconType::WarningIcon, juce::StringArray ("OK"),
                                                [this, typed] (int)
                                                {
                                                    if (typed != juce::File())
                                                        openSaveDialog (whereToTypeAgain (typed));
                                                });
}
