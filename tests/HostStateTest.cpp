// The host state: its chunk, a full round trip, chunks that must restore nothing, values that
// must be made safe, and the locks that follow the state's "LOCKS" child.

#include "PersistenceTestSupport.h"

#include "core/ParameterIDs.h"

namespace
{

using namespace vym::test;
namespace ID = ParameterIDs;

// Reads the processor's chunk exactly as a host asks for it, so each test sees the bytes a project
// would hold.
juce::MemoryBlock saveState (WyxAudioProcessor& processor)
{
    juce::MemoryBlock chunk;
    processor.getStateInformation (chunk);
    return chunk;
}

// Hands a chunk back as a host restores it; the size is narrowed to int because that is what
// setStateInformation takes.
void restoreState (WyxAudioProcessor& processor, const juce::MemoryBlock& chunk)
{
    processor.setStateInformation (chunk.getData(), static_cast<int> (chunk.getSize()));
}

/** A chunk as the framework wraps XML text: magic, length, text, terminating zero. */
juce::MemoryBlock chunkOf (const juce::String& text)
{
    // The length field counts UTF-8 bytes, not characters, so text with multi-byte characters
    // still gets the length the reader expects.
    juce::MemoryBlock chunk;
    juce::MemoryOutputStream out (chunk, false);
    // The framework's magic value, written as a little-endian int like the length after it.
    out.writeInt (0x21324356);
    out.writeInt (static_cast<int> (text.getNumBytesAsUTF8()));
    out.write (text.toRawUTF8(), text.getNumBytesAsUTF8());
    out.writeByte (0);
    return chunk;
}

juce::String xmlOf (const juce::MemoryBlock& chunk)
{
    // Skips the 8-byte header (magic and length) and drops the terminating zero: a 109-byte chunk
    // yields its 100 bytes of text.
    return juce::String::fromUTF8 (static_cast<const char*> (chunk.getData()) + 8, static_cast<int> (chunk.getSize()) - 9);
}

TEST (HostState, ChunkCarriesTheLiveSequencesLast)
{
    WyxAudioProcessor processor { false };
    // The step fields are pitch, velocity, channel, offset and type, as the attributes of a
    // SEQUENCES entry read elsewhere in this file; loading into index 1 makes it "arpSeq1".
    processor.sequenceStore.loadSequences (1, notesElement ("x", { { 0, 100, 1, 0, 0 } }));
    // The tree holds no steps yet, so any steps found in the chunk must have been gathered from
    // the live store during the save.
    ASSERT_EQ (processor.parameters.state.getChildWithName ("SEQUENCES").getNumChildren(), 0);

    const auto chunk = saveState (processor);
    ASSERT_GT (chunk.getSize(), 9u);
    EXPECT_EQ (juce::String (static_cast<const char*> (chunk.getData()), 4), "VC2!");
    // The length field equals the size less 9: the 8 header bytes and the trailing zero.
    EXPECT_EQ (juce::ByteOrder::littleEndianInt (juce::addBytesToPointer (chunk.getData(), 4)), chunk.getSize() - 9);
    EXPECT_EQ (static_cast<const char*> (chunk.getData())[chunk.getSize() - 1], 0);

    const auto xml = juce::parseXML (xmlOf (chunk));
    ASSERT_NE (xml, nullptr);
    EXPECT_TRUE (xml->hasTagName ("PARAMETERS"));
    const auto* last = xml->getChildElement (xml->getNumChildElements() - 1);
    EXPECT_TRUE (last->hasTagName ("SEQUENCES"));
    ASSERT_NE (last->getChildByName ("arpSeq1"), nullptr);
    EXPECT_EQ (last->getChildByName ("arpSeq1")->getChildElement (0)->getStringAttribute ("velocity"), "100");
    // A new processor keeps 824 as its window width.
    EXPECT_EQ (xml->getChildByName ("PLUGINPROPERTIES")->getIntAttribute ("pluginWidth"), 824);
}

TEST (HostState, RoundTripRestoresValuesPatchIdentityWindowLocksAndSequences)
{
    WyxAudioProcessor source { false };
    spreadAllValues (source);
    auto& state = source.parameters.state;
    auto preset = state.getOrCreateChildWithName ("PRESET", nullptr);
    preset.setProperty ("presetName", "Night Drive", nullptr);
    preset.setProperty ("presetFilePath", "/somewhere/User", nullptr);
    preset.setProperty ("presetFileName", "Night Drive.vym", nullptr);
    preset.setProperty ("presetIndex", 7, nullptr);
    preset.setProperty ("presetInit", true, nullptr);
    auto properties = state.getChildWithName ("PLUGINPROPERTIES");
    properties.setProperty ("pluginWidth", 1000, nullptr);
    properties.setProperty ("pluginHeight", 820, nullptr);
    properties.setProperty ("flip", true, nullptr);
    auto locks = state.getOrCreateChildWithName ("LOCKS", nullptr);
    locks.setProperty ("fxLock", true, nullptr);
    locks.setProperty ("arpLock", true, nullptr);
    // Steps with negative fields are loaded too, so the round trip has to carry them unchanged
    // rather than only ordinary notes.
    source.sequenceStore.loadSequences (0, notesElement ("x", { { 0, 90, 1, 0, 0 }, { -2, -2, -2, -2, 2 }, { 5, 80, 3, 12, 0 } }));
    source.sequenceStore.loadSequences (1, notesElement ("x", { { -1, -1, -1, -1, 1 } }));
    source.sequenceStore.setStartNote (60);

    // The target starts with a different cutoff and an undoable edit, so the checks show that a
    // restore overwrites values and clears the undo history.
    WyxAudioProcessor target { false };
    setPlainValue (target, ID::vcfcutoff, 0.01f);
    target.undoManager.beginNewTransaction();
    state.getChildWithName ("PRESET").setProperty ("presetIndex", 7, nullptr);
    target.parameters.state.getChildWithName ("PRESET").setProperty ("presetName", "x", &target.undoManager);
    ASSERT_TRUE (target.undoManager.canUndo());

    // Restores straight from a fresh save of the source, with no host in between.
    restoreState (target, saveState (source));

    EXPECT_EQ (allPlainValues (target), allPlainValues (source));
    for (const auto* child : { "PRESET", "PLUGINPROPERTIES", "LOCKS" })
        EXPECT_TRUE (target.parameters.state.getChildWithName (child).isEquivalentTo (state.getChildWithName (child))) << child;

    for (int index = 0; index < 2; ++index)
        EXPECT_EQ (target.sequenceStore.getSteps (index), source.sequenceStore.getSteps (index));

    EXPECT_EQ (target.sequenceStore.getStartNote(), 60);
    EXPECT_TRUE (target.fxLock.load());
    EXPECT_TRUE (target.arpLock.load());
    // A restore leaves nothing to undo; undoing would otherwise bring back the target's state from
    // before the restore.
    EXPECT_FALSE (target.undoManager.canUndo());
    EXPECT_FALSE (target.awaitingHostState);
    // A successful restore clears awaitingHostState and raises both the presetChanged and
    // patchJustLoaded flags.
    EXPECT_TRUE (target.presetChanged.load());
    EXPECT_TRUE (target.patchJustLoaded.load());

    // What was restored is saved again unchanged.
    EXPECT_EQ (xmlOf (saveState (target)), xmlOf (saveState (source)));
}

TEST (HostState, ASaveHoldsValuesSetWithoutTellingListeners)
{
    // As a learnt controller sets a parameter on the audio thread before anyone hears of it.
    WyxAudioProcessor processor { false };
    auto* cutoff = processor.parameters.getParameter (ID::vcfcutoff);
    ASSERT_NE (cutoff, nullptr);
    // setValue changes the parameter without calling its listeners, so the save must read the
    // parameter's value itself, not a copy kept from notifications.
    cutoff->setValue (0.123f);

    WyxAudioProcessor restored { false };
    restoreState (restored, saveState (processor));
    EXPECT_FLOAT_EQ (restored.parameters.getParameter (ID::vcfcutoff)->getValue(), 0.123f);
}

TEST (HostState, ChunksThatAreNoStateRestoreNothing)
{
    // Starts from a valid state with one value set, so each broken variant below differs from a
    // good chunk only where it is broken.
    const auto validText = xmlOf ([] { WyxAudioProcessor other { false }; setPlainValue (other, ID::vcfcutoff, 0.2f); return saveState (other); }());
    auto badMagic = chunkOf (validText);
    static_cast<char*> (badMagic.getData())[0] = 'X';
    auto zeroLength = chunkOf (validText);
    // Zeroes the length field only, leaving magic and text as they were.
    std::memset (juce::addBytesToPointer (zeroLength.getData(), 4), 0, 4);
    auto hugeLength = chunkOf (validText);
    // All four length bytes set to 0xff, a length no int can hold as a positive value.
    std::memset (juce::addBytesToPointer (hugeLength.getData(), 4), 0xff, 4);
    auto badUtf8 = chunkOf (validText);
    // Puts a UTF-8 lead byte inside the text, followed by an ASCII byte where a continuation byte
    // is required.
    static_cast<unsigned char*> (badUtf8.getData())[20] = 0xC3;

    const struct
    {
        const char* name;
        juce::MemoryBlock chunk;
    } cases[] = {
        { "empty", {} },
        { "eight bytes", juce::MemoryBlock (chunkOf (validText).getData(), 8) },
        { "bad magic", badMagic },
        { "length zero", zeroLength },
        { "length above 2^31 - 1", hugeLength },
        { "not xml", chunkOf ("this is not xml") },
        { "a patch", chunkOf ("<patch><metadata><instrument>VYM</instrument></metadata><parameter_data><vcfcutoff>0.2</vcfcutoff></parameter_data></patch>") },
        { "root in other case", chunkOf (validText.replace ("PARAMETERS", "parameters")) },
        { "entity loop", chunkOf ("<?xml version=\"1.0\"?><!DOCTYPE PARAMETERS [<!ENTITY e \"&e;\">]><PARAMETERS>&e;</PARAMETERS>") },
        { "deep nesting", chunkOf ("<PARAMETERS>" + juce::String::repeatedString ("<a>", 100000)) },
        { "invalid utf-8", badUtf8 },
        { "far larger than any state", chunkOf (validText.replace ("<PARAMETERS", "<PARAMETERS pad=\"" + juce::String::repeatedString ("x", 300000) + "\"")) },
    };

    // The same processor takes every case in turn, so a case that changed anything would also show
    // up in each case after it.
    WyxAudioProcessor processor { false };
    const auto before = allPlainValues (processor);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // The flags are reset before each case, so each case must set them itself even though it
        // restores nothing.
        processor.patchJustLoaded = false;
        processor.presetChanged = false;
        processor.awaitingHostState = true;
        restoreState (processor, c.chunk);

        // No value moves, yet the flags change just as a successful restore sets them, so the
        // processor stops waiting for a host state.
        EXPECT_EQ (allPlainValues (processor), before);
        EXPECT_TRUE (processor.patchJustLoaded.load());
        EXPECT_TRUE (processor.presetChanged.load());
        EXPECT_FALSE (processor.awaitingHostState);
    }
}

