// Step sequences: recording through the processor's editor interface, the XML forms with
// their checks on load, and the round trips through the host state and a patch file.

#include "ArpRig.h"
#include "FactoryData.h"
#include "PersistenceTestSupport.h"
#include "PhraseRender.h"

#include <array>
#include <functional>
#include <optional>
#include <thread>

using vym::test::ArpRig;
using vym::test::notesElement;
using vym::test::ScratchFolder;
using vym::test::setPlainValue;

namespace
{
    std::vector<std::pair<int, int>> pitchesAndTypes (const std::vector<ArpStep>& steps)
    {
        std::vector<std::pair<int, int>> list;
        for (const auto& s : steps)
            list.push_back ({ s.pitch, s.type });
        return list;
    }

    struct Recording : ArpRig
    {
        Recording()
        {
            p.editorOpen = true;
            p.selectArpSequence (0, 1, true, false);
            run (1);
        }

        void press (int note)
        {
            key (note);
            run (1);
            key (note, false);
            run (1);
        }

        void rest() { p.recordArpRest(); run (1); }
        void tie() { p.recordArpTie(); run (1); }
    };
}

TEST (ArpSequence, RecordsNotesRelativeToTheFirstWithRestsAndTies)
{
    Recording rig;
    std::vector<int> positions;

    rig.press (60);
    positions.push_back (rig.p.sequencePosition[0]);
    rig.press (64);
    positions.push_back (rig.p.sequencePosition[0]);
    rig.rest();
    positions.push_back (rig.p.sequencePosition[0]);
    rig.tie();   // after a rest: not recorded
    rig.press (55);
    positions.push_back (rig.p.sequencePosition[0]);

    const auto& recorded = rig.p.arpeggiator.getSequence (0);
    const std::vector<std::pair<int, int>> expected { { 0, 0 }, { 4, 0 }, { -1, 1 }, { -5, 0 } };
    EXPECT_EQ (pitchesAndTypes (recorded.getSteps()), expected);
    EXPECT_EQ (positions, (std::vector<int> { 1, 2, 3, 4 }));
    EXPECT_EQ (rig.p.arpeggiator.startNote, 60);
    EXPECT_EQ (rig.p.voice->currentNote, -1) << "the recorded note was heard and released";
}

TEST (ArpSequence, ATieRightAfterTheStartIsNotRecorded)
{
    Recording rig;
    rig.tie();
    rig.press (62);
    rig.tie();
    rig.tie();
    EXPECT_EQ (pitchesAndTypes (rig.p.arpeggiator.getSequence (0).getSteps()),
               (std::vector<std::pair<int, int>> { { 0, 0 }, { -2, 2 }, { -2, 2 } }));
}

TEST (ArpSequence, TheThirtySecondStepEndsAndStoresTheRecording)
{
    Recording rig;

    for (int i = 0; i < 32; ++i)
        rig.press (48 + i % 12);

    EXPECT_EQ (rig.p.sequencePosition[0], -1);
    rig.press (70);
    EXPECT_EQ (rig.p.arpeggiator.getSequence (0).size(), 32) << "the 33rd key is not recorded";

    rig.p.deliverArpReports();   // the message thread ends the recording ...
    rig.run (1);                 // ... the audio thread stops it ...
    rig.p.deliverArpReports();   // ... and the message thread stores it

    EXPECT_TRUE (rig.p.sequenceFinished[0]);
    EXPECT_EQ (rig.p.getRecordingSequence(), -1);
    EXPECT_EQ (rig.p.parameters.getRawParameterValue ("arpMode")->load(), 6.0f);
    EXPECT_EQ (rig.p.parameters.getRawParameterValue ("arpState")->load(), 1.0f);
    const auto stored = rig.p.parameters.state.getChildWithName ("SEQUENCES").getChildWithName ("arpSeq0");
    EXPECT_EQ (stored.getNumChildren(), 32);

    rig.run (1);
    EXPECT_FALSE (rig.p.arpeggiator.isRecording());
    EXPECT_EQ (rig.p.arpeggiator.mode, 6);
}

TEST (ArpSequence, SwitchingOffCommitsButAPatchChangeDropsTheRecording)
{
    // Three steps before REC, two recorded: switched off, the two are the sequence; a patch
    // change brings back the three, in the store and in the arpeggiator, and stores nothing.
    const auto before = notesElement ("arpSeq0", { { 0, 90, 1, 0, 0 }, ArpSequence::restStep(), { 5, 80, 1, 0, 0 } });

    for (bool commit : { true, false })
    {
        SCOPED_TRACE (commit ? "REC switched off" : "a patch change");
        ArpRig rig;
        rig.p.sequenceStore.loadSequences (0, before);
        rig.run (1);
        const auto held = rig.p.sequenceStore.getSteps (0);
        ASSERT_EQ (held.size(), 3u);

        rig.p.selectArpSequence (0, 1, true, false);
        rig.run (1);
        for (const int note : { 60, 67 })
        {
            rig.key (note);
            rig.run (1);
            rig.key (note, false);
            rig.run (1);
        }
        rig.p.deliverArpReports();
        ASSERT_EQ (rig.p.sequenceStore.getSteps (0).size(), 2u) << "the store follows the recording";

        if (commit)
            rig.p.selectArpSequence (0, 0, true, false);
        else
            rig.p.updateArpSequenceChoice();

        rig.run (1);
        rig.p.deliverArpReports();
        rig.run (1);
        rig.p.deliverArpReports();

        const auto stored = rig.p.parameters.state.getChildWithName ("SEQUENCES").getChildWithName ("arpSeq0");
        EXPECT_EQ (stored.isValid(), commit);
        EXPECT_EQ (rig.p.sequenceStore.getSteps (0).size(), commit ? 2u : 3u);
        EXPECT_EQ (rig.p.arpeggiator.getSequence (0).size(), commit ? 2 : 3);
        EXPECT_FALSE (rig.p.arpeggiator.isRecording());

        if (! commit)
        {
            EXPECT_EQ (rig.p.sequenceStore.getSteps (0), held);
        }
    }
}

