// A step recording that a patch or a project interrupts, as a musician sees and hears it with the
// editor on the screen and the audio callback running: REC goes dark on the screen, STEP and the
// saved state hold the sequence of what arrived (under ARP LOCK the one held before REC was
// pressed), and a key played afterwards plays that sequence and is not recorded. The REC lamp is
// read from the X server's screen, so this runs with the display to itself.

#include "ControlTestSupport.h"
#include "FactoryData.h"
#include "FrameworkDisplay.h"
#include "PatchFolderFixture.h"
#include "PersistenceTestSupport.h"
#include "RunningAudio.h"
#include "gui/editor/WyxAudioProcessorEditor.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <set>
#include <utility>
#include <vector>

using namespace vym::test;

namespace
{
constexpr int factoryPatchesPerFolder = 33;
/** Longer than the framework's slowest copy of parameter values into the state. */
constexpr int settleMs = 600;
constexpr float sequence1Mode = 6.0f;

/** Sequence 1 of the project: 0, +4, a rest, +7. */
std::vector<std::pair<int, int>> projectSteps()
{
    return { { 0, 0 }, { 4, 0 }, { -1, 1 }, { 7, 0 } };
}

std::vector<std::pair<int, int>> pitchesAndTypes (const std::vector<ArpStep>& steps)
{
    std::vector<std::pair<int, int>> list;
    for (const auto& s : steps)
        list.push_back ({ s.pitch, s.type });
    return list;
}

/** A project on the "Initialise" sound playing Sequence 1 (MODE Sequence 1, STATE On), saved
    with the sequencer rows open. */
juce::MemoryBlock projectChunk()
{
    WyxAudioProcessor project { false };
    setDefaultView (project.parameters.state, false, true);
    project.initialisePatch();
    setPlainValue (project, "arpMode", sequence1Mode);
    setPlainValue (project, "arpState", 1.0f);
    project.sequenceStore.loadSequences (0, notesElement ("x", { { 0, 100, 1, 0, 0 }, { 4, 100, 1, 0, 0 },
                                                                ArpSequence::restStep(), { 7, 100, 1, 0, 0 } }));
    juce::MemoryBlock chunk;
    project.getStateInformation (chunk);
    return chunk;
}

/** The steps of Sequence 1 in a saved state. */
std::vector<std::pair<int, int>> savedSequence1 (WyxAudioProcessor& processor)
{
    juce::MemoryBlock chunk;
    processor.getStateInformation (chunk);
    const auto xml = juce::AudioProcessor::getXmlFromBinary (chunk.getData(), static_cast<int> (chunk.getSize()));
    std::vector<std::pair<int, int>> steps;

    if (const auto* sequence = xml != nullptr ? xml->getChildByName ("SEQUENCES")->getChildByName ("arpSeq0") : nullptr)
        for (const auto* step : sequence->getChildIterator())
            steps.push_back ({ step->getIntAttribute ("pitch"), step->getIntAttribute ("type") });

    return steps;
}

/** The start note of a saved state. */
int savedStartNote (WyxAudioProcessor& processor)
{
    juce::MemoryBlock chunk;
    processor.getStateInformation (chunk);
    const auto xml = juce::AudioProcessor::getXmlFromBinary (chunk.getData(), static_cast<int> (chunk.getSize()));
    return xml != nullptr ? xml->getChildByName ("SEQUENCES")->getIntAttribute ("startNote", 48) : -1;
}

/** The steps of Sequence 1 in a patch file. */
std::vector<std::pair<int, int>> patchSequence1 (const juce::File& file)
{
    std::vector<std::pair<int, int>> steps;
    const auto xml = juce::parseXML (file);
    const auto* data = xml != nullptr ? xml->getChildByName ("parameter_data") : nullptr;

    if (const auto* sequence = data != nullptr ? data->getChildByName ("arpSeq1Notes") : nullptr)
        for (const auto* step : sequence->getChildIterator())
            steps.push_back ({ step->getIntAttribute ("pitch"), step->getIntAttribute ("type") });

    return steps;
}

/** The brightest pixel the X server shows within the component. */
float brightnessOnScreen (const juce::Component& component)
{
    const auto area = component.getScreenBounds().reduced (1);
    float brightest = 0.0f;

    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
        {
            const auto rgb = screenPixel (x, y);
            brightest = std::max (brightest, juce::Colour (static_cast<juce::uint32> (0xff000000 | rgb)).getBrightness());
        }

    return brightest;
}

/** The project restored into an instance whose editor is on the screen and whose audio runs. */
struct RecordingRig
{
    RecordingRig()
    {
        restore (project);
        editor = std::make_unique<WyxAudioProcessorEditor> (processor);
        editor->setTopLeftPosition (0, 0);
        editor->addToDesktop (0);
        editor->setVisible (true);
        audio = std::make_unique<RunningAudio> (processor);
        pumpUntil ([this] { return isShownOnScreen (*editor); });
        pumpMessages (settleMs);
    }

