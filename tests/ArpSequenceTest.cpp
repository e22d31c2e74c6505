// Step sequences: recording through the processor's editor interface, the XML forms with
// their checks on load, and the round trips through the host state and a patch file.

#include "ArpRig.h"
#include "PersistenceTestSupport.h"

#include <thread>

using vym::test::ArpRig;
using vym::test::notesElement;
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
    // On the message thread and on a host's own thread: a save carries the steps recorded so
    // far but neither ends nor stores the recording, nor touches the undo history.
    for (const bool otherThread : { false, true })
    {
        SCOPED_TRACE (otherThread ? "another thread" : "message thread");
        Recording rig;
        rig.press (60);
        rig.press (67);
        rig.p.deliverArpReports();
        rig.press (62);

        // The editor has switched recording off; the stored copy waits for the report timer.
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

        EXPECT_FALSE (rig.p.parameters.state.getChildWithName ("SEQUENCES").getChildWithName ("arpSeq0").isValid());
        EXPECT_EQ (rig.p.undoManager.canUndo(), undoable);
        EXPECT_EQ (rig.p.parameters.getParameter ("arpMode")->getValue(), mode);

        const auto saved = juce::AudioProcessor::getXmlFromBinary (chunk.getData(), static_cast<int> (chunk.getSize()));
        ASSERT_NE (saved, nullptr);
        const auto* sequence = saved->getChildByName ("SEQUENCES")->getChildByName ("arpSeq0");
        ASSERT_NE (sequence, nullptr);
        EXPECT_EQ (sequence->getNumChildElements(), otherThread ? 2 : 3) << "another thread sees the last report";

        ASSERT_TRUE (patchWritten);
        const auto written = juce::parseXML (patch);
        patch.deleteFile();
        ASSERT_NE (written, nullptr);
        EXPECT_EQ (written->getChildByName ("parameter_data")->getChildByName ("arpSeq1Notes")->getNumChildElements(), otherThread ? 2 : 3);

        // The report timer stores the recording afterwards, as it would have without the save.
        rig.p.deliverArpReports();
        EXPECT_TRUE (rig.p.parameters.state.getChildWithName ("SEQUENCES").getChildWithName ("arpSeq0").isValid());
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
