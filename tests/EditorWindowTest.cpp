// The editor window: size limits and views, the view settings it writes, the keyboard commands
// typed at the open window, the editor-open flag with two editors at once, and an idle editor
// that paints nothing.

#include "AlertRecorder.h"
#include "ControlTestSupport.h"
#include "FrameworkDisplay.h"
#include "GuiTestSupport.h"
#include "PersistenceTestSupport.h"
#include "core/DataFolders.h"
#include "core/MidiCCMapFile.h"
#include "core/ParameterIDs.h"
#include "core/WyxAudioProcessor.h"
#include "gui/editor/EditorWindowSize.h"
#include "gui/editor/WyxAudioProcessorEditor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <functional>
#include <optional>
#include <vector>

#include <sys/resource.h>
#include <sys/stat.h>

using namespace vym::test;

namespace
{
// Returns the named property of the PLUGINPROPERTIES child of the state tree. If that child is
// missing, the invalid tree gives a void var, and casting it to int or bool gives 0 or false.
juce::var property (WyxAudioProcessor& processor, const char* name)
{
    return processor.parameters.state.getChildWithName ("PLUGINPROPERTIES").getProperty (name);
}

/** A processor whose window settings are the defaults, whatever an earlier test left in "gui.xml". */
struct DefaultViewProcessor : WyxAudioProcessor
{
    // setDefaultView runs after the base constructor has finished, so its view values are the ones
    // an editor built on this processor reads.
    DefaultViewProcessor() : WyxAudioProcessor (false) { setDefaultView (parameters.state); }
};

} // namespace

// clampedSize gives nullopt for a width the view accepts, and the limit size for a width outside
// it. In the normal view the width runs from 618 to 1236, so 617 and 0 snap to 618 x 507 and 1237
// snaps to 1236 x 1014. The extended view doubles both width limits to 1236 and 2472 and keeps the
// heights 507 and 1014.
TEST (EditorWindowSize, WidthsOutsideTheLimitsSnapToTheLimitSizes)
{
    // An empty expected value means the width is left as it is. A point gives the width and height
    // the window snaps to.
    struct Case { bool extended; int width; std::optional<juce::Point<int>> expected; };
    const Case cases[] = {
        { false, 617, juce::Point<int> { 618, 507 } },
        { false, 618, std::nullopt },
        { false, 1236, std::nullopt },
        { false, 1237, juce::Point<int> { 1236, 1014 } },
        { false, 0, juce::Point<int> { 618, 507 } },
        { true, 1235, juce::Point<int> { 1236, 507 } },
        { true, 1236, std::nullopt },
        { true, 2472, std::nullopt },
        { true, 2473, juce::Point<int> { 2472, 1014 } },
    };

    // The view flag and width are streamed into the failure message, so a failing row can be told
    // apart from the others.
    for (const auto& c : cases)
        EXPECT_EQ (EditorWindowSize::clampedSize (c.extended, c.width), c.expected) << c.extended << " " << c.width;
}

// The default view opens 824 wide, which is 676 high at the 1236:1014 ratio. A corner drag past
// either limit ends at the limit size, and that size is also the one written into the stored
// properties.
TEST (EditorWindow, CornerDragsEndWithinTheLimits)
{
    DefaultViewProcessor processor;
    WyxAudioProcessorEditor editor (processor);
    EXPECT_EQ (editor.getWidth(), 824);

    // Each tuple holds the requested width and height, then the width and height expected after
    // clamping: 1300 x 1066 is too big and 600 x 492 is too small.
    for (auto [width, height, expectedWidth, expectedHeight] : { std::tuple { 1300, 1066, 1236, 1014 },
                                                                  std::tuple { 600, 492, 618, 507 } })
    {
        // setSize stands in for a corner drag. The editor must pull the size back within the
        // limits itself.
        editor.setSize (width, height);
        EXPECT_EQ (editor.getBounds().getWidth(), expectedWidth);
        EXPECT_EQ (editor.getHeight(), expectedHeight);
        // The stored size is the clamped one, so a window opened later from these properties
        // starts within the limits.
        EXPECT_EQ (static_cast<int> (property (processor, "pluginWidth")), expectedWidth);
        EXPECT_EQ (static_cast<int> (property (processor, "pluginHeight")), expectedHeight);
    }
}

// A stored width of 900 lies within 618..1236 and is kept. A height of 99999 must not open a
// window taller than maximumHeight. Only the upper bound is checked here, not the exact height.
TEST (EditorWindow, StoredSizeIsClampedInBothDimensions)
{
    DefaultViewProcessor processor;
    // A null undo manager keeps these setup writes out of the undo history.
    auto properties = processor.parameters.state.getOrCreateChildWithName ("PLUGINPROPERTIES", nullptr);
    properties.setProperty ("pluginWidth", 900, nullptr);
    properties.setProperty ("pluginHeight", 99999, nullptr);
    WyxAudioProcessorEditor editor (processor);
    EXPECT_EQ (editor.getWidth(), 900);
    EXPECT_LE (editor.getHeight(), EditorWindowSize::maximumHeight);
}

// Extending doubles the width at the same height, 824 to 1648, and un-extending halves it back.
// Flipping writes "flip" and "currentTab" together, so a restored state shows the same side on
// both.
TEST (EditorWindow, ExtendTwiceRestoresTheWidthAndFlipWritesBothProperties)
{
    DefaultViewProcessor processor;
    WyxAudioProcessorEditor editor (processor);
    // The starting size is set explicitly, so the doubled width is known exactly.
    editor.setSize (824, 676);

    // The argument is the button's new value: 1 switches the extended view on and 0 switches it
    // off.
    editor.onExtendClicked (1.0f);
    EXPECT_EQ (editor.getWidth(), 1648);
    EXPECT_EQ (editor.getHeight(), 676);
    EXPECT_TRUE (static_cast<bool> (property (processor, "extend")));
    EXPECT_TRUE (editor.topPanel.extendFlag);
    EXPECT_TRUE (editor.moduleView.rearPanel->isVisible());

    editor.onExtendClicked (0.0f);
    EXPECT_EQ (editor.getWidth(), 824);
    EXPECT_EQ (editor.getHeight(), 676);
    EXPECT_FALSE (static_cast<bool> (property (processor, "extend")));

    // Flip on, then off. The tab index follows the value: 1 for the rear tab, 0 for the front.
    for (auto v : { 1.0f, 0.0f })
    {
        editor.onFlipClicked (v);
        EXPECT_EQ (static_cast<int> (property (processor, "flip")), static_cast<int> (v));
        EXPECT_EQ (static_cast<int> (property (processor, "currentTab")), static_cast<int> (v));
        EXPECT_EQ (editor.moduleView.getCurrentTabIndex(), static_cast<int> (v));
        EXPECT_EQ (editor.topPanel.flipFlag, v != 0.0f);
    }
}

// The saved state comes from a processor of its own inside the inner block. That processor is
// destroyed before the restoring one is built, so nothing is shared between them but the chunk.
TEST (EditorWindow, OpensOnTheFrontViewAndOnTheRearViewWhenTheRestoredStateSaysFlip)
{
    for (const int flip : { 0, 1 })
    {
        SCOPED_TRACE (flip);
        // Declared outside the inner block so the saved state outlives the processor that wrote
        // it.
        juce::MemoryBlock chunk;
        {
            DefaultViewProcessor saved;
            auto properties = saved.parameters.state.getChildWithName ("PLUGINPROPERTIES");
            properties.setProperty ("flip", flip, nullptr);
            properties.setProperty ("currentTab", flip, nullptr);
            saved.getStateInformation (chunk);
        }

        // The state is restored before the editor is built, so the editor reads the flip at
        // construction, as a host does when it opens a project.
        DefaultViewProcessor restored;
        restored.setStateInformation (chunk.getData(), static_cast<int> (chunk.getSize()));
        WyxAudioProcessorEditor editor (restored);

        EXPECT_EQ (editor.moduleView.getCurrentTabIndex(), flip);
        EXPECT_EQ (editor.topPanel.flipFlag, flip != 0);
    }
}

// The properties change after the editor is built, and the editor does not see them at once. The
// test expects the next turn of the editor, woken by presetChanged, to lay out the extended view
// at the stored size.
TEST (EditorWindow, RestoredExtendIsLaidOutOnTheNextTick)
{
    DefaultViewProcessor processor;
    WyxAudioProcessorEditor editor (processor);
    auto properties = processor.parameters.state.getChildWithName ("PLUGINPROPERTIES");
    properties.setProperty ("extend", 1, nullptr);
    properties.setProperty ("pluginWidth", 1800, nullptr);   // within the test screen's 1920 px
    properties.setProperty ("pluginHeight", 738, nullptr);
    // Raising this flag is how the test tells the open editor that a new state has arrived.
    processor.presetChanged = true;

    // Extend is not set synchronously. The assertion fails if the flag never rises while the
    // messages are pumped.
    ASSERT_TRUE (pumpUntil ([&] { return editor.extend; }));
    EXPECT_EQ (editor.getWidth(), 1800);
    // The aspect ratio of the extended view is 2472 / 1014, about 2.4379, instead of the normal
    // 1236 / 1014.
    EXPECT_NEAR (editor.aspectRatio, 2472.0 / 1014.0, 1e-6);
    EXPECT_TRUE (editor.topPanel.extendFlag);
}

// The window needs the keyboard focus of the display: ctest runs this test alone, where no
// other test's window takes it (tests/CMakeLists.txt).
TEST (EditorWindow, KeyboardCommandsTypedAtTheWindowWithAKnobFocused)
{
    // The editor is put on the desktop so that it has a peer. The keys are fed to that peer as the
    // window manager would, with Alt held: x toggles the extended view, f flips, and m toggles
    // MIDI learn.
    DefaultViewProcessor processor;
    WyxAudioProcessorEditor editor (processor);
    editor.addToDesktop (0);
    editor.setVisible (true);
    // The knob is made to want focus and then given it, so the keys arrive while a control, not
    // the editor, holds the focus. The commands must still reach the editor.
    auto* knob = editor.moduleView.frontPanel->knobs.front();
    knob->setWantsKeyboardFocus (true);
    knob->grabKeyboardFocus();
    // Focus changes settle through the message loop. The assertion that follows makes sure the
    // knob really holds the focus.
    pumpMessages (50);
    ASSERT_TRUE (knob->hasKeyboardFocus (false));

    // handleKeyPress returns true when some component consumed the key, so each step checks that
    // the command was taken as well as what it did.
    const auto type = [&] (juce::juce_wchar key)
    {
        return editor.getPeer()->handleKeyPress (juce::KeyPress (key, juce::ModifierKeys::altModifier, 0));
    };

    EXPECT_TRUE (type ('x'));
    EXPECT_TRUE (editor.extend);
    EXPECT_EQ (editor.getWidth(), 1648);
    EXPECT_TRUE (type ('f'));   // no flip in the extended view
    EXPECT_FALSE (editor.flip);
    EXPECT_TRUE (type ('x'));
    EXPECT_EQ (editor.getWidth(), 824);
    EXPECT_TRUE (type ('f'));
    EXPECT_TRUE (editor.flip);
    // MIDI learn is a processor flag, read atomically, so the toggle is checked on the processor,
    // not on the editor.
    EXPECT_TRUE (type ('m'));
    EXPECT_TRUE (processor.midiLearnActive.load());
    EXPECT_TRUE (type ('m'));
    EXPECT_FALSE (processor.midiLearnActive.load());
}

// A plain component stands for the host's window, and nothing holds the focus. Alt+x typed at that
// window must reach the editor while the editor is inside it, and must go unconsumed once the
// editor is removed.
TEST (EditorWindow, KeyboardCommandsReachTheEditorFromItsWindowUntilItLeavesIt)
{
    DefaultViewProcessor processor;
    juce::Component window;   // a plug-in wrapper's or a host's component around the editor
    WyxAudioProcessorEditor editor (processor);
    window.addAndMakeVisible (editor);
    window.setSize (editor.getWidth(), editor.getHeight());
    window.addToDesktop (0);
    window.setVisible (true);
    pumpMessages (30);
    // With no focused component, the key can only reach the editor through the window's own key
    // handling.
    ASSERT_EQ (juce::Component::getCurrentlyFocusedComponent(), nullptr);

    const auto type = [&] { return window.getPeer()->handleKeyPress (juce::KeyPress ('x', juce::ModifierKeys::altModifier, 0)); };
    EXPECT_TRUE (type());
    EXPECT_TRUE (editor.extend);

    // After removal the key is not consumed, and extend stays as the first key left it.
    window.removeChildComponent (&editor);
    EXPECT_FALSE (type());
    EXPECT_TRUE (editor.extend);
}

// Each processor keeps its own editor-open flag. Closing one editor must not clear the other's
// flag. Three rounds check that opening and closing repeat cleanly.
TEST (EditorWindow, TwoEditorsOnTwoProcessorsOpenAndClose)
{
    DefaultViewProcessor first, second;

    for (int round = 0; round < 3; ++round)
    {
        auto a = std::make_unique<WyxAudioProcessorEditor> (first);
        auto b = std::make_unique<WyxAudioProcessorEditor> (second);
        a->addToDesktop (0);
        b->addToDesktop (0);
        a->setVisible (true);
        b->setVisible (true);
        // The flag is already set once the editors are built and shown, before any message is
        // pumped.
        EXPECT_TRUE (first.editorOpen.load());
        EXPECT_TRUE (second.editorOpen.load());
        pumpMessages (40);
        a.reset();
        EXPECT_FALSE (first.editorOpen.load());
        EXPECT_TRUE (second.editorOpen.load());
        b.reset();
        EXPECT_FALSE (second.editorOpen.load());
    }
}

