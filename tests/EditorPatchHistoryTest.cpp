// What the editor does to the sound, with the factory bank installed: opening it changes
// nothing, and each patch change made with its own commands (NEXT, Alt+., INIT, a patch clicked
// in the browser) is one undo step that holds the patch's values, name and position, however
// fast the changes follow one another; a knob turned after a load is a step of its own. A file
// that is no patch, stepped to or clicked, changes nothing, is named in a notice, and the next
// step goes on from it. The history starts with the start-up sound: UNDO and REDO before anything
// was done change nothing, and after every load the arpeggiator plays the mode MODE shows, heard
// with the audio callback running.

#include "ControlTestSupport.h"
#include "FactoryData.h"
#include "PatchFolderFixture.h"
#include "PersistenceTestSupport.h"
#include "RunningAudio.h"
#include "core/DataFolders.h"
#include "core/PatchFile.h"
#include "gui/editor/WyxAudioProcessorEditor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <utility>

using namespace vym::test;

namespace
{
// Count of patch files that waitForFiles waits for in the first factory folder's list before a
// test steps through it. It also bounds the NEXT/PREV walk of the hundred-step test, which keeps
// rows within 0 to 32.
constexpr int factoryPatchesPerFolder = 33;
/** Longer than the framework's slowest copy of parameter values into the state. */
constexpr int settleMs = 600;

// Returns the processor's state as getStateInformation writes it, which is the chunk a host keeps
// as a project. Tests feed it to setStateInformation of the same instance or of another one to act
// as a reopened project.
juce::MemoryBlock saveState (WyxAudioProcessor& processor)
{
    juce::MemoryBlock chunk;
    processor.getStateInformation (chunk);
    return chunk;
}

/** The sound and the patch identity the processor has now. */
struct PatchView
{
    // Every parameter's plain value keyed by its id, from allPlainValues. expectView compares
    // these with a relative tolerance rather than exactly.
    std::map<juce::String, float> values;
    // The presetName property of the PRESET child of the parameter state.
    juce::String name;
    // The presetIndex property: the row the state gives the patch in its folder's list. Tests
    // compare it with the row they loaded from.
    int index = 0;
};

// Reads name and index from the PRESET child and the values from the parameters, so one call
// captures both the sound and the identity that undo and loads must restore together.
PatchView viewOf (WyxAudioProcessor& processor)
{
    const auto preset = processor.parameters.state.getChildWithName ("PRESET");
    return { allPlainValues (processor), preset["presetName"].toString(), static_cast<int> (preset["presetIndex"]) };
}

/** An editor open on a new processor, which started on the first factory patch. */
struct PatchRig
{
    // setDefaultView runs before the editor is built, so the editor opens on the view the tests
    // expect. The factory member is declared first, so the bank is installed before the processor
    // is constructed.
    PatchRig()
    {
        setDefaultView (processor.parameters.state);
        editor = std::make_unique<WyxAudioProcessorEditor> (processor);
    }

    // The editor is dropped before the processor it was built on. Member order would give the same
    // order; the reset makes it explicit.
    ~PatchRig() { editor.reset(); }

    ZDJuce_WYX_PatchBrowser& browser() { return editor->patchBrowser; }

    /** The view a new processor has after loading the patch at index of the bank's first folder. */
    PatchView expected (int index)
    {
        // A separate fresh instance serves as the reference, so the rig's own undo history is
        // never touched. For index 0 nothing is loaded and the reference keeps its start-up state,
        // which tests treat as the first factory patch.
        WyxAudioProcessor reference { false };

        if (index > 0)
        {
            // Takes the file from the rig's browser list, so callers wait for the list with
            // waitForFiles before asking for any index above 0.
            const auto file = browser().presetList.getFile (index);
            reference.loadPatchFile (file);
            auto preset = reference.parameters.state.getChildWithName ("PRESET");
            // loadPatchFile is followed by setting the name (file name without extension) and the
            // row by hand. This makes the expected view carry the same identity fields that
            // expectView compares, not only the values.
            preset.setProperty ("presetName", file.getFileNameWithoutExtension(), nullptr);
            preset.setProperty ("presetIndex", index, nullptr);
        }

        return viewOf (reference);
    }

    // UNDO and REDO are pressed through the module view's buttons with value 1.0f, the same path a
    // click takes, rather than by calling the undo manager directly.
    void undo() { editor->moduleView.undoButton.clickCallback (1.0f); }
    void redo() { editor->moduleView.redoButton.clickCallback (1.0f); }

    // Declared before processor so it is constructed first; the processor's start-up load then
    // finds the bank installed.
    const InstalledFactory factory;
    WyxAudioProcessor processor { false };
    std::unique_ptr<WyxAudioProcessorEditor> editor;
};

// Name and index must match exactly. A value differs when the gap exceeds 1e-5 times max(1,
// |expected|): for an expected 0.5 the allowance is 1e-5, for 20000 it is 0.2. Only ids in
// expected are checked, and at() throws if actual lacks one.
void expectView (const PatchView& actual, const PatchView& expected, const std::string& when)
{
    EXPECT_EQ (actual.name, expected.name) << when;
    EXPECT_EQ (actual.index, expected.index) << when;
    int differing = 0;

    for (const auto& [id, value] : expected.values)
        if (std::abs (actual.values.at (id) - value) > 1.0e-5f * std::max (1.0f, std::abs (value)))
            ++differing;

    // Reports one count instead of a failure per parameter, so a whole wrong patch gives one
    // readable line.
    EXPECT_EQ (differing, 0) << when << ": values not those of " << expected.name;
}
} // namespace

TEST (EditorPatchHistory, OpeningTheEditorNeverChangesTheSound)
{
    const InstalledFactory factory;
    ASSERT_TRUE (factory.installed);
    // A two-step sequence stored into the project before saving. The first case restores it, so
    // the check after the editor closes can see that opening the editor did not replace a restored
    // sequence.
    const auto restoredSequence = notesElement ("x", { { 0, 90, 1, 0, 0 }, { 7, 80, 1, 0, 0 } });

    // Each case puts the processor into a state before any editor exists: a restored project, a
    // host-style parameter change, or nothing at all.
    const struct
    {
        const char* name;
        std::function<void (WyxAudioProcessor&)> before;
    } cases[] = {
        { "a restored state saved before any editor opened", [&] (WyxAudioProcessor& processor)
          {
              WyxAudioProcessor project { false };
              setPlainValue (project, "vcfcutoff", 0.123f);
              project.sequenceStore.loadSequences (0, restoredSequence);
              const auto state = saveState (project);
              processor.setStateInformation (state.getData(), static_cast<int> (state.getSize()));
          } },
        { "a host parameter change", [] (WyxAudioProcessor& processor) { setPlainValue (processor, "vcfcutoff", 0.123f); } },
        { "a new instance", [] (WyxAudioProcessor&) {} },
    };

    // The lambda runs at once, so the temporary instance is gone before the loop. Its view is what
    // any new instance starts with.
    const auto startUp = [] { WyxAudioProcessor fresh { false }; return viewOf (fresh); }();
    // Asserts that the start-up load found the installed bank; every later start-up comparison
    // rests on it.
    ASSERT_EQ (startUp.name, "01 Big Saws");

    for (const auto& c : cases)
    {
        WyxAudioProcessor processor { false };
        setDefaultView (processor.parameters.state);
        c.before (processor);
        // Captured after the case's setup and before the editor opens, so the comparison isolates
        // what the editor does.
        const auto before = viewOf (processor);
        const auto sequence = processor.sequenceStore.getSteps (0);

        {
            // The inner scope closes the editor before the checks, so they also cover anything the
            // editor does while it is destroyed.
            WyxAudioProcessorEditor editor (processor);
            // Gives asynchronous work started by the editor 50 ms of message-loop time to run
            // before it is closed.
            pumpMessages (50);
        }

        // Exact map equality with no tolerance: the editor may not move any value at all, not even
        // by rounding.
        EXPECT_EQ (allPlainValues (processor), before.values) << c.name;
        EXPECT_EQ (processor.sequenceStore.getSteps (0), sequence) << c.name;
    }

    // The new instance shows the start-up patch, with the editor open and after.
    WyxAudioProcessor processor { false };
    // The editor stays open while the start-up view is compared.
    WyxAudioProcessorEditor editor (processor);
    expectView (viewOf (processor), startUp, "new instance");
}

TEST (EditorPatchHistory, OnePatchChangeIsOneUndoStepWhateverTheTiming)
{
    // Each row drives one scenario. steps is how many NEXTs are made, and the view after one UNDO
    // must be that of patch steps - 1.
    const struct
    {
        const char* name;
        int steps;
        int gapMs;          // between the steps
        int undoAfterMs;    // after the last patch has loaded
        bool typed;         // Alt+. at the window instead of the NEXT button
    } timings[] = {
        { "NEXT twice at once", 2, 0, 0, false },
        { "NEXT twice 40 ms apart", 2, 40, 0, false },
        { "Alt+. twice at once", 2, 0, 0, true },
        { "NEXT, then UNDO 1.5 s later", 1, 0, 1500, false },
    };

    for (const auto& t : timings)
    {
        // A new rig per timing, so each scenario starts with an empty history on the start-up
        // patch.
        PatchRig rig;
        ASSERT_TRUE (rig.factory.installed);
        ASSERT_TRUE (waitForFiles (rig.browser().presetList, factoryPatchesPerFolder));
        // For two steps previous is row 1 and last is row 2. For one step previous is row 0, the
        // start-up patch, and last is row 1.
        const auto previous = rig.expected (t.steps - 1);
        const auto last = rig.expected (t.steps);

        // The window must be on the desktop and visible for getPeer to give a peer that can take
        // the key press.
        if (t.typed)
        {
            rig.editor->addToDesktop (0);
            rig.editor->setVisible (true);
            pumpMessages (30);
        }

        const auto next = [&]
        {
            if (t.typed)
                rig.editor->getPeer()->handleKeyPress (juce::KeyPress ('.', juce::ModifierKeys::altModifier, 0));
            else
                rig.editor->topPanel.nextButton.clickCallback (1.0f);
        };

        // The gap is pumped only between steps. With gapMs 0 both NEXTs run inside one
        // message-loop turn.
        for (int step = 0; step < t.steps; ++step)
        {
            if (step > 0 && t.gapMs > 0)
                pumpMessages (t.gapMs);

            next();
        }

        // Waits until the last patch's name shows, so both loads have finished before the undo
        // timing starts.
        ASSERT_TRUE (pumpUntil ([&] { return viewOf (rig.processor).name == last.name; })) << t.name;
        pumpMessages (t.undoAfterMs);

        // One UNDO must land on previous, not on the start-up patch. With two quick NEXTs this
        // shows the second NEXT formed a step of its own and did not merge with the first.
        rig.undo();
        pumpMessages (settleMs);
        expectView (viewOf (rig.processor), previous, std::string (t.name) + ", UNDO");
        rig.redo();
        pumpMessages (settleMs);
        expectView (viewOf (rig.processor), last, std::string (t.name) + ", REDO");
        // A final UNDO goes back to previous again. The NEXT below must then land on last, proving
        // it steps from the row undo brought back.
        rig.undo();
        pumpMessages (settleMs);

        // NEXT goes on from the patch that came back.
        rig.editor->topPanel.nextButton.clickCallback (1.0f);
        EXPECT_TRUE (pumpUntil ([&] { return viewOf (rig.processor).name == last.name; })) << t.name;
        pumpMessages (settleMs);
        expectView (viewOf (rig.processor), last, std::string (t.name) + ", NEXT after UNDO");
    }
}