TEST (ArpSequence, SavingCopiesTheLatestStepsAndChangesNothing)
{
    // On the message thread and on a host's own thread, right after REC ended the recording: a
    // save carries the take, stored at REC, and changes nothing, the undo history included.
    for (const bool otherThread : { false, true })
    {
        SCOPED_TRACE (otherThread ? "another thread" : "message thread");
        Recording rig;
        rig.press (60);
        rig.press (67);
        rig.p.deliverArpReports();
        rig.press (62);

        // The editor has switched recording off: the take is stored at once.
        rig.p.selectArpSequence (0, 0, true, false);
        rig.run (1);
        const auto undoable = rig.p.undoManager.canUndo();
        const auto mode = rig.p.parameters.getParameter ("arpMode")->getValue();

        juce::MemoryBlock chunk;
        const auto patch = juce::File::createTempFile (".xml");
        bool patchWritten = false;
        const auto save = [&] {
            rig.p.getStateInformation (chunk);
            patchWritten = rig.p.savePatchFile (patch);
        };

        if (otherThread)
            std::thread (save).join();
        else
            save();

        EXPECT_TRUE (rig.p.parameters.state.getChildWithName ("SEQUENCES").getChildWithName ("arpSeq0").isValid());
        EXPECT_TRUE (undoable);
        EXPECT_EQ (rig.p.undoManager.canUndo(), undoable);
        EXPECT_EQ (rig.p.parameters.getParameter ("arpMode")->getValue(), mode);

        const auto saved = juce::AudioProcessor::getXmlFromBinary (chunk.getData(), static_cast<int> (chunk.getSize()));
        ASSERT_NE (saved, nullptr);
        const auto* sequence = saved->getChildByName ("SEQUENCES")->getChildByName ("arpSeq0");
        ASSERT_NE (sequence, nullptr);
        EXPECT_EQ (sequence->getNumChildElements(), 3);

        ASSERT_TRUE (patchWritten);
        const auto written = juce::parseXML (patch);
        patch.deleteFile();
        ASSERT_NE (written, nullptr);
        EXPECT_EQ (written->getChildByName ("parameter_data")->getChildByName ("arpSeq1Notes")->getNumChildElements(), 3);

        rig.p.deliverArpReports();
        EXPECT_EQ (rig.p.sequenceStore.getSteps (0).size(), 3u);
    }
}

TEST (ArpSequence, XmlFormsAndChecksOnLoad)
{
    ArpSequence empty (1);
    const auto emptyXml = empty.toXml();
    EXPECT_EQ (emptyXml->getTagName(), "arpSeq2Notes");
    EXPECT_EQ (emptyXml->getNumChildElements(), 0);

    const auto xml = juce::parseXML (
        "<arpSeq1Notes>"
        "<note0 type='0' offset='3' channel='2' velocity='90' pitch='4'/>"   // any attribute order
        "<step pitch='-300' velocity='0' channel='0' offset='-5' type='0'/>"  // any name; out of range
        "<x pitch='1' velocity='500' channel='40' offset='0' type='7'/>"      // unknown type: skipped
        "<y type='1' pitch='9'/><z type='2'/><w pitch='x' velocity='64' type='0'/>"
        "</arpSeq1Notes>");
    ArpSequence loaded (0);
    loaded.loadFromXml (*xml);

    const std::vector<ArpStep> expected { { 4, 90, 2, 3, 0 }, { -127, 1, 1, 0, 0 }, ArpSequence::restStep(),
                                          ArpSequence::tieStep(), { 0, 64, 1, 0, 0 } };
    EXPECT_EQ (loaded.getSteps(), expected);

    juce::XmlElement many ("arpSeq1Notes");
    for (int i = 0; i < 40; ++i)
        many.createNewChildElement ("note")->setAttribute ("type", 1);
    loaded.loadFromXml (many);
    EXPECT_EQ (loaded.size(), ArpSequence::maxSteps);

    // Written and read back: the same steps.
    loaded.setSteps (expected.data(), static_cast<int32_t> (expected.size()));
    ArpSequence again (0);
    again.loadFromXml (*loaded.toXml());
    EXPECT_EQ (again.getSteps(), expected);
    EXPECT_EQ (loaded.toValueTree().getChild (1).getType().toString(), "note1");
}

TEST (ArpSequence, SurvivesHostStateAndPatchRoundTrips)
{
    Recording rig;
    rig.press (62);
    rig.rest();
    rig.press (65);
    rig.p.selectArpSequence (0, 0, true, false);
    rig.run (1);
    rig.p.deliverArpReports();
    rig.run (1);
    const auto recorded = rig.p.arpeggiator.getSequence (0).getSteps();
    ASSERT_EQ (recorded.size(), 3u);

    juce::MemoryBlock chunk;
    rig.p.getStateInformation (chunk);
    const auto patch = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("seq", ".xml");
    ASSERT_TRUE (rig.p.savePatchFile (patch));

    ArpRig restored;
    restored.p.setStateInformation (chunk.getData(), static_cast<int> (chunk.getSize()));
    restored.run (1);
    EXPECT_EQ (restored.p.arpeggiator.getSequence (0).getSteps(), recorded);
    EXPECT_EQ (restored.p.arpeggiator.startNote, 62);
    EXPECT_EQ (restored.p.arpeggiator.mode, 6);

    ArpRig fromPatch;
    ASSERT_TRUE (fromPatch.p.loadPatchFile (patch));
    fromPatch.run (1);
    EXPECT_EQ (fromPatch.p.arpeggiator.getSequence (0).getSteps(), recorded);
    patch.deleteFile();
}