// The same button shows the info view and hides it again. While shown, the view is centred on the
// editor.
TEST (EditorWindow, InfoButtonShowsAndHidesTheInfoView)
{
    DefaultViewProcessor processor;
    WyxAudioProcessorEditor editor (processor);
    EXPECT_FALSE (editor.getInfoView().isVisible());
    editor.topPanel.infoButton.clickCallback (1.0f);
    EXPECT_TRUE (editor.getInfoView().isVisible());
    EXPECT_EQ (editor.getInfoView().getBounds().getCentre(), editor.getLocalBounds().getCentre());
    editor.topPanel.infoButton.clickCallback (1.0f);
    EXPECT_FALSE (editor.getInfoView().isVisible());
}

// savePresetChosen returns cancelled for an empty file, saved when the file is written, and failed
// when it is not. A failed save leaves the preset name as it was. At the end, a patch loaded from
// the browser becomes the preset name, and undo takes that name back.
TEST (EditorWindow, SaveAppendsXmlAndAFailedSaveRenamesNothing)
{
    using Result = PatchCommands::SaveResult;
    DefaultViewProcessor processor;
    AlertRecorder alerts;   // whether the alert has the editor as its parent or none
    const ScopedDefaultLookAndFeel recordDefault (alerts);
    WyxAudioProcessorEditor editor (processor);
    editor.setLookAndFeel (&alerts);
    // The preset name as the state tree holds it; SAVE and LOAD both change it.
    const auto preset = [&] { return processor.parameters.state.getChildWithName ("PRESET").getProperty ("presetName").toString(); };
    // A folder of its own where the User tab lists it: SAVE writes nowhere else.
    const auto folder = juce::File (getUserPatchesFolder()).getNonexistentChildFile ("save", {}, false);
    // getNonexistentChildFile picks a child name that does not exist yet, adding a number if
    // "save" is taken, so leftovers from an earlier run cannot interfere.
    folder.createDirectory();
    // Typed with a new folder's name: the folder is made directly inside the user patch
    // folder; deeper, where LOAD would never list it, nothing is made.
    const auto fresh = juce::File (getUserPatchesFolder()).getNonexistentChildFile ("Fresh", {}, false);
    // Two folder levels below the user patch folder, neither of which exists.
    const auto missing = fresh.getChildFile ("deeper/Dark");

    // A default-constructed file gives cancelled, and nothing is written.
    EXPECT_EQ (editor.patchCommands.savePresetChosen (juce::File()), Result::cancelled);
    // ".xml" is appended to the name typed, and the preset takes the name without it.
    ASSERT_EQ (editor.patchCommands.savePresetChosen (folder.getChildFile ("Bright")), Result::saved);
    EXPECT_TRUE (folder.getChildFile ("Bright.xml").existsAsFile());
    EXPECT_EQ (preset(), "Bright");

    // The alert is the editor's own and names the file that was tried, with the ".xml" added
    // to the name typed, and the reason.
    EXPECT_EQ (editor.patchCommands.savePresetChosen (missing), Result::failed);
    // The failed save made neither the fresh folder nor the one below it.
    EXPECT_FALSE (fresh.exists());
    EXPECT_EQ (preset(), "Bright");
    // Pumping gives any alert shown asynchronously the chance to appear before the recorder is
    // checked.
    pumpMessages (20);
    // The recorder saw no title, yet the editor holds a patch alert: the notice is the editor's
    // own, made through patchCommands.
    EXPECT_TRUE (alerts.titles.isEmpty());
    ASSERT_NE (editor.patchCommands.getPatchAlert(), nullptr);
    // The window's name is the notice's title.
    EXPECT_EQ (editor.patchCommands.getPatchAlert()->getWindow().getName(), "Could not save the patch");
    const auto message = editor.patchCommands.getPatchAlert()->getMessage();
    EXPECT_TRUE (message.contains (missing.getFullPathName() + ".xml")) << message;
    EXPECT_TRUE (message.contains ("directly inside")) << message;
    // The notice is closed so that the next save does not run behind a modal window.
    juce::ModalComponentManager::getInstance()->cancelAllModalComponents();
    pumpMessages (20);

    // This time the folder sits directly inside the user patch folder, so it is made and Dark.xml
    // is written into it.
    EXPECT_EQ (editor.patchCommands.savePresetChosen (fresh.getChildFile ("Dark")), Result::saved);
    EXPECT_TRUE (fresh.getChildFile ("Dark.xml").existsAsFile());
    EXPECT_EQ (preset(), "Dark");
    // The folder is removed so that later runs start without it.
    fresh.deleteRecursively();

    // A patch chosen in the browser loads under its file name; undo restores the previous name.
    processor.parameters.state.getChildWithName ("PRESET").setProperty ("presetName", "Other", nullptr);
    // The name "Other" was set with a null undo manager, so the only undoable step is this load.
    // The undo below takes back only the load, which restores "Other".
    editor.actionListenerCallback ("lp," + folder.getChildFile ("Bright.xml").getFullPathName());
    EXPECT_EQ (preset(), "Bright");
    editor.onUndoClicked (1.0f);
    EXPECT_EQ (preset(), "Other");
    folder.deleteRecursively();
}

namespace
{
/** The saved cutoff of a patch file, read by a processor of its own. */
float cutoffIn (const juce::File& patch)
{
    // A processor of its own reads the file, so reading never changes the processor under test. -1
    // never lies within the small tolerance of the cutoffs the tests compare against.
    WyxAudioProcessor reader { false };
    return reader.loadPatchFile (patch) ? plainValue (reader, "vcfcutoff") : -1.0f;
}

// Searches depth first: each child is tested, then searched through before the next sibling. It
// returns the first match in that order, or nullptr. The default test accepts any component of the
// type.
template <typename Type>
Type* findDescendant (juce::Component& parent, const std::function<bool (Type&)>& test = [] (Type&) { return true; })
{
    for (auto* child : parent.getChildren())
    {
        // The dynamic cast skips components of other types. The predicate then chooses among those
        // of the right type.
        if (auto* found = dynamic_cast<Type*> (child); found != nullptr && test (*found))
            return found;

        if (auto* found = findDescendant<Type> (*child, test))
            return found;
    }

    return nullptr;
}

/** An editor over a folder that holds "My Bass.xml" (cutoff 0.25) while the sound has cutoff 0.75. */
struct ReplaceRig
{
    // Members are built in declaration order before this body runs: the folder's path, the patch's
    // path, the processor, then the editor. The file is written with cutoff 0.25 and its bytes are
    // kept. The sound is then set to 0.75, so any later save into the file shows as a changed
    // cutoff.
    ReplaceRig()
    {
        folder.createDirectory();
        setPlainValue (processor, "vcfcutoff", 0.25f);
        // The patch is saved first so that its bytes can be read back as the original.
        processor.savePatchFile (existing);
        existing.loadFileAsData (original);
        setPlainValue (processor, "vcfcutoff", 0.75f);
    }

    // The editor goes first, taking its dialogs and alerts with it. Any other modal window is then
    // cancelled and the messages pumped before the folder is deleted.
    ~ReplaceRig()
    {
        editor.reset();
        juce::ModalComponentManager::getInstance()->cancelAllModalComponents();
        pumpMessages (20);
        folder.deleteRecursively();
    }

    // Compares the file's bytes with those saved at the start. An unreadable or missing file
    // counts as touched.
    bool untouched() const
    {
        juce::MemoryBlock now;
        return existing.loadFileAsData (now) && now == original;
    }

    // The name the processor shows for its patch, read from the PRESET child.
    juce::String patchName() const { return processor.parameters.state.getChildWithName ("PRESET")["presetName"].toString(); }

    /** Answers the open question with the button of this text. */
    bool answer (const juce::String& button)
    {
        // Returns false when there is no alert, when it has no button of that text, or when the
        // alert is not modal. In those cases nothing is clicked.
        auto* alert = editor->patchCommands.getPatchAlert();
        auto* b = alert != nullptr ? alert->findButton (button) : nullptr;

        if (b == nullptr || ! alert->getWindow().isCurrentlyModal())
            return false;

        // A failed save replaces the question with its notice: the question may be gone.
        const juce::Component::SafePointer<juce::Component> shown { &alert->getWindow() };
        // The SafePointer turns null if the window is deleted. The wait ends once the window is
        // gone or hidden, whichever the answer leads to.
        b->triggerClick();
        return pumpUntil ([&] { return shown == nullptr || ! shown->isVisible(); });
    }

    // Each rig gets a folder name not yet taken, such as "replace" or a numbered variant, inside
    // the user patch folder.
    juce::File folder = juce::File (getUserPatchesFolder()).getNonexistentChildFile ("replace", {}, false);
    juce::File existing = folder.getChildFile ("My Bass.xml");
    juce::MemoryBlock original;
    // Declared before the editor, so the processor is built first and destroyed last.
    DefaultViewProcessor processor;
    std::unique_ptr<WyxAudioProcessorEditor> editor = std::make_unique<WyxAudioProcessorEditor> (processor);
};
} // namespace

// "My Bass", "My Bass.xml" and "My Bass.XML" all name the existing "My Bass.xml". Each must give a
// question first, leave the file unchanged on Cancel, and replace it only on Replace, without
// writing a second file.
TEST (EditorWindow, SaveReplacesAPatchOnlyAfterTheMusiciansYesWhateverWasTyped)
{
    using Result = PatchCommands::SaveResult;

    for (const auto* typed : { "My Bass", "My Bass.xml", "My Bass.XML" })
    {
        ReplaceRig rig;
        // Precondition: the patch on disk holds the cutoff the rig saved, 0.25, while the sound
        // holds 0.75.
        ASSERT_NEAR (cutoffIn (rig.existing), 0.25f, 1.0e-4f);
        const auto before = rig.patchName();

        // asking means the question is open and nothing has been written yet. The check after the
        // pump confirms the file's bytes are unchanged.
        EXPECT_EQ (rig.editor->patchCommands.savePresetChosen (rig.folder.getChildFile (typed)), Result::asking) << typed;
        pumpMessages (50);
        EXPECT_TRUE (rig.untouched()) << typed << ": replaced before an answer";
        ASSERT_NE (rig.editor->patchCommands.getPatchAlert(), nullptr) << typed;
        // The question quotes the file as it exists, with its lower-case ".xml", whatever case was
        // typed.
        EXPECT_TRUE (rig.editor->patchCommands.getPatchAlert()->getMessage().contains ("\"My Bass.xml\""));

        ASSERT_TRUE (rig.answer ("Cancel")) << typed;
        pumpMessages (50);
        EXPECT_TRUE (rig.untouched()) << typed << ": replaced after Cancel";
        EXPECT_EQ (rig.patchName(), before) << typed;

        // Cancel closed the first question, so the save is chosen again to reach Replace.
        EXPECT_EQ (rig.editor->patchCommands.savePresetChosen (rig.folder.getChildFile (typed)), Result::asking) << typed;
        ASSERT_TRUE (rig.answer ("Replace")) << typed;
        EXPECT_NEAR (cutoffIn (rig.existing), 0.75f, 1.0e-4f) << typed;
        EXPECT_EQ (rig.patchName(), "My Bass") << typed;
        // Exactly one file in the folder: no second file such as "My Bass.xml.xml" was made.
        EXPECT_EQ (rig.folder.getNumberOfChildFiles (juce::File::findFiles), 1) << typed;
    }

    // A new name is saved at once; closing the editor while it asks replaces nothing.
    ReplaceRig rig;
    // A name that no file has yet is saved at once, with no question.
    EXPECT_EQ (rig.editor->patchCommands.savePresetChosen (rig.folder.getChildFile ("New Bass")), Result::saved);
    EXPECT_NEAR (cutoffIn (rig.folder.getChildFile ("New Bass.xml")), 0.75f, 1.0e-4f);
    EXPECT_EQ (rig.editor->patchCommands.savePresetChosen (rig.existing), Result::asking);
    // Closing the editor while the question is open must not answer it with Replace.
    rig.editor.reset();
    pumpMessages (50);
    EXPECT_TRUE (rig.untouched());
}