    ~RecordingRig()
    {
        audio.reset();
        editor.reset();
    }

    void restore (const juce::MemoryBlock& chunk) { processor.setStateInformation (chunk.getData(), static_cast<int> (chunk.getSize())); }

    ZDJuce_VYM_SidePanel_Left& left() { return editor->container.leftSidePanel; }

    void awaitBlocks()
    {
        const auto now = audio->blocks();
        ASSERT_TRUE (pumpUntil ([&] { return audio->blocks() >= now + 2; }));
    }

    /** A key pressed and let go, each on a block of its own. */
    void play (int note)
    {
        audio->press (note);
        awaitBlocks();
        audio->release (note);
        awaitBlocks();
    }

    /** REC of Sequence 1 pressed, then D3 and F3 played: true once STEP counts both. */
    bool recordAfterRec()
    {
        click (left().seq1RecButton);
        awaitBlocks();
        play (50);
        play (53);
        return pumpUntil ([this] { return left().seq1StepDisplay.getParameterValue() == 2.0f; });
    }

    /** The pitches a key held for two seconds sounds, once the changes have settled. */
    std::set<int> hold (int note)
    {
        pumpMessages (settleMs);
        audio->press (note);
        const auto heard = audio->record (2.0, [] (auto done, int timeout) { return pumpUntil (done, timeout); });
        audio->release (note);
        pumpMessages (300);
        return heardPitches (heard);
    }

    void undo() { editor->moduleView.undoButton.clickCallback (1.0f); }
    void redo() { editor->moduleView.redoButton.clickCallback (1.0f); }

    /** REC of SEQ 1 clicked, the keys played, REC clicked again: the recording is stored. */
    void record (std::initializer_list<int> notes)
    {
        click (left().seq1RecButton);
        awaitBlocks();

        for (int note : notes)
            play (note);

        click (left().seq1RecButton);
        ASSERT_TRUE (pumpUntil ([&] { return processor.getRecordingSequence() == -1 && pitchesAndTypes (processor.sequenceStore.getSteps (0)).size() == notes.size(); }));
        pumpMessages (settleMs);
    }

    const InstalledFactory factory;
    const juce::MemoryBlock project = projectChunk();
    WyxAudioProcessor processor { false };
    std::unique_ptr<WyxAudioProcessorEditor> editor;
    std::unique_ptr<RunningAudio> audio;
};
} // namespace