TEST (EditorPatchHistory, AKnobTurnedAfterALoadAndInitAreStepsOfTheirOwn)
{
    PatchRig rig;
    ASSERT_TRUE (rig.factory.installed);
    ASSERT_TRUE (waitForFiles (rig.browser().presetList, factoryPatchesPerFolder));
    // Reference views of rows 0 and 1 of the first factory folder, taken before anything changes.
    const auto first = rig.expected (0);
    const auto second = rig.expected (1);

    rig.editor->topPanel.nextButton.clickCallback (1.0f);
    ASSERT_TRUE (pumpUntil ([&] { return viewOf (rig.processor).name == second.name; }));

    // Turned at once, before the framework would have copied the patch's values.
    auto& knob = rig.editor->moduleView.frontPanel->vcfCutoffKnob;
    // Pressed near the bottom centre of the knob, at 95% of its height. The drag distances are
    // relative to this point.
    const auto press = juce::Point<float> (knob.getWidth() * 0.5f, knob.getHeight() * 0.95f);
    dragVertically (knob, press, { 20.0f, 40.0f });
    // Waits until the cutoff has moved more than 0.01 from the second patch's value, so the turn
    // has reached the parameter before UNDO.
    ASSERT_TRUE (pumpUntil ([&] { return std::abs (plainValue (rig.processor, "vcfcutoff") - second.values.at ("vcfcutoff")) > 0.01f; }));

    // The first UNDO removes only the knob turn and leaves the second patch whole. The second UNDO
    // then takes back NEXT, so the turn and the load were two steps.
    rig.undo();
    pumpMessages (settleMs);
    expectView (viewOf (rig.processor), second, "UNDO of the knob turn");
    rig.undo();
    pumpMessages (settleMs);
    expectView (viewOf (rig.processor), first, "UNDO of NEXT");

    // INIT acts at once: the name is read with no pumping between.
    rig.editor->topPanel.initButton.clickCallback (1.0f);
    ASSERT_EQ (viewOf (rig.processor).name, "Initialise");
    // UNDO of INIT returns to the first patch, the state the history held just before INIT.
    rig.undo();
    pumpMessages (settleMs);
    expectView (viewOf (rig.processor), first, "UNDO of INIT");
}

namespace
{
/** A folder of patch files made for a test, removed with it. */
struct TestFolder
{
    // Creates the directory on construction. The destructor deletes root and everything in it,
    // whatever root is.
    explicit TestFolder (const juce::File& where) : root (where) { root.createDirectory(); }
    ~TestFolder() { root.deleteRecursively(); }

    // Copying is deleted, so no two objects ever delete the same folder.
    TestFolder (const TestFolder&) = delete;
    TestFolder& operator= (const TestFolder&) = delete;

    /** A patch of its own sound: the processor's values with this cutoff. */
    juce::File patch (const juce::String& name, float cutoff)
    {
        // Each patch starts from a fresh instance's values and sets only vcfcutoff. Tests then
        // tell which file was loaded by reading the cutoff back.
        WyxAudioProcessor writer { false };
        setPlainValue (writer, "vcfcutoff", cutoff);
        // The name is passed with its extension, so callers choose .xml or another suffix.
        const auto file = root.getChildFile (name);
        writer.savePatchFile (file);
        return file;
    }

    // Writes the text as given, replacing any file of that name. This is used for files that are
    // not patches.
    juce::File text (const juce::String& name, const juce::String& content)
    {
        const auto file = root.getChildFile (name);
        file.replaceWithText (content);
        return file;
    }

    /** A legacy patch (".vym", the voice's values in their order) of its own sound. */
    juce::File legacyPatch (const juce::String& name, float cutoff)
    {
        WyxAudioProcessor writer { false };
        setPlainValue (writer, "vcfcutoff", cutoff);
        juce::String values;

        // One line per voice parameter, in the order patchVoiceParameterIDs gives, each value with
        // six decimals and ended by ",\n". A cutoff of 0.35 is written as "0.350000,".
        for (const auto& id : patchVoiceParameterIDs())
            values << juce::String (plainValue (writer, id), 6) << ",\n";

        return text (name, values);
    }

    const juce::File root;
};

/** The notice of a file that is no patch, once it is shown; then dismissed with OK. */
bool noticeNames (WyxAudioProcessorEditor& editor, const juce::String& fileName)
{
    // Returns false if no alert has become modal before pumpUntil gives up, so a missing notice
    // fails the caller's EXPECT.
    if (! pumpUntil ([&] { return editor.patchCommands.getPatchAlert() != nullptr && editor.patchCommands.getPatchAlert()->getWindow().isCurrentlyModal(); }))
        return false;

    auto& alert = *editor.patchCommands.getPatchAlert();
    // The message must hold the file name in double quotes and the phrase "not a VYM patch".
    const auto named = alert.getMessage().contains ("\"" + fileName + "\"") && alert.getMessage().contains ("not a VYM patch");
    EXPECT_TRUE (named) << alert.getMessage();
    // OK is clicked and the test waits until the window is hidden, so the next step is not blocked
    // by a modal notice.
    alert.findButton ("OK")->triggerClick();
    pumpUntil ([&] { return ! alert.getWindow().isVisible(); });
    return named;
}
} // namespace

TEST (EditorPatchHistory, PrevAndNextMoveOnPastAFileThatIsNoPatchAndNameIt)
{
    // A patch file that is no patch, and a legacy file that holds three numbers, not sixty.
    for (const auto& [broken, content] : { std::pair { "B notes.xml", "<notes>not a patch</notes>" },
                                           std::pair { "B three.vym", "0.5, 0.25, 2," } })
    {
        SCOPED_TRACE (broken);
        // getNonexistentChildFile gives each iteration a new folder under the temporary directory,
        // so no leftovers from the other file are listed.
        TestFolder folder (juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("steps", {}, false));
        const auto first = folder.patch ("A first.xml", 0.2f);
        folder.text (broken, content);
        folder.patch ("C third.xml", 0.6f);

        WyxAudioProcessor processor { false };
        setDefaultView (processor.parameters.state);
        // A loaded first at row 0 before the editor opens, so the editor starts on A. The list is
        // A, B, C in rows 0 to 2.
        ASSERT_TRUE (processor.loadNamedPatch (first, 0));
        WyxAudioProcessorEditor editor (processor);
        ASSERT_TRUE (waitForFiles (editor.patchBrowser.presetList, 3));

        const auto expectPatch = [&] (const char* name, int index, float cutoff, const char* when)
        {
            EXPECT_EQ (viewOf (processor).name, name) << when;
            EXPECT_EQ (viewOf (processor).index, index) << when;
            EXPECT_NEAR (plainValue (processor, "vcfcutoff"), cutoff, 1.0e-4f) << when;
        };

        auto& top = editor.topPanel;
        // NEXT from A to the broken B fails: A stays loaded at row 0 and the notice names B.
        top.nextButton.clickCallback (1.0f);
        EXPECT_TRUE (noticeNames (editor, broken)) << "NEXT to B";
        expectPatch ("A first", 0, 0.2f, "NEXT to B");

        // The second NEXT goes on from B's row and reaches C at row 2, although B never loaded.
        top.nextButton.clickCallback (1.0f);
        expectPatch ("C third", 2, 0.6f, "NEXT from B");

        // PREV from C to B fails the same way and leaves C loaded.
        top.prevButton.clickCallback (1.0f);
        EXPECT_TRUE (noticeNames (editor, broken)) << "PREV to B";
        expectPatch ("C third", 2, 0.6f, "PREV to B");

        top.prevButton.clickCallback (1.0f);
        expectPatch ("A first", 0, 0.2f, "PREV from B");

        // The failed step is no undo step: UNDO takes back the step to A.
        editor.moduleView.undoButton.clickCallback (1.0f);
        pumpMessages (settleMs);
        expectPatch ("C third", 2, 0.6f, "UNDO");
    }
}