// Each existing file carries ".xml" in a different letter case. The name typed must find that
// file, ask about it by its own name, and replace it in place instead of writing a lower-case twin
// beside it.
TEST (EditorWindow, SaveReplacesThePatchListedUnderTheNameNeverAFolderAndTrimsSpaces)
{
    using Result = PatchCommands::SaveResult;

    // A patch the lists show under the name typed, its ".xml" in another letter case.
    const struct { const char* existing; const char* typed; } namesakes[] = {
        { "Upper.XML", "Upper" }, { "Mixed.Case.dots.XML", "Mixed.Case.dots.XML" }, { "Odd.Xml", "Odd.xml" },
    };

    for (const auto& n : namesakes)
    {
        ReplaceRig rig;
        const auto existing = rig.folder.getChildFile (n.existing);
        // The rig's patch is renamed to the namesake, so the folder holds that one file only.
        ASSERT_TRUE (rig.existing.moveFileTo (existing));

        EXPECT_EQ (rig.editor->patchCommands.savePresetChosen (rig.folder.getChildFile (n.typed)), Result::asking) << n.typed;
        ASSERT_NE (rig.editor->patchCommands.getPatchAlert(), nullptr) << n.typed;
        EXPECT_TRUE (rig.editor->patchCommands.getPatchAlert()->getMessage().contains ("\"" + juce::String (n.existing) + "\""));
        ASSERT_TRUE (rig.answer ("Replace")) << n.typed;
        EXPECT_NEAR (cutoffIn (existing), 0.75f, 1.0e-4f) << n.typed;
        EXPECT_EQ (rig.folder.getNumberOfChildFiles (juce::File::findFiles), 1) << n.typed << ": a second file was written";
        // The preset takes the file's name without its last extension, for example
        // "Mixed.Case.dots" for "Mixed.Case.dots.XML".
        EXPECT_EQ (rig.patchName(), existing.getFileNameWithoutExtension()) << n.typed;
    }

    // A folder of the name is never replaced, also an empty one.
    ReplaceRig rig;
    // The name before any attempt on the folder, for checking that the refusals leave it
    // unchanged.
    const auto before = rig.patchName();

    for (const auto* typed : { "EmptyDir", "EmptyDir.xml" })
    {
        // A directory named like a patch file. Both spellings typed below lead to it.
        const auto folder = rig.folder.getChildFile ("EmptyDir.xml");
        // createDirectory also succeeds when the directory is already there, so the second
        // spelling reuses it.
        ASSERT_TRUE (folder.createDirectory());
        // A directory is never replaced. The save fails, the directory stays, and the preset name
        // is unchanged.
        EXPECT_EQ (rig.editor->patchCommands.savePresetChosen (rig.folder.getChildFile (typed)), Result::failed) << typed;
        // The failure notice is closed before the next attempt.
        juce::ModalComponentManager::getInstance()->cancelAllModalComponents();
        pumpMessages (20);
        EXPECT_TRUE (folder.isDirectory()) << typed;
        EXPECT_EQ (rig.patchName(), before) << typed;
    }

    // Spaces around a name are no part of it.
    EXPECT_EQ (rig.editor->patchCommands.savePresetChosen (rig.folder.getChildFile ("  Padded Name  ")), Result::saved);
    // The spaces around the typed name are trimmed, so the file and the preset are both "Padded
    // Name".
    EXPECT_TRUE (rig.folder.getChildFile ("Padded Name.xml").existsAsFile());
    EXPECT_EQ (rig.patchName(), "Padded Name");
    // The spaces before ".xml" are dropped too, so this name leads to the file just saved and the
    // test expects a question about it.
    EXPECT_EQ (rig.editor->patchCommands.savePresetChosen (rig.folder.getChildFile (" Padded Name .xml")), Result::asking);
    // A name of spaces alone trims to nothing and fails.
    EXPECT_EQ (rig.editor->patchCommands.savePresetChosen (rig.folder.getChildFile ("   ")), Result::failed);
    // Two files: the rig's "My Bass.xml" and "Padded Name.xml". The open question wrote nothing.
    EXPECT_EQ (rig.folder.getNumberOfChildFiles (juce::File::findFiles, "*"), 2);
}

// The name is trimmed first and its extension looked at after that. " .Bass.xml" therefore becomes
// ".Bass", and ".xml.xml" becomes ".xml"; both begin with a dot and are refused.
TEST (EditorWindow, SaveTrimsANameBeforeLookingAtItsExtensionAndRefusesANameTheListsHide)
{
    using Result = PatchCommands::SaveResult;

    // A name beginning with a dot would be hidden from the lists: refused, saying why.
    for (const auto* typed : { ".Bass", " .Bass.xml", ".xml.xml" })
    {
        ReplaceRig rig;
        const auto before = rig.patchName();
        // Refused at once, with a notice whose title and reason the checks that follow pin down.
        EXPECT_EQ (rig.editor->patchCommands.savePresetChosen (rig.folder.getChildFile (typed)), Result::failed) << typed;
        auto* alert = rig.editor->patchCommands.getPatchAlert();
        EXPECT_TRUE (alert != nullptr && alert->getWindow().getName() == "Could not save the patch"
                     && alert->getMessage().contains ("begins with a dot")) << typed;
        // Only the rig's patch is in the folder; nothing was written under a dot name.
        EXPECT_EQ (rig.folder.getNumberOfChildFiles (juce::File::findFiles, "*"), 1) << typed;
        EXPECT_EQ (rig.patchName(), before) << typed;
    }

    // Spaces after ".xml" are no part of the extension: the patch there is asked about.
    for (const auto* typed : { "My Bass.xml ", " My Bass.XML  " })
    {
        // "My Bass.xml " and " My Bass.XML  " both trim to the existing file's name, so the test
        // expects the question about that file.
        ReplaceRig rig;
        EXPECT_EQ (rig.editor->patchCommands.savePresetChosen (rig.folder.getChildFile (typed)), Result::asking) << typed;
        ASSERT_NE (rig.editor->patchCommands.getPatchAlert(), nullptr) << typed;
        EXPECT_TRUE (rig.editor->patchCommands.getPatchAlert()->getMessage().contains ("\"My Bass.xml\"")) << typed;
        ASSERT_TRUE (rig.answer ("Replace")) << typed;
        EXPECT_NEAR (cutoffIn (rig.existing), 0.75f, 1.0e-4f) << typed;
        EXPECT_EQ (rig.folder.getNumberOfChildFiles (juce::File::findFiles, "*"), 1) << typed;
    }
}

namespace
{
/** The permission bits of a file or folder, as the system keeps them. */
mode_t permissionsOf (const juce::File& file)
{
    // Keeps only the nine permission bits of st_mode. If stat fails, 0 is returned.
    struct stat info {};
    return ::stat (file.getFullPathName().toRawUTF8(), &info) == 0 ? (info.st_mode & 0777) : 0;
}

/** Makes a file or folder read-only (no write permission for anyone) while it lives. */
struct ScopedReadOnly
{
    // Write permission is removed in the constructor and given back in the destructor. Copying is
    // deleted, so the permissions are restored exactly once.
    explicit ScopedReadOnly (const juce::File& f) : file (f) { file.setReadOnly (true); }
    ~ScopedReadOnly() { file.setReadOnly (false); }

    ScopedReadOnly (const ScopedReadOnly&) = delete;
    ScopedReadOnly& operator= (const ScopedReadOnly&) = delete;

    const juce::File file;
};

/** The open notice is the editor's, named title, and its message holds every text of parts. */
void expectNotice (EditorAlert* alert, const juce::String& title, const juce::StringArray& parts, const std::string& when)
{
    // An ASSERT in a void helper returns from the helper alone. With no alert, the checks below
    // are skipped and the test goes on.
    ASSERT_NE (alert, nullptr) << when;
    // The notice must block the editor until it is answered.
    EXPECT_TRUE (alert->getWindow().isCurrentlyModal()) << when;
    EXPECT_EQ (alert->getWindow().getName(), title) << when;

    // Every part must appear. On failure the whole message is printed beside the missing part.
    for (const auto& part : parts)
        EXPECT_TRUE (alert->getMessage().contains (part)) << when << ": " << alert->getMessage() << " lacks " << part;
}
} // namespace

// A read-only file and a read-only folder are refused at once, with no question first. A name the
// system rejects is refused with the system's reason, and the notice stays narrow enough for a
// 1366-pixel screen.
TEST (EditorWindow, AReadOnlyPatchOrFolderIsNotReplacedAndAFailedSaveSaysWhyInAnAlertThatFits)
{
    using Result = PatchCommands::SaveResult;
    ReplaceRig rig;
    const auto before = rig.patchName();

    {
        // Read-only by its permission bits, also for a process that may write anything: told
        // at once, not asked about.
        const ScopedReadOnly readOnly (rig.existing);
        EXPECT_EQ (rig.editor->patchCommands.savePresetChosen (rig.existing), Result::failed);
        EXPECT_TRUE (rig.untouched());
        // 0222 covers the write bits of owner, group and others. All three must still be clear
        // after the attempt.
        EXPECT_EQ (permissionsOf (rig.existing) & 0222, 0u);
        EXPECT_EQ (rig.patchName(), before);
        expectNotice (rig.editor->patchCommands.getPatchAlert(), "Could not save the patch",
                      { rig.existing.getFullPathName(), "read-only" }, "a read-only patch");
        // OK closes the notice so that the next save is not blocked by it.
        ASSERT_TRUE (rig.answer ("OK"));
    }

    {
        // The rig's folder is read-only, so no new file can be made in it.
        const ScopedReadOnly readOnly (rig.folder);
        EXPECT_EQ (rig.editor->patchCommands.savePresetChosen (rig.folder.getChildFile ("New")), Result::failed);
        EXPECT_FALSE (rig.folder.getChildFile ("New.xml").exists());
        expectNotice (rig.editor->patchCommands.getPatchAlert(), "Could not save the patch", { "New.xml", "read-only" },
                      "a read-only folder");
        ASSERT_TRUE (rig.answer ("OK"));
    }

    // A name the system refuses: its reason, in lines that fit a 1366-pixel screen.
    const auto longName = juce::String::repeatedString ("n", 300);
    EXPECT_EQ (rig.editor->patchCommands.savePresetChosen (rig.folder.getChildFile (longName)), Result::failed);
    expectNotice (rig.editor->patchCommands.getPatchAlert(), "Could not save the patch",
                  { longName + ".xml", std::strerror (ENAMETOOLONG) }, "a long name");
    auto& alert = *rig.editor->patchCommands.getPatchAlert();
    auto& window = alert.getWindow();
    // 1366 * 7 / 10 is 956 pixels in integer arithmetic.
    EXPECT_LE (window.getWidth(), 1366 * 7 / 10);
    const auto font = rig.editor->getLookAndFeel().getAlertWindowMessageFont();
    constexpr int iconWidth = 80;  // the framework's room for the icon beside the text

    // getShownMessage is the text as laid out in lines. Each line is measured in the message font
    // against the window's width less the icon's room.
    for (const auto& line : juce::StringArray::fromLines (alert.getShownMessage()))
        EXPECT_LE (font.getStringWidthFloat (line), static_cast<float> (window.getWidth() - iconWidth)) << line;

    EXPECT_EQ (rig.patchName(), before);
}

// A link in the patch folder may lead into a read-only folder, into a folder that does not exist,
// or to a named pipe. Each save over it fails at once with a notice that names both the link and
// its target. Nothing at the target is changed.
TEST (EditorWindow, ASaveOverALinkNamesThePlaceThatFailedAndNeverReplacesAPipe)
{
    using Result = PatchCommands::SaveResult;
    ReplaceRig rig;
    const auto before = rig.patchName();
    // A scratch folder apart from the rig's folder holds the link targets, so the links lead out
    // of the user patch folder.
    const vym::test::ScratchFolder elsewhere;
    const auto locked = elsewhere.file ("locked");
    ASSERT_TRUE (locked.createDirectory());
    ASSERT_TRUE (rig.existing.copyFileTo (locked.getChildFile ("Real.xml")));
    const auto pipe = elsewhere.file ("pipe");
    // mkfifo makes a named pipe with owner read and write; a return of 0 means it was made.
    ASSERT_EQ (::mkfifo (pipe.getFullPathName().toRawUTF8(), 0600), 0);
    // Never created: the second link dangles into this path.
    const auto gone = elsewhere.file ("gone");

    const struct
    {
        const char* name;
        juce::File linkedTo;
        juce::String reason;
    } cases[] = {
        // The user patch folder is writable; the folder the link leads into is not: told at
        // once, not asked about.
        { "Linked", locked.getChildFile ("Real.xml"), "The folder " + locked.getFullPathName() + " is read-only." },
        { "Dangling", gone.getChildFile ("Real.xml"), "The folder " + gone.getFullPathName() + " does not exist." },
        { "Piped", pipe, "Something else has that name." },
    };

    // Locked after Real.xml was copied in, and kept read-only for the whole loop. The destructor
    // makes it writable again at the end of the test.
    const ScopedReadOnly readOnly (locked);

    for (const auto& c : cases)
    {
        // The link carries the ".xml" name itself, so the save is chosen directly on it.
        const auto link = rig.folder.getChildFile (juce::String (c.name) + ".xml");
        // symlink takes the target first and the link's own path second; 0 means the link was
        // made.
        ASSERT_EQ (::symlink (c.linkedTo.getFullPathName().toRawUTF8(), link.getFullPathName().toRawUTF8()), 0) << c.name;
        ASSERT_EQ (rig.editor->patchCommands.savePresetChosen (link), Result::failed) << c.name;
        expectNotice (rig.editor->patchCommands.getPatchAlert(), "Could not save the patch",
                      { link.getFullPathName(), c.linkedTo.getFullPathName(), c.reason }, c.name);
        ASSERT_TRUE (rig.answer ("OK")) << c.name;
        EXPECT_EQ (rig.patchName(), before) << c.name;
    }

    struct stat info {};
    // The pipe is still a FIFO: the save neither removed it nor put a file in its place.
    EXPECT_TRUE (::stat (pipe.getFullPathName().toRawUTF8(), &info) == 0 && S_ISFIFO (info.st_mode)) << "the pipe is left";
    // The file behind the read-only folder keeps the rig's cutoff of 0.25.
    EXPECT_NEAR (cutoffIn (locked.getChildFile ("Real.xml")), 0.25f, 1.0e-4f);
    EXPECT_FALSE (gone.exists());
}