TEST (HostState, RestoredValuesAreFiniteAndWithinTheirLimits)
{
    // Holds non-finite and out-of-range values, a bare text node, an element of another tag
    // carrying a parameter id, and attributes far past their limits.
    const auto text = juce::String ("<PARAMETERS>text the tree cannot hold"
                                    "<PARAM id=\"vcfcutoff\" value=\"nan\"/><PARAM id=\"vco1frequency\" value=\"1e30\"/>"
                                    "<PARAM id=\"lforate\" value=\"-inf\"/><OTHER id=\"globalTune\" value=\"nan\"/>"
                                    "<PLUGINPROPERTIES pluginWidth=\"99999\" pluginHeight=\"2\" flip=\"5\" currentTab=\"1\"/>"
                                    "<LOCKS fxLock=\"1\" arpLock=\"99999999999999999999\"/>"
                                    "<SEQUENCES startNote=\"400\"><arpSeq0><n pitch=\"9999999999\" type=\"0\"/></arpSeq0></SEQUENCES>"
                                    "</PARAMETERS>");
    WyxAudioProcessor processor { false };
    restoreState (processor, chunkOf (text));

    for (const auto& [id, value] : allPlainValues (processor))
        EXPECT_TRUE (std::isfinite (value)) << id;

    // The expected results: nan gives 0, 1e30 gives 24 and -inf gives 0.1 for these three
    // parameters.
    EXPECT_FLOAT_EQ (plainValue (processor, ID::vcfcutoff), 0.0f);
    EXPECT_FLOAT_EQ (plainValue (processor, ID::vco1frequency), 24.0f);
    EXPECT_NEAR (plainValue (processor, ID::lforate), 0.1f, 1.0e-6f);
    EXPECT_FLOAT_EQ (plainValue (processor, ID::globalTune), 440.0f) << "a child of another type is not read";

    const auto properties = processor.parameters.state.getChildWithName ("PLUGINPROPERTIES");
    // A width of 99999 comes back as 1236 and a height of 2 as 507; flip 5 becomes 1.
    EXPECT_EQ (static_cast<int> (properties["pluginWidth"]), 1236);
    EXPECT_EQ (static_cast<int> (properties["pluginHeight"]), 507);
    EXPECT_EQ (static_cast<int> (properties["flip"]), 1);
    EXPECT_FALSE (properties.hasProperty ("extend")); // what the chunk lacks stays missing

    EXPECT_TRUE (processor.fxLock.load());
    // A number far past any integer range still reads as a set lock.
    EXPECT_TRUE (processor.arpLock.load());
    EXPECT_EQ (processor.sequenceStore.getStartNote(), 127);
    // A pitch of 9999999999 and a start note of 400 are both held at 127; the attributes the step
    // lacks come back as velocity 1, channel 1, offset 0 and type 0.
    EXPECT_EQ (processor.sequenceStore.getSteps (0), (std::vector<ArpStep> { { 127, 1, 1, 0, 0 } }));
}

