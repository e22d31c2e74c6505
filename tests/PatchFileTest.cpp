// Patch files: writing, reading, the locks, legacy ".vym" files, the default and initialise patches.

#include "FactoryData.h"
#include "PersistenceTestSupport.h"

#include "core/ParameterIDs.h"
#include "core/PatchFile.h"

#include <sys/stat.h>

namespace
{

using namespace vym::test;
namespace ID = ParameterIDs;

/** The text of a patch whose parameter data holds the given elements. */
juce::String patchText (const juce::String& parameterData, const juce::String& instrument = "VYM")
{
    // Builds the smallest patch the loader accepts: an XML declaration, a metadata element holding
    // only the instrument, and parameter_data wrapping the given elements verbatim. The
    // refused-file cases pass instruments other than the default "VYM".
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<patch><metadata><instrument>" + instrument
         + "</instrument></metadata><parameter_data>" + parameterData + "</parameter_data></patch>";
}

/** The identifiers of the host parameters a patch holds (88). */
juce::StringArray patchParameterIDs()
{
    // Starts from the voice identifiers and adds the global ones, leaving out those starting with
    // "arpSeq". The two sequence elements hold steps, not host parameter values, so they are
    // compared separately. The loop in the round-trip case asserts that 88 identifiers remain.
    juce::StringArray ids (patchVoiceParameterIDs());

    for (const auto& id : patchGlobalParameterIDs())
        if (! id.startsWith ("arpSeq"))
            ids.add (id);

    return ids;
}

// Collects only the direct children's tag names, in document order, so comparing two arrays checks
// both which elements exist and their exact order.
juce::StringArray childNames (const juce::XmlElement& element)
{
    juce::StringArray names;

    for (auto* child : element.getChildIterator())
        names.add (child->getTagName());

    return names;
}

/** Values equal to the six significant digits a patch stores. */
void expectSameValues (const std::map<juce::String, float>& expected, const std::map<juce::String, float>& actual)
{
    // The tolerance is relative, with a floor of 1 so that values near zero are compared
    // absolutely. For example, expected 12 allows 1.2e-4, while expected 0.3 or 0 allows 1e-5.
    // Using at() makes an identifier missing from either map throw and fail the case rather than
    // insert a zero.
    for (const auto& id : patchParameterIDs())
        EXPECT_NEAR (actual.at (id), expected.at (id), 1.0e-5f * std::max (1.0f, std::abs (expected.at (id)))) << id;
}

// Each case gets a new processor and its own scratch folder, which is deleted afterwards, so no
// case sees another's files or values.
class PatchFileTest : public ::testing::Test
{
protected:
    WyxAudioProcessor processor { false };
    ScratchFolder scratch;