// Each round writes a map with cutoff on controller 21 and reloads it. It then makes the map, or
// its folder, read-only and clears the mapping. The handler drops the binding in memory, a notice
// names the map, and the file keeps its text and its read-only bits.
TEST (EditorWindow, AControllerMapChangeThatCannotBeSavedIsToldAndTheFileKept)
{
    DefaultViewProcessor processor;
    WyxAudioProcessorEditor editor (processor);
    // The path of the map file that this processor reads and writes.
    const auto map = processor.midiCCFile;
    auto& cutoff = *processor.parameters.getParameter (ParameterIDs::vcfcutoff);

    for (const bool folder : { false, true })
    {
        const auto when = std::string (folder ? "a read-only data folder" : "a read-only map");
        // The map is written fresh each round, before the lock, so both rounds start from the same
        // text.
        juce::XmlElement document (MidiCCMapFile::rootTag);
        MidiCCMapFile::fillDefaults (document);
        MidiCCMapFile::setControllerNumber (document, ParameterIDs::vcfcutoff, 21);
        ASSERT_TRUE (MidiCCMapFile::write (document, map)) << when;
        // Reloading makes the handler read the file just written, which the assertion that follows
        // confirms with 21.
        processor.midiCCHandler.reload();
        ASSERT_EQ (processor.midiCCHandler.getControllerFor (ParameterIDs::vcfcutoff), 21) << when;
        // The map's text before the failed save, to compare against afterwards.
        const auto original = map.loadFileAsString();

        // Declared in the loop body, so the write bits come back at the end of each round.
        const ScopedReadOnly readOnly (folder ? map.getParentDirectory() : map);
        // Clearing a mapping makes the processor save the map. The test expects the binding to go
        // in memory even though the file cannot be written.
        processor.clearMidiMapping (&cutoff);
        EXPECT_EQ (processor.midiCCHandler.getControllerFor (ParameterIDs::vcfcutoff), -1) << when;
        // The notice may appear after clearMidiMapping has returned, so the test waits for it to
        // be visible.
        EXPECT_TRUE (pumpUntil ([&] { return editor.getMapAlert() != nullptr && editor.getMapAlert()->getWindow().isVisible(); })) << when;
        expectNotice (editor.getMapAlert(), "Could not save the MIDI CC mappings", { map.getFullPathName(), "read-only" }, when);
        EXPECT_EQ (map.loadFileAsString(), original) << when;
        // The failed save left the write bits as the test set them.
        EXPECT_EQ (permissionsOf (folder ? map.getParentDirectory() : map) & 0222, 0u) << when;
        // The notice is closed before the next round, which expects a notice of its own.
        juce::ModalComponentManager::getInstance()->cancelAllModalComponents();
        pumpMessages (20);
    }
}