TEST (EditorPatchHistory, AFileClickedInTheBrowserThatIsNoPatchIsNamedAndChangesNothing)
{
    // A folder inside the user patches folder, so it is listed on the browser's user tab.
    TestFolder folder (juce::File (getUserPatchesFolder()).getChildFile ("Broken"));
    const auto good = folder.patch ("10 good.xml", 0.6f);
    juce::MemoryBlock patchBytes;
    ASSERT_TRUE (good.loadFileAsData (patchBytes));
    const auto patchText = patchBytes.toString();

    // A fixed seed of 27 makes the 4096 garbage bytes the same on every run. The same bytes are
    // written once as .xml and once as .vym.
    juce::Random random (27);
    juce::MemoryBlock garbage (4096);
    random.fillBitsRandomly (garbage.getData(), garbage.getSize());
    folder.root.getChildFile ("1 garbage.xml").replaceWithData (garbage.getData(), garbage.getSize());
    folder.text ("2 empty.xml", {});
    // The first half of a real patch's text, so the file starts like a patch and ends midway.
    folder.text ("3 truncated.xml", patchText.substring (0, patchText.length() / 2));
    folder.text ("4 wrong root.xml", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<GuiSettings pluginWidth=\"824\"/>\n");
    folder.text ("5 notes.xml", "<notes>not a patch</notes>");
    // A real patch with 3 MB of comment: more than any patch file may hold.
    folder.text ("6 large.xml", patchText.replace ("<metadata>", "<!--" + juce::String::repeatedString ("x", 3 << 20) + "--><metadata>"));
    // Legacy files hold 60 numbers, each ended by a comma.
    folder.root.getChildFile ("7 random.vym").replaceWithData (garbage.getData(), garbage.getSize());
    folder.text ("8 words.vym", "Notes, ideas, a list, of words,\n");
    folder.text ("9 three.vym", "0.5, 0.25, 2,");
    // Rows 0 to 8 hold the nine unreadable files and "10 good" is expected at row 9. The test
    // relies on the file pane listing it after "9 three".
    constexpr int unreadable = 9;

    WyxAudioProcessor processor { false };
    setDefaultView (processor.parameters.state);
    WyxAudioProcessorEditor editor (processor);
    pumpMessages (50);
    const auto start = viewOf (processor);

    // The button's value is set before its callback, so the callback sees LOAD as pressed and
    // opens the browser.
    editor.topPanel.loadButton.setValue (1.0f);
    editor.topPanel.loadButton.clickCallback (1.0f);
    auto& browser = editor.patchBrowser;
    // Tab 1 is the user tab, where the folder created above is listed.
    browser.setCurrentTabIndex (1);
    auto& tab = browser.userTab;
    // Waits until the folder pane has files and has finished loading, so the row search below sees
    // the whole list.
    ASSERT_TRUE (pumpUntil ([&] { return tab.folderPane.contentsList.getNumFiles() > 0 && ! tab.folderPane.contentsList.isStillLoading(); }));
    pumpMessages (50);
    int folderRow = -1;
    for (int i = 0; i < tab.folderPane.contentsList.getNumFiles(); ++i)
        if (tab.folderPane.contentsList.getFile (i) == folder.root)
            folderRow = i;
    ASSERT_GE (folderRow, 0);
    // Clicking the folder's row fills the file pane with its files. waitForRows then waits for all
    // ten.
    clickRow (tab.folderPane.listView, folderRow);
    ASSERT_TRUE (waitForRows (tab.filePane.contentsList, tab.filePane.listView, unreadable + 1));

    for (int row = 0; row < unreadable; ++row)
    {
        const auto name = tab.filePane.contentsList.getFile (row).getFileName();
        clickRow (tab.filePane.listView, row);
        EXPECT_TRUE (noticeNames (editor, name)) << name;
        // Each unreadable file must leave the view exactly as it was at start, values and identity
        // alike.
        expectView (viewOf (processor), start, name.toStdString());
    }

    clickRow (tab.filePane.listView, unreadable);
    ASSERT_TRUE (pumpUntil ([&] { return viewOf (processor).name == "10 good"; }));
    // The good patch's index is its row in the file pane, 9.
    EXPECT_EQ (viewOf (processor).index, unreadable);
    EXPECT_NEAR (plainValue (processor, "vcfcutoff"), 0.6f, 1.0e-4f);
}

TEST (EditorPatchHistory, OneLoadFromTheBrowserIsOneUndoStepAlsoFromAnotherFolder)
{
    for (const bool otherFolder : { false, true })
    {
        const auto when = std::string (otherFolder ? "a patch of a user folder" : "a patch of the same folder");
        // Mine is created before the rig, so it exists when the user tab is listed. It holds "M
        // one" and "M two".
        TestFolder mine (juce::File (getUserPatchesFolder()).getChildFile ("Mine"));
        mine.patch ("M one.xml", 0.3f);
        mine.patch ("M two.xml", 0.4f);

        PatchRig rig;
        ASSERT_TRUE (rig.factory.installed);
        ASSERT_TRUE (waitForFiles (rig.browser().presetList, factoryPatchesPerFolder));
        const auto first = rig.expected (0);
        const auto second = rig.expected (1);
        // The first factory folder, where the start-up patch lives; UNDO must bring back this
        // folder as well as the patch.
        const auto bank = rig.browser().presetList.getDirectory();

        rig.editor->topPanel.loadButton.setValue (1.0f);
        rig.editor->topPanel.loadButton.clickCallback (1.0f);
        rig.browser().setCurrentTabIndex (otherFolder ? 1 : 0);
        // Both tabs are used through their common ZDJuce_PatchFileTab base, so one reference
        // serves either case.
        auto& tab = otherFolder ? static_cast<ZDJuce_PatchFileTab&> (rig.browser().userTab)
                                : static_cast<ZDJuce_PatchFileTab&> (rig.browser().factoryTab);
        auto& folders = tab.folderPane.contentsList;
        ASSERT_TRUE (pumpUntil ([&] { return folders.getNumFiles() > 0 && ! folders.isStillLoading(); })) << when;
        pumpMessages (50);
        int folderRow = -1;
        for (int i = 0; i < folders.getNumFiles(); ++i)
            if (folders.getFile (i) == (otherFolder ? mine.root : bank))
                folderRow = i;
        ASSERT_GE (folderRow, 0) << when;
        clickRow (tab.folderPane.listView, folderRow);
        ASSERT_TRUE (waitForRows (tab.filePane.contentsList, tab.filePane.listView, otherFolder ? 2 : factoryPatchesPerFolder)) << when;

        // Row 5 of the bank, or row 1 of Mine ("M two"). The index check that follows proves the
        // row was kept as the patch's index.
        const auto row = otherFolder ? 1 : 5;
        const auto chosen = tab.filePane.contentsList.getFile (row).getFileNameWithoutExtension();
        clickRow (tab.filePane.listView, row);
        ASSERT_TRUE (pumpUntil ([&] { return viewOf (rig.processor).name == chosen; })) << when;
        pumpMessages (settleMs);
        EXPECT_EQ (viewOf (rig.processor).index, row) << when;

        // One UNDO returns to the start-up patch, so the browser load was a single step.
        rig.undo();
        pumpMessages (settleMs);
        expectView (viewOf (rig.processor), first, when + ", UNDO");
        // presetFilePath holds a folder, and after UNDO it is the bank's again, even when the
        // undone load came from Mine.
        EXPECT_EQ (rig.processor.parameters.state.getChildWithName ("PRESET")["presetFilePath"].toString(), bank.getFullPathName()) << when;

        // NEXT goes on from the patch that came back, in its own folder.
        rig.editor->topPanel.nextButton.clickCallback (1.0f);
        pumpMessages (settleMs);
        expectView (viewOf (rig.processor), second, when + ", NEXT after UNDO");
    }
}

namespace
{
/** Ends the read-out's hold after the last patch change now, as waiting 4 s would. */
void endPatchHold (WyxAudioProcessor& processor)
{
    // The lowest double makes the time since the last patch change larger than any hold, so the
    // next touch is treated as outside the hold.
    processor.patchChangeTime = std::numeric_limits<double>::lowest();
}
} // namespace

TEST (EditorPatchHistory, EveryPatchChangeShowsTheNameAndTheNextTouchAfterTheHoldItsOwnReadOut)
{
    PatchRig rig;
    ASSERT_TRUE (rig.factory.installed);
    ASSERT_TRUE (waitForFiles (rig.browser().presetList, factoryPatchesPerFolder));
    auto& editor = *rig.editor;
    auto& display = editor.topPanel.patchNameDisplay;
    auto& knob = editor.moduleView.frontPanel->vcfResonanceKnob;
    // The parameter whose name and value text the read-out must show.
    auto& resonance = *rig.processor.parameters.getParameter ("vcfresonance");

    // The read-out a touch of the resonance knob asks for; a drag would be an undo step of its own.
    const auto touch = [&] { display.showParameter (resonance, knob); };
    const auto showsReadOut = [&] (const std::string& when)
    {
        // The read-out shows the name label and hides the normal label, which holds the patch
        // name.
        EXPECT_TRUE (display.getNameLabel().isVisible() && ! display.getNormalLabel().isVisible()) << when;
        EXPECT_EQ (display.getNameLabel().getText(), "VCF Resonance: ") << when;
        EXPECT_EQ (display.getValueLabel().getText(), resonance.getCurrentValueAsText()) << when;
    };
    const auto showsPatchName = [&] (const std::string& when)
    {
        EXPECT_TRUE (display.getNormalLabel().isVisible() && ! display.getNameLabel().isVisible()) << when;
        // The patch name shown must equal presetName in the processor's state, whatever the change
        // was.
        EXPECT_EQ (display.getNormalLabel().getText(), viewOf (rig.processor).name) << when;
    };

    // The changes run in order on one rig, each from where the one before left: NEXT to row 1,
    // PREV back to row 0, INIT, INIT again, UNDO, REDO, UNDO, then a browser load of row 0.
    const struct
    {
        const char* name;
        std::function<void()> change;
    } changes[] = {
        { "NEXT", [&] { editor.topPanel.nextButton.clickCallback (1.0f); } },
        { "PREV", [&] { editor.topPanel.prevButton.clickCallback (1.0f); } },
        { "INIT", [&] { editor.topPanel.initButton.clickCallback (1.0f); } },
        { "INIT with Initialise loaded", [&] { editor.topPanel.initButton.clickCallback (1.0f); } },
        { "UNDO of INIT", [&] { rig.undo(); } },
        { "REDO of INIT", [&] { rig.redo(); } },
        { "UNDO of INIT again", [&] { rig.undo(); } },
        { "the browser's load of the patch shown",
          [&] { editor.actionListenerCallback ("lp," + rig.browser().presetList.getFile (0).getFullPathName()); } },
    };

    for (const auto& c : changes)
    {
        // Each round first ends any hold, so the touch before the change must show the read-out.
        endPatchHold (rig.processor);
        touch();
        showsReadOut (std::string ("before ") + c.name);

        c.change();
        // Checked with no pumping, then again after settleMs: the name must replace the read-out
        // at once and stay through the values' later copy into the state.
        showsPatchName (std::string ("at once after ") + c.name);
        pumpMessages (settleMs);
        showsPatchName (std::string ("after ") + c.name);

        // Held: the loaded values, and a touch, leave the name.
        touch();
        showsPatchName (std::string ("a touch in the hold after ") + c.name);

        // Once the hold is ended a touch shows the read-out again, so the hold is time-bound and
        // not permanent.
        endPatchHold (rig.processor);
        touch();
        showsReadOut (std::string ("after the hold after ") + c.name);
    }

    // A drag after the hold shows the value it sets.
    editor.topPanel.initButton.clickCallback (1.0f);
    endPatchHold (rig.processor);
    // Dragged from the knob's centre by -8 after the hold, so the read-out must follow the drag.
    dragVertically (knob, knob.getLocalBounds().getCentre().toFloat(), { -8.0f });
    pumpMessages (50);
    showsReadOut ("a drag after INIT and the hold");
    // The normalised value is above 0 after the drag, so the drag moved the parameter after INIT.
    EXPECT_GT (resonance.getValue(), 0.0f);
}