TEST (EditorStepRecording, WhatArrivesDuringARecordingEndsItWithoutKeepingIt)
{
    // REC of SEQ 1, D3 and F3 played; then what arrives. A5 is C5's sequence: C5, E5, a rest, G5.
    const std::set<int> projectPlayed { 72, 76, 79 };

    const struct
    {
        const char* name;
        std::function<void (RecordingRig&)> beforeRecording, interrupt;
        std::vector<std::pair<int, int>> steps;
        std::set<int> played;
    } cases[] = {
        { "the host restores the project", {}, [] (RecordingRig& r) { r.restore (r.project); }, projectSteps(), projectPlayed },
        { "INIT", {}, [] (RecordingRig& r) { r.editor->topPanel.initButton.clickCallback (1.0f); }, {}, { 72 } },
        { "UNDO of NEXT", [] (RecordingRig& r) { r.editor->topPanel.nextButton.clickCallback (1.0f); },
          [] (RecordingRig& r) { r.undo(); }, projectSteps(), projectPlayed },
        { "NEXT with ARP LOCK switched on during the recording", {},
          [] (RecordingRig& r) {
              click (r.left().arpLockButton);
              ASSERT_TRUE (pumpUntil ([&] { return r.processor.arpLock.load(); }));
              r.play (57);
              r.editor->topPanel.nextButton.clickCallback (1.0f);
          },
          // ARP LOCK keeps the sequence and the arpeggiator; the next patch's sound is two octaves lower.
          projectSteps(), { 48, 52, 55 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        RecordingRig r;
        ASSERT_TRUE (r.factory.installed);
        ASSERT_TRUE (isShownOnScreen (*r.editor));
        ASSERT_TRUE (waitForFiles (r.editor->patchBrowser.presetList, factoryPatchesPerFolder));
        auto& rec = r.left().seq1RecButton;
        const auto dark = brightnessOnScreen (rec);

        if (c.beforeRecording)
        {
            c.beforeRecording (r);
            pumpMessages (settleMs);
        }

        click (rec);
        ASSERT_EQ (r.processor.getRecordingSequence(), 0);
        r.awaitBlocks();
        r.play (50);
        r.play (53);
        ASSERT_TRUE (pumpUntil ([&] { return r.left().seq1StepDisplay.getParameterValue() == 2.0f; }));
        const auto lit = brightnessOnScreen (rec);
        ASSERT_GT (lit, dark + 0.1f) << "REC is lit on the screen while it records";

        c.interrupt (r);
        pumpMessages (settleMs);

        EXPECT_EQ (r.processor.getRecordingSequence(), -1);
        EXPECT_LT (brightnessOnScreen (rec), (lit + dark) / 2.0f) << "REC on the screen: dark " << dark << ", lit " << lit;
        EXPECT_EQ (r.left().seq1StepDisplay.getParameterValue(), static_cast<float> (c.steps.size())) << "STEP";
        EXPECT_EQ (savedSequence1 (r.processor), c.steps) << "the saved state";

        EXPECT_EQ (r.hold (72), c.played) << "C5 played afterwards";
        EXPECT_EQ (pitchesAndTypes (r.processor.sequenceStore.getSteps (0)), c.steps) << "C5 is not recorded";
        EXPECT_EQ (savedSequence1 (r.processor), c.steps) << "the saved state after C5";
    }
}

TEST (EditorStepRecording, UndoOfNextUnderArpLockBringsBackTheSoundWithTheSequenceBeforeTheRecording)
{
    RecordingRig r;
    ASSERT_TRUE (waitForFiles (r.editor->patchBrowser.presetList, factoryPatchesPerFolder));
    const auto cutoff = plainValue (r.processor, "vcfcutoff");

    click (r.left().seq1RecButton);
    r.awaitBlocks();
    r.play (50);
    r.play (53);
    click (r.left().arpLockButton);
    ASSERT_TRUE (pumpUntil ([&] { return r.processor.arpLock.load(); }));
    r.play (57);
    r.editor->topPanel.nextButton.clickCallback (1.0f);
    ASSERT_TRUE (pumpUntil ([&] { return plainValue (r.processor, "vcfcutoff") != cutoff; })) << "the next patch sounds";

    r.undo();
    pumpMessages (settleMs);
    EXPECT_EQ (plainValue (r.processor, "vcfcutoff"), cutoff) << "the earlier sound";
    EXPECT_EQ (r.left().seq1StepDisplay.getParameterValue(), 4.0f) << "STEP";
    EXPECT_EQ (savedSequence1 (r.processor), projectSteps()) << "the saved state";
    EXPECT_EQ (r.hold (72), (std::set<int> { 72, 76, 79 })) << "C5 played afterwards";
}

TEST (EditorStepRecording, ALitRecEndsItsRecordingUnderArpLock)
{
    // ARP LOCK switched on during a recording: REC, lit, still ends it (and keeps it, as always
    // from REC); once dark it ignores the mouse like the other locked controls.
    RecordingRig r;
    auto& rec = r.left().seq1RecButton;
    const auto dark = brightnessOnScreen (rec);
    click (rec);
    r.awaitBlocks();
    r.play (50);
    r.play (53);
    click (r.left().arpLockButton);
    ASSERT_TRUE (pumpUntil ([&] { return r.processor.arpLock.load(); }));
    pumpMessages (100);
    const auto lit = brightnessOnScreen (rec);
    ASSERT_GT (lit, dark + 0.1f);

    click (rec);
    pumpMessages (settleMs);
    EXPECT_EQ (r.processor.getRecordingSequence(), -1);
    EXPECT_LT (brightnessOnScreen (rec), (lit + dark) / 2.0f) << "REC on the screen: dark " << dark << ", lit " << lit;
    EXPECT_EQ (savedSequence1 (r.processor), (std::vector<std::pair<int, int>> { { 0, 0 }, { 3, 0 } }));

    click (rec);
    pumpMessages (100);
    EXPECT_EQ (r.processor.getRecordingSequence(), -1) << "a dark REC under ARP LOCK starts nothing";
}

TEST (EditorStepRecording, UndoOrRedoOfTheSequenceDuringARecordingEndsItUnkept)
{
    // SEQ 1 recorded as C4 E4 (0, +4) over the project's; REC again, D3 F3 played, then UNDO or
    // REDO. A change of the sequence being recorded ends the recording first, unkept: REC dark,
    // the sequence as the change leaves it, and G3 played afterwards is not counted from D3. UNDO
    // of a knob moved during the recording leaves it whole.
    using Steps = std::vector<std::pair<int, int>>;
    const Steps firstRecording { { 0, 0 }, { 4, 0 } };

    const struct
    {
        const char* name;
        std::function<void (RecordingRig&)> change;
        bool ends;
        Steps steps;
        std::set<int> played;
    } cases[] = {
        { "UNDO", [] (RecordingRig& r) { r.undo(); }, true, projectSteps(), { 72, 76, 79 } },
        { "UNDO then REDO", [] (RecordingRig& r) { r.undo(); pumpMessages (100); r.redo(); }, true, firstRecording, { 72, 76 } },
        { "UNDO of a knob moved during the recording",
          [] (RecordingRig& r) {
              auto& knob = r.editor->moduleView.frontPanel->vcfCutoffKnob;
              const auto before = plainValue (r.processor, "vcfcutoff");
              dragVertically (knob, knob.getLocalBounds().getCentre().toFloat(), { -15.0f, -30.0f });
              ASSERT_TRUE (pumpUntil ([&] { return plainValue (r.processor, "vcfcutoff") != before; }));
              r.undo();
              ASSERT_TRUE (pumpUntil ([&] { return plainValue (r.processor, "vcfcutoff") == before; }));
          },
          false, { { 0, 0 }, { 3, 0 }, { 5, 0 } }, { 72, 75, 77 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        RecordingRig r;
        auto& rec = r.left().seq1RecButton;
        const auto dark = brightnessOnScreen (rec);
        r.record ({ 60, 64 });
        ASSERT_EQ (pitchesAndTypes (r.processor.sequenceStore.getSteps (0)), firstRecording);

        ASSERT_TRUE (r.recordAfterRec());
        const auto lit = brightnessOnScreen (rec);
        ASSERT_GT (lit, dark + 0.1f);

        c.change (r);
        pumpMessages (settleMs);
        r.play (55);
        pumpMessages (settleMs);

        EXPECT_EQ (r.processor.getRecordingSequence(), c.ends ? -1 : 0);
        const auto shown = brightnessOnScreen (rec);
        EXPECT_EQ (shown < (lit + dark) / 2.0f, c.ends) << "REC on the screen: dark " << dark << ", lit " << lit << ", now " << shown;

        if (! c.ends)
        {
            click (rec);
            ASSERT_TRUE (pumpUntil ([&] { return r.processor.getRecordingSequence() == -1; }));
            pumpMessages (settleMs);
        }

        EXPECT_EQ (pitchesAndTypes (r.processor.sequenceStore.getSteps (0)), c.steps) << "SEQ 1";
        EXPECT_EQ (savedSequence1 (r.processor), c.steps) << "the saved state";
        EXPECT_EQ (r.hold (72), c.played) << "C5 played afterwards";
    }
}

TEST (EditorStepRecording, ASaveDuringARecordingStoresTheSequenceFromBeforeRecAndTheRecordingGoesOn)
{
    // SEQ 1 recorded as C4 E4; REC again, D3 F3 played, then SAVE as "Mid" or the host saving the
    // project; then G3 and REC, which stores 0, +3, +5. What was saved meanwhile is the sequence
    // from before REC with its start note, and UNDO of the recording brings that back.
    using Steps = std::vector<std::pair<int, int>>;
    const Steps firstRecording { { 0, 0 }, { 4, 0 } };

    for (const bool hostSave : { false, true })
    {
        SCOPED_TRACE (hostSave ? "the host saves the project" : "SAVE");
        RecordingRig r;
        ASSERT_TRUE (waitForFiles (r.editor->patchBrowser.presetList, factoryPatchesPerFolder));
        r.record ({ 60, 64 });
        const auto startNote = savedStartNote (r.processor);
        ASSERT_EQ (startNote, 60);

        click (r.left().seq1RecButton);
        r.awaitBlocks();
        r.play (50);
        r.play (53);
        ASSERT_TRUE (pumpUntil ([&] { return r.left().seq1StepDisplay.getParameterValue() == 2.0f; }));

        const auto file = juce::File (getUserPatchesFolder()).getChildFile ("Mid.xml");
        juce::MemoryBlock saved;

        if (hostSave)
            r.processor.getStateInformation (saved);
        else
            ASSERT_EQ (r.editor->patchCommands.savePresetChosen (file.withFileExtension ("")), PatchCommands::SaveResult::saved);

        pumpMessages (settleMs);
        ASSERT_EQ (r.processor.getRecordingSequence(), 0) << "the recording goes on";

        if (hostSave)
        {
            WyxAudioProcessor reopened { false };
            reopened.setStateInformation (saved.getData(), static_cast<int> (saved.getSize()));
            EXPECT_EQ (savedSequence1 (reopened), firstRecording) << "the saved project";
            EXPECT_EQ (savedStartNote (reopened), startNote) << "the saved project's start note";
        }
        else
        {
            EXPECT_EQ (patchSequence1 (file), firstRecording) << "Mid.xml";
        }

        r.play (55);
        click (r.left().seq1RecButton);
        ASSERT_TRUE (pumpUntil ([&] { return r.processor.getRecordingSequence() == -1; }));
        pumpMessages (settleMs);
        ASSERT_EQ (savedSequence1 (r.processor), (Steps { { 0, 0 }, { 3, 0 }, { 5, 0 } })) << "the recording, stored";

        r.undo();
        pumpMessages (settleMs);
        EXPECT_EQ (savedSequence1 (r.processor), firstRecording) << "UNDO of the recording";
        EXPECT_EQ (r.hold (72), (std::set<int> { 72, 76 })) << "C5 played afterwards";
    }
}

TEST (EditorStepRecording, UndoOrRedoOfASaveLeavesTheRecordingGoingOn)
{
    // SEQ 1 recorded as C4 E4; REC again, D3 F3 played; a SAVE made around the recording is
    // taken back (or brought again), which leaves the sequence being recorded as it was: REC
    // stays lit on the screen, G3 is recorded after D3 F3, REC stores 0, +3, +5, and UNDO of
    // that brings back 0, +4.
    using Steps = std::vector<std::pair<int, int>>;
    const Steps firstRecording { { 0, 0 }, { 4, 0 } };
    const auto save = [] (RecordingRig& r, const char* name) {
        const auto file = juce::File (getUserPatchesFolder()).getChildFile (name);
        ASSERT_EQ (r.editor->patchCommands.savePresetChosen (file), PatchCommands::SaveResult::saved);
        pumpMessages (100);
    };
    const auto dragCutoff = [] (RecordingRig& r) {
        auto& knob = r.editor->moduleView.frontPanel->vcfCutoffKnob;
        const auto before = plainValue (r.processor, "vcfcutoff");
        dragVertically (knob, knob.getLocalBounds().getCentre().toFloat(), { -15.0f, -30.0f });
        ASSERT_TRUE (pumpUntil ([&] { return plainValue (r.processor, "vcfcutoff") != before; }));
    };

    const struct
    {
        const char* name;
        std::function<void (RecordingRig&)> beforeRec, during;
    } cases[] = {
        { "SAVE during the recording, UNDO", {}, [&] (RecordingRig& r) { save (r, "Mid"); r.undo(); } },
        { "SAVE during the recording, UNDO, REDO", {},
          [&] (RecordingRig& r) { save (r, "Mid"); r.undo(); pumpMessages (100); r.redo(); } },
        { "SAVE just before REC, UNDO during the recording", [&] (RecordingRig& r) { save (r, "Pre"); },
          [] (RecordingRig& r) { r.undo(); } },
        { "a knob, then SAVE, then the UNDO meant for the knob", {},
          [&] (RecordingRig& r) { dragCutoff (r); save (r, "Mid"); r.undo(); } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        RecordingRig r;
        ASSERT_TRUE (waitForFiles (r.editor->patchBrowser.presetList, factoryPatchesPerFolder));
        auto& rec = r.left().seq1RecButton;
        const auto dark = brightnessOnScreen (rec);
        r.record ({ 60, 64 });

        if (c.beforeRec)
            c.beforeRec (r);

        ASSERT_TRUE (r.recordAfterRec());
        const auto lit = brightnessOnScreen (rec);
        ASSERT_GT (lit, dark + 0.1f);

        c.during (r);
        pumpMessages (settleMs);
        EXPECT_EQ (r.processor.getRecordingSequence(), 0) << "the recording goes on";
        const auto shown = brightnessOnScreen (rec);
        EXPECT_GT (shown, (lit + dark) / 2.0f) << "REC on the screen: dark " << dark << ", lit " << lit << ", now " << shown;
        EXPECT_EQ (savedSequence1 (r.processor), firstRecording) << "saved meanwhile";

        r.play (55);

        // A dark REC would start a recording of its own.
        if (r.processor.getRecordingSequence() == 0)
        {
            click (rec);
            ASSERT_TRUE (pumpUntil ([&] { return r.processor.getRecordingSequence() == -1; }));
        }

        pumpMessages (settleMs);
        EXPECT_EQ (savedSequence1 (r.processor), (Steps { { 0, 0 }, { 3, 0 }, { 5, 0 } })) << "the recording, stored";

        r.undo();
        pumpMessages (settleMs);
        EXPECT_EQ (savedSequence1 (r.processor), firstRecording) << "UNDO of the recording";
    }
}