// The map is replaced by a link to a pipe, to a character device, or into a missing folder. A
// controller learnt then must work in this run, a notice must name the link, its target and the
// reason, and the link and its target must stay exactly as they were.
TEST (EditorWindow, ABindingLearntWhileTheMapLeadsToAPipeADeviceOrAMissingFolderIsToldAndActsWithTheLinkKept)
{
    // Just enough of a learnable control to be the learn target: it names the resonance parameter
    // and ignores the marking and showing calls.
    struct Control final : MidiLearnControl
    {
        juce::String getLearnParameterID() const override { return ParameterIDs::vcfresonance; }
        void showLearntController (int) override {}
        bool isLearnTargetMarked() const override { return false; }
        void setLearnTargetMarked (bool) override {}
    };

    const vym::test::ScratchFolder scratch;
    const auto pipe = scratch.file ("pipe");
    ASSERT_EQ (::mkfifo (pipe.getFullPathName().toRawUTF8(), 0600), 0);

    // lstat looks at the path itself without following a final link. The mode is then tested with
    // the given check, such as S_ISFIFO.
    const auto isKind = [] (const juce::File& file, bool (*kind) (mode_t))
    {
        struct stat info {};
        return ::lstat (file.getFullPathName().toRawUTF8(), &info) == 0 && kind (info.st_mode);
    };
    // Never created, so a link into it dangles.
    const auto unmounted = scratch.file ("unmounted");

    const struct
    {
        const char* name;
        juce::File target;
        juce::String reason;
        std::function<bool()> targetAsItWas;
    } cases[] = {
        { "a link to a pipe", pipe, "Something else has that name.", [&] { return isKind (pipe, [] (mode_t m) { return S_ISFIFO (m); }); } },
        { "a link to a device", juce::File ("/dev/null"), "Something else has that name.",
          [&] { return isKind (juce::File ("/dev/null"), [] (mode_t m) { return S_ISCHR (m); }); } },
        { "a link into a folder that does not exist", unmounted.getChildFile ("cc.xml"),
          "The folder " + unmounted.getFullPathName() + " does not exist.", [&] { return ! unmounted.exists(); } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        DefaultViewProcessor processor;
        const auto map = processor.midiCCFile;
        // The map the processor made is deleted so that a link can take its place.
        ASSERT_TRUE (map.deleteFile());
        // Makes the map's path a symbolic link to the case's target, replacing anything already at
        // that path.
        ASSERT_TRUE (c.target.createSymbolicLink (map, true));
        // The handler reads the map through the link before the editor opens.
        processor.midiCCHandler.reload();
        // The editor is built after the link is in place, so the notice about the failed save has
        // an editor to show it.
        WyxAudioProcessorEditor editor (processor);

        Control control;
        auto* resonance = processor.parameters.getParameter (ParameterIDs::vcfresonance);
        // This is what a learn gesture does: a target is set, controller 30 is assigned to it, and
        // the target is cleared. Assigning also tries to save the map through the link.
        processor.setMidiLearnTarget (resonance, &control);
        processor.midiCCHandler.assignLearnedController (30);
        processor.setMidiLearnTarget (nullptr, nullptr);

        // The binding acts in this run.
        processor.prepareToPlay (48000.0, 256);
        juce::AudioBuffer<float> buffer (2, 256);
        juce::MidiBuffer midi;
        // Controller 30 at its top value of 127 on channel 1, at the first sample. The learnt
        // binding should set resonance to its normalised maximum.
        midi.addEvent (juce::MidiMessage::controllerEvent (1, 30, 127), 0);
        processor.processBlock (buffer, midi);
        // Exactly 1.0: the top controller value maps to the top of the range.
        EXPECT_EQ (resonance->getValue(), 1.0f);

        // The notice is on the screen, and the link and what it leads to stay as they were.
        EXPECT_TRUE (pumpUntil ([&] { return editor.getMapAlert() != nullptr && editor.getMapAlert()->getWindow().isShowing(); }));
        // The notice is a window of its own on the desktop, not only a child inside the editor.
        EXPECT_TRUE (editor.getMapAlert() != nullptr && editor.getMapAlert()->getWindow().isOnDesktop());
        expectNotice (editor.getMapAlert(), "Could not save the MIDI CC mappings",
                      { map.getFullPathName(), c.target.getFullPathName(), c.reason }, c.name);
        EXPECT_TRUE (map.isSymbolicLink());
        EXPECT_EQ (map.getLinkedTarget().getFullPathName(), c.target.getFullPathName());
        EXPECT_TRUE (c.targetAsItWas());
        // A file or link named "cc.xml.unreadable" next to the map would mean the map was set
        // aside; neither may exist.
        const auto aside = map.getSiblingFile ("cc.xml.unreadable");
        EXPECT_FALSE (aside.existsAsFile() || aside.isSymbolicLink()) << "kept aside";
        juce::ModalComponentManager::getInstance()->cancelAllModalComponents();
        pumpMessages (20);
        // Removed in case it does exist, so the next case starts clean.
        aside.deleteFile();
        // The link is removed; the next case's processor starts with a map of its own.
        ASSERT_TRUE (map.deleteFile());
    }
}

// SAVE's dialog must list the patches already in its folder. A name typed without ".xml" that
// matches one of them must close the dialog and raise a single question, and the file must be
// replaced only on Replace.
TEST (EditorWindow, SaveDialogListsThePatchesOfItsFolderAndAsksOnceBeforeReplacing)
{
    ReplaceRig rig;
    const juce::File userFolder (getUserPatchesFolder());
    userFolder.createDirectory();
    const auto taken = userFolder.getChildFile ("My Bass.xml");
    ASSERT_TRUE (rig.existing.copyFileTo (taken));

    rig.editor->topPanel.saveButton.clickCallback (1.0f);
    juce::Component* dialog = nullptr;
    // The predicate stores the modal component as it checks for it, so the dialog is at hand once
    // the wait ends.
    ASSERT_TRUE (pumpUntil ([&] { return (dialog = juce::Component::getCurrentlyModalComponent()) != nullptr; }));

    // The patches already in the folder are listed.
    auto* list = findDescendant<juce::FileListComponent> (*dialog);
    ASSERT_NE (list, nullptr);
    // The list is filled on a background thread, so the test waits until the copied patch appears
    // in it.
    const auto lists = [&]
    {
        auto& contents = list->directoryContentsList;
        for (int i = 0; i < contents.getNumFiles(); ++i)
            if (contents.getFile (i) == taken)
                return true;
        return false;
    };
    EXPECT_TRUE (pumpUntil (lists));

    // Typed without ".xml", as the manual invites: one question, and the file is kept until yes.
    auto* name = findDescendant<juce::TextEditor> (*dialog, [] (juce::TextEditor& e) { return ! e.isReadOnly(); });
    auto* save = findDescendant<juce::TextButton> (*dialog, [] (juce::TextButton& b) { return b.getButtonText() == "Save"; });
    ASSERT_NE (name, nullptr);
    ASSERT_NE (save, nullptr);
    name->setText ("My Bass");
    save->triggerClick();
    ASSERT_TRUE (pumpUntil ([&] { return rig.editor->patchCommands.getPatchAlert() != nullptr; }));
    // The question is the current modal window and the only one: the dialog has closed before the
    // question opened.
    EXPECT_EQ (juce::Component::getCurrentlyModalComponent(), &rig.editor->patchCommands.getPatchAlert()->getWindow());
    EXPECT_EQ (juce::ModalComponentManager::getInstance()->getNumModalComponents(), 1);
    // Still the rig's 0.25, since nothing is written before the answer.
    EXPECT_NEAR (cutoffIn (taken), 0.25f, 1.0e-4f);

    ASSERT_TRUE (rig.answer ("Replace"));
    EXPECT_NEAR (cutoffIn (taken), 0.75f, 1.0e-4f);
    taken.deleteFile();
}

// A name typed with a folder part makes that folder directly inside the user patch folder. A name
// that is refused brings the dialog back, in the folder where the save was tried and with the name
// typed selected.
TEST (EditorWindow, SaveDialogMakesAFolderTypedWithTheNameAndOpensAgainOnANameThatWasRefused)
{
    ReplaceRig rig;
    const juce::File userFolder (getUserPatchesFolder());
    const auto fresh = userFolder.getNonexistentChildFile ("Fresh", {}, false);

    // The dialog shown, the name typed in it and Save clicked.
    const auto typeAndSave = [&] (const juce::String& typed)
    {
        // The dialog is fetched once, right after SAVE is clicked, and then waited for until it is
        // modal.
        auto* dialog = rig.editor->patchCommands.getSaveDialog();
        EXPECT_TRUE (dialog != nullptr && pumpUntil ([&] { return juce::Component::getCurrentlyModalComponent() == &dialog->getWindow(); }))
            << typed;

        // The EXPECT above lets the lambda go on, so a missing dialog must end it here.
        if (dialog == nullptr)
            return;

        EXPECT_EQ (dialog->getWindow().getName(), "Save the patch");
        auto* name = findDescendant<juce::TextEditor> (dialog->getWindow(), [] (juce::TextEditor& e) { return ! e.isReadOnly(); });
        auto* save = findDescendant<juce::TextButton> (dialog->getWindow(), [] (juce::TextButton& b) { return b.getButtonText() == "Save"; });
        // An ASSERT inside a lambda returns from the lambda alone, so a missing field or button
        // ends only this attempt.
        ASSERT_TRUE (name != nullptr && save != nullptr) << typed;
        name->setText (typed);
        save->triggerClick();
        // Pumping lets the save run, and any notice appear, before the caller checks.
        pumpMessages (20);
    };

    rig.editor->topPanel.saveButton.clickCallback (1.0f);
    // Only the folder's name is typed, for example "Fresh/Bass" or a numbered variant. It is
    // resolved against the dialog's folder, the user patch folder.
    typeAndSave (fresh.getFileName() + "/Bass");
    EXPECT_TRUE (fresh.getChildFile ("Bass.xml").existsAsFile());
    EXPECT_EQ (rig.patchName(), "Bass");

    {
        // Refused: after the notice the dialog is back where it was, with the name typed.
        const ScopedReadOnly readOnly (rig.folder);
        rig.editor->topPanel.saveButton.clickCallback (1.0f);
        typeAndSave (rig.folder.getFileName() + "/New Bass");
        expectNotice (rig.editor->patchCommands.getPatchAlert(), "Could not save the patch", { "New Bass.xml", "read-only" }, "read-only");
        ASSERT_TRUE (rig.answer ("OK"));
        auto* dialog = rig.editor->patchCommands.getSaveDialog();
        ASSERT_TRUE (pumpUntil ([&] { return dialog != nullptr && juce::Component::getCurrentlyModalComponent() == &dialog->getWindow(); }));
        auto* browser = findDescendant<juce::FileBrowserComponent> (dialog->getWindow());
        ASSERT_NE (browser, nullptr);
        // The browser is rooted where the save was tried, and selects the name typed without
        // ".xml".
        EXPECT_EQ (browser->getRoot(), rig.folder);
        EXPECT_EQ (browser->getSelectedFile (0), rig.folder.getChildFile ("New Bass"));
        // The reopened dialog is kept as a picture named "save-dialog-again" for inspection.
        writePng (dialog->getWindow().createComponentSnapshot (dialog->getWindow().getLocalBounds()), "save-dialog-again");
        // The dialog is dismissed before the lock on the folder is lifted at the end of the block.
        dialog->getWindow().exitModalState (0);
        pumpMessages (20);
    }

    // Nested deeper: refused with where patches go, and opened again in the user folder.
    rig.editor->topPanel.saveButton.clickCallback (1.0f);
    // Two levels deep, where the patch browser would never list the patch.
    typeAndSave (fresh.getFileName() + "/Deeper/Lead");
    expectNotice (rig.editor->patchCommands.getPatchAlert(), "Could not save the patch", { userFolder.getFullPathName(), "directly inside" }, "nested");
    ASSERT_TRUE (rig.answer ("OK"));
    auto* dialog = rig.editor->patchCommands.getSaveDialog();
    ASSERT_TRUE (pumpUntil ([&] { return dialog != nullptr && juce::Component::getCurrentlyModalComponent() == &dialog->getWindow(); }));
    // Reopened in the user patch folder with the last part of the name, "Lead", selected, not in
    // the fresh folder.
    EXPECT_EQ (findDescendant<juce::FileBrowserComponent> (dialog->getWindow())->getSelectedFile (0), userFolder.getChildFile ("Lead"));
    EXPECT_FALSE (fresh.getChildFile ("Deeper").exists());
    dialog->getWindow().exitModalState (0);
    pumpMessages (20);
    // Nothing modal is left for the clean-up that follows.
    EXPECT_EQ (juce::Component::getCurrentlyModalComponent(), nullptr);
    fresh.deleteRecursively();
}

namespace
{
/** SAVE's dialog once it is the modal window and the X server shows it; nullptr when it does not come. */
PatchSaveDialog* shownSaveDialog (PatchCommands& commands)
{
    // Polls until SAVE's dialog exists, is the modal window and is shown on the screen. Returns
    // nullptr when the wait ends without that.
    PatchSaveDialog* dialog = nullptr;
    const bool shown = pumpUntil ([&]
    {
        // Fetched on every poll, since the dialog may come into being only after the click has
        // been processed.
        dialog = commands.getSaveDialog();
        return dialog != nullptr && juce::Component::getCurrentlyModalComponent() == &dialog->getWindow()
               && isShownOnScreen (dialog->getWindow());
    });
    return shown ? dialog : nullptr;
}

juce::TextEditor* nameFieldOf (PatchSaveDialog& dialog)
{
    // The name field is the first editable text editor, as in the tests above.
    return findDescendant<juce::TextEditor> (dialog.getWindow(), [] (juce::TextEditor& e) { return ! e.isReadOnly(); });
}

juce::TextButton* buttonOf (PatchSaveDialog& dialog, const juce::String& text)
{
    // The first button of the dialog whose text equals the given one, or nullptr.
    return findDescendant<juce::TextButton> (dialog.getWindow(), [&] (juce::TextButton& b) { return b.getButtonText() == text; });
}

/** The window is gone from the screen: destroyed, or neither showing nor mapped by the X server. */
bool goneFromScreen (const juce::Component::SafePointer<juce::Component>& window)
{
    // A null SafePointer means the window was deleted. Otherwise it must be both not showing and
    // not shown on the screen.
    return window == nullptr || (! window->isShowing() && ! isShownOnScreen (*window));
}
} // namespace

// Whatever answers the dialog, whether Save, Return, Cancel, Escape or a question after it, the
// dialog must leave the screen and no modal window may remain. The patch exists afterwards exactly
// when the answer was not Cancel or Escape.
TEST (EditorWindow, SaveDialogIsGoneFromTheScreenOnceAnsweredWhateverAnsweredIt)
{
    enum class Key { save, returnKey, cancel, escape };
    // The name typed in the user patch folder, the key or button that answers the dialog, the
    // answer to the question a patch of that name is asked about, and whether the folder typed
    // with the name is there before.
    const struct
    {
        const char* typed;
        Key key;
        const char* question;
        bool folderThere;
    } cases[] = {
        { "Fresh1", Key::save, nullptr, false },
        { "Fresh2", Key::returnKey, nullptr, false },
        { "My Bass", Key::save, "Replace", false },
        { "My Bass", Key::returnKey, "Cancel", false },
        { "Fresh3", Key::cancel, nullptr, false },
        { "Fresh4", Key::escape, nullptr, false },
        { "Nf/Bass", Key::returnKey, nullptr, false },
        { "Nf/Bass", Key::save, nullptr, false },
        { "Kept/Bass", Key::returnKey, nullptr, true },
    };

    const juce::File userFolder (getUserPatchesFolder());
    userFolder.createDirectory();

    for (const auto& c : cases)
    {
        // The key's enum value goes into the label: 0 Save, 1 Return, 2 Cancel, 3 Escape. For
        // example, "Nf/Bass 1" is Return.
        const auto when = std::string (c.typed) + " " + std::to_string (static_cast<int> (c.key));
        ReplaceRig rig;
        // A copy of the rig's patch in the user patch folder, so "My Bass" is a taken name there.
        const auto taken = userFolder.getChildFile ("My Bass.xml");
        ASSERT_TRUE (rig.existing.copyFileTo (taken)) << when;
        // The folder typed before the slash, made inside the user patch folder, for example
        // userFolder/Nf for "Nf/Bass". It is an empty file when no slash was typed.
        const auto typedFolder = juce::String (c.typed).containsChar ('/')
                                     ? userFolder.getChildFile (juce::String (c.typed).upToFirstOccurrenceOf ("/", false, false))
                                     : juce::File();

        if (c.folderThere)
        {
            // Only for "Kept/Bass": the folder already exists when the name is typed.
            ASSERT_TRUE (typedFolder.createDirectory()) << when;
        }

        rig.editor->topPanel.saveButton.clickCallback (1.0f);
        auto* dialog = shownSaveDialog (rig.editor->patchCommands);
        ASSERT_NE (dialog, nullptr) << when;
        const juce::Component::SafePointer<juce::Component> window (&dialog->getWindow());
        auto* name = nameFieldOf (*dialog);
        ASSERT_NE (name, nullptr) << when;
        name->setText (c.typed);

        // Return and Escape go to the name field, where the musician types them. The buttons are
        // clicked directly.
        if (c.key == Key::returnKey || c.key == Key::escape)
            name->keyPressed (juce::KeyPress (c.key == Key::escape ? juce::KeyPress::escapeKey : juce::KeyPress::returnKey));
        else
            buttonOf (*dialog, c.key == Key::save ? "Save" : "Cancel")->triggerClick();

        // Only the cases that meet a taken name get a question to answer.
        if (c.question != nullptr)
        {
            // Gone before the question, which would otherwise stand in front of a dead dialog.
            ASSERT_TRUE (pumpUntil ([&] { return rig.editor->patchCommands.getPatchAlert() != nullptr; })) << when;
            // By the time the question exists, the dialog must already be off the screen.
            EXPECT_TRUE (goneFromScreen (window)) << when << ": shown under the question";
            ASSERT_TRUE (rig.answer (c.question)) << when;
        }

        // Waits, since the window manager unmaps windows asynchronously.
        EXPECT_TRUE (pumpUntil ([&] { return goneFromScreen (window); })) << when << ": still shown";
        EXPECT_EQ (juce::Component::getCurrentlyModalComponent(), nullptr) << when;
        // For "My Bass" answered with Cancel the file still exists: it is the copy of the taken
        // patch. Nested names check the file inside their folder, for example Nf/Bass.xml.
        EXPECT_EQ (userFolder.getChildFile (juce::String (c.typed) + ".xml").existsAsFile(), c.key != Key::cancel && c.key != Key::escape) << when;
        // Tidied up so that the next case meets the same user folder.
        userFolder.getChildFile (juce::String (c.typed) + ".xml").deleteFile();
        if (typedFolder != juce::File())
            typedFolder.deleteRecursively();

        taken.deleteFile();
    }
}

namespace
{
/** True when the screen at this point shows what the editor draws there (within a few steps of
    each colour), not another window's last picture. */
bool screenShowsEditorAt (juce::Component& editor, juce::Point<int> onScreen)
{
    // The editor's own drawing of the point, taken as a one-pixel snapshot, is compared with the
    // pixel the screen holds there.
    const auto local = editor.getLocalPoint (nullptr, onScreen);
    const auto drawn = editor.createComponentSnapshot ({ local.x, local.y, 1, 1 }).getPixelAt (0, 0);
    const auto shown = vym::test::screenPixel (onScreen.x, onScreen.y);
    const auto near = [] (int a, int b) { return std::abs (a - b) <= 8; };
    // The screen pixel is unpacked as 8-bit red, green and blue from bits 16, 8 and 0. Each
    // channel may differ by up to 8.
    return near (drawn.getRed(), static_cast<int> ((shown >> 16) & 0xff)) && near (drawn.getGreen(), static_cast<int> ((shown >> 8) & 0xff))
           && near (drawn.getBlue(), static_cast<int> (shown & 0xff));
}
} // namespace

// What the screen shows of the editor: ctest runs this test alone, where no other test's window
// covers it or has it repainted (tests/CMakeLists.txt).
TEST (EditorWindow, TheScreenShowsTheEditorAgainWhereAnAnsweredDialogStood)
{
    // The editor in a window of its own; SAVE answered with a name that is taken. While the question
    // stands, the screen where the dialog was shows the editor, not the dialog's last picture; once
    // the question is answered, so does the screen where it stood.
    const juce::File userFolder (getUserPatchesFolder());
    // The user patch folder is made in case it does not exist yet, so the taken patch can be
    // copied into it.
    userFolder.createDirectory();
    ReplaceRig rig;
    const auto taken = userFolder.getChildFile ("My Bass.xml");
    ASSERT_TRUE (rig.existing.copyFileTo (taken));
    auto& editor = *rig.editor;
    // In a window of the framework's own, as the standalone shows it.
    juce::DocumentWindow window ("VYM", juce::Colours::black, juce::DocumentWindow::closeButton);
    // The rig owns the editor. The window only shows it, and resizes itself to it.
    window.setContentNonOwned (&editor, true);
    window.setTopLeftPosition (40, 40);
    window.addToDesktop();
    window.setVisible (true);
    pumpMessages (100);

    editor.topPanel.saveButton.clickCallback (1.0f);
    auto* dialog = shownSaveDialog (editor.patchCommands);
    ASSERT_NE (dialog, nullptr);
    // The dialog's place on the screen, taken while it stands.
    const auto dialogArea = dialog->getWindow().getScreenBounds();
    // A point 8 pixels below the dialog's top edge, in the middle: inside the dialog.
    const juce::Point<int> title { dialogArea.getCentreX(), dialogArea.getY() + 8 };
    // The longer wait passed as the second argument allows for a slow window manager.
    ASSERT_TRUE (pumpUntil ([&] { return ! screenShowsEditorAt (editor, title); }, 20000)) << "the dialog is drawn over the editor";

    nameFieldOf (*dialog)->setText ("My Bass");
    buttonOf (*dialog, "Save")->triggerClick();
    ASSERT_TRUE (pumpUntil ([&] { return editor.patchCommands.getPatchAlert() != nullptr; }));
    const auto alertArea = editor.patchCommands.getPatchAlert()->getWindow().getScreenBounds();
    // The question must not cover that point, or the check below would see the question instead of
    // the editor.
    ASSERT_FALSE (alertArea.contains (title));
    EXPECT_TRUE (pumpUntil ([&] { return screenShowsEditorAt (editor, title); })) << "the dialog's picture stays under the question";

    ASSERT_TRUE (rig.answer ("Cancel"));
    // Once the question is answered, the spot where it stood must show the editor again.
    EXPECT_TRUE (pumpUntil ([&] { return screenShowsEditorAt (editor, alertArea.getCentre()); })) << "the question's picture stays";
    // The editor is detached before the window is destroyed; the rig destroys the editor later.
    window.clearContentComponent();
    taken.deleteFile();
}

namespace
{
/** While it lives, no file of this process grows past a few bytes: a write meets what a full
    disk gives it, a refusal part way through the data. */
struct ScopedFileSizeLimit
{
    // The current file-size limit is kept. SIGXFSZ is ignored, so a write past the limit fails
    // with EFBIG instead of ending the process.
    ScopedFileSizeLimit()
    {
        ::getrlimit (RLIMIT_FSIZE, &previous);
        ignored = std::signal (SIGXFSZ, SIG_IGN);   // the refusal, not the signal that ends the process
        rlimit limit = previous;
        // Only the soft limit drops to 16 bytes. The hard limit is left alone, so the destructor
        // can raise the soft limit again.
        limit.rlim_cur = 16;
        ::setrlimit (RLIMIT_FSIZE, &limit);
    }

    // Restores the limit first, then the previous SIGXFSZ handler.
    ~ScopedFileSizeLimit()
    {
        ::setrlimit (RLIMIT_FSIZE, &previous);
        std::signal (SIGXFSZ, ignored);
    }

    ScopedFileSizeLimit (const ScopedFileSizeLimit&) = delete;
    ScopedFileSizeLimit& operator= (const ScopedFileSizeLimit&) = delete;

    rlimit previous {};
    // The handler in place before, returned by signal.
    void (*ignored) (int) = nullptr;
};
} // namespace

// Each refused save must, after its notice, reopen the dialog in the rig's folder with the case's
// name selected. The patch, the preset name and the folder must be left as they were, with no
// temporary file behind.
TEST (EditorWindow, EverySaveRefusedOpensTheDialogAgainWithTheNameTyped)
{
    const vym::test::ScratchFolder elsewhere;
    const auto locked = elsewhere.file ("locked");
    ASSERT_TRUE (locked.createDirectory());
    // The plain case: the patch is copied to the file, which is later made read-only or meets the
    // size limit.
    const auto copyOfPatch = [] (ReplaceRig& rig, const juce::File& file) { rig.existing.copyFileTo (file); };

    // When the save is refused: at once, when the file or the folder it links into is read-only;
    // only by the write after Replace, when the file became read-only while the question was
    // open or the disk takes no more data.
    enum class Refused { atOnce, madeReadOnlyMeanwhile, byTheDisk };
    const struct
    {
        const char* name;
        std::function<void (ReplaceRig&, const juce::File&)> prepare;
        Refused refused;
        juce::String reason;
    } cases[] = {
        { "RoFile", [] (ReplaceRig& rig, const juce::File& file) { rig.existing.copyFileTo (file); file.setReadOnly (true); },
          Refused::atOnce, "read-only" },
        { "Linked", [&] (ReplaceRig& rig, const juce::File& file)
          {
              const auto real = locked.getChildFile ("Real.xml");
              // The locked folder is made writable just long enough to copy the patch into it,
              // then locked again for the save.
              locked.setReadOnly (false);
              rig.existing.copyFileTo (real);
              locked.setReadOnly (true);
              ::symlink (real.getFullPathName().toRawUTF8(), file.getFullPathName().toRawUTF8());
          },
          Refused::atOnce, "read-only" },
        { "Changed", copyOfPatch, Refused::madeReadOnlyMeanwhile, "read-only" },
        { "Full", copyOfPatch, Refused::byTheDisk, std::strerror (EFBIG) },
    };

    for (const auto& c : cases)
    {
        ReplaceRig rig;
        // The file each case saves to, for example "Full.xml" in the rig's folder.
        const auto file = rig.folder.getChildFile (juce::String (c.name) + ".xml");
        c.prepare (rig, file);
        const auto before = rig.patchName();

        rig.editor->topPanel.saveButton.clickCallback (1.0f);
        auto* dialog = shownSaveDialog (rig.editor->patchCommands);
        ASSERT_NE (dialog, nullptr) << c.name;
        // The rig folder's name and the case's name, typed relative to the dialog's folder, the
        // user patch folder.
        nameFieldOf (*dialog)->setText (rig.folder.getFileName() + "/" + c.name);
        buttonOf (*dialog, "Save")->triggerClick();
        ASSERT_TRUE (pumpUntil ([&] { return rig.editor->patchCommands.getPatchAlert() != nullptr; })) << c.name;

        // What will be refused is told at once; else the question comes first.
        if (c.refused != Refused::atOnce)
        {
            // The file exists and still looks writable, so a question comes first.
            EXPECT_EQ (rig.editor->patchCommands.getPatchAlert()->getWindow().getName(), "Replace the patch?") << c.name;

            // The file becomes read-only after the question was asked and before Replace is
            // answered.
            if (c.refused == Refused::madeReadOnlyMeanwhile)
                file.setReadOnly (true);

            // The size limit exists only in the Full case. It lasts until the end of this block,
            // after the answer has written and failed.
            std::optional<ScopedFileSizeLimit> diskFull;

            if (c.refused == Refused::byTheDisk)
                diskFull.emplace();

            ASSERT_TRUE (rig.answer ("Replace")) << c.name;
        }

        // For Full the reason is the system's text for EFBIG, the error of a write past the size
        // limit.
        expectNotice (rig.editor->patchCommands.getPatchAlert(), "Could not save the patch", { file.getFullPathName(), c.reason },
                      c.name);
        ASSERT_TRUE (rig.answer ("OK")) << c.name;

        // After OK, the dialog must come back by itself.
        dialog = shownSaveDialog (rig.editor->patchCommands);
        ASSERT_NE (dialog, nullptr) << c.name << ": not opened again";
        auto* browser = findDescendant<juce::FileBrowserComponent> (dialog->getWindow());
        ASSERT_NE (browser, nullptr) << c.name;
        EXPECT_EQ (browser->getRoot(), rig.folder) << c.name;
        EXPECT_EQ (browser->getSelectedFile (0), rig.folder.getChildFile (c.name)) << c.name;
        EXPECT_EQ (rig.patchName(), before) << c.name;
        // The file still holds the rig's 0.25: no refused write replaced it, not even in part.
        EXPECT_NEAR (cutoffIn (file), 0.25f, 1.0e-4f) << c.name;
        // No file matching ".vym-*" is left in the folder.
        EXPECT_EQ (rig.folder.getNumberOfChildFiles (juce::File::findFiles, ".vym-*"), 0) << c.name << ": a temporary file is left";

        buttonOf (*dialog, "Cancel")->triggerClick();
        pumpMessages (20);
        // Write permission comes back so that the rig's destructor can delete the folder.
        file.setReadOnly (false);
    }

    // The locked folder is made writable again so that the scratch folder can be removed.
    locked.setReadOnly (false);
}

// Opening the editor must keep a stored FX LOCK and fill in a missing ARP LOCK. Clicking ARP LOCK
// is one undo step that sets the processor's flag and the lamp together, in both directions.
TEST (EditorWindow, LocksSurviveOpeningAndUndoRedoOfALockFollowsEverywhere)
{
    DefaultViewProcessor processor;
    auto locks = processor.parameters.state.getOrCreateChildWithName ("LOCKS", nullptr);
    locks.setProperty ("fxLock", 1, nullptr);
    locks.removeProperty ("arpLock", nullptr);
    WyxAudioProcessorEditor editor (processor);
    EXPECT_EQ (static_cast<int> (locks.getProperty ("fxLock")), 1);
    // The missing arpLock property is present once the editor has opened. Its value is not
    // checked.
    EXPECT_TRUE (locks.hasProperty ("arpLock"));
    // The lamp shows the stored FX LOCK.
    EXPECT_EQ (editor.container.rightSidePanel.fxLockButton.getParameterValue(), 1.0f);

    auto& arpLock = editor.container.leftSidePanel.arpLockButton;
    arpLock.clickCallback (1.0f);
    EXPECT_TRUE (processor.arpLock.load());
    EXPECT_EQ (arpLock.getParameterValue(), 1.0f);
    editor.onUndoClicked (1.0f);
    EXPECT_FALSE (processor.arpLock.load());
    EXPECT_EQ (arpLock.getParameterValue(), 0.0f);
    editor.onRedoClicked (1.0f);
    EXPECT_TRUE (processor.arpLock.load());
    EXPECT_EQ (arpLock.getParameterValue(), 1.0f);
}

namespace
{
/** The brightest opaque pixel of a lamp as it is drawn. */
float lampBrightness (juce::Component& lamp)
{
    // Only fully opaque pixels count, so anti-aliased edges and the transparent background do not
    // lower the result. A lamp with no opaque pixel gives 0.
    const auto image = render (lamp);
    float brightest = 0.0f;

    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (const auto pixel = image.getPixelAt (x, y); pixel.getAlpha() == 255)
                brightest = std::max (brightest, pixel.getBrightness());

    return brightest;
}

/** Whether a drag of the control up by 30 px moves its parameter (plain values). */
bool dragMoves (WyxAudioProcessor& processor, ZDJuce_View& control, const juce::String& id)
{
    // Drags 30 pixels up through a midpoint and reports whether the plain value changed. It then
    // puts the value back, so later checks start from the same place.
    const auto before = plainValue (processor, id);
    const auto press = control.getLocalBounds().getCentre().toFloat();
    dragVertically (control, press, { -15.0f, -30.0f });
    pumpMessages (50);
    const auto moved = plainValue (processor, id) != before;
    setPlainValue (processor, id, before);
    pumpMessages (50);
    return moved;
}
} // namespace

TEST (EditorWindow, AStateRestoredWhileTheEditorIsOpenSetsTheLockLampsAndWhatTheMouseMoves)
{
    // A project switched or a preset chosen in the host while the window stays open, from an
    // editor opened with both locks on. The ARP LOCK lamp shows with the sequencer rows; a lit
    // lamp is clearly brighter than a dark one. A flag in text reads as the processor reads it,
    // also in an editor opened on it.
    const auto stateWith = [] (const juce::var& fx, const juce::var& arp)
    {
        // A project processor of its own saves the state, with the sequencer rows shown, so that
        // the ARP LOCK lamp is laid out.
        DefaultViewProcessor project;
        setDefaultView (project.parameters.state, true, true);
        auto locks = project.parameters.state.getOrCreateChildWithName ("LOCKS", nullptr);
        locks.setProperty ("fxLock", fx, nullptr);
        locks.setProperty ("arpLock", arp, nullptr);
        juce::MemoryBlock chunk;
        project.getStateInformation (chunk);
        return chunk;
    };

    DefaultViewProcessor processor;
    const auto restore = [&processor] (const juce::MemoryBlock& state)
    {
        processor.setStateInformation (state.getData(), static_cast<int> (state.getSize()));
    };
    restore (stateWith (1, 1));
    auto editor = std::make_unique<WyxAudioProcessorEditor> (processor);
    const auto fxLamp = [&editor]() -> juce::Component& { return editor->container.rightSidePanel.fxLockButton; };
    const auto arpLamp = [&editor]() -> juce::Component& { return editor->container.leftSidePanel.arpLockButton; };
    // Both lamps are measured lit, since both locks are on in the first state. These are the
    // reference brightnesses.
    const auto litFx = lampBrightness (fxLamp());
    const auto litArp = lampBrightness (arpLamp());

    // The editor takes a restored state at its timer's next turn, however late that comes on a
    // loaded machine; the lamps and the controls' locks are set together then.
    const auto lampsShow = [&] (bool fx, bool arp)
    {
        // A lamp counts as lit when it is within 0.1 of its lit reference.
        return (lampBrightness (fxLamp()) > litFx - 0.1f) == fx && (lampBrightness (arpLamp()) > litArp - 0.1f) == arp;
    };

    const auto expectShown = [&] (bool fx, bool arp)
    {
        // The result of the wait is not checked here. The assertions and expectations that follow
        // report what the editor shows after it.
        pumpUntil ([&] { return lampsShow (fx, arp); }, 20000);
        ASSERT_EQ (processor.fxLock.load(), fx);
        ASSERT_EQ (processor.arpLock.load(), arp);
        EXPECT_EQ (lampBrightness (fxLamp()) > litFx - 0.1f, fx) << "FX LOCK lamp " << lampBrightness (fxLamp()) << ", lit " << litFx;
        EXPECT_EQ (lampBrightness (arpLamp()) > litArp - 0.1f, arp) << "ARP LOCK lamp " << lampBrightness (arpLamp()) << ", lit " << litArp;
        // FX LOCK must stop DELAY MIX from moving, and ARP LOCK must stop ARP RATE.
        EXPECT_EQ (dragMoves (processor, editor->container.rightSidePanel.delayMixKnob, "delayMix"), ! fx) << "DELAY MIX";
        EXPECT_EQ (dragMoves (processor, editor->container.leftSidePanel.arpRateKnob, "arpSyncRate"), ! arp) << "ARP RATE";
    };
    expectShown (true, true);

    const struct
    {
        juce::var fxFlag, arpFlag;
        bool fx, arp;
    } cases[] = {
        { 0, 0, false, false },
        { 1, 1, true, true },
        { 0, 1, false, true },
        { 1, 0, true, false },
        { "yes", "true", false, true },
    };

    // The text flags "yes" and "true" are expected to read as FX LOCK off and ARP LOCK on.
    for (const auto& [fxFlag, arpFlag, fx, arp] : cases)
    {
        SCOPED_TRACE ("FX LOCK " + fxFlag.toString() + ", ARP LOCK " + arpFlag.toString());
        restore (stateWith (fxFlag, arpFlag));
        expectShown (fx, arp);
    }

    SCOPED_TRACE ("an editor opened on FX LOCK yes, ARP LOCK true");
    // The old editor is replaced by one opened on the last restored state; it must show the same
    // locks.
    editor = std::make_unique<WyxAudioProcessorEditor> (processor);
    expectShown (false, true);
}

TEST (EditorWindow, AStateRestoredWhileTheEditorIsOpenLaysTheArpeggiatorOutAsItHolds)
{
    DefaultViewProcessor processor;
    // The state starts with the sequencer rows hidden, so SEQ 1 REC is not laid out.
    setDefaultView (processor.parameters.state, true, false);
    WyxAudioProcessorEditor editor (processor);
    auto& rec = editor.container.leftSidePanel.seq1RecButton;
    // Shown means visible and given a non-empty area.
    const auto shown = [&rec] { return rec.isVisible() && ! rec.getBounds().isEmpty(); };
    ASSERT_FALSE (shown());

    for (const bool arpExtend : { true, false })
    {
        DefaultViewProcessor project;
        setDefaultView (project.parameters.state, true, arpExtend);
        juce::MemoryBlock chunk;
        project.getStateInformation (chunk);
        processor.setStateInformation (chunk.getData(), static_cast<int> (chunk.getSize()));
        // The editor takes the restored state on a later turn of its own, hence the wait. A
        // timeout is left to the expectation after it.
        pumpUntil ([&] { return shown() == arpExtend; }, 20000);   // at the editor's next turn
        EXPECT_EQ (shown(), arpExtend) << "the sequencer rows with arpExtend " << arpExtend;
    }
}

namespace
{
/** Every control of the editor, whether in the window's tree now or not (the rear panel is not in the normal view). */
void collectViews (juce::Component& root, std::vector<ZDJuce_View*>& views)
{
    // Walks every descendant whether visible or not, collecting each control.
    if (auto* view = dynamic_cast<ZDJuce_View*> (&root))
        views.push_back (view);

    for (auto* child : root.getChildren())
        collectViews (*child, views);
}
} // namespace

TEST (EditorWindow, EveryParameterOfTheControllerMapShowsItsControllerOnAControl)
{
    // Each mapped parameter gets its own controller number in the file; the processor shows the
    // numbers on the controls the opening editor handed it, and only on those.
    const auto& ids = MidiCCMapFile::midiCCParameterIDs();
    // Controller numbers wrap into 1..63: the parameter at index 0 gets 1, index 62 gets 63, and
    // index 63 gets 1 again.
    const auto numberOf = [&ids] (const juce::String& id) { return 1 + ids.indexOf (id) % 63; };
    juce::XmlElement map ("MidiCCMappings");
    for (const auto& id : ids)
    {
        auto* mapping = map.createNewChildElement ("Mapping");
        mapping->setAttribute ("ParameterID", id);
        mapping->setAttribute ("CCNumber", numberOf (id));
    }
    const juce::File ccFile (getMidiCCFile());
    ccFile.getParentDirectory().createDirectory();
    // The map is written before the processor is built, so the processor reads it.
    ASSERT_TRUE (map.writeTo (ccFile));

    {
        DefaultViewProcessor processor;
        WyxAudioProcessorEditor editor (processor);
        // The map must yield 80 mapped controls.
        EXPECT_EQ (processor.midiCCHandler.getNumControls(), 80);

        std::vector<ZDJuce_View*> views;
        // The front and rear panels are walked on their own as well, since a panel outside the
        // editor's tree would be missed from the editor alone.
        for (auto* root : { static_cast<juce::Component*> (&editor), static_cast<juce::Component*> (editor.moduleView.frontPanel.get()),
                            static_cast<juce::Component*> (editor.moduleView.rearPanel.get()) })
            collectViews (*root, views);

        // Every learnable control reached the processor: it shows its parameter's controller.
        int learnable = 0;
        for (const auto* view : views)
        {
            // Controls that cannot be learnt, or whose parameter is not in the map, are not
            // counted.
            if (! view->learnable || ! ids.contains (view->getLearnParameterID()))
                continue;
            ++learnable;
            EXPECT_EQ (view->ccNumber, numberOf (view->getLearnParameterID())) << view->getLearnParameterID();
        }
        // At least 80, as a parameter may have more than one control.
        EXPECT_GE (learnable, 80);

        // And every mapped parameter has such a control, but for those without a learnable control
        // of their own: the second parameter of a control re-bound by a mode, the pressure trims
        // (edited on the pressure amount knob) and the pressure destination display.
        const juce::StringArray withoutControl { "LFOSYNCRATE", "LFOSYNCINTRO", "VCO3LFOFREQ", "VCO3SYNCFREQ", "VCO3SYNCINTRO",
                                                 "delaySyncTimeLeft", "delaySyncTimeRight", "PRESSUREDEST", "AmpPressureTrim",
                                                 "V1MPressureTrim", "V2MPressureTrim", "LFORatePressureTrim" };
        for (const auto& id : ids)
        {
            // Parameters the processor does not have, and those with no learnable control of their
            // own, are skipped.
            if (processor.parameters.getParameter (id) == nullptr || withoutControl.contains (id))
                continue;

            const auto shows = [&] (const ZDJuce_View* v) { return v->learnable && v->getLearnParameterID() == id && v->ccNumber == numberOf (id); };
            EXPECT_TRUE (std::any_of (views.begin(), views.end(), shows)) << id;
        }
    }

    ccFile.deleteFile();
}

// A mode switch re-binds a control to another parameter. In learn mode, the control must show the
// controller of the parameter it is bound to now, and -1 when that parameter has none.
TEST (EditorWindow, LearnOverlayOfAReboundControlShowsTheControllerOfItsParameterNow)
{
    namespace ID = ParameterIDs;
    DefaultViewProcessor processor;
    WyxAudioProcessorEditor editor (processor);
    auto& front = *editor.container.moduleView.frontPanel;
    auto& rear = *editor.container.moduleView.rearPanel;
    auto& right = editor.container.rightSidePanel;

    const struct
    {
        const juce::String& mode;
        float modeValue;
        ZDJuce_View& control;
        const juce::String& bound;
    } cases[] = {
        { ID::lfosync, 1.0f, front.lfoRateKnob, ID::LFOSYNCRATE },
        { ID::lfosync, 1.0f, rear.lfoIntroKnob, ID::LFOSYNCINTRO },
        { ID::VCO3LFOMODE, 2.0f, rear.vco3FrequencyKnob, ID::VCO3SYNCFREQ },
        { ID::VCO3LFOMODE, 2.0f, rear.vco3IntroKnob, ID::VCO3SYNCINTRO },
        { ID::PRESSUREDEST, 1.0f, rear.pressureAmountKnob, ID::AmpPressureTrim },
        { ID::delaySyncToggle, 1.0f, right.delayTimeLeftKnob, ID::delaySyncTimeLeft },
        { ID::delaySyncToggle, 1.0f, right.delayTimeRightKnob, ID::delaySyncTimeRight },
    };

    const auto setMode = [&] (const juce::String& id, float plain)
    {
        auto* mode = processor.parameters.getParameter (id);
        // The plain mode value is converted to the normalised range and set as the host would set
        // it.
        mode->setValueNotifyingHost (mode->convertTo0to1 (plain));
        pumpMessages (50);
    };

    // Each case learns the next controller, 20, 21 and so on, so no two bindings share a number.
    int controller = 20;
    // Learn mode stays on for the whole loop. It is switched off at the end, and the map file
    // deleted, so later tests start without these bindings.
    editor.onMidiLearnClicked (1.0f);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.bound.toStdString());
        setMode (c.mode, c.modeValue);
        ASSERT_EQ (c.control.getLearnParameterID(), c.bound);

        // Touched in learn mode, the control makes its present parameter the target.
        processor.setMidiLearnTarget (processor.parameters.getParameter (c.bound), &c.control);
        processor.midiCCHandler.assignLearnedController (controller);
        EXPECT_EQ (c.control.ccNumber, controller);

        // Its other parameter has no controller; back again, the learnt one shows.
        setMode (c.mode, 0.0f);
        EXPECT_EQ (c.control.ccNumber, -1);
        setMode (c.mode, c.modeValue);
        EXPECT_EQ (c.control.ccNumber, controller);
        // The mode is put back to 0 so the next case starts from the base binding.
        setMode (c.mode, 0.0f);
        ++controller;
    }

    editor.onMidiLearnClicked (0.0f);
    juce::File (getMidiCCFile()).deleteFile();
}