    // Overwrites any earlier file of the same name, which lets a loop rewrite one file, such as
    // "values.xml", for every case.
    juce::File write (const juce::String& name, const juce::String& text)
    {
        const auto file = scratch.file (name);
        file.replaceWithText (text);
        return file;
    }
};

TEST_F (PatchFileTest, SavedFileHoldsTheSkeletonAndTheValuesInFileOrder)
{
    const auto file = scratch.file ("order.xml");
    ASSERT_TRUE (processor.savePatchFile (file));
    // Pins the exact header bytes: the declaration and the patch tag are separated by CRLF line
    // endings and a blank line.
    EXPECT_TRUE (file.loadFileAsString().startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<patch>\r\n"));

    const auto root = juce::parseXML (file);
    ASSERT_NE (root, nullptr);
    EXPECT_EQ (childNames (*root), juce::StringArray ({ "metadata", "parameter_data", "macro_data" }));
    EXPECT_EQ (childNames (*root->getChildByName ("metadata")),
               juce::StringArray ({ "patch_name", "patch_author", "patch_collection", "patch_notes", "category",
                                    "types", "timbres", "is_favourite", "instrument" }));
    EXPECT_EQ (root->getChildByName ("metadata")->getChildByName ("instrument")->getAllSubText(), "VYM");
    EXPECT_EQ (childNames (*root->getChildByName ("macro_data")), juce::StringArray ({ "macro1", "macro2", "macro3", "macro4" }));

    juce::StringArray expected;

    // The voice parameters are written in the reverse of the order patchVoiceParameterIDs lists
    // them, then the non-sequence globals in their listed order, and the two sequence elements
    // last.
    for (int i = patchVoiceParameterIDs().size(); --i >= 0;)
        expected.add (patchVoiceParameterIDs()[i]);

    for (const auto& id : patchGlobalParameterIDs())
        if (! id.startsWith ("arpSeq"))
            expected.add (id);

    expected.addArray ({ "arpSeq1Notes", "arpSeq2Notes" });
    // The 88 parameter elements plus the two sequence elements.
    EXPECT_EQ (expected.size(), 90);
    EXPECT_EQ (childNames (*root->getChildByName ("parameter_data")), expected);
}

TEST_F (PatchFileTest, SaveThenLoadRestoresEveryValueInAnyElementOrder)
{
    // Moving every parameter off its default ensures that a value the load failed to restore
    // cannot pass by matching the target's default.
    spreadAllValues (processor);
    // Slot 1 gets three steps, with a middle step of type 1 whose other fields are -1, so the
    // round trip is checked on more than plain notes.
    processor.sequenceStore.loadSequences (1, notesElement ("x", { { 0, 100, 1, 0, 0 }, { -1, -1, -1, -1, 1 }, { 7, 90, 2, 3, 0 } }));
    const auto saved = allPlainValues (processor);
    const auto file = scratch.file ("all.xml");
    ASSERT_TRUE (processor.savePatchFile (file));

    // The same patch with the elements of parameter_data in reverse order.
    auto reversed = juce::parseXML (file);
    auto* data = reversed->getChildByName ("parameter_data");
    juce::OwnedArray<juce::XmlElement> children;

    // Detaching with false keeps each element alive; the OwnedArray takes ownership and deletes
    // them at the end of the case.
    while (auto* child = data->getFirstChildElement())
    {
        data->removeChildElement (child, false);
        children.add (child);
    }

    // Prepending copies in first-to-last order reverses them: a,b,c becomes a, then b,a, then
    // c,b,a.
    for (auto* child : children)
        data->prependChildElement (new juce::XmlElement (*child));

    const auto reversedFile = scratch.file ("reversed.xml");
    ASSERT_TRUE (reversed->writeTo (reversedFile));

    // Both files are loaded into new processors, so a value could only match by being read from
    // the file.
    for (const auto& source : { file, reversedFile })
    {
        SCOPED_TRACE (source.getFileName());
        WyxAudioProcessor target { false };
        EXPECT_TRUE (target.loadPatchFile (source));
        EXPECT_EQ (patchParameterIDs().size(), 88);
        expectSameValues (saved, allPlainValues (target));
        EXPECT_EQ (target.sequenceStore.getSteps (1), processor.sequenceStore.getSteps (1));
    }
}

TEST_F (PatchFileTest, RefusedFilesChangeNothingButTheLoadFlag)
{
    const auto valid = patchText ("<vcfcutoff>0.123</vcfcutoff>");
    // Declares an entity whose replacement text refers to itself, then appends patchText with its
    // own XML declaration cut off, so the document has a single declaration before the DOCTYPE.
    const auto selfReferencingEntity = "<?xml version=\"1.0\"?><!DOCTYPE patch [<!ENTITY e \"&e;\">]>"
                                       + patchText ("<vcfcutoff>&e;</vcfcutoff>").fromFirstOccurrenceOf ("?>", false, false);
    const struct
    {
        const char* name;
        juce::String text;
    } cases[] = {
        { "other.txt", valid },
        { "lower-instrument.xml", patchText ("<vcfcutoff>0.123</vcfcutoff>", "vym") },
        { "space-before.xml", patchText ("<vcfcutoff>0.123</vcfcutoff>", " VYM") },
        { "space-after.xml", patchText ("<vcfcutoff>0.123</vcfcutoff>", "VYM ") },
        { "no-metadata.xml", "<patch><parameter_data><vcfcutoff>0.123</vcfcutoff></parameter_data></patch>" },
        { "no-instrument.xml", "<patch><metadata/><parameter_data><vcfcutoff>0.123</vcfcutoff></parameter_data></patch>" },
        { "no-parameter-data.xml", "<patch><metadata><instrument>VYM</instrument></metadata></patch>" },
        { "not-xml.xml", "vcfcutoff = 0.123" },
        { "truncated.xml", valid.upToFirstOccurrenceOf ("<vcfcutoff>0.1", true, false) },
        { "entity.xml", selfReferencingEntity },
        { "deep.xml", patchText (juce::String::repeatedString ("<a>", 100000) + "0.123") },
        { "instruction.xml", patchText ("<vcfcutoff>0.123</vcfcutoff><a><?" "?>></a>") },
        { "quote-in-name.xml", patchText ("<vcfcutoff>0.123</vcfcutoff><a b'c=\"1\"/><a><?" "?>></a><d e='f'/>") },
        { "lt-in-value.xml", patchText ("<vcfcutoff a=\"<\">0.123</vcfcutoff>") },
        { "open-reference.xml", patchText ("<vcfcutoff>0.123</vcfcutoff>&#x") },
        { "no-character.xml", patchText ("<vcfcutoff>0.123&#0;</vcfcutoff>") },
    };

    // Every load in this case must be refused without touching a value; the final comparison uses
    // exact equality on the whole map.
    const auto before = allPlainValues (processor);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Cleared before each load so that the following check shows this load raised the flag,
        // even though it returned false.
        processor.patchJustLoaded = false;
        EXPECT_FALSE (processor.loadPatchFile (write (c.name, c.text)));
        EXPECT_TRUE (processor.patchJustLoaded.load());
    }

    // The trailing 0xC3 is a UTF-8 lead byte with no continuation byte after it, so the file is
    // not valid UTF-8. Subtracting one from sizeof drops the terminating null.
    const char notUtf8[] = "<patch><metadata><instrument>VYM</instrument></metadata><parameter_data><vcfcutoff>0.123\xc3</vcfcutoff></parameter_data></patch>";
    const auto notText = scratch.file ("not-utf8.xml");
    notText.replaceWithData (notUtf8, sizeof (notUtf8) - 1);
    EXPECT_FALSE (processor.loadPatchFile (notText));

    // An empty File, a path that does not exist and a folder.
    for (const auto& missing : { juce::File(), scratch.file ("missing.xml"), scratch.folder })
    {
        processor.patchJustLoaded = false;
        EXPECT_FALSE (processor.loadPatchFile (missing));
        EXPECT_TRUE (processor.patchJustLoaded.load());
    }

    // A named pipe is not opened for reading (that would wait for a writer); a file far larger
    // than any patch is not read.
    for (const auto* name : { "pipe.xml", "pipe.vym" })
    {
        // mkfifo must succeed, so a false result comes from the loader declining the pipe rather
        // than from a missing file.
        ASSERT_EQ (::mkfifo (scratch.file (name).getFullPathName().toRawUTF8(), 0600), 0);
        EXPECT_FALSE (processor.loadPatchFile (scratch.file (name))) << name;
    }

    // 300000 copies of "<a/>" make 1.2 million bytes of otherwise valid XML; the .vym case adds 2
    // million spaces after one value.
    const auto huge = patchText ("<vcfcutoff>0.123</vcfcutoff>" + juce::String::repeatedString ("<a/>", 300000));
    EXPECT_FALSE (processor.loadPatchFile (write ("huge.xml", huge)));
    EXPECT_FALSE (processor.loadPatchFile (write ("huge.vym", "0.5," + juce::String::repeatedString (" ", 2000000))));

    EXPECT_EQ (allPlainValues (processor), before);
}

TEST_F (PatchFileTest, ElementNamesAndExtensionsMatchInAnyLetterCase)
{
    // Every tag differs in letter case from the names the saver writes, yet the value still loads.
    const auto file = write ("case.xml", "<PATCH><METADATA><Instrument>VYM</Instrument></METADATA>"
                                         "<Parameter_Data><VCFCUTOFF>0.25</VCFCUTOFF></Parameter_Data></PATCH>");
    EXPECT_TRUE (processor.loadPatchFile (file));
    EXPECT_FLOAT_EQ (plainValue (processor, ID::vcfcutoff), 0.25f);

    // The browser lists these as patches (its filter ignores letter case): they load.
    const struct { const char* name; juce::String text; float cutoff; } cases[] = {
        { "Mixed.Case.dots.XML", patchText ("<vcfcutoff>0.125</vcfcutoff>"), 0.125f },
        { "upper.Xml", patchText ("<vcfcutoff>0.375</vcfcutoff>"), 0.375f },
    };

    // A name with several dots and an upper-case extension must still be recognised by its last
    // extension.
    for (const auto& c : cases)
    {
        EXPECT_TRUE (processor.loadPatchFile (write (c.name, c.text))) << c.name;
        EXPECT_FLOAT_EQ (plainValue (processor, ID::vcfcutoff), c.cutoff) << c.name;
    }
}

TEST_F (PatchFileTest, ValuesAreFiniteAndClampedIntoRange)
{
    // Each text is loaded into both parameters, so each case checks clamping to two different
    // ranges.
    const struct
    {
        const char* text;
        float cutoff;    // range 0..1
        float lfoRate;   // range 0.1..12
    } cases[] = {
        { "1000", 1.0f, 12.0f },   { "-1000", 0.0f, 0.1f }, { "1e30", 1.0f, 12.0f }, { "-1e30", 0.0f, 0.1f },
        { "inf", 1.0f, 12.0f },    { "-inf", 0.0f, 0.1f },  { "nan", 0.0f, 0.1f },   { "abc", 0.0f, 0.1f },
        { "", 0.0f, 0.1f },        { " 0.5x", 0.5f, 0.5f },   { "+0.25", 0.25f, 0.25f },
        { "1e11111111111111", 1.0f, 12.0f }, { "-1e99999999999999999999", 0.0f, 0.1f }, { "1e-400", 0.0f, 0.1f },
        { "123456789e-400", 0.0f, 0.1f },    { "0.0000001e400", 1.0f, 12.0f },  { "--5", 0.0f, 0.1f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        const juce::String text (c.text);
        // Cutoff is reset to 0.7 before each case, so a load that skipped the element would show
        // 0.7 rather than the expected value.
        setPlainValue (processor, ID::vcfcutoff, 0.7f);
        ASSERT_TRUE (processor.loadPatchFile (write ("values.xml", patchText ("<vcfcutoff>" + text + "</vcfcutoff><lforate>" + text + "</lforate>"))));
        EXPECT_FLOAT_EQ (plainValue (processor, ID::vcfcutoff), c.cutoff);
        EXPECT_NEAR (plainValue (processor, ID::lforate), c.lfoRate, 1.0e-6f);
    }
}

TEST_F (PatchFileTest, MissingValuesAndSequencesKeepWhatTheyWere)
{
    spreadAllValues (processor);
    processor.sequenceStore.loadSequences (0, notesElement ("x", { { 0, 64, 1, 0, 0 } }));
    auto before = allPlainValues (processor);

    // The patch holds one element and no sequence elements.
    ASSERT_TRUE (processor.loadPatchFile (write ("one.xml", patchText ("<vco1frequency>3</vco1frequency>"))));
    // Only vco1frequency may change; every other value must stay exactly as spread, and slot 0
    // keeps its single step.
    before[ID::vco1frequency] = 3.0f;
    EXPECT_EQ (allPlainValues (processor), before);
    EXPECT_EQ (processor.sequenceStore.getSteps (0).size(), 1u);
}

TEST_F (PatchFileTest, SequencesReachTheArpeggiatorThroughTheStateAndUndo)
{
    // Attributes in any order, elements of any name; steps checked on the way in.
    const auto file = write ("seq.xml", patchText ("<arpSeq1Notes>"
                                                   "<step type=\"0\" offset=\"5\" channel=\"2\" velocity=\"99\" pitch=\"4\"/>"
                                                   "<x pitch=\"500\" velocity=\"300\" type=\"0\"/>"
                                                   "<note2 type=\"9\"/><note3 type=\"2\"/>"
                                                   "</arpSeq1Notes><arpSeq2Notes/>"));
    // arpSeq2Notes maps to slot 1, and arpSeq1Notes to slot 0. Loading one step first gives undo
    // something to return to.
    ASSERT_TRUE (processor.loadPatchFile (write ("one-step.xml", patchText ("<arpSeq2Notes><n pitch=\"3\" type=\"0\"/></arpSeq2Notes>"))));
    ASSERT_EQ (processor.sequenceStore.getSteps (1).size(), 1u);
    // A new transaction keeps the next load a separate undo step from the earlier load.
    processor.undoManager.beginNewTransaction();
    ASSERT_TRUE (processor.loadPatchFile (file));

    const std::vector<ArpStep> expected { { 4, 99, 2, 5, 0 }, { 127, 127, 1, 0, 0 }, { -2, -2, -2, -2, 2 } };
    EXPECT_EQ (processor.sequenceStore.getSteps (0), expected);
    // An empty arpSeq2Notes clears slot 1, whereas a missing element leaves its slot alone.
    EXPECT_TRUE (processor.sequenceStore.getSteps (1).empty());
    // The loaded steps are mirrored in the state under "SEQUENCES", in a child named "arpSeq0" for
    // slot 0.
    EXPECT_EQ (processor.parameters.state.getChildWithName ("SEQUENCES").getChildWithName ("arpSeq0").getNumChildren(), 3);

    // Undo puts the earlier sequence back into the state, and so into the arpeggiator.
    processor.undoManager.undo();
    EXPECT_EQ (processor.sequenceStore.getSteps (1).size(), 1u);

    // A patch longer than a sequence can be keeps the first 32 steps.
    juce::String many;

    // Builds 40 steps, 8 more than a slot holds.
    for (int i = 0; i < 40; ++i)
        many << "<n pitch=\"" << i << "\" type=\"0\"/>";

    ASSERT_TRUE (processor.loadPatchFile (write ("long.xml", patchText ("<arpSeq2Notes>" + many + "</arpSeq2Notes>"))));
    EXPECT_EQ (processor.sequenceStore.getSteps (1).size(), 32u);

    // Without a "SEQUENCES" child the values load and the sequences stay.
    processor.parameters.state.removeChild (processor.parameters.state.getChildWithName ("SEQUENCES"), nullptr);
    ASSERT_TRUE (processor.loadPatchFile (write ("seq2.xml", patchText ("<vcfcutoff>0.3</vcfcutoff><arpSeq2Notes/>"))));
    EXPECT_EQ (processor.sequenceStore.getSteps (1).size(), 32u);
    EXPECT_FLOAT_EQ (plainValue (processor, ID::vcfcutoff), 0.3f);
}

TEST_F (PatchFileTest, LocksKeepTheirSettingsAndSequences)
{
    // The effects lock protects these 12 reverb and delay settings, and the arp lock the 5 in
    // arpKept. Every other parameter takes the file's value.
    const juce::StringArray fxKept { ID::reverbSize, ID::reverbDamping, ID::reverbDecay, ID::reverbLevel,
                                     ID::delayTimeLeft, ID::delayTimeRight, ID::delaySyncTimeLeft, ID::delaySyncTimeRight,
                                     ID::delayHpf, ID::delayFeedback, ID::delayMix, ID::delaySyncToggle };
    const juce::StringArray arpKept { ID::arpSyncRate, ID::arpMode, ID::arpOctaves, ID::arpState, ID::arpSwing };

    WyxAudioProcessor defaults { false };
    const auto defaultFile = scratch.file ("defaults.xml");
    // An empty slot 0 makes the default file carry an empty arpSeq1Notes. That element clears slot
    // 0 on load unless the arp lock keeps it.
    defaults.sequenceStore.loadSequences (0, notesElement ("x", {}));
    ASSERT_TRUE (defaults.savePatchFile (defaultFile));

    const struct
    {
        bool fx, arp;
    } cases[] = { { true, false }, { false, true }, { true, true } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String ("fx ") + (c.fx ? "on" : "off") + ", arp " + (c.arp ? "on" : "off"));
        WyxAudioProcessor target { false };
        // The locks are set through the state's "LOCKS" properties; the asserts confirm that the
        // processor's atomics follow them before loading.
        auto locks = target.parameters.state.getOrCreateChildWithName ("LOCKS", nullptr);
        locks.setProperty ("fxLock", c.fx, nullptr);
        locks.setProperty ("arpLock", c.arp, nullptr);
        ASSERT_EQ (target.fxLock.load(), c.fx);
        ASSERT_EQ (target.arpLock.load(), c.arp);

        spreadAllValues (target);
        target.sequenceStore.loadSequences (0, notesElement ("x", { { 0, 64, 1, 0, 0 } }));
        const auto before = allPlainValues (target);
        ASSERT_TRUE (target.loadPatchFile (defaultFile));
        const auto after = allPlainValues (target);
        const auto reference = allPlainValues (defaults);

        for (const auto& id : patchParameterIDs())
        {
            // A value is kept only when its lock is on. For example, with fx on and arp off,
            // delayMix keeps its spread value while arpMode takes the default file's value.
            const bool kept = (c.fx && fxKept.contains (id)) || (c.arp && arpKept.contains (id));
            EXPECT_NEAR (after.at (id), kept ? before.at (id) : reference.at (id), 1.0e-4f) << id;
        }

        // Under the arp lock, slot 0 keeps its one step; otherwise the file's empty sequence
        // leaves it with none.
        EXPECT_EQ (target.sequenceStore.getSteps (0).size(), c.arp ? 1u : 0u);
    }
}

TEST_F (PatchFileTest, SaveAsAddsTheExtensionAndNamesThePatchOnlyOnSuccess)
{
    const auto name = [this] { return processor.parameters.state.getChildWithName ("PRESET")["presetName"].toString(); };
    processor.parameters.state.getOrCreateChildWithName ("PRESET", nullptr).setProperty ("presetName", "before", nullptr);

    // A save into a folder that does not exist fails, and a file with no patch fails to load;
    // neither may rename the patch.
    EXPECT_FALSE (processor.savePatchAs (scratch.file ("missing folder/x")));
    EXPECT_FALSE (processor.loadNamedPatch (write ("bad.xml", "nothing")));
    EXPECT_EQ (name(), "before");

    // ".Patch" is not the patch extension, so ".xml" is appended and the whole typed text becomes
    // the name.
    EXPECT_TRUE (processor.savePatchAs (scratch.file ("My.Patch")));
    EXPECT_TRUE (scratch.file ("My.Patch.xml").existsAsFile());
    EXPECT_EQ (name(), "My.Patch");

    EXPECT_TRUE (processor.savePatchAs (scratch.file ("Other.xml")));
    EXPECT_TRUE (scratch.file ("Other.xml").existsAsFile());
    EXPECT_FALSE (scratch.file ("Other.xml.xml").exists());

    // Another letter case of the extension names the same patch, written so that it reads back.
    EXPECT_TRUE (processor.savePatchAs (scratch.file ("Loud.XML")));
    EXPECT_TRUE (scratch.file ("Loud.xml").existsAsFile());
    EXPECT_FALSE (scratch.file ("Loud.XML.xml").exists());
    EXPECT_EQ (name(), "Loud");

    // Loading by name is undoable: undo brings back the name the last save set.
    EXPECT_TRUE (processor.loadNamedPatch (scratch.file ("My.Patch.xml")));
    EXPECT_EQ (name(), "My.Patch");
    processor.undoManager.undo();
    EXPECT_EQ (name(), "Loud");
}

TEST_F (PatchFileTest, PresetFolderFromAStateIsUsedOnlyWhenItExistsHere)
{
    const juce::File factory (getPatchesFolder());
    const struct
    {
        juce::String path;
        juce::File expected;
    } cases[] = {
        { scratch.folder.getFullPathName(), scratch.folder },
        { "C:\\Program Files\\Zandrel\\VYM\\Patches\\Patches/Alpha Patches", factory },
        { "relative/folder", factory },
        { scratch.folder.getChildFile ("gone").getFullPathName(), factory },
        { {}, factory },
    };

    for (const auto& c : cases)
    {
        juce::ValueTree preset ("PRESET");
        preset.setProperty ("presetFilePath", c.path, nullptr);
        EXPECT_EQ (PatchFile::presetFolderFromState (preset), c.expected) << c.path;
    }
}

//==============================================================================
namespace
{
/** A legacy file's text: first (holding the first values), then " 0.5," up to the sixtieth value. */
juce::String legacyText (const juce::String& first, int valuesInFirst)
{
    // first holds valuesInFirst comma-ended values, and the loop adds " 0.5," for each index up to
    // 59, giving 60 in all. For example, ("2,", 1) gives "2," followed by 59 copies of " 0.5,".
    juce::String text (first);

    for (int i = valuesInFirst; i < 60; ++i)
        text << " 0.5,";

    return text;
}
} // namespace

TEST (LegacyPatch, VoiceValuesApplyOnTopOfTheInitialisePatch)
{
    // Legacy files are applied over the initialise patch, which comes from the installed factory
    // folder; without it the expectations below cannot hold.
    const InstalledFactory factory;
    ASSERT_TRUE (factory.installed);
    ScratchFolder scratch;
    WyxAudioProcessor processor { false };
    // These are set away from the initialise patch's values so the checks show they were replaced
    // rather than kept.
    setPlainValue (processor, ID::bendRange, 12.0f);
    setPlainValue (processor, ID::delayMix, 0.9f);

    // Three values, with a CRLF inside the list, plus 57 " 0junk," entries make 60 comma-ended
    // values. Each "0junk" counts and reads as 0, as AmpVelocity shows, and the text after the
    // sixtieth comma does not cause a refusal.
    juce::String text ("0.5, 0.25,\r\n2,");

    for (int i = 3; i < 60; ++i)
        text << " 0junk,";

    text << "7, 8, trailing";
    const auto file = scratch.file ("old.vym");
    file.replaceWithText (text);

    ASSERT_TRUE (processor.loadPatchFile (file));
    EXPECT_FLOAT_EQ (plainValue (processor, ID::vco1frequency), 0.5f);
    EXPECT_FLOAT_EQ (plainValue (processor, ID::vco1mod), 0.25f);
    EXPECT_FLOAT_EQ (plainValue (processor, ID::vco1modsource), 2.0f);
    EXPECT_FLOAT_EQ (plainValue (processor, ID::AmpVelocity), 0.0f);
    EXPECT_FLOAT_EQ (plainValue (processor, ID::bendRange), 2.0f); // the initialise patch's
    EXPECT_FLOAT_EQ (plainValue (processor, ID::delayMix), 0.0f);

    // Huge numbers are clamped like patch values.
    file.replaceWithText (legacyText ("1e30,1e30,-1e30,", 3));
    ASSERT_TRUE (processor.loadPatchFile (file));
    EXPECT_FLOAT_EQ (plainValue (processor, ID::vco1mod), 1.0f);
    EXPECT_FLOAT_EQ (plainValue (processor, ID::vco1modsource), 0.0f);

    // Listed by the browser whatever the letter case of its extension, so it loads as well.
    const auto upper = scratch.file ("old.VYM");
    upper.replaceWithText (legacyText ("2,", 1));
    EXPECT_TRUE (processor.loadPatchFile (upper));
    EXPECT_FLOAT_EQ (plainValue (processor, ID::vco1frequency), 2.0f);

    // Bytes that are not UTF-8 (an old comment) read as Latin-1: the values still count.
    const char latin1Head[] = "0.5,0.25 \xe9t\xe9 \xa9,";
    // Two values in the head plus 58 from legacyText make 60. The non-UTF-8 bytes lie between the
    // second value and its comma.
    const juce::String latin1Values (legacyText ({}, 2));
    juce::MemoryBlock latin1;
    latin1.append (latin1Head, sizeof (latin1Head) - 1);
    latin1.append (latin1Values.toRawUTF8(), latin1Values.getNumBytesAsUTF8());
    file.replaceWithData (latin1.getData(), latin1.getSize());
    ASSERT_TRUE (processor.loadPatchFile (file));
    EXPECT_FLOAT_EQ (plainValue (processor, ID::vco1frequency), 0.5f);
    EXPECT_FLOAT_EQ (plainValue (processor, ID::vco1mod), 0.25f);
}

TEST (LegacyPatch, AFileThatHoldsNoSixtyValuesEachEndedByACommaIsRefused)
{
    const InstalledFactory factory;
    ASSERT_TRUE (factory.installed);
    ScratchFolder scratch;
    WyxAudioProcessor processor { false };
    processor.sequenceStore.loadSequences (0, notesElement ("x", { { 0, 90, 1, 0, 0 }, { 7, 80, 1, 0, 0 } }));
    setPlainValue (processor, ID::delayMix, 0.9f);
    const auto before = allPlainValues (processor);
    const auto sequence = processor.sequenceStore.getSteps (0);

    // The fixed seed keeps the random bytes the same on every run.
    juce::MemoryBlock randomBytes (4096);
    juce::Random (35).fillBitsRandomly (randomBytes.getData(), randomBytes.getSize());
    const auto complete = legacyText ({}, 0);
    // Converts text to its UTF-8 bytes, minus cut bytes from the end.
    const auto bytesOf = [] (const juce::String& text, size_t cut = 0)
    { return juce::MemoryBlock (text.toRawUTF8(), text.getNumBytesAsUTF8() - cut); };

    const struct
    {
        const char* name;
        juce::MemoryBlock bytes;
    } cases[] = {
        { "empty", {} },
        { "a line of text", bytesOf ("Notes, ideas, a list, of words,\n") },
        { "three numbers", bytesOf ("3, 0.75, 2,") },
        { "59 values", bytesOf (complete, 5) },
        { "the sixtieth value without its comma", bytesOf (complete, 1) },
        { "60 commas without numbers", bytesOf (juce::String::repeatedString (" ,", 60)) },
        { "a word among the values", bytesOf (complete.replaceSection (10, 4, " abc")) },
        { "nan and inf", bytesOf (legacyText ("nan,inf,", 2)) },
        { "random bytes", randomBytes },
    };

    for (const auto& c : cases)
    {
        const auto file = scratch.file ("not a patch.vym");
        ASSERT_TRUE (file.replaceWithData (c.bytes.getData(), c.bytes.getSize())) << c.name;
        processor.patchJustLoaded = false;
        EXPECT_FALSE (processor.loadPatchFile (file)) << c.name;
        // A refused legacy file must leave both the values and slot 0's sequence exactly as they
        // were.
        EXPECT_EQ (allPlainValues (processor), before) << c.name;
        EXPECT_EQ (processor.sequenceStore.getSteps (0), sequence) << c.name;
    }

    // The same values with the sixtieth comma read.
    const auto file = scratch.file ("a patch.vym");
    file.replaceWithText (complete);
    EXPECT_TRUE (processor.loadPatchFile (file));
    EXPECT_FLOAT_EQ (plainValue (processor, ID::vco1mod), 0.5f);
}

//==============================================================================
TEST (DefaultPatch, NewInstanceStartsWithTheFirstFactoryPatch)
{
    // The default patch must match with and without the factory folder. Its name, folder and index
    // are the same in both passes, while its values differ.
    for (const bool installed : { true, false })
    {
        SCOPED_TRACE (installed ? "factory installed" : "no factory");
        // Constructed only in the installed pass, and alive for just that iteration.
        std::unique_ptr<InstalledFactory> factory;

        if (installed)
            factory = std::make_unique<InstalledFactory>();

        WyxAudioProcessor processor { false };
        const auto preset = processor.parameters.state.getChildWithName ("PRESET");
        EXPECT_EQ (preset["presetName"].toString(), "01 Big Saws");
        EXPECT_TRUE (preset["presetFilePath"].toString().endsWith ("/Alpha Patches"));
        EXPECT_EQ (static_cast<int> (preset["presetIndex"]), 0);
        // The index must be stored as an int, not merely read back as 0.
        EXPECT_TRUE (preset["presetIndex"].isInt());

        // The default patch detunes VCO2 and mixes both saws in; the layout's defaults do not.
        EXPECT_NEAR (plainValue (processor, ID::vco2frequency), installed ? 0.12f : 0.0f, 1.0e-5f);
        EXPECT_FLOAT_EQ (plainValue (processor, ID::vco2mix), installed ? 0.0f : 0.5f);
        EXPECT_TRUE (processor.patchJustLoaded.load());
    }
}

TEST (DefaultPatch, InitialiseLoadsTheInitialisePatchAndReleasesTheEffectsLock)
{
    const InstalledFactory factory;
    WyxAudioProcessor processor { false };
    // Both locks are on, and delayMix and arpMode are moved away from the initialise patch.
    auto locks = processor.parameters.state.getOrCreateChildWithName ("LOCKS", nullptr);
    locks.setProperty ("fxLock", true, nullptr);
    locks.setProperty ("arpLock", true, nullptr);
    setPlainValue (processor, ID::delayMix, 0.9f);
    setPlainValue (processor, ID::arpMode, 3.0f);

    ASSERT_TRUE (processor.initialisePatch());
    // Despite the effects lock, delayMix takes the initialise value because initialising releases
    // that lock. arpMode keeps 3 because the arp lock stays.
    EXPECT_FLOAT_EQ (plainValue (processor, ID::delayMix), 0.0f);
    EXPECT_FLOAT_EQ (plainValue (processor, ID::vco2mix), 0.5f);
    EXPECT_FLOAT_EQ (plainValue (processor, ID::arpMode), 3.0f);
    EXPECT_FALSE (processor.fxLock.load());
    EXPECT_FALSE (static_cast<bool> (locks["fxLock"]));
    EXPECT_TRUE (processor.arpLock.load());
    EXPECT_EQ (processor.parameters.state.getChildWithName ("PRESET")["presetName"].toString(), "Initialise");

    // A single undo restores both the previous name and the effects lock.
    processor.undoManager.undo();
    EXPECT_EQ (processor.parameters.state.getChildWithName ("PRESET")["presetName"].toString(), "01 Big Saws");
    EXPECT_TRUE (processor.fxLock.load());
}

TEST (DefaultPatch, InitialiseEndsARecordingAndNamesThePatchEvenWithoutItsFile)
{
    // No factory installed here: "Initialise.xml" is missing.
    WyxAudioProcessor processor { false };
    // The processor is prepared before any block is processed.
    processor.prepareToPlay (48000.0, 256);
    juce::AudioBuffer<float> buffer (2, 256);
    juce::MidiBuffer midi;
    // Selecting a sequence for recording, then one block, puts the arpeggiator into recording, as
    // the assert confirms.
    processor.selectArpSequence (0, 1, false, false);
    processor.processBlock (buffer, midi);
    ASSERT_TRUE (processor.arpeggiator.isRecording());

    // With no file the call returns false, but it still names the patch and clears the recording
    // sequence.
    EXPECT_FALSE (processor.initialisePatch()) << "nothing was loaded";
    EXPECT_EQ (processor.parameters.state.getChildWithName ("PRESET")["presetName"].toString(), "Initialise");
    EXPECT_EQ (processor.getRecordingSequence(), -1);

    // The recording stops on the next block. Delivering the reports must not store what was
    // recorded, so no "arpSeq0" child appears.
    processor.processBlock (buffer, midi);
    EXPECT_FALSE (processor.arpeggiator.isRecording());
    processor.deliverArpReports();
    EXPECT_FALSE (processor.parameters.state.getChildWithName ("SEQUENCES").getChildWithName ("arpSeq0").isValid())
        << "the recording was ended, not stored";
}

TEST (DefaultPatch, FactoryFilesAreWrittenAsTheProcessorWritesPatches)
{
    const InstalledFactory factory;
    ScratchFolder scratch;

    // Loading a factory file and saving it again must reproduce the file byte for byte, line
    // endings included.
    for (const auto& name : { "Initialise.xml", "Alpha Patches/01 Big Saws.xml" })
    {
        SCOPED_TRACE (name);
        const auto source = InstalledFactory::patchesFolder().getChildFile (name);
        WyxAudioProcessor processor { false };
        ASSERT_TRUE (processor.loadPatchFile (source));
        ASSERT_TRUE (processor.savePatchFile (scratch.file ("copy.xml")));
        EXPECT_EQ (scratch.file ("copy.xml").loadFileAsString(), source.loadFileAsString());
    }

    // The hidden list file in the factory folder must begin with the first factory patch's name.
    EXPECT_TRUE (InstalledFactory::patchesFolder().getChildFile (".factory.txt").loadFileAsString().startsWith ("01 Big Saws,"));
}

} // namespace

TEST_F (PatchFileTest, AChosenNameGetsItsExtensionInTheChosenFolder)
{
    // The name as typed is one file of the folder, whatever it begins with.
    const auto path = scratch.folder.getFullPathName() + "/";

    for (const juce::String name : { "~Lead", "Bass v1.2 final", "..Dots" })
    {
        // ".xml" is appended even when the name already contains a dot, as in "Bass v1.2 final" or
        // "..Dots".
        const auto file = PatchFile::withPatchExtension (juce::File (path + name));
        EXPECT_EQ (file.getFullPathName(), path + name + ".xml") << name;
        ASSERT_TRUE (processor.savePatchFile (file)) << name;
        EXPECT_TRUE (processor.loadPatchFile (file)) << name;
    }
}