namespace
{
/** An editor on a new instance whose audio callback runs, as in a host; beforeEditor acts on
    the instance before its editor opens. */
struct PlayingRig
{
    // The order of steps is setDefaultView, then beforeEditor, then the editor, then the audio
    // callback. This lets a case act on the instance before the editor sees it.
    explicit PlayingRig (bool standalone = false, const std::function<void (WyxAudioProcessor&)>& beforeEditor = {})
        : processor (standalone)
    {
        setDefaultView (processor.parameters.state);

        if (beforeEditor)
            beforeEditor (processor);

        editor = std::make_unique<WyxAudioProcessorEditor> (processor);
        audio = std::make_unique<RunningAudio> (processor);
        // 100 ms of messages so the editor and audio have started before the caller acts.
        pumpMessages (100);
    }

    // Audio is stopped before the editor, and both before the processor, which is declared earlier
    // and so is destroyed later.
    ~PlayingRig()
    {
        audio.reset();
        editor.reset();
    }

    /** What a key held for the given time sounds like, once the changes have settled. */
    Signal hold (int note, double seconds)
    {
        // settleMs is pumped first so changes made just before have reached the processor before
        // the key goes down.
        pumpMessages (settleMs);
        audio->press (note);
        // The recorder waits through pumpUntil, so the message loop keeps running while audio is
        // captured.
        auto heard = audio->record (seconds, [] (auto done, int timeout) { return pumpUntil (done, timeout); });
        audio->release (note);
        // 300 ms after release so the note has ended before another hold starts.
        pumpMessages (300);
        return heard;
    }

    void undo() { editor->moduleView.undoButton.clickCallback (1.0f); }
    void redo() { editor->moduleView.redoButton.clickCallback (1.0f); }

    const InstalledFactory factory;
    // Constructed from the standalone flag passed to the rig's constructor.
    WyxAudioProcessor processor;
    std::unique_ptr<WyxAudioProcessorEditor> editor;
    std::unique_ptr<RunningAudio> audio;
};

double peakDb (const Signal& x)
{
    double peak = 0.0;
    for (const auto v : x)
        peak = std::max (peak, std::abs (v));
    return juce::Decibels::gainToDecibels (peak, -300.0);
}
} // namespace

TEST (EditorPatchHistory, UndoAndRedoWithNothingDoneChangeNothing)
{
    // Two seconds of held key for each measurement, long enough for the reason given below.
    constexpr double holdSeconds = 2.0;
    const struct
    {
        const char* name;
        bool standalone;
        std::function<void (PlayingRig&)> before;
    } cases[] = {
        { "a new instance", false, [] (PlayingRig&) {} },
        // "Reset to default state" of the standalone builds a new instance and a new editor.
        { "a new standalone instance", true, [] (PlayingRig&) {} },
        { "a host state restored", false, [] (PlayingRig& rig)
          {
              // A project saved with cutoff 0.4 is restored into the rig's processor after its
              // editor is open.
              WyxAudioProcessor project { false };
              setPlainValue (project, "vcfcutoff", 0.4f);
              const auto state = saveState (project);
              rig.processor.setStateInformation (state.getData(), static_cast<int> (state.getSize()));
          } },
    };

    for (const auto& c : cases)
    {
        PlayingRig rig (c.standalone);
        ASSERT_TRUE (rig.factory.installed);
        c.before (rig);
        // Lets the restore or start-up settle before the view that UNDO and REDO must keep is
        // taken.
        pumpMessages (settleMs);
        const auto before = viewOf (rig.processor);
        // Long enough that the slow beating of the detuned oscillators, which moves the peak of a
        // short hold by several dB from one note to the next, has its loudest moment in both.
        const auto level = peakDb (rig.hold (48, holdSeconds));
        // Above -30 dB proves the held key sounds, so the level compared later comes from real
        // output.
        EXPECT_GT (level, -30.0) << c.name;

        for (const auto* step : { "UNDO", "REDO", "UNDO" })
        {
            // UNDO, REDO, UNDO in turn, each with nothing done before; every one must leave the
            // view as it was.
            juce::String (step) == "UNDO" ? rig.undo() : rig.redo();
            pumpMessages (settleMs);
            expectView (viewOf (rig.processor), before, std::string (c.name) + ", " + step);
        }

        // Within 3 dB of the level before, so the sound is unchanged, with room for the beating
        // described above.
        EXPECT_NEAR (peakDb (rig.hold (48, holdSeconds)), level, 3.0) << c.name << ": the sound after UNDO";
        // After these presses the history is still empty: neither the start-up nor the restore
        // added a step.
        EXPECT_FALSE (rig.processor.undoManager.canUndo()) << c.name;
    }
}

TEST (EditorPatchHistory, AfterEveryLoadTheArpeggiatorPlaysTheModeShown)
{
    // "24 Step Walker" plays its first sequence (MODE "Sequence 1") on the held key; its second
    // sequence is empty and would play the key alone.
    PlayingRig rig;
    ASSERT_TRUE (rig.factory.installed);
    auto& editor = *rig.editor;
    ASSERT_TRUE (waitForFiles (editor.patchBrowser.presetList, factoryPatchesPerFolder));
    // The patch file is taken from the installed bank's "Alpha Patches" folder.
    const auto walker = InstalledFactory::patchesFolder().getChildFile ("Alpha Patches/24 Step Walker.xml");
    ASSERT_TRUE (walker.existsAsFile());
    const auto load = [&] (const juce::File& file) { editor.actionListenerCallback ("lp," + file.getFullPathName()); };
    // Saves the processor's own state and restores it into the same instance, as a host reloading
    // a project would.
    const auto hostState = [&]
    {
        const auto state = saveState (rig.processor);
        rig.processor.setStateInformation (state.getData(), static_cast<int> (state.getSize()));
    };

    // The loads run in order on one rig and each starts from the Walker patch the one before left
    // loaded. PREV then NEXT and the UNDO/REDO cases depend on that.
    const struct
    {
        const char* name;
        std::function<void()> change;
    } loads[] = {
        { "loaded from the browser", [&] { load (walker); } },
        { "loaded again", [&] { load (walker); } },
        { "PREV, then NEXT back", [&] { editor.topPanel.prevButton.clickCallback (1.0f); pumpMessages (settleMs);
                                        editor.topPanel.nextButton.clickCallback (1.0f); } },
        { "UNDO of NEXT, then REDO", [&] { rig.undo(); pumpMessages (settleMs); rig.redo(); } },
        { "INIT, then UNDO", [&] { editor.topPanel.initButton.clickCallback (1.0f); pumpMessages (settleMs); rig.undo(); } },
        { "the host's state restored", hostState },
        { "saved and read back", [&] { editor.patchCommands.savePresetChosen (juce::File (getUserPatchesFolder()).getChildFile ("Walker copy")); } },
    };

    for (const auto& l : loads)
    {
        l.change();
        // Waits for a Walker patch by name before reading the mode, so the load has finished.
        ASSERT_TRUE (pumpUntil ([&] { return viewOf (rig.processor).name.contains ("Walker"); })) << l.name;
        // The same arpMode plain value must hold after every kind of load.
        ASSERT_EQ (plainValue (rig.processor, "arpMode"), 6.0f) << l.name;
        // At least four heard pitches in a two-second hold shows the sequence playing; the held
        // key alone would give fewer.
        const auto pitches = heardPitches (rig.hold (48, 2.0));
        EXPECT_GE (pitches.size(), 4u) << l.name << ": the sequence plays, not one note";
    }

    // Removes the saved copy from the user patches folder. Reached only if no ASSERT above stopped
    // the test.
    juce::File (getUserPatchesFolder()).getChildFile ("Walker copy.xml").deleteFile();
}

namespace
{
juce::String presetFolder (WyxAudioProcessor& processor)
{
    // presetFilePath holds the folder of the current patch; tests compare it with a folder's full
    // path.
    return processor.parameters.state.getChildWithName ("PRESET")["presetFilePath"].toString();
}

/** True once a tab of the browser marks these files in its folder pane (left) and its file pane. */
bool marks (ZDJuce_PatchFileTab& tab, const juce::File& left, const juce::File& right)
{
    // The first selection of each pane must equal the given file. Callers pass an empty File where
    // they expect a pane to mark nothing.
    return pumpUntil ([&] { return tab.folderPane.listView.getSelectedFile (0) == left
                                   && tab.filePane.listView.getSelectedFile (0) == right; });
}
} // namespace