// Six pictures of the views at several heights. Each must show the rear panel's long title where
// the rear panel is in view, and the front panel's plain face where it is not.
TEST (EditorWindow, Snapshots)
{
    DefaultViewProcessor processor;
    WyxAudioProcessorEditor editor (processor);
    struct Shot { const char* name; bool extended, flipped; int height; };
    const Shot shots[] = {
        { "EditorNormal676", false, false, 676 }, { "EditorFlipped676", false, true, 676 },
        { "EditorExtended676", true, false, 676 }, { "EditorNormal1014", false, false, 1014 },
        { "EditorFlipped507", false, true, 507 }, { "EditorExtended1014", true, false, 1014 },
    };

    for (const auto& shot : shots)
    {
        // Extend is switched off first, so the size set next is taken within the normal view's
        // limits.
        editor.onExtendClicked (0.0f);
        editor.onFlipClicked (shot.flipped ? 1.0f : 0.0f);
        // The width follows the normal aspect, for example 676 * 1236 / 1014 = 824 and 507 gives
        // 618.
        editor.setSize (juce::roundToInt (shot.height * 1236.0 / 1014.0), shot.height);
        if (shot.extended)
            editor.onExtendClicked (1.0f);
        pumpMessages (30);
        const auto image = editor.createComponentSnapshot (editor.getLocalBounds());
        EXPECT_TRUE (writePng (image, shot.name)) << shot.name;

        // Where the view shows the rear panel, the start of its longer title ("REAR PANEL - VYM",
        // from 0.34 of the panel's width) is inked; in the front view, with the short title "VYM"
        // centred, the panel's plain face is there.
        auto& rear = *editor.moduleView.rearPanel;
        auto& front = *editor.moduleView.frontPanel;
        const bool rearShown = shot.flipped || shot.extended;
        const auto& panel = rearShown ? static_cast<juce::Component&> (rear) : front;
        // The title row of whichever panel is shown.
        const auto row = (rearShown ? rear.titleLabel : front.titleLabel).getBounds();
        const auto width = panel.getWidth();
        // A box 8 percent of the panel's width long, starting at 36 percent, over the middle
        // quarter of the title row's height.
        const juce::Rectangle<int> titleStart (width * 36 / 100, row.getCentreY() - row.getHeight() / 8, width * 8 / 100,
                                               row.getHeight() / 4);
        // Converted from the panel's coordinates to the editor's, which the snapshot uses.
        const auto spot = editor.getLocalArea (&panel, titleStart);
        const auto ink = countPixels (image, spot, [] (juce::Colour c) { return c.getBrightness() < 0.4f; });
        // More than 10 pixels darker than brightness 0.4 count as ink.
        EXPECT_EQ (ink > 10, rearShown) << shot.name << ": " << ink << " dark pixels in " << spot.toString();
    }
}