TEST (HostState, OnlyWhatTheProcessorWritesIsKept)
{
    juce::String junk;
    // Each of the 3000 attributes adds about a dozen characters, and the junk appears three times,
    // far more than the 32 KB the saved text may take.
    for (int i = 0; i < 3000; ++i)
        junk << " junk" << i << "=\"x\"";

    const auto text = "<PARAMETERS" + junk + ">"
                      "<PARAM id=\"vcfcutoff\" value=\"0.3\"" + junk + "/>"
                      "<PARAM id=\"vcfcutoff\" value=\"0.9\"/>"
                      "<PARAM id=\"noSuchParameter\" value=\"1\"/>"
                      "<UNKNOWN a=\"1\"><deeper/></UNKNOWN>"
                      "<PRESET presetName=\"Kept\"" + junk + "><child/></PRESET>"
                      "<PRESET presetName=\"Second\"/>"
                      "<LOCKS fxLock=\"1\" junk=\"1\"/>"
                      "<SEQUENCES startNote=\"50\" junk=\"1\"><arpSeq0 junk=\"1\">"
                      "<n pitch=\"3\" velocity=\"90\" channel=\"1\" offset=\"0\" type=\"0\" junk=\"1\"/></arpSeq0><other/>"
                      "</SEQUENCES></PARAMETERS>";
    WyxAudioProcessor processor { false };
    restoreState (processor, chunkOf (text));

    const auto& state = processor.parameters.state;
    // The root keeps none of the attributes it was given.
    EXPECT_EQ (state.getNumProperties(), 0);
    EXPECT_FALSE (state.getChildWithName ("UNKNOWN").isValid());
    EXPECT_FALSE (state.getChildWithProperty ("id", "noSuchParameter").isValid());
    // When a parameter appears twice, the first value, 0.3, wins over the later 0.9.
    EXPECT_NEAR (plainValue (processor, ID::vcfcutoff), 0.3f, 1.0e-6f) << "the first child of a parameter counts";
    // Only id and value survive on a parameter child.
    EXPECT_EQ (state.getChildWithProperty ("id", ID::vcfcutoff).getNumProperties(), 2);

    // Of the two PRESET children the first is kept; its unknown attributes and its child element
    // are dropped.
    const auto preset = state.getChildWithName ("PRESET");
    EXPECT_EQ (preset["presetName"].toString(), "Kept");
    EXPECT_EQ (preset.getNumProperties(), 1);
    EXPECT_EQ (preset.getNumChildren(), 0);
    EXPECT_EQ (state.getChildWithName ("LOCKS").getNumProperties(), 1);
    EXPECT_TRUE (processor.fxLock.load());
    // The sequence step keeps its five known attributes, and the unknown child of SEQUENCES adds
    // no steps.
    EXPECT_EQ (processor.sequenceStore.getSteps (0), (std::vector<ArpStep> { { 3, 90, 1, 0, 0 } }));
    EXPECT_EQ (processor.sequenceStore.getStartNote(), 50);

    const auto saved = xmlOf (saveState (processor));
    EXPECT_FALSE (saved.contains ("junk"));
    EXPECT_FALSE (saved.contains ("UNKNOWN"));
    // Saving after such a restore writes none of the junk, so the chunk does not grow with what a
    // project carried in.
    EXPECT_LT (saved.length(), 32 * 1024);
}