TEST (ArpSequence, AStateRestoredAfterAnotherBringsBackItsOwnSequences)
{
    // One instance restores a project whose Sequence 1 is 0, +7, +12, +7, then one saved by a
    // fresh instance (MODE Sequence 1, STATE On): held C3 then plays C3 alone, the sequences hold
    // no steps, and the second project is saved again as it came.
    const auto chunkOf = [] (const std::function<void (WyxAudioProcessor&)>& prepare)
    {
        WyxAudioProcessor project { false };
        setPlainValue (project, "arpMode", 6.0f);
        setPlainValue (project, "arpState", 1.0f);
        prepare (project);
        juce::MemoryBlock chunk;
        project.getStateInformation (chunk);
        return chunk;
    };
    const auto xmlOf = [] (const juce::MemoryBlock& chunk) { return juce::AudioProcessor::getXmlFromBinary (chunk.getData(), static_cast<int> (chunk.getSize())); };
    const auto walk = notesElement ("x", { { 0, 100, 1, 0, 0 }, { 7, 100, 1, 0, 0 }, { 12, 100, 1, 0, 0 }, { 7, 100, 1, 0, 0 } });
    const auto first = chunkOf ([&] (WyxAudioProcessor& p) {
        p.sequenceStore.loadSequences (0, walk);
        p.sequenceStore.loadSequences (1, walk);
        p.sequenceStore.setStartNote (55);
    });

    const struct
    {
        const char* name;
        juce::MemoryBlock second;
        size_t secondSequenceSteps;
    } cases[] = {
        { "saved by a fresh instance", chunkOf ([] (WyxAudioProcessor&) {}), 0 },
        { "with Sequence 2 alone", chunkOf ([] (WyxAudioProcessor& p) {
              p.sequenceStore.loadSequences (1, notesElement ("x", { { 0, 90, 1, 0, 0 }, { 3, 90, 1, 0, 0 } }));
          }), 2 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto secondXml = xmlOf (c.second);
        ASSERT_NE (secondXml, nullptr);
        ASSERT_EQ (secondXml->getChildByName ("SEQUENCES")->getChildByName ("arpSeq0"), nullptr);

        ArpRig rig;
        for (const auto* chunk : { &first, &c.second })
        {
            rig.p.setStateInformation (chunk->getData(), static_cast<int> (chunk->getSize()));
            rig.run (1);
            rig.p.deliverArpReports();
        }

        EXPECT_EQ (rig.p.sequenceStore.getStepCount (0), 0) << "STEP of Sequence 1";
        EXPECT_EQ (static_cast<size_t> (rig.p.sequenceStore.getStepCount (1)), c.secondSequenceSteps) << "STEP of Sequence 2";
        EXPECT_EQ (rig.p.sequenceStore.getStartNote(), SequenceStore::defaultStartNote);

        juce::MemoryBlock saved;
        rig.p.getStateInformation (saved);
        const auto savedXml = xmlOf (saved);
        ASSERT_NE (savedXml, nullptr);
        EXPECT_TRUE (savedXml->isEquivalentTo (secondXml.get(), false)) << "saved again: " << savedXml->toString (juce::XmlElement::TextFormat().singleLine());

        rig.key (48);
        rig.run (4 * 12000 + 1000);
        EXPECT_EQ (rig.pitches(), std::vector<int> (rig.fired.size(), 48)) << "held C3 plays C3 alone";
        EXPECT_GE (rig.fired.size(), 4u);
        rig.p.deliverArpReports();
        EXPECT_EQ (rig.p.sequenceStore.getStepCount (0), 0) << "after playing";
    }
}

namespace
{
    using Steps = std::vector<std::pair<int, int>>;

    /** The steps of an element's children; nullopt for no element. */
    std::optional<Steps> stepsOf (const juce::XmlElement* element)
    {
        if (element == nullptr)
            return std::nullopt;

        Steps steps;
        for (const auto* step : element->getChildIterator())
            steps.push_back ({ step->getIntAttribute ("pitch"), step->getIntAttribute ("type") });
        return steps;
    }

    /** What a host save holds: each sequence (nullopt when absent) and the start note. */
    struct SavedState
    {
        std::array<std::optional<Steps>, 2> sequences;
        int startNote = -1;
    };

    SavedState hostSave (WyxAudioProcessor& p)
    {
        juce::MemoryBlock chunk;
        p.getStateInformation (chunk);
        const auto xml = juce::AudioProcessor::getXmlFromBinary (chunk.getData(), static_cast<int> (chunk.getSize()));
        const auto* sequences = xml != nullptr ? xml->getChildByName ("SEQUENCES") : nullptr;

        if (sequences == nullptr)
            return {};

        return { { stepsOf (sequences->getChildByName ("arpSeq0")), stepsOf (sequences->getChildByName ("arpSeq1")) },
                 sequences->getIntAttribute ("startNote", SequenceStore::defaultStartNote) };
    }

    /** A project holding the given sequences (none where nullptr) and start note. */
    juce::MemoryBlock projectWith (const juce::XmlElement* first, const juce::XmlElement* second, int startNote)
    {
        WyxAudioProcessor project { false };

        if (first != nullptr)
            project.sequenceStore.loadSequences (0, *first);
        if (second != nullptr)
            project.sequenceStore.loadSequences (1, *second);

        project.sequenceStore.setStartNote (startNote);
        juce::MemoryBlock chunk;
        project.getStateInformation (chunk);
        return chunk;
    }

    struct Session : ArpRig
    {
        Session() { p.editorOpen = true; }

        void press (int note)
        {
            key (note);
            run (1);
            key (note, false);
            run (1);
        }

        /** The report timer's tick with an audio block before and after it. */
        void settle()
        {
            run (1);
            p.deliverArpReports();
            run (1);
            p.deliverArpReports();
        }

        void rec (int sequence, bool on) { p.selectArpSequence (sequence, on ? 1 : 0, true, false); }

        void record (int sequence, std::initializer_list<int> notes)
        {
            rec (sequence, true);
            run (1);
            for (const int note : notes)
                press (note);
            rec (sequence, false);
            settle();
        }

        void undo() { p.stepThroughHistory ([this] { p.undoManager.undo(); }); }
        void redo() { p.stepThroughHistory ([this] { p.undoManager.redo(); }); }
    };
}

TEST (ArpSequence, RecPressedAgainBeforeTheFinishedRecordingIsStoredKeepsItWholeAndStartsEmpty)
{
    // Sequence 1 = 0, +4; REC, D3 F3 G3, REC twice with no report tick in between, A3 B3, REC.
    // However the two presses reach the audio thread, the first recording is stored as it
    // ended, the second starts empty and goes on, and UNDO takes them back one at a time.
    const struct
    {
        const char* name;
        bool blockBetweenThePresses, blockBeforeTheTick;
    } cases[] = {
        { "both presses reach the audio thread in one block", false, true },
        { "the recording ended on the audio thread before the second press", true, false },
        { "neither reached the audio thread before the tick", false, false },
        { "each press in a block of its own", true, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        Session s;
        s.record (0, { 60, 64 });
        ASSERT_EQ (hostSave (s.p).sequences[0], (Steps { { 0, 0 }, { 4, 0 } }));

        s.rec (0, true);
        s.run (1);
        for (const int note : { 50, 53, 55 })
            s.press (note);
        s.p.deliverArpReports();

        s.rec (0, false);
        if (c.blockBetweenThePresses)
            s.run (1);
        s.rec (0, true);
        if (c.blockBeforeTheTick)
            s.run (1);
        s.p.deliverArpReports();
        s.settle();

        EXPECT_EQ (s.p.getRecordingSequence(), 0) << "the second recording goes on";
        EXPECT_EQ (hostSave (s.p).sequences[0], (Steps { { 0, 0 }, { 3, 0 }, { 5, 0 } })) << "saved meanwhile: the first recording";
        EXPECT_EQ (hostSave (s.p).startNote, 50);

        for (const int note : { 57, 59 })
            s.press (note);
        s.rec (0, false);
        s.settle();

        EXPECT_EQ (s.p.getRecordingSequence(), -1);
        EXPECT_EQ (hostSave (s.p).sequences[0], (Steps { { 0, 0 }, { 2, 0 } })) << "the second recording";
        EXPECT_EQ (pitchesAndTypes (s.p.arpeggiator.getSequence (0).getSteps()), (Steps { { 0, 0 }, { 2, 0 } }));
        EXPECT_EQ (hostSave (s.p).startNote, 57);

        s.undo();
        s.settle();
        EXPECT_EQ (hostSave (s.p).sequences[0], (Steps { { 0, 0 }, { 3, 0 }, { 5, 0 } })) << "UNDO: the first recording";
        EXPECT_EQ (pitchesAndTypes (s.p.arpeggiator.getSequence (0).getSteps()), (Steps { { 0, 0 }, { 3, 0 }, { 5, 0 } }));

        s.undo();
        s.settle();
        EXPECT_EQ (hostSave (s.p).sequences[0], (Steps { { 0, 0 }, { 4, 0 } })) << "UNDO again: the one before";
    }
}

TEST (ArpSequence, SavesDuringARecordingHoldEverySequenceAsItWasBeforeRec)
{
    // D3 F3 recorded over what the project holds, then the host saves, or SAVE writes a patch
    // and reads it back: both sequences and the start note are saved as they were before REC,
    // the one not being recorded stays as it is, and the recording goes on.
    const auto walk = notesElement ("x", { { 0, 100, 1, 0, 0 }, { 7, 100, 1, 0, 0 }, { 12, 100, 1, 0, 0 } });
    const auto bass = notesElement ("x", { { 0, 90, 1, 0, 0 }, ArpSequence::restStep(), { -5, 90, 1, 0, 0 } });
    const Steps walkSteps { { 0, 0 }, { 7, 0 }, { 12, 0 } };
    const Steps bassSteps { { 0, 0 }, { -1, 1 }, { -5, 0 } };

    const struct
    {
        const char* name;
        const juce::XmlElement *first, *second;
        int recorded;
        bool patch;
    } cases[] = {
        { "Sequence 1 recorded, the host saves", &walk, &bass, 0, false },
        { "Sequence 1 recorded, SAVE", &walk, &bass, 0, true },
        { "Sequence 2 recorded, SAVE", &walk, &bass, 1, true },
        { "the first recording of Sequence 1, the host saves", nullptr, &bass, 0, false },
        { "Sequence 2 recorded while Sequence 1 is absent, the host saves", nullptr, &bass, 1, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        Session s;
        const auto project = projectWith (c.first, c.second, 55);
        s.p.setStateInformation (project.getData(), static_cast<int> (project.getSize()));
        s.settle();
        const auto before = hostSave (s.p);
        ASSERT_EQ (before.sequences[1], bassSteps);
        ASSERT_EQ (before.startNote, 55);

        s.rec (c.recorded, true);
        s.run (1);
        s.press (50);
        s.press (53);
        s.p.deliverArpReports();
        ASSERT_EQ (s.p.sequenceStore.getStepCount (c.recorded), 2) << "the store follows the recording";

        if (c.patch)
        {
            ScratchFolder folder;
            const auto file = folder.file ("Mid.xml");
            ASSERT_TRUE (s.p.savePatchAs (file).wasOk());
            const auto written = juce::parseXML (file);
            ASSERT_NE (written, nullptr);
            const auto* data = written->getChildByName ("parameter_data");
            EXPECT_EQ (stepsOf (data->getChildByName ("arpSeq1Notes")), before.sequences[0].value_or (Steps {})) << "the patch's Sequence 1";
            EXPECT_EQ (stepsOf (data->getChildByName ("arpSeq2Notes")), before.sequences[1].value_or (Steps {})) << "the patch's Sequence 2";
            s.settle();
            const auto other = 1 - c.recorded;
            EXPECT_EQ (pitchesAndTypes (s.p.sequenceStore.getSteps (other)), before.sequences[static_cast<size_t> (other)].value_or (Steps {}))
                << "the sequence not recorded, read back";
        }
        else
        {
            const auto saved = hostSave (s.p);
            EXPECT_EQ (saved.sequences[0], before.sequences[0]) << "the saved Sequence 1";
            EXPECT_EQ (saved.sequences[1], before.sequences[1]) << "the saved Sequence 2";
            EXPECT_EQ (saved.startNote, 55);
        }

        EXPECT_EQ (s.p.getRecordingSequence(), c.recorded) << "the recording goes on";
        s.press (55);
        s.rec (c.recorded, false);
        s.settle();
        EXPECT_EQ (hostSave (s.p).sequences[static_cast<size_t> (c.recorded)], (Steps { { 0, 0 }, { 3, 0 }, { 5, 0 } }));
    }
}

TEST (ArpSequence, ARecordingEndedUnkeptPutsBackTheStartNoteOfBeforeRec)
{
    // Sequence 1 recorded from C4 (start note 60); REC again and D3 played, which moves the start
    // note on the audio thread; then, before the report timer has run, INIT or UNDO of the
    // recording ends it unkept. From the timer's next tick on, with no audio block between, the
    // start note is 60 again: in the store, in a save, and in the arpeggiator after the block.
    const struct
    {
        const char* name;
        std::function<void (Session&)> end;
    } cases[] = {
        { "INIT", [] (Session& s) { s.p.initialisePatch(); } },
        { "UNDO of the sequence", [] (Session& s) { s.undo(); } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        Session s;
        s.record (0, { 60, 64 });
        ASSERT_EQ (hostSave (s.p).startNote, 60);

        s.rec (0, true);
        s.run (1);
        s.press (50);
        ASSERT_EQ (s.p.arpeggiator.getPublishedStartNote().note, 50);

        c.end (s);
        ASSERT_EQ (s.p.getRecordingSequence(), -1);
        s.p.deliverArpReports();
        EXPECT_EQ (s.p.sequenceStore.getStartNote(), 60);
        EXPECT_EQ (hostSave (s.p).startNote, 60);

        s.settle();
        EXPECT_EQ (s.p.arpeggiator.startNote, 60);
        EXPECT_EQ (hostSave (s.p).startNote, 60);
    }
}

TEST (ArpSequence, ATransportStartDuringARecordingLeavesTheKeyHeldForItSounding)
{
    // DAW START, Up: C3 played while the host plays (the pattern's steps are C3), the host
    // stopped. REC, C3 pressed for the recording and held, then the host starts again: C3
    // sounds on at its level.
    Session s;
    for (const auto& [id, plain] : vym::test::steadySaw())
        s.set (id, plain);
    s.set ("arpSyncRate", 9.0f);
    s.set ("arpMode", 1.0f);
    s.set ("arpState", 3.0f);
    s.run (4800);

    s.playHost (0);
    s.key (48);
    s.run (12000);
    s.key (48, false);
    s.run (4800);
    s.stopHost();
    s.run (4800);
    ASSERT_FALSE (s.fired.empty());
    ASSERT_EQ (s.fired.back().pitch, 48);

    s.rec (0, true);
    s.run (1);
    s.key (48);
    s.run (4800);
    const auto window = static_cast<size_t> (2400);
    const double held = vym::test::rms (s.output, s.output.size() - window);
    ASSERT_GT (held, 1.0e-3) << "the key held for the recording sounds";

    s.playHost (0);
    s.run (12000);
    const double after = vym::test::rms (s.output, s.output.size() - window);
    EXPECT_NEAR (juce::Decibels::gainToDecibels (after), juce::Decibels::gainToDecibels (held), 1.0) << "C3 still held, 0.2 s after the start";
    EXPECT_EQ (s.p.getRecordingSequence(), 0);
}

namespace
{
    // Every way a recording ends, with the keys down at its end, in ON, HOLD and DAW START (the
    // transport stopped). Sequence 1 = 0, +4 and MODE Up before REC; D3 F3 G3 recorded (0, +3,
    // +5). What comes right after REC (a restore, a load, UNDO...) comes before the report tick.
    constexpr int stepLength = 6000;   // "1/16" at 48000 Hz and 120 BPM
    const Steps beforeSteps { { 0, 0 }, { 4, 0 } };
    const Steps takeSteps { { 0, 0 }, { 3, 0 }, { 5, 0 } };

    /** What the state holds: each sequence (absent and empty alike: no steps), MODE and STATE. */
    struct Stored
    {
        Steps first, second;
        int mode = 0, state = 0;
        bool operator== (const Stored&) const = default;
    };

    std::ostream& operator<< (std::ostream& out, const Stored& s)
    {
        const auto steps = [&out] (const Steps& list) {
            for (const auto& [pitch, type] : list)
                out << (type == 0 ? juce::String (pitch) : juce::String ("r")) << ' ';
        };
        out << "Sequence 1 ";
        steps (s.first);
        out << "| Sequence 2 ";
        steps (s.second);
        return out << "| MODE " << s.mode << " STATE " << s.state;
    }

    Stored storedIn (const juce::MemoryBlock& chunk)
    {
        const auto xml = juce::AudioProcessor::getXmlFromBinary (chunk.getData(), static_cast<int> (chunk.getSize()));
        const auto* sequences = xml != nullptr ? xml->getChildByName ("SEQUENCES") : nullptr;
        const auto value = [&xml] (const char* id) {
            for (const auto* child : xml->getChildWithTagNameIterator ("PARAM"))
                if (child->getStringAttribute ("id") == id)
                    return juce::roundToInt (child->getDoubleAttribute ("value"));
            return -1;
        };

        if (sequences == nullptr)
            return {};

        return { stepsOf (sequences->getChildByName ("arpSeq0")).value_or (Steps {}),
                 stepsOf (sequences->getChildByName ("arpSeq1")).value_or (Steps {}), value ("arpMode"), value ("arpState") };
    }

    Stored storedNow (WyxAudioProcessor& p)
    {
        juce::MemoryBlock chunk;
        p.getStateInformation (chunk);
        return storedIn (chunk);
    }

    /** A patch of the steady saw with MODE Play, STATE OFF and no steps in either sequence. */
    void writePlainPatch (const juce::File& file)
    {
        Session source;
        for (const auto& [id, value] : vym::test::steadySaw ({ { "arpMode", 0.0f }, { "arpState", 0.0f } }))
            source.set (id, value);
        source.settle();
        ASSERT_TRUE (source.p.savePatchFile (file).wasOk());
    }

    /** Saves the project and restores it: the history starts here. Returns the project. */
    juce::MemoryBlock startHistoryHere (Session& s)
    {
        juce::MemoryBlock project;
        s.p.getStateInformation (project);
        s.p.setStateInformation (project.getData(), static_cast<int> (project.getSize()));
        s.settle();
        return project;
    }

    /** From the state at position current of the history, UNDO back to the oldest state it
        holds, then REDO to the newest, checking each state on the way. */
    void walkHistory (Session& s, const std::vector<Stored>& history, int current)
    {
        for (int i = current; i > 0; --i)
        {
            s.undo();
            s.settle();
            EXPECT_EQ (storedNow (s.p), history[static_cast<size_t> (i - 1)]) << "UNDO to " << i - 1;
        }
        for (size_t i = 1; i < history.size(); ++i)
        {
            s.redo();
            s.settle();
            EXPECT_EQ (storedNow (s.p), history[i]) << "REDO to " << i;
        }
    }

    enum class Keys { none, heldFromBefore, pressedDuring, chordPartlyLetGo };
    constexpr std::array keyCases { Keys::none, Keys::heldFromBefore, Keys::pressedDuring, Keys::chordPartlyLetGo };
    constexpr std::array<const char*, 4> keyNames { "no key down", "C3 held from before REC", "G3 pressed during it and held",
                                                    "C3 E3 G3 held at REC, E3 G3 let go during it" };

    /** The keys down at the end and the ones the arpeggiator holds then (HOLD latches). */
    std::vector<int> keysDownAtEnd (Keys keys)
    {
        const std::array<std::vector<int>, 4> down { std::vector<int> {}, { 48 }, { 55 }, { 48 } };
        return down[static_cast<size_t> (keys)];
    }

    /** HOLD latches the keys let go; so does DAW START while another key is down. */
    std::vector<int> heldSet (Keys keys, int state)
    {
        if (keys == Keys::chordPartlyLetGo && state != 1)
            return { 48, 52, 55 };
        return keysDownAtEnd (keys);
    }

    /** The key a sequence plays on: the latest held. */
    int transposingKey (Keys keys, int state)
    {
        const auto held = heldSet (keys, state);
        return held.empty() ? -1 : held.back();
    }

    struct Ending
    {
        const char* name;
        /** Ends the recording (REC of Sequence 1 unless it says otherwise) and does what follows. */
        std::function<void (Session&, const juce::MemoryBlock& before, const juce::File& patch)> end;
        /** The states the history holds, oldest first, given the one before REC and the take. */
        std::function<std::vector<Stored> (const Stored& before, const Stored& take)> history;
        /** The position of the state it leaves in the history. */
        int current;
    };

    /** The patch a load brings: MODE Play, STATE OFF, both sequences without steps. */
    Stored loadedPatch() { return { Steps {}, Steps {}, 0, 0 }; }

    const std::vector<Ending>& endings()
    {
        const auto beforeAndTake = [] (const Stored& before, const Stored& take) { return std::vector { before, take }; };
        const auto thenPatch = [] (const Stored& before, const Stored& take) { return std::vector { before, take, loadedPatch() }; };
        static const std::vector<Ending> list {
            { "its own REC", [] (Session& s, auto&, auto&) { s.rec (0, false); }, beforeAndTake, 1 },
            { "SEQ 2's REC (then SEQ 2's REC again)",
              [] (Session& s, auto&, auto&) { s.rec (1, true); s.rec (1, false); },
              [] (const Stored& before, const Stored& take) {
                  auto second = take;
                  second.mode = 7;
                  return std::vector { before, take, second };
              },
              2 },
            { "REC, then the host restores the project saved before REC",
              [] (Session& s, const juce::MemoryBlock& before, auto&) {
                  s.rec (0, false);
                  s.p.setStateInformation (before.getData(), static_cast<int> (before.getSize()));
              },
              [] (const Stored& before, const Stored&) { return std::vector { before }; }, 0 },
            { "REC, then a patch loaded",
              [] (Session& s, auto&, const juce::File& patch) {
                  s.rec (0, false);
                  s.p.updateArpSequenceChoice();
                  ASSERT_TRUE (s.p.loadNamedPatch (patch, -1));
              },
              thenPatch, 2 },
            { "REC, then NEXT",
              [] (Session& s, auto&, const juce::File& patch) {
                  s.rec (0, false);
                  s.p.updateArpSequenceChoice();
                  ASSERT_TRUE (s.p.loadNamedPatch (patch, 1));
              },
              thenPatch, 2 },
            { "REC, then INIT",
              [] (Session& s, auto&, auto&) {
                  const vym::test::InstalledFactory factory;
                  ASSERT_TRUE (factory.installed);
                  s.rec (0, false);
                  s.p.updateArpSequenceChoice();
                  ASSERT_TRUE (s.p.initialisePatch());
              },
              thenPatch, 2 },
            { "REC, then UNDO", [] (Session& s, auto&, auto&) { s.rec (0, false); s.undo(); }, beforeAndTake, 0 },
            { "REC, then REDO (nothing to redo)", [] (Session& s, auto&, auto&) { s.rec (0, false); s.redo(); }, beforeAndTake, 1 },
            { "REC, then the host saves",
              [] (Session& s, auto&, auto&) {
                  s.rec (0, false);
                  const auto saved = storedNow (s.p);
                  EXPECT_EQ (saved.first, takeSteps) << "saved at once: the take";
                  EXPECT_EQ (saved.mode, 6) << "saved at once: the take's MODE";
              },
              beforeAndTake, 1 },
        };
        return list;
    }

    /** The pitches the arpeggio may play with the keys it holds, in the state's MODE. */
    std::vector<int> pitchesDue (const Stored& stored, const std::vector<int>& held, int key)
    {
        if (held.empty() || stored.state == 0)
            return {};

        if (stored.mode == 6 && ! stored.first.empty())
        {
            std::vector<int> pitches;
            for (const auto& [pitch, type] : stored.first)
                pitches.push_back (key + pitch);
            return pitches;
        }

        return held;
    }

    /** Runs the given steps and checks every step fired: among the pitches due, and heard at its pitch. */
    void expectStepsHeard (Session& s, const std::vector<int>& due, int steps, const char* what)
    {
        SCOPED_TRACE (what);
        const auto firstStep = s.fired.size();
        s.run (steps * stepLength);

        if (due.empty())
        {
            EXPECT_EQ (s.fired.size(), firstStep) << "no step plays";
            const double level = vym::test::rms (s.output, s.output.size() - static_cast<size_t> (2 * stepLength));
            EXPECT_LT (juce::Decibels::gainToDecibels (level), -80.0) << "silent";
            return;
        }

        ASSERT_GE (s.fired.size() - firstStep, static_cast<size_t> (steps - 1)) << "the arpeggio plays";

        for (size_t i = firstStep; i < s.fired.size(); ++i)
        {
            const auto pitch = s.fired[i].pitch;
            EXPECT_NE (std::find (due.begin(), due.end(), pitch), due.end()) << "step " << i - firstStep << " plays " << pitch;

            const auto begin = static_cast<size_t> (s.fired[i].sample + stepLength / 4);
            if (begin + stepLength / 2 > s.output.size())
                break;

            EXPECT_NEAR (vym::test::noteHeard (s.output, begin, begin + stepLength / 2, ArpRig::rate, 1.0e-3), pitch, 0.2)
                << "step " << i - firstStep << " heard";
        }
    }

    void playEnding (const Ending& ending, Keys keys, int state, const juce::File& patch)
    {
        Session s;
        for (const auto& [id, plain] : vym::test::steadySaw ({ { "env1sustain", 0.5f }, { "env1decay", 0.01f } }))
            s.set (id, plain);
        s.set ("arpSyncRate", 9.0f);
        s.set ("arpMode", 1.0f);
        s.set ("arpState", static_cast<float> (state));
        s.p.sequenceStore.loadSequences (0, notesElement ("x", { { 0, 100, 1, 0, 0 }, { 4, 100, 1, 0, 0 } }));
        s.settle();

        const auto project = startHistoryHere (s);
        const auto before = storedNow (s.p);
        ASSERT_EQ (before, (Stored { beforeSteps, {}, 1, state }));

        if (keys == Keys::heldFromBefore)
            s.key (48);
        if (keys == Keys::chordPartlyLetGo)
            for (const int key : { 48, 52, 55 })
                s.key (key);
        s.run (3 * stepLength);

        s.rec (0, true);
        s.run (stepLength);
        if (keys == Keys::chordPartlyLetGo)
        {
            s.key (52, false);
            s.key (55, false);
            s.run (stepLength);
        }
        s.press (50);
        s.press (53);
        if (keys == Keys::pressedDuring)
            s.key (55);
        else
            s.press (55);
        s.run (stepLength);
        s.p.deliverArpReports();   // the recorded steps reach the store

        ending.end (s, project, patch);
        s.settle();

        auto take = before;
        take.first = takeSteps;
        take.mode = 6;
        const auto history = ending.history (before, take);
        const auto now = history[static_cast<size_t> (ending.current)];
        EXPECT_EQ (storedNow (s.p), now) << "stored and saved";
        EXPECT_EQ (s.p.getRecordingSequence(), -1);

        if (now.mode == 6 && keys != Keys::none)
        {
            EXPECT_EQ (s.p.sequenceStore.getStartNote(), transposingKey (keys, state)) << "the start note: the key held";
        }

        // While the keys are down, and once they are let go (HOLD plays on with its latch). With
        // STATE OFF the keys sound as plain notes in the patch's own sound, and its tail dies away.
        const auto lastTwoStepsDb = [&s] {
            return juce::Decibels::gainToDecibels (vym::test::rms (s.output, s.output.size() - static_cast<size_t> (2 * stepLength)));
        };

        if (now.state == 0)
        {
            const auto firstStep = s.fired.size();
            s.run (4 * stepLength);
            const auto heldDb = lastTwoStepsDb();
            EXPECT_EQ (s.fired.size(), firstStep) << "no step plays with STATE OFF";
            EXPECT_TRUE (keys == Keys::none ? heldDb < -80.0 : heldDb > -40.0) << heldDb << " dB: the key down sounds, nothing else";

            for (const int key : keysDownAtEnd (keys))
                s.key (key, false);
            s.run (6 * stepLength);
            EXPECT_EQ (s.fired.size(), firstStep) << "no step plays with STATE OFF";
            EXPECT_LE (lastTwoStepsDb(), keys == Keys::none ? -80.0 : heldDb - 30.0) << "after the keys are let go";
        }
        else
        {
            expectStepsHeard (s, pitchesDue (now, heldSet (keys, state), transposingKey (keys, state)), 6, "while the keys are down");

            for (const int key : keysDownAtEnd (keys))
                s.key (key, false);
            s.run (2 * stepLength);
            const auto latched = now.state == 2 ? heldSet (keys, state) : std::vector<int> {};
            expectStepsHeard (s, pitchesDue (now, latched, transposingKey (keys, state)), 4, "after the keys are let go");
        }

        walkHistory (s, history, ending.current);
    }
}

TEST (ArpSequence, WhateverEndsARecordingTheTakeIsStoredFirstAndTheKeysDownPlayOn)
{
    // The patch that a load or NEXT brings: the same sound, MODE Play, STATE OFF, no steps in
    // either sequence; INIT brings the same MODE, STATE and sequences.
    ScratchFolder folder;
    const auto patch = folder.file ("Plain.xml");
    writePlainPatch (patch);

   #if VYM_TESTS_SANITIZED
    const std::array states { 1 };
   #else
    const std::array states { 1, 2, 3 };
   #endif

    for (const auto& ending : endings())
        for (const auto keys : keyCases)
            for (const int state : states)
            {
                constexpr std::array<const char*, 4> stateNames { "OFF", "ON", "HOLD", "DAW START" };
                SCOPED_TRACE (testing::Message() << ending.name << ", " << keyNames[static_cast<size_t> (keys)] << ", STATE "
                                                 << stateNames[static_cast<size_t> (state)]);
                playEnding (ending, keys, state, patch);
            }
}

TEST (ArpSequence, ARecordingThatFilledItsSequenceIsStoredBeforeWhatFollowsIt)
{
    // The 32nd step ends a recording on the audio thread, and the message thread stores it at
    // its next report tick. What comes before that tick comes after the take, as after REC: a
    // save holds it, a load or UNDO finds it in the history before them, a host's restore loads
    // over it. Before REC: Sequence 1 = 0, +4, MODE Up, STATE OFF.
    ScratchFolder folder;
    const auto plain = folder.file ("Plain.xml");
    const auto saved = folder.file ("Saved.xml");
    writePlainPatch (plain);

    Steps full;
    for (int i = 0; i < 32; ++i)
        full.push_back ({ i % 12, 0 });

    const Stored before { beforeSteps, {}, 1, 0 };
    const Stored take { full, {}, 6, 1 };

    const struct
    {
        const char* name;
        std::function<void (Session&, const juce::MemoryBlock& project)> follow;
        std::vector<Stored> history;
        int current;
    } cases[] = {
        { "the host saves", [&] (Session& s, auto&) { EXPECT_EQ (storedNow (s.p), take) << "saved at once"; }, { before, take }, 1 },
        { "SAVE",
          [&] (Session& s, auto&) {
              ASSERT_TRUE (s.p.savePatchAs (saved).wasOk());
              const auto written = juce::parseXML (saved);
              ASSERT_NE (written, nullptr);
              EXPECT_EQ (stepsOf (written->getChildByName ("parameter_data")->getChildByName ("arpSeq1Notes")), full) << "the patch";
          },
          { before, take, take }, 2 },
        { "a patch loaded",
          [&] (Session& s, auto&) {
              s.p.updateArpSequenceChoice();
              ASSERT_TRUE (s.p.loadNamedPatch (plain, -1));
          },
          { before, take, loadedPatch() }, 2 },
        { "UNDO", [] (Session& s, auto&) { s.undo(); }, { before, take }, 0 },
        { "the host restores the project saved before REC, from a thread of its own",
          [] (Session& s, const juce::MemoryBlock& project) {
              std::thread host ([&] { s.p.setStateInformation (project.getData(), static_cast<int> (project.getSize())); });
              host.join();
          },
          { before }, 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        Session s;
        s.set ("arpMode", 1.0f);
        s.set ("arpState", 0.0f);
        s.p.sequenceStore.loadSequences (0, notesElement ("x", { { 0, 100, 1, 0, 0 }, { 4, 100, 1, 0, 0 } }));
        s.settle();

        const auto project = startHistoryHere (s);
        ASSERT_EQ (storedNow (s.p), before);

        s.rec (0, true);
        s.run (1);
        for (int i = 0; i < 32; ++i)
            s.press (48 + i % 12);
        ASSERT_EQ (s.p.sequencePosition[0], -1) << "the recording ended on the audio thread";

        c.follow (s, project);
        s.settle();
        EXPECT_EQ (storedNow (s.p), c.history[static_cast<size_t> (c.current)]) << "stored and saved";
        EXPECT_EQ (s.p.getRecordingSequence(), -1);

        walkHistory (s, c.history, c.current);
    }
}

TEST (ArpSequence, AStartNoteTheAudioThreadSetBeforeARestoreDoesNotOverwriteTheRestoredOne)
{
    // Sequence 1 playing: D3 moves the start note on the audio thread, then, before the report
    // timer has run, the host restores a project with the start note G3. G3 stands: in the
    // store, in a save, and in the arpeggiator from the next block on.
    Session s;
    s.record (0, { 60, 64 });
    const auto project = projectWith (nullptr, nullptr, 55);
    s.set ("arpState", 1.0f);
    s.run (1);

    s.press (50);
    ASSERT_EQ (s.p.arpeggiator.startNote, 50);
    s.p.setStateInformation (project.getData(), static_cast<int> (project.getSize()));

    for (int tick = 0; tick < 3; ++tick)
    {
        s.p.deliverArpReports();
        EXPECT_EQ (s.p.sequenceStore.getStartNote(), 55) << "tick " << tick;
        EXPECT_EQ (hostSave (s.p).startNote, 55) << "tick " << tick;
        s.run (1);
        EXPECT_EQ (s.p.arpeggiator.startNote, 55) << "after tick " << tick;
    }
}