TEST (EditorPatchHistory, ASavedPatchIsTheCurrentPatchThatPrevNextLoadAndUndoGoOnFrom)
{
    for (const bool newFolder : { false, true })
    {
        const auto when = std::string (newFolder ? "a new folder" : "the user folder");
        PatchRig rig;
        ASSERT_TRUE (rig.factory.installed);
        // The audio callback runs for the whole iteration. Declared after the rig, it stops before
        // the rig is destroyed.
        const RunningAudio audio (rig.processor);
        auto& editor = *rig.editor;
        ASSERT_TRUE (waitForFiles (rig.browser().presetList, factoryPatchesPerFolder));
        const auto bank = rig.browser().presetList.getDirectory();
        // Row 4 of the first factory folder, loaded below so UNDO has a patch to return to.
        const auto fifth = rig.browser().presetList.getFile (4);

        const juce::File user (getUserPatchesFolder());
        // With newFolder false the test folder is the user patches folder itself, and its
        // destructor deletes that folder and all it holds at the end of the iteration.
        TestFolder folder (newFolder ? user.getChildFile ("Fresh") : user);
        folder.patch ("Alpha.xml", 0.2f);
        folder.patch ("Zulu.xml", 0.6f);

        editor.actionListenerCallback ("lp," + fifth.getFullPathName());
        ASSERT_EQ (viewOf (rig.processor).name, fifth.getFileNameWithoutExtension()) << when;
        pumpMessages (settleMs);

        // Saving as "Zed" places it between Alpha and Zulu. The checks after it expect name Zed,
        // row 1, and the save's folder as presetFilePath.
        ASSERT_EQ (editor.patchCommands.savePresetChosen (folder.root.getChildFile ("Zed")), PatchCommands::SaveResult::saved) << when;
        pumpMessages (settleMs);
        EXPECT_EQ (viewOf (rig.processor).name, "Zed") << when;
        EXPECT_EQ (viewOf (rig.processor).index, 1) << when;
        EXPECT_EQ (presetFolder (rig.processor), folder.root.getFullPathName()) << when;

        // LOAD opens on the saved patch: the user folder's own patches are listed on the left.
        editor.topPanel.loadButton.setValue (1.0f);
        editor.patchCommands.onLoadClicked (1.0f);
        const auto zed = folder.root.getChildFile ("Zed.xml");
        // In a new folder, LOAD marks the folder on the left and Zed.xml on the right. In the user
        // folder itself Zed.xml is marked on the left and nothing on the right.
        EXPECT_TRUE (newFolder ? marks (rig.browser().userTab, folder.root, zed) : marks (rig.browser().userTab, zed, {})) << when;
        EXPECT_EQ (rig.browser().getCurrentTabIndex(), 1) << when;
        editor.patchCommands.closeBrowser();

        // The save and its reload are one step: UNDO brings back the patch before, in its folder.
        rig.undo();
        pumpMessages (settleMs);
        EXPECT_EQ (viewOf (rig.processor).name, fifth.getFileNameWithoutExtension()) << when;
        EXPECT_EQ (viewOf (rig.processor).index, 4) << when;
        EXPECT_EQ (presetFolder (rig.processor), bank.getFullPathName()) << when;
        rig.redo();
        pumpMessages (settleMs);
        EXPECT_EQ (viewOf (rig.processor).name, "Zed") << when;

        // From Zed after REDO: NEXT reaches Zulu, PREV returns to Zed, PREV again reaches Alpha.
        // The steps follow the saved file's place in its folder.
        for (const auto& [button, expected] : { std::pair { &editor.topPanel.nextButton, juce::String ("Zulu") },
                                                std::pair { &editor.topPanel.prevButton, juce::String ("Zed") },
                                                std::pair { &editor.topPanel.prevButton, juce::String ("Alpha") } })
        {
            button->clickCallback (1.0f);
            EXPECT_EQ (viewOf (rig.processor).name, expected) << when;
            pumpMessages (50);
        }

        // Alpha's cutoff of 0.2 shows its sound loaded, not only its name.
        EXPECT_NEAR (plainValue (rig.processor, "vcfcutoff"), 0.2f, 1.0e-4f) << when;
    }
}

TEST (EditorPatchHistory, PrevAndNextTypedWhileTheBrowserIsOpenMoveItsMark)
{
    PatchRig rig;
    ASSERT_TRUE (rig.factory.installed);
    const RunningAudio audio (rig.processor);
    auto& editor = *rig.editor;
    auto& list = rig.browser().presetList;
    ASSERT_TRUE (waitForFiles (list, factoryPatchesPerFolder));
    const auto bank = list.getDirectory();
    // The editor is put on the desktop so getPeer gives a peer for the key presses.
    editor.addToDesktop (0);
    editor.setVisible (true);
    pumpMessages (30);

    editor.topPanel.loadButton.setValue (1.0f);
    // LOAD opens the browser on the factory tab, marking the bank folder and row 0, the start-up
    // patch.
    editor.patchCommands.onLoadClicked (1.0f);
    auto& tab = rig.browser().factoryTab;
    ASSERT_TRUE (marks (tab, bank, list.getFile (0)));

    // Alt+. twice moves to rows 1 and 2 and Alt+, back to row 1. The browser stays open and its
    // mark follows each row.
    for (const auto& [key, index] : { std::pair { '.', 1 }, std::pair { '.', 2 }, std::pair { ',', 1 } })
    {
        editor.getPeer()->handleKeyPress (juce::KeyPress (key, juce::ModifierKeys::altModifier, 0));
        EXPECT_EQ (viewOf (rig.processor).index, index) << key;
        EXPECT_TRUE (rig.browser().isVisible());
        EXPECT_TRUE (marks (tab, bank, list.getFile (index))) << key << " " << index;
    }

    editor.patchCommands.closeBrowser();
}

namespace
{
/** LOAD pressed with the browser closed, as the musician opens it. */
void pressLoad (WyxAudioProcessorEditor& editor)
{
    // Closes the browser first, so every call opens it anew and the marks come from that opening,
    // not from a previous one.
    editor.patchCommands.closeBrowser();
    editor.topPanel.loadButton.setValue (1.0f);
    editor.patchCommands.onLoadClicked (1.0f);
}

/** Whether a tab marks a patch: a row of its right list, or a patch file on its left. */
bool marksAPatch (ZDJuce_PatchFileTab& tab)
{
    // A patch can be marked in two places: a selected row in the file pane, or a file selected in
    // the folder pane, where a user folder's own patches are listed.
    return tab.filePane.listView.getNumSelectedRows() > 0 || tab.folderPane.listView.getSelectedFile (0).existsAsFile();
}

/** The project a host keeps of an instance that loaded file, at row index of its folder. */
juce::MemoryBlock projectWith (const juce::File& file, int index = 0)
{
    // A fresh instance loads the file at the given row, and its state is returned. A failed load
    // is reported but the state is returned all the same.
    WyxAudioProcessor project { false };
    EXPECT_TRUE (project.loadNamedPatch (file, index)) << file.getFullPathName();
    return saveState (project);
}
} // namespace

TEST (EditorPatchHistory, SaveWritesOnlyWhereTheUserTabListsThePatchAndLoadOpensOnIt)
{
    using Result = PatchCommands::SaveResult;
    PatchRig rig;
    ASSERT_TRUE (rig.factory.installed);
    const RunningAudio audio (rig.processor);
    auto& editor = *rig.editor;
    const juce::File user (getUserPatchesFolder());
    // "Leads" holds an "Old" folder so that a save two levels down can be tried. ".Hidden" and a
    // folder under the temporary directory give the hidden and outside cases.
    const TestFolder leads (user.getChildFile ("Leads"));
    ASSERT_TRUE (leads.root.getChildFile ("Old").createDirectory());
    const TestFolder hidden (user.getChildFile (".Hidden"));
    const TestFolder outside (juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("outside", {}, false));

    // LOAD marks the start-up patch on the Factory tab first.
    pressLoad (editor);
    // The factory tab marks the start-up patch before any save. Each accepted save must then clear
    // that mark.
    ASSERT_TRUE (pumpUntil ([&] { return marksAPatch (rig.browser().factoryTab); }));

    const struct
    {
        const char* name;
        juce::File typed;
        // An empty left means SAVE must refuse. Otherwise left and right are what the user tab
        // marks after LOAD.
        juce::File left, right;  // what LOAD then marks in the User tab; none: SAVE refuses
    } saves[] = {
        { "a folder inside a user folder", leads.root.getChildFile ("Old/Deep"), {}, {} },
        { "a folder outside the patch folders", outside.root.getChildFile ("Away"), {}, {} },
        { "a factory folder", InstalledFactory::patchesFolder().getChildFile ("Alpha Patches/Mine"), {}, {} },
        { "a hidden name", user.getChildFile (".Dot"), {}, {} },
        { "a hidden folder", hidden.root.getChildFile ("Tucked"), {}, {} },
        { "a user folder", leads.root.getChildFile ("Deep"), leads.root, leads.root.getChildFile ("Deep.xml") },
        { "the user patch folder", user.getChildFile ("Top"), user.getChildFile ("Top.xml"), {} },
    };

    for (const auto& s : saves)
    {
        // The file a save would write: the typed name with ".xml" appended, beside it.
        const auto written = s.typed.getSiblingFile (s.typed.getFileName() + ".xml");
        const auto before = viewOf (rig.processor).name;
        const auto result = editor.patchCommands.savePresetChosen (s.typed);

        // Refused saves return failed, write no file, keep the loaded name, and show a notice that
        // names the user patches folder.
        if (s.left == juce::File())
        {
            EXPECT_EQ (result, Result::failed) << s.name;
            EXPECT_FALSE (written.exists()) << s.name;
            written.deleteFile();
            EXPECT_EQ (viewOf (rig.processor).name, before) << s.name;
            auto* notice = editor.patchCommands.getPatchAlert();
            ASSERT_NE (notice, nullptr) << s.name;
            EXPECT_TRUE (notice->getMessage().contains (user.getFullPathName())) << s.name << ": " << notice->getMessage();
            // Dismisses the notice so the next save does not meet a modal window.
            juce::ModalComponentManager::getInstance()->cancelAllModalComponents();
            pumpMessages (20);
            continue;
        }

        ASSERT_EQ (result, Result::saved) << s.name;
        // After an accepted save the name is the typed name, which has no extension.
        EXPECT_EQ (viewOf (rig.processor).name, s.typed.getFileName()) << s.name;
        pressLoad (editor);
        EXPECT_TRUE (marks (rig.browser().userTab, s.left, s.right)) << s.name;
        EXPECT_EQ (rig.browser().getCurrentTabIndex(), 1) << s.name;
        // LOAD marks the saved patch only on the user tab; the factory tab's earlier mark is gone.
        EXPECT_FALSE (marksAPatch (rig.browser().factoryTab)) << s.name;

        // And so does the editor of a new instance that the host restores the project in.
        WyxAudioProcessor reopened { false };
        setDefaultView (reopened.parameters.state);
        const auto project = saveState (rig.processor);
        reopened.setStateInformation (project.getData(), static_cast<int> (project.getSize()));
        WyxAudioProcessorEditor reopenedEditor (reopened);
        pressLoad (reopenedEditor);
        EXPECT_TRUE (marks (reopenedEditor.patchBrowser.userTab, s.left, s.right)) << s.name << ", reopened";
        EXPECT_EQ (reopenedEditor.patchBrowser.getCurrentTabIndex(), 1) << s.name << ", reopened";
        reopenedEditor.patchCommands.closeBrowser();
        written.deleteFile();
    }

    editor.patchCommands.closeBrowser();
}