TEST (HostState, StandaloneNeitherSavesNorRestores)
{
    WyxAudioProcessor source { false };
    setPlainValue (source, ID::vcfcutoff, 0.2f);
    const auto chunk = saveState (source);

    // Constructed with true: the save is empty and a restore leaves values untouched.
    WyxAudioProcessor standalone { true };
    EXPECT_EQ (saveState (standalone).getSize(), 0u);

    const auto before = plainValue (standalone, ID::vcfcutoff);
    restoreState (standalone, chunk);
    EXPECT_EQ (plainValue (standalone, ID::vcfcutoff), before);
    // A standalone restore still raises patchJustLoaded but keeps waiting for a host state and
    // leaves presetChanged clear.
    EXPECT_TRUE (standalone.patchJustLoaded.load());
    EXPECT_TRUE (standalone.awaitingHostState);
    EXPECT_FALSE (standalone.presetChanged.load());
}

TEST (HostState, LocksFollowTheStateChild)
{
    WyxAudioProcessor processor { false };
    EXPECT_FALSE (processor.fxLock.load());
    EXPECT_FALSE (processor.arpLock.load());

    juce::ValueTree locks ("LOCKS");
    locks.setProperty ("fxLock", true, nullptr);
    // Appended through the undo manager so that the undo further down removes the whole child.
    processor.parameters.state.appendChild (locks, &processor.undoManager);
    EXPECT_TRUE (processor.fxLock.load());

    // Changed without the undo manager: these edits are not recorded, and the atomics follow them
    // at once.
    locks.setProperty ("arpLock", true, nullptr);
    locks.setProperty ("fxLock", false, nullptr);
    EXPECT_FALSE (processor.fxLock.load());
    EXPECT_TRUE (processor.arpLock.load());

    processor.undoManager.undo(); // removes the child again
    // With the child gone the locks fall back to off.
    EXPECT_FALSE (processor.arpLock.load());

    // A state restored before any editor opens sets the locks all the same.
    WyxAudioProcessor source { false };
    auto sourceLocks = source.parameters.state.getOrCreateChildWithName ("LOCKS", nullptr);
    sourceLocks.setProperty ("fxLock", true, nullptr);
    sourceLocks.setProperty ("arpLock", false, nullptr);
    // No editor is open at any point, so the locks are set from the restored "LOCKS" child by the
    // processor alone.
    restoreState (processor, saveState (source));
    EXPECT_TRUE (processor.fxLock.load());
    EXPECT_FALSE (processor.arpLock.load());
}

} // namespace