// Alt+. and Alt+, step to the next and previous patch. Either key must end a running step
// recording and switch its REC lamp off.
TEST (EditorWindow, NextAndPreviousPatchKeysEndAStepRecording)
{
    DefaultViewProcessor processor;
    WyxAudioProcessorEditor editor (processor);
    editor.addToDesktop (0);
    editor.setVisible (true);
    pumpMessages (30);

    for (auto key : { '.', ',' })
    {
        auto& rec = editor.container.leftSidePanel.seq1RecButton;
        // The button's value is set before its click callback, as a real click leaves it.
        rec.setValue (1.0f);
        rec.clickCallback (1.0f);
        // Recording sequence 0 is running; -1 means no recording.
        ASSERT_EQ (processor.getRecordingSequence(), 0);
        EXPECT_TRUE (editor.getPeer()->handleKeyPress (juce::KeyPress (key, juce::ModifierKeys::altModifier, 0)));
        EXPECT_EQ (processor.getRecordingSequence(), -1) << static_cast<char> (key);
        EXPECT_EQ (rec.getParameterValue(), 0.0f);

        // The factory bank is not installed here: a notice says its folder is not there.
        if (auto* notice = editor.patchCommands.getPatchAlert())
        {
            // The notice is answered and the wait lasts until it is no longer modal, so it cannot
            // swallow the next key.
            notice->findButton ("OK")->triggerClick();
            pumpUntil ([&] { return ! notice->getWindow().isCurrentlyModal(); });
        }
    }
}

// LOAD opens the patch browser. A click inside the browser keeps it open, and a click on LOAD is
// left to the button. A click anywhere else, or the browser's close button, closes it and switches
// LOAD off.
TEST (EditorWindow, LoadOpensTheBrowserAndAClickElsewhereClosesIt)
{
    DefaultViewProcessor processor;
    WyxAudioProcessorEditor editor (processor);
    auto& load = editor.topPanel.loadButton;

    load.setValue (1.0f);
    load.clickCallback (1.0f);
    EXPECT_TRUE (editor.patchBrowser.isVisible());
    // A mouse event placed on the browser itself.
    editor.mouseDown (makeMouseEvent (editor.patchBrowser).getEventRelativeTo (&editor.patchBrowser));
    EXPECT_TRUE (editor.patchBrowser.isVisible());   // a click inside keeps it open
    editor.mouseDown (makeMouseEvent (load));
    EXPECT_TRUE (editor.patchBrowser.isVisible());   // LOAD is left to the button

    editor.mouseDown (makeMouseEvent (*editor.moduleView.frontPanel));
    EXPECT_FALSE (editor.patchBrowser.isVisible());
    EXPECT_EQ (load.getParameterValue(), 0.0f);

    load.setValue (1.0f);
    load.clickCallback (1.0f);
    editor.patchBrowser.closeButton.clickCallback (1.0f);
    EXPECT_FALSE (editor.patchBrowser.isVisible());
    EXPECT_EQ (load.getParameterValue(), 0.0f);
}

// With presetInit removed and a start-up patch named, the first editor on the processor loads it
// and sets presetInit. A second editor on the same processor must not load it again.
TEST (EditorWindow, StartUpPatchLoadsOncePerProcessor)
{
    DefaultViewProcessor processor;
    // createTempFile gives an unused path, which createDirectory turns into a folder.
    const auto folder = juce::File::createTempFile ("startup");
    folder.createDirectory();
    ASSERT_TRUE (processor.savePatchFile (folder.getChildFile ("Start.xml")));
    auto preset = processor.parameters.state.getOrCreateChildWithName ("PRESET", nullptr);
    preset.removeProperty ("presetInit", nullptr);
    preset.setProperty ("presetFilePath", folder.getFullPathName(), nullptr);
    preset.setProperty ("presetName", "Start", nullptr);

    int loads = 0;
    const auto countLoads = [&]
    {
        // Cleared before each editor, so only a load done by that editor's construction counts.
        processor.patchJustLoaded = false;
        WyxAudioProcessorEditor editor (processor);
        loads += processor.patchJustLoaded.load() ? 1 : 0;
    };

    countLoads();
    countLoads();
    EXPECT_EQ (loads, 1);
    EXPECT_TRUE (static_cast<bool> (preset.getProperty ("presetInit")));
    folder.deleteRecursively();
}

// The patch name must be matched as a whole, even with dots in it or a leading tilde. The load is
// checked by the cutoff stored in the file.
TEST (EditorWindow, StartUpPatchIsFoundByItsWholeName)
{
    // The patch name is the file name without its last extension, whatever the name holds.
    for (const juce::String name : { "Bass v1.2 final", "~Lead" })
    {
        DefaultViewProcessor processor;
        const auto folder = juce::File::createTempFile ("startup");
        ASSERT_TRUE (folder.createDirectory());
        auto* cutoff = processor.parameters.getParameter ("vcfcutoff");
        const auto start = cutoff->getValue();
        // The stored cutoff is always far from the current one, for example 0.25 when it starts at
        // 0.6, so a load shows.
        const auto stored = start > 0.5f ? 0.25f : 0.75f;
        cutoff->setValueNotifyingHost (stored);
        // The path is joined as text, so the name goes into the file name as typed.
        ASSERT_TRUE (processor.savePatchFile (juce::File (folder.getFullPathName() + "/" + name + ".xml")));
        // The cutoff goes back to its start, so only a load can bring the stored value.
        cutoff->setValueNotifyingHost (start);

        auto preset = processor.parameters.state.getOrCreateChildWithName ("PRESET", nullptr);
        preset.removeProperty ("presetInit", nullptr);
        preset.setProperty ("presetFilePath", folder.getFullPathName(), nullptr);
        preset.setProperty ("presetName", name, nullptr);
        { WyxAudioProcessorEditor editor (processor); }

        // The editor, opened and closed in the block above, loaded the patch.
        EXPECT_NEAR (cutoff->getValue(), stored, 1.0e-3f) << name;
        folder.deleteRecursively();
    }
}