TEST (EditorPatchHistory, LoadMarksOnlyTheCurrentPatchAndNoneWhenNoListHoldsIt)
{
    PatchRig rig;
    ASSERT_TRUE (rig.factory.installed);
    const RunningAudio audio (rig.processor);
    auto& editor = *rig.editor;
    auto& browser = rig.browser();
    ASSERT_TRUE (waitForFiles (browser.presetList, factoryPatchesPerFolder));
    const auto bank = browser.presetList.getDirectory();
    const auto factoryPatch = browser.presetList.getFile (3);

    TestFolder leads (juce::File (getUserPatchesFolder()).getChildFile ("Leads"));
    ASSERT_TRUE (leads.root.getChildFile ("Old").createDirectory());
    const auto leadOne = leads.patch ("Lead One.xml", 0.3f);
    const auto deep = leads.patch ("Old/Deep.xml", 0.5f);
    TestFolder outside (juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("outside", {}, false));
    const auto away = outside.patch ("Away.xml", 0.7f);

    // Loads a file as the browser does and checks the name at once, then lets the values settle.
    const auto choose = [&] (const juce::File& file)
    {
        editor.actionListenerCallback ("lp," + file.getFullPathName());
        ASSERT_EQ (viewOf (rig.processor).name, file.getFileNameWithoutExtension());
        pumpMessages (settleMs);
    };
    // Restores a project of an instance that loaded the file at row 0, as a host reopening it.
    const auto restore = [&] (const juce::File& file)
    {
        const auto project = projectWith (file);
        rig.processor.setStateInformation (project.getData(), static_cast<int> (project.getSize()));
    };

    // Each change leaves a current patch that no browser list holds: INIT, a patch two folders
    // deep in a user folder, or one outside the patch folders.
    const struct
    {
        const char* name;
        std::function<void()> change;
    } changes[] = {
        { "INIT", [&] { editor.topPanel.initButton.clickCallback (1.0f); } },
        { "a host project whose patch lies in a folder inside a user folder", [&] { restore (deep); } },
        { "a host project whose patch lies outside the patch folders", [&] { restore (away); } },
    };

    for (const auto& c : changes)
    {
        // A patch marked in each tab, the last one loaded on the Factory tab alone.
        choose (leadOne);
        pressLoad (editor);
        ASSERT_TRUE (marks (browser.userTab, leads.root, leadOne)) << c.name;
        choose (factoryPatch);
        pressLoad (editor);
        ASSERT_TRUE (marks (browser.factoryTab, bank, factoryPatch)) << c.name;
        EXPECT_EQ (browser.getCurrentTabIndex(), 0) << c.name;
        // Once the factory patch is loaded, the user tab no longer marks the patch loaded before
        // it.
        EXPECT_FALSE (marksAPatch (browser.userTab)) << c.name << ": the patch loaded before";
        editor.patchCommands.closeBrowser();

        c.change();
        pumpMessages (settleMs);
        pressLoad (editor);
        pumpMessages (200);
        // After the change LOAD marks nothing in either tab.
        EXPECT_FALSE (marksAPatch (browser.factoryTab)) << c.name;
        EXPECT_FALSE (marksAPatch (browser.userTab)) << c.name;
    }

    editor.patchCommands.closeBrowser();
}

TEST (EditorPatchHistory, PrevAndNextAfterTheCurrentPatchsFileWasDeletedGoToItsNeighbours)
{
    const struct
    {
        const char* name;
        // true loads A and then B with NEXT with the editor open. false loads B at row 1 before
        // the editor is built.
        bool openedBeforeLoad;  // B loaded with the editor's NEXT, or before the editor opened
        bool next;
        const char* expected;
        float cutoff;
    } cases[] = {
        { "NEXT, B loaded with NEXT", true, true, "C third", 0.6f },
        { "PREV, B loaded with NEXT", true, false, "A first", 0.2f },
        { "NEXT, B loaded before the editor opened", false, true, "C third", 0.6f },
        { "PREV, B loaded before the editor opened", false, false, "A first", 0.2f },
    };

    for (const auto& c : cases)
    {
        TestFolder folder (juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("deleted", {}, false));
        const auto first = folder.patch ("A first.xml", 0.2f);
        const auto second = folder.patch ("B second.xml", 0.4f);
        folder.patch ("C third.xml", 0.6f);
        folder.patch ("D fourth.xml", 0.8f);

        WyxAudioProcessor processor { false };
        setDefaultView (processor.parameters.state);
        ASSERT_TRUE (processor.loadNamedPatch (c.openedBeforeLoad ? first : second, c.openedBeforeLoad ? 0 : 1)) << c.name;
        WyxAudioProcessorEditor editor (processor);
        auto& list = editor.patchBrowser.presetList;
        // All four files are listed before B is deleted, so the deletion is seen as a change of
        // the list.
        ASSERT_TRUE (waitForFiles (list, 4)) << c.name;

        if (c.openedBeforeLoad)
            editor.topPanel.nextButton.clickCallback (1.0f);

        ASSERT_EQ (viewOf (processor).name, "B second") << c.name;

        // The list notices the deletion by itself, as the musician waits.
        ASSERT_TRUE (second.deleteFile()) << c.name;
        // The list drops to three rows, A, C and D, before the step, so NEXT and PREV work from a
        // list without B.
        ASSERT_TRUE (waitForFiles (list, 3)) << c.name;

        (c.next ? editor.topPanel.nextButton : editor.topPanel.prevButton).clickCallback (1.0f);
        // NEXT reaches C and PREV reaches A: the rows after and before B's place.
        EXPECT_EQ (viewOf (processor).name, c.expected) << c.name;
        EXPECT_NEAR (plainValue (processor, "vcfcutoff"), c.cutoff, 1.0e-4f) << c.name;

        // And on from there.
        editor.topPanel.nextButton.clickCallback (1.0f);
        // From C, NEXT reaches D; from A it reaches C, the next row in the shortened list.
        EXPECT_EQ (viewOf (processor).name, c.next ? "D fourth" : "C third") << c.name;
    }
}

TEST (EditorPatchHistory, UndoReachesBackAHundredStepsWhateverTheyHold)
{
    PlayingRig rig;
    ASSERT_TRUE (rig.factory.installed);
    auto& editor = *rig.editor;
    ASSERT_TRUE (waitForFiles (editor.patchBrowser.presetList, factoryPatchesPerFolder));
    const auto startUp = viewOf (rig.processor);

    // The edit: VCF FREQUENCY turned.
    auto& knob = editor.moduleView.frontPanel->vcfCutoffKnob;
    // Dragged from the knob's centre. The wait below requires the cutoff to move more than 0.01
    // from the start-up value.
    dragVertically (knob, knob.getLocalBounds().getCentre().toFloat(), { -20.0f, -40.0f });
    ASSERT_TRUE (pumpUntil ([&] { return std::abs (plainValue (rig.processor, "vcfcutoff") - startUp.values.at ("vcfcutoff")) > 0.01f; }));
    pumpMessages (settleMs);
    const auto edited = viewOf (rig.processor);

    // Then 99 whole patches: NEXT to the folder's end, PREV back to its start, and so on, with
    // INIT now and then.
    constexpr int patchChanges = 99;
    int index = 0, direction = 1;

    for (int change = 1; change <= patchChanges; ++change)
    {
        // Changes 10, 20 up to 90 are INIT, nine in all. The other 90 are NEXT or PREV.
        if (change % 10 == 0)
        {
            editor.topPanel.initButton.clickCallback (1.0f);
            ASSERT_EQ (viewOf (rig.processor).name, "Initialise") << change;
            // index is not updated for INIT, so the next NEXT or PREV must go on from the row
            // before INIT.
            continue;
        }

        // Reverses at the folder's ends. At row 32 going up, 33 is out of range, so direction
        // becomes -1 and PREV reaches 31. From row 0 a walk goes up to 32, back to 0, and up to
        // 26.
        if (index + direction < 0 || index + direction >= factoryPatchesPerFolder)
            direction = -direction;

        index += direction;
        (direction > 0 ? editor.topPanel.nextButton : editor.topPanel.prevButton).clickCallback (1.0f);
        ASSERT_EQ (viewOf (rig.processor).index, index) << change;
    }

    // The 99 UNDOs run with no pumping between, so undo must not depend on loads settling.
    for (int step = 0; step < patchChanges; ++step)
        rig.undo();

    pumpMessages (settleMs);
    expectView (viewOf (rig.processor), edited, "UNDO of every patch change");

    // The 100th UNDO takes back the knob edit. After it nothing is left, so the history held
    // exactly these 100 steps.
    rig.undo();
    pumpMessages (settleMs);
    expectView (viewOf (rig.processor), startUp, "UNDO of the edit");
    EXPECT_FALSE (rig.processor.undoManager.canUndo());
}

namespace
{
/** The name of the patch loaded now, and whether its sound is that of the patch of that cutoff. */
void expectLoaded (WyxAudioProcessor& processor, const juce::String& name, float cutoff, const std::string& when)
{
    // The cutoff within 1e-4 tells which of the test's patches is loaded, since each has its own.
    EXPECT_EQ (viewOf (processor).name, name) << when;
    EXPECT_NEAR (plainValue (processor, "vcfcutoff"), cutoff, 1.0e-4f) << when;
}
} // namespace

TEST (EditorPatchHistory, UndoAndRedoOfASaveBringBackThePatchsFileThatPrevAndNextGoOnFrom)
{
    const struct
    {
        const char* name;
        int undos, redos;
        bool next;
        const char* expected;
        float cutoff;
    } cases[] = {
        { "UNDO, NEXT", 1, 0, true, "C third", 0.6f },
        { "UNDO, PREV", 1, 0, false, "A first", 0.2f },
        { "UNDO, REDO, NEXT", 1, 1, true, "A first", 0.2f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        TestFolder folder (juce::File (getUserPatchesFolder()).getChildFile ("Saved here"));
        folder.patch ("A first.xml", 0.2f);
        const auto second = folder.patch ("B second.xml", 0.4f);
        folder.patch ("C third.xml", 0.6f);

        PlayingRig rig;
        auto& editor = *rig.editor;
        editor.actionListenerCallback ("lp," + second.getFullPathName());
        ASSERT_EQ (viewOf (rig.processor).name, "B second");
        pumpMessages (settleMs);

        // Saved into the same folder, sorting before every patch there.
        ASSERT_EQ (editor.patchCommands.savePresetChosen (folder.root.getChildFile ("0 new")), PatchCommands::SaveResult::saved);
        ASSERT_EQ (viewOf (rig.processor).name, "0 new");
        pumpMessages (settleMs);

        for (int i = 0; i < c.undos; ++i)
            rig.undo();

        for (int i = 0; i < c.redos; ++i)
            rig.redo();

        pumpMessages (settleMs);
        (c.next ? editor.topPanel.nextButton : editor.topPanel.prevButton).clickCallback (1.0f);
        expectLoaded (rig.processor, c.expected, c.cutoff, c.name);
    }
}

TEST (EditorPatchHistory, AProjectReopenedAfterPatchesWereAddedBeforeItsPatchStepsFromThatPatch)
{
    const struct
    {
        const char* name;
        bool editorOpenWhileRestoring;
        bool next;
        const char* expected;
        float cutoff;
    } cases[] = {
        { "editor opened after the restore, NEXT", false, true, "60 sixth", 0.6f },
        { "editor opened after the restore, PREV", false, false, "40 fourth", 0.4f },
        { "restored while the editor is open, NEXT", true, true, "60 sixth", 0.6f },
        { "restored while the editor is open, PREV", true, false, "40 fourth", 0.4f },
    };

    const auto temp = juce::File::getSpecialLocation (juce::File::tempDirectory);
    TestFolder patches (temp.getNonexistentChildFile ("patches", {}, false));
    // Six patches with cutoffs (i + 1) * 0.1: "40 fourth" is 0.4 and "60 sixth" is 0.6.
    const juce::StringArray names { "10 first.xml", "20 second.xml", "30 third.xml", "40 fourth.xml", "50 fifth.xml", "60 sixth.xml" };

    for (int i = 0; i < names.size(); ++i)
        patches.patch (names[i], 0.1f * static_cast<float> (i + 1));

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Each case copies the six patches into a new project folder, so the four additions below
        // never reach the source folder.
        TestFolder folder (temp.getNonexistentChildFile ("project", {}, false));

        for (const auto& name : names)
            ASSERT_TRUE (patches.root.getChildFile (name).copyFileTo (folder.root.getChildFile (name)));

        // The project is saved with "50 fifth", at row 4 of its folder, as the current patch.
        juce::MemoryBlock project;
        {
            WyxAudioProcessor saved { false };
            // Loaded at row 4, where "50 fifth" sits among six. The saved state records that row.
            ASSERT_TRUE (saved.loadNamedPatch (folder.root.getChildFile ("50 fifth.xml"), 4));
            saved.getStateInformation (project);
        }

        // Then four patches that sort before it.
        for (const auto* name : { "01 new.xml", "02 new.xml", "03 new.xml", "04 new.xml" })
            ASSERT_TRUE (patches.root.getChildFile (names[0]).copyFileTo (folder.root.getChildFile (name)));

        const auto restore = [&project] (WyxAudioProcessor& processor)
        { processor.setStateInformation (project.getData(), static_cast<int> (project.getSize())); };

        // With no callback the project is restored after the editor opens; otherwise before it
        // opens.
        PlayingRig rig (false, c.editorOpenWhileRestoring ? std::function<void (WyxAudioProcessor&)>() : restore);

        if (c.editorOpenWhileRestoring)
            restore (rig.processor);

        pumpMessages (settleMs);
        ASSERT_EQ (viewOf (rig.processor).name, "50 fifth");
        (c.next ? rig.editor->topPanel.nextButton : rig.editor->topPanel.prevButton).clickCallback (1.0f);
        // The step starts from the patch's name, not its saved row 4. NEXT reaches "60 sixth" at
        // row 9 and PREV reaches "40 fourth" at row 7; the saved row would give other patches.
        expectLoaded (rig.processor, c.expected, c.cutoff, c.name);
        EXPECT_EQ (viewOf (rig.processor).index, c.next ? 9 : 7);
    }
}