// A MIDI drag requested with no mouse button down starts nothing. The arpeggiator goes off only
// when a finished drag was taken by a drop target. SETTINGS opens nothing modal in a plug-in.
TEST (EditorWindow, AMidiDragThatWasDroppedSwitchesTheArpeggiatorOffAndSettingsIsInertInAPlugIn)
{
    DefaultViewProcessor processor;
    WyxAudioProcessorEditor editor (processor);
    auto* arpState = processor.parameters.getParameter ("arpState");
    ASSERT_NE (arpState, nullptr);
    // Normalised 1.0 switches the arpeggiator on, so a switch-off can show.
    arpState->setValueNotifyingHost (1.0f);

    // Without a mouse button down, no drag starts and the arpeggiator stays on.
    editor.actionListenerCallback ("mididrag,1");   // no mouse button down: no drag starts
    EXPECT_EQ (arpState->getValue(), 1.0f);
    editor.onMidiDragFinished (false);
    EXPECT_EQ (arpState->getValue(), 1.0f) << "nothing took the drop";
    editor.onMidiDragFinished (true);
    EXPECT_EQ (arpState->getValue(), 0.0f);

    editor.onSettingsClicked (1.0f);
    // No modal component: SETTINGS did nothing.
    EXPECT_EQ (juce::ModalComponentManager::getInstance()->getNumModalComponents(), 0);
}

namespace
{
/** How many pixels of the seam's colour lie across the line x = seam of the snapshot, in a row:
    the darkening of the columns around it, against the panel's colour, as a share of the seam's. */
float seamInk (const juce::Image& image, int seam, int y)
{
    // Over the 8 columns from seam - 4 to seam + 3, each pixel adds its darkening as a share of
    // the full step from the face, 234, to the ink, 49. A column of full ink adds 1 and plain face
    // adds 0, so the sum approximates the line's width in pixels.
    constexpr float face = 0xea, ink = 0x31;
    float sum = 0.0f;

    for (int x = seam - 4; x < seam + 4; ++x)
        sum += (face - static_cast<float> (image.getPixelAt (x, y).getRed())) / (face - ink);

    return sum;
}
} // namespace

// In the extended view, the line between the panels is height / 614 thick: about 0.83 at height
// 507 and 1.65 at 1014. Each panel draws half of it. What shows on screen must match within 0.2.
TEST (EditorWindow, SeamBetweenFrontAndRearGrowsWithTheHeight)
{
    DefaultViewProcessor processor;
    WyxAudioProcessorEditor editor (processor);
    editor.onExtendClicked (1.0f);
    auto& front = *editor.moduleView.frontPanel;
    auto& rear = *editor.moduleView.rearPanel;

    for (const auto height : { 507, 1014 })
    {
        // The width follows the extended aspect: 507 gives 1236 and 1014 gives 2472.
        editor.setSize (juce::roundToInt (height * 2472.0 / 1014.0), height);
        pumpMessages (30);
        ASSERT_EQ (editor.getHeight(), height);
        const auto thickness = static_cast<float> (height) / 614.0f;   // half of it on either panel
        EXPECT_FLOAT_EQ (front.separatorStroke.getStrokeThickness(), thickness) << height;
        EXPECT_FLOAT_EQ (rear.separatorStroke.getStrokeThickness(), thickness) << height;

        // What shows: the darkening across the seam, the median of rows down the panels (a row may
        // cross a section's outline near the seam).
        const auto image = editor.createComponentSnapshot (editor.getLocalBounds());
        writePng (image, "EditorExtendedSeam" + juce::String (height));
        // The seam is the rear panel's left edge, in the editor's coordinates.
        const auto origin = editor.getLocalPoint (&rear, juce::Point<int>());
        const auto seam = origin.x, top = origin.y;
        std::vector<float> inks;
        // Rows from a tenth to nine tenths of the rear panel's height, every 5 pixels.
        for (int y = top + rear.getHeight() / 10; y < top + rear.getHeight() * 9 / 10; y += 5)
            inks.push_back (seamInk (image, seam, y));
        // nth_element places the median at the middle index, which is all that is read.
        std::nth_element (inks.begin(), inks.begin() + static_cast<long> (inks.size() / 2), inks.end());
        EXPECT_NEAR (inks[inks.size() / 2], thickness, 0.2f) << height;
    }

    // The normal view keeps the panels' own thickness for the next extension.
    editor.onExtendClicked (0.0f);
    // Back in the normal view, each panel's stroke is twice the extended one at the same height.
    EXPECT_FLOAT_EQ (front.separatorStroke.getStrokeThickness(), 2.0f * static_cast<float> (editor.getHeight()) / 614.0f);
}

namespace
{
/** Where two pictures of the same size differ visibly: how many pixels, and the box around them. */
struct PictureDifference
{
    // The number of pixels that differ, and the smallest box around them.
    int pixels = 0;
    juce::Rectangle<int> area;
};

// Pictures of different sizes count as differing in every pixel. Otherwise a pixel differs when
// any colour channel is more than 24 apart; alpha is ignored.
PictureDifference differenceOf (const juce::Image& a, const juce::Image& b)
{
    PictureDifference difference;

    if (a.getBounds() != b.getBounds())
        return { a.getWidth() * a.getHeight(), a.getBounds() };

    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
        {
            const auto p = a.getPixelAt (x, y), q = b.getPixelAt (x, y);
            const auto apart = std::max ({ std::abs (p.getRed() - q.getRed()), std::abs (p.getGreen() - q.getGreen()),
                                           std::abs (p.getBlue() - q.getBlue()) });
            if (apart > 24)
            {
                ++difference.pixels;
                // The first differing pixel starts the box, and each later one widens it.
                difference.area = difference.area.isEmpty() ? juce::Rectangle<int> (x, y, 1, 1)
                                                            : difference.area.getUnion ({ x, y, 1, 1 });
            }
        }

    return difference;
}

juce::Image pictureOf (WyxAudioProcessorEditor& editor)
{
    // Pumped first so that pending layout and repaints reach the snapshot.
    pumpMessages (30);
    return editor.createComponentSnapshot (editor.getLocalBounds());
}

/** What an editor opened afresh on the view and size that the given processor's state holds draws. */
juce::Image freshEditorPicture (WyxAudioProcessor& shown)
{
    DefaultViewProcessor processor;
    const auto from = shown.parameters.state.getChildWithName ("PLUGINPROPERTIES");
    auto to = processor.parameters.state.getChildWithName ("PLUGINPROPERTIES");
    for (const auto* name : { "pluginWidth", "pluginHeight", "extend", "flip", "currentTab" })
        to.setProperty (name, from.getProperty (name), nullptr);

    WyxAudioProcessorEditor editor (processor);
    return pictureOf (editor);
}
} // namespace

// Each sequence of flip and extend commands must end on a picture that differs from a freshly
// opened editor's in fewer than 20 pixels. The history of a view must leave no trace in how it is
// drawn.
TEST (EditorWindow, EveryViewDrawsAsAFreshEditorOnItWhateverThePathThere)
{
    using Command = ZDJuce_VYM_TopPanel::CommandIDs;
    constexpr auto flip = Command::flipCommand, extend = Command::extendCommand;
    const struct
    {
        const char* name;
        std::vector<int> commands;
        int height;
    } paths[] = {
        { "rear, extend", { flip, extend }, 676 },
        { "rear, extend, flip refused", { flip, extend, flip }, 507 },
        { "rear, extend, back", { flip, extend, extend }, 676 },
        { "rear, extend, flip refused, back", { flip, extend, flip, extend }, 845 },
        { "rear, extend, back, front, extend", { flip, extend, extend, flip, extend }, 676 },
        { "front, extend", { extend }, 507 },
        { "front, extend, back, rear", { extend, extend, flip }, 1014 },
    };

    for (const auto& path : paths)
    {
        SCOPED_TRACE (path.name);
        DefaultViewProcessor processor;
        WyxAudioProcessorEditor editor (processor);
        // The size follows the normal aspect, for example 845 gives 1030 and 676 gives 824.
        editor.setSize (juce::roundToInt (path.height * 1236.0 / 1014.0), path.height);

        for (const auto command : path.commands)
            editor.getCommandManager().invokeDirectly (command, false);

        const auto shown = pictureOf (editor);
        const auto fresh = freshEditorPicture (processor);
        const auto difference = differenceOf (shown, fresh);
        EXPECT_LT (difference.pixels, 20) << difference.area.toString();
        writePng (shown, "ViewPath " + juce::String (path.name));

        // The fresh picture is written only when the check fails, for comparison.
        if (difference.pixels >= 20)
            writePng (fresh, "ViewPath " + juce::String (path.name) + " fresh");
    }
}

// fittedWithinLimits scales a size that does not fit the space down at the view's aspect, but
// never below the view's minimum. For example, 2472 x 1014 in 1920 x 1050 scales to 1920 wide and
// 1014 * 1920 / 2472, about 787.6, given as 787. A screen too small for the minimum still gets the
// minimum.
TEST (EditorWindowSize, SizesTheScreenHasNoRoomForAreFittedWithinTheViewsLimits)
{
    struct Case { bool extended; juce::Point<int> size, space, expected; };
    const Case cases[] = {
        { true, { 1648, 676 }, { 1920, 1050 }, { 1648, 676 } },     // room enough
        { true, { 2472, 1014 }, { 2472, 1014 }, { 2472, 1014 } },    // just enough
        { true, { 2472, 1014 }, { 1920, 1050 }, { 1920, 787 } },     // too wide: scaled to the width
        { true, { 2000, 820 }, { 1920, 700 }, { 1706, 699 } },       // too high: scaled to the height
        { true, { 1648, 676 }, { 1000, 480 }, { 1236, 507 } },       // a small screen: the minimum
        { false, { 1236, 1014 }, { 1366, 768 }, { 936, 767 } },      // the normal view, too high
        { false, { 824, 676 }, { 800, 400 }, { 618, 507 } },         // the normal view's minimum
    };

    for (const auto& c : cases)
        EXPECT_EQ (EditorWindowSize::fittedWithinLimits (c.extended, c.size, c.space), c.expected)
            << c.size.toString() << " in " << c.space.toString();
}

TEST (EditorWindow, ExtendStaysOnTheScreenAndReturnsToTheNormalSizeTheMusicianHad)
{
    DefaultViewProcessor processor;
    WyxAudioProcessorEditor editor (processor);
    editor.setSize (1236, 1014);
    // The usable area of the display the editor is on.
    const auto screen = juce::Desktop::getInstance().getDisplays().getDisplayForRect (editor.getScreenBounds())->userArea;

    editor.getCommandManager().invokeDirectly (ZDJuce_VYM_TopPanel::extendCommand, false);
    EXPECT_TRUE (editor.extend);
    EXPECT_LE (editor.getWidth(), screen.getWidth());
    EXPECT_LE (editor.getHeight(), screen.getHeight());
    EXPECT_GE (editor.getWidth(), 1236);
    // The window keeps the extended aspect of 2472:1014 within 0.01 while it is fitted to the
    // screen.
    EXPECT_NEAR (static_cast<double> (editor.getWidth()) / editor.getHeight(), 2472.0 / 1014.0, 0.01);
    // Shown fitted to the screen; kept at twice the normal width, for a screen with room for it.
    EXPECT_EQ (static_cast<int> (property (processor, "pluginWidth")), 2472);
    EXPECT_EQ (static_cast<int> (property (processor, "pluginHeight")), 1014);

    editor.getCommandManager().invokeDirectly (ZDJuce_VYM_TopPanel::extendCommand, false);
    // Un-extending returns to the normal size the musician had, 1236 x 1014.
    EXPECT_EQ (editor.getBounds().getWidth(), 1236);
    EXPECT_EQ (editor.getHeight(), 1014);

    // An extended view the musician has resized goes back to half its width.
    editor.getCommandManager().invokeDirectly (ZDJuce_VYM_TopPanel::extendCommand, false);
    // 1400 x 574 keeps the extended aspect; un-extending halves the width to 700 at the same
    // height.
    editor.setSize (1400, 574);
    editor.getCommandManager().invokeDirectly (ZDJuce_VYM_TopPanel::extendCommand, false);
    EXPECT_EQ (editor.getWidth(), 700);
    EXPECT_EQ (editor.getHeight(), 574);
}

TEST (EditorWindow, ExtendReturnsToTheNormalSizeInTheNextInstance)
{
    // The next instance takes the view from "gui.xml", or from the host's project.
    for (const bool throughHost : { false, true })
    {
        SCOPED_TRACE (throughHost ? "the host's project" : "gui.xml");
        juce::MemoryBlock project;
        {
            DefaultViewProcessor processor;
            WyxAudioProcessorEditor editor (processor);
            editor.setSize (1236, 1014);
            editor.getCommandManager().invokeDirectly (ZDJuce_VYM_TopPanel::extendCommand, false);
            ASSERT_TRUE (editor.extend);
            processor.getStateInformation (project);
        }

        // A plain processor, not the default-view one, so the view the first instance left is not
        // reset before the editor reads it.
        WyxAudioProcessor next { false };

        if (throughHost)
        {
            // Defaults first, so the view can come only from the project chunk.
            setDefaultView (next.parameters.state);
            next.setStateInformation (project.getData(), static_cast<int> (project.getSize()));
        }

        WyxAudioProcessorEditor editor (next);
        ASSERT_TRUE (editor.extend);
        // The next instance opens extended. Un-extending must still return to the 1236 x 1014 the
        // musician had, not half of the stored extended width.
        editor.getCommandManager().invokeDirectly (ZDJuce_VYM_TopPanel::extendCommand, false);
        EXPECT_EQ (editor.getWidth(), 1236);
        EXPECT_EQ (editor.getHeight(), 1014);
    }
}