TEST (EditorPatchHistory, PrevAndNextNameTheCurrentFolderWhenItWasDeleted)
{
    const struct
    {
        const char* name;
        bool waitForTheList;  // until the folder's list has noticed the deletion
        bool next;
    } cases[] = {
        { "NEXT at once", false, true },
        { "NEXT once the list is empty", true, true },
        { "PREV once the list is empty", true, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        TestFolder folder (juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("gone", {}, false));
        folder.patch ("A first.xml", 0.2f);
        const auto second = folder.patch ("B second.xml", 0.4f);
        folder.patch ("C third.xml", 0.6f);

        PlayingRig rig;
        auto& editor = *rig.editor;
        auto& list = editor.patchBrowser.presetList;
        editor.actionListenerCallback ("lp," + second.getFullPathName());
        ASSERT_TRUE (waitForFiles (list, 3));
        pumpMessages (settleMs);
        const auto before = viewOf (rig.processor);

        // The whole folder goes, along with the current patch's file. The TestFolder's own delete
        // later finds nothing left.
        ASSERT_TRUE (folder.root.deleteRecursively());

        if (c.waitForTheList)
        {
            ASSERT_TRUE (waitForFiles (list, 0));
        }

        (c.next ? editor.topPanel.nextButton : editor.topPanel.prevButton).clickCallback (1.0f);
        // Only the alert's existence is awaited, since the window checks follow.
        ASSERT_TRUE (pumpUntil ([&] { return editor.patchCommands.getPatchAlert() != nullptr; }));
        auto& alert = *editor.patchCommands.getPatchAlert();
        EXPECT_TRUE (alert.getMessage().contains (folder.root.getFullPathName())) << alert.getMessage();
        // The window's title names the case, and the message gives the folder's full path.
        EXPECT_EQ (alert.getWindow().getName(), "Patch folder not found");
        alert.findButton ("OK")->triggerClick();

        pumpMessages (settleMs);
        // The failed step changes nothing: the view is as it was before the deletion.
        expectView (viewOf (rig.processor), before, c.name);
    }
}

namespace
{
// Returns the system's temporary directory on each call.
const auto tempFolder = [] { return juce::File::getSpecialLocation (juce::File::tempDirectory); };

/** Patches "A first" to "D fourth" (cutoffs 0.2 to 0.8) in a new folder of the given name. */
struct FourPatches
{
    // Writes four patches with cutoffs 0.2, 0.4, 0.6 and 0.8. The folder is removed with the
    // object.
    explicit FourPatches (const juce::File& where) : folder (where)
    {
        for (const auto& [name, cutoff] : { std::pair { "A first.xml", 0.2f }, std::pair { "B second.xml", 0.4f },
                                            std::pair { "C third.xml", 0.6f }, std::pair { "D fourth.xml", 0.8f } })
            folder.patch (name, cutoff);
    }

    juce::File file (const char* name) const { return folder.root.getChildFile (name); }

    TestFolder folder;
};

void restoreProject (WyxAudioProcessor& processor, const juce::MemoryBlock& project)
{
    processor.setStateInformation (project.getData(), static_cast<int> (project.getSize()));
}

void click (ZDJuce_Button& button)
{
    button.clickCallback (1.0f);
}

/** A project as a version that did not keep the property of "PRESET" would have written it. */
juce::MemoryBlock withoutPresetProperty (const juce::MemoryBlock& project, const juce::String& property)
{
    // Reads the project back as XML. A null result or a missing PRESET child adds a failure and
    // returns an empty block.
    auto xml = juce::AudioProcessor::getXmlFromBinary (project.getData(), static_cast<int> (project.getSize()));
    juce::MemoryBlock older;

    if (xml == nullptr || xml->getChildByName ("PRESET") == nullptr)
    {
        ADD_FAILURE() << "no PRESET in the project";
        return older;
    }

    // Only the named attribute of PRESET is removed; the rest of the state is written back
    // unchanged.
    xml->getChildByName ("PRESET")->removeAttribute (property);
    juce::AudioProcessor::copyXmlToBinary (*xml, older);
    return older;
}
} // namespace

TEST (EditorPatchHistory, ThePlaceOfAPatchWhoseFileIsGoneIsItsNameAfterUndoAndInAReopenedProject)
{
    // B loaded, NEXT to C, B deleted, UNDO: B's sound. Or a project saved with B, reopened after
    // B was deleted, the editor opened after the restore or open during it. NEXT and PREV go to
    // the files that sort after and before B's name.
    enum class Way { undo, reopenedThenOpened, reopenedWhileOpen };
    const struct
    {
        const char* name;
        Way way;
        bool next;
        const char* expected;
        float cutoff;
    } cases[] = {
        { "UNDO, NEXT", Way::undo, true, "C third", 0.6f },
        { "UNDO, PREV", Way::undo, false, "A first", 0.2f },
        { "editor opened after the restore, NEXT", Way::reopenedThenOpened, true, "C third", 0.6f },
        { "editor opened after the restore, PREV", Way::reopenedThenOpened, false, "A first", 0.2f },
        { "restored while the editor is open, NEXT", Way::reopenedWhileOpen, true, "C third", 0.6f },
        { "restored while the editor is open, PREV", Way::reopenedWhileOpen, false, "A first", 0.2f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        FourPatches patches (tempFolder().getNonexistentChildFile ("gone name", {}, false));
        const auto b = patches.file ("B second.xml");
        // A project of an instance that loaded B at row 1. Built before any deletion, so it names
        // a file that existed.
        const auto project = projectWith (b, 1);

        if (c.way != Way::undo)
        {
            // For the reopened cases B is deleted before the project is restored.
            ASSERT_TRUE (b.deleteFile());
        }

        const auto restoreFirst = [&project] (WyxAudioProcessor& processor) { restoreProject (processor, project); };
        // Reopened-then-opened restores before the editor is built. The other two ways pass no
        // callback.
        PlayingRig rig (false, c.way == Way::reopenedThenOpened ? std::function<void (WyxAudioProcessor&)> (restoreFirst) : nullptr);
        auto& editor = *rig.editor;
        auto& list = editor.patchBrowser.presetList;

        if (c.way == Way::undo)
        {
            editor.actionListenerCallback ("lp," + b.getFullPathName());
            ASSERT_TRUE (waitForFiles (list, 4));
            pumpMessages (settleMs);
            click (editor.topPanel.nextButton);
            ASSERT_EQ (viewOf (rig.processor).name, "C third");
            pumpMessages (settleMs);

            // The list notices the deletion by itself, as the musician waits.
            ASSERT_TRUE (b.deleteFile());
            ASSERT_TRUE (waitForFiles (list, 3));
            rig.undo();
        }

        if (c.way == Way::reopenedWhileOpen)
            restoreProject (rig.processor, project);

        pumpMessages (settleMs);
        // B's name and cutoff 0.4 are back although its file no longer exists.
        expectLoaded (rig.processor, "B second", 0.4f, "before the step");

        click (c.next ? editor.topPanel.nextButton : editor.topPanel.prevButton);
        // NEXT reaches C and PREV reaches A, the files sorting after and before B's name.
        expectLoaded (rig.processor, c.expected, c.cutoff, c.name);
    }
}

TEST (EditorPatchHistory, PrevFromAPatchDeletedAfterItWasSteppedToGoesToTheFileBeforeItsName)
{
    // C loaded with NEXT; "Bb" added, which sorts between B and C; PREV loads it; it is deleted.
    FourPatches patches (tempFolder().getNonexistentChildFile ("added and gone", {}, false));
    PlayingRig rig;
    auto& editor = *rig.editor;
    auto& list = editor.patchBrowser.presetList;
    editor.actionListenerCallback ("lp," + patches.file ("B second.xml").getFullPathName());
    ASSERT_TRUE (waitForFiles (list, 4));
    pumpMessages (settleMs);
    click (editor.topPanel.nextButton);
    expectLoaded (rig.processor, "C third", 0.6f, "NEXT");
    pumpMessages (settleMs);

    // "Bb" sorts between "B second" and "C third", so the list places it at row 2.
    const auto added = patches.folder.patch ("Bb.xml", 0.5f);
    ASSERT_TRUE (waitForFiles (list, 5));
    ASSERT_EQ (list.getFile (2), added);
    click (editor.topPanel.prevButton);
    expectLoaded (rig.processor, "Bb", 0.5f, "PREV to the added patch");
    pumpMessages (settleMs);

    // The list drops back to four rows before PREV, so Bb's own row no longer exists when the step
    // is taken.
    ASSERT_TRUE (added.deleteFile());
    ASSERT_TRUE (waitForFiles (list, 4));
    click (editor.topPanel.prevButton);
    // PREV from the gone Bb reaches B, the file before its name.
    expectLoaded (rig.processor, "B second", 0.4f, "PREV from the deleted patch");
}

TEST (EditorPatchHistory, TwoFilesOfOneNameAreTwoPlacesThatLoadAndNextAgreeOn)
{
    // "Pad.vym" and "Pad.xml" between "Alpha" and "Zed", in a user folder. Pad.xml is the
    // current patch after UNDO (it was loaded, NEXT went to Zed, "Aaa" was added) or in a
    // reopened project (saved with Pad.xml, "Aaa" added since). LOAD marks Pad.xml and NEXT
    // goes to Zed. A project written before the file's own name was kept reads as it did:
    // its row chooses between the two.
    enum class Way { undo, reopened, reopenedOlderProject };
    const struct
    {
        const char* name;
        Way way;
        bool aaaAdded;
    } cases[] = {
        { "UNDO after Aaa was added", Way::undo, true },
        { "a project reopened after Aaa was added", Way::reopened, true },
        { "an older project without the file's name", Way::reopenedOlderProject, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        TestFolder folder (juce::File (getUserPatchesFolder()).getChildFile ("Pads"));
        folder.patch ("Alpha.xml", 0.2f);
        // The legacy Pad.vym has cutoff 0.35 and Pad.xml 0.5, so a load of the wrong file shows in
        // the cutoff.
        folder.legacyPatch ("Pad.vym", 0.35f);
        const auto pad = folder.patch ("Pad.xml", 0.5f);
        folder.patch ("Zed.xml", 0.8f);

        // Saved with Pad.xml at row 2, the row the test gives it among Alpha, the two Pads and
        // Zed.
        auto project = projectWith (pad, 2);

        // Without "presetFileName" the project names Pad.xml only by its row. Aaa is not added in
        // that case, so row 2 still holds Pad.xml.
        if (c.way == Way::reopenedOlderProject)
            project = withoutPresetProperty (project, "presetFileName");

        // For the reopened project Aaa is added after saving, moving every Pad file down one row.
        if (c.way != Way::undo && c.aaaAdded)
            folder.patch ("Aaa.xml", 0.1f);

        const auto restoreFirst = [&project] (WyxAudioProcessor& processor) { restoreProject (processor, project); };
        PlayingRig rig (false, c.way != Way::undo ? std::function<void (WyxAudioProcessor&)> (restoreFirst) : nullptr);
        auto& editor = *rig.editor;

        if (c.way == Way::undo)
        {
            editor.actionListenerCallback ("lp," + pad.getFullPathName());
            ASSERT_TRUE (waitForFiles (editor.patchBrowser.presetList, 4));
            pumpMessages (settleMs);
            click (editor.topPanel.nextButton);
            ASSERT_EQ (viewOf (rig.processor).name, "Zed");
            pumpMessages (settleMs);

            // Aaa is added while Zed is current, and the list's growth to five is awaited before
            // UNDO brings Pad.xml back.
            folder.patch ("Aaa.xml", 0.1f);
            ASSERT_TRUE (waitForFiles (editor.patchBrowser.presetList, 5));
            rig.undo();
        }

        pumpMessages (settleMs);
        expectLoaded (rig.processor, "Pad", 0.5f, "Pad.xml's sound");

        pressLoad (editor);
        // LOAD must mark Pad.xml, not Pad.vym, even with the rows moved.
        EXPECT_TRUE (marks (editor.patchBrowser.userTab, folder.root, pad));
        editor.patchCommands.closeBrowser();

        click (editor.topPanel.nextButton);
        // NEXT goes to Zed, the file after Pad.xml.
        expectLoaded (rig.processor, "Zed", 0.8f, "NEXT");
    }
}

TEST (EditorPatchHistory, AGoneFileAmongNamesThatDifferOnlyInCaseStepsFromItsOwnPlace)
{
    // The list sorts without letter case and puts capitals first among names that differ in
    // case alone. The current file is deleted; PREV and NEXT go to the rows before and after
    // its own place, never from the place of its twin. At the end, NEXT changes nothing.
    const struct
    {
        const char* name;
        // The files in the order the list must show them; the loop below checks it row by row.
        std::vector<std::pair<const char*, float>> files;  // in the list's order
        const char* gone;
        bool next;
        const char* expected;
        float cutoff;
    } cases[] = {
        { "mm gone, NEXT", { { "Alpha", 0.1f }, { "Mm", 0.3f }, { "mm", 0.5f }, { "Zulu", 0.7f } }, "mm", true, "Zulu", 0.7f },
        { "mm gone, PREV", { { "Alpha", 0.1f }, { "Mm", 0.3f }, { "mm", 0.5f }, { "Zulu", 0.7f } }, "mm", false, "Mm", 0.3f },
        { "B gone, NEXT", { { "B.old", 0.2f }, { "B", 0.4f }, { "b", 0.6f } }, "B", true, "b", 0.6f },
        { "B gone, PREV", { { "B.old", 0.2f }, { "B", 0.4f }, { "b", 0.6f } }, "B", false, "B.old", 0.2f },
        { "b gone, NEXT at the end", { { "B.old", 0.2f }, { "B", 0.4f }, { "b", 0.6f } }, "b", true, "b", 0.6f },
        { "b gone, PREV", { { "B.old", 0.2f }, { "B", 0.4f }, { "b", 0.6f } }, "b", false, "B", 0.4f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        TestFolder folder (tempFolder().getNonexistentChildFile ("case twins", {}, false));

        for (const auto& [name, cutoff] : c.files)
            folder.patch (juce::String (name) + ".xml", cutoff);

        PlayingRig rig;
        auto& editor = *rig.editor;
        auto& list = editor.patchBrowser.presetList;
        // The file to delete is the current one, loaded by its full path.
        const auto gone = folder.root.getChildFile (juce::String (c.gone) + ".xml");
        editor.actionListenerCallback ("lp," + gone.getFullPathName());
        ASSERT_TRUE (waitForFiles (list, static_cast<int> (c.files.size())));

        for (size_t row = 0; row < c.files.size(); ++row)
            EXPECT_EQ (list.getFile (static_cast<int> (row)).getFileNameWithoutExtension(), c.files[row].first) << "row " << row;

        pumpMessages (settleMs);
        ASSERT_EQ (viewOf (rig.processor).name, c.gone);

        ASSERT_TRUE (gone.deleteFile());
        // The list drops one row before the step, so the step works from a list without the gone
        // file.
        ASSERT_TRUE (waitForFiles (list, static_cast<int> (c.files.size()) - 1));
        click (c.next ? editor.topPanel.nextButton : editor.topPanel.prevButton);
        expectLoaded (rig.processor, c.expected, c.cutoff, c.name);
    }
}

TEST (EditorPatchHistory, LoadMarksTheFileTheStateNamesNeverAnotherOfItsName)
{
    // "Pad.vym" and "Pad.xml" between "Alpha" and "Zed", in a user folder. LOAD marks the file
    // the state names: nothing once Pad.xml, the current one, is deleted while Pad.vym stays,
    // and the current one when LOAD is pressed while the folder is still being listed.
    const struct
    {
        const char* name;
        const char* current;
        bool deleted;
        bool stillListing;
    } cases[] = {
        { "Pad.xml current, then deleted", "Pad.xml", true, false },
        { "Pad.vym current, LOAD while the folder is listed", "Pad.vym", false, true },
        { "Pad.xml current, LOAD while the folder is listed", "Pad.xml", false, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        TestFolder folder (juce::File (getUserPatchesFolder()).getChildFile ("Pads"));
        folder.patch ("Alpha.xml", 0.2f);
        folder.legacyPatch ("Pad.vym", 0.35f);
        folder.patch ("Pad.xml", 0.5f);
        folder.patch ("Zed.xml", 0.8f);
        // Either Pad.xml or the legacy Pad.vym is loaded as current, by its full path.
        const auto current = folder.root.getChildFile (c.current);

        PlayingRig rig;
        auto& editor = *rig.editor;
        auto& browser = editor.patchBrowser;
        editor.actionListenerCallback ("lp," + current.getFullPathName());
        ASSERT_TRUE (waitForFiles (browser.presetList, 4));
        pumpMessages (settleMs);
        // Both files give the name "Pad", so only the marks below can tell which one the state
        // names.
        ASSERT_EQ (viewOf (rig.processor).name, "Pad");

        if (c.deleted)
        {
            ASSERT_TRUE (current.deleteFile());
            ASSERT_TRUE (waitForFiles (browser.presetList, 3));
        }

        // LOAD lists the folder again; with the list's thread held it is still being listed
        // when LOAD looks for the current patch, however quick the folder is read.
        if (c.stillListing)
            browser.listThread.stopThread (2000);

        pressLoad (editor);

        if (c.stillListing)
        {
            // The listing is still pending when LOAD returns. Restarting the thread lets it
            // finish, and the marks are awaited after that.
            EXPECT_TRUE (browser.presetList.isStillLoading());
            browser.listThread.startThread();
        }

        if (c.deleted)
            EXPECT_FALSE (pumpUntil ([&] { return marksAPatch (browser.userTab); }, 1000)) << "a patch is marked";
        else
            EXPECT_TRUE (marks (browser.userTab, folder.root, current));

        editor.patchCommands.closeBrowser();
    }
}
