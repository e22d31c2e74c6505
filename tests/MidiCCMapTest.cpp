// The MIDI controller map: learning, applying controllers on the audio thread, the locks,
// clearing, the file "cc.xml" (also when it is broken) and editors that close and reopen.

#include "PersistenceTestSupport.h"

#include "core/DataFolders.h"
#include "core/MidiCCMapFile.h"
#include "core/ParameterIDs.h"
#include "core/WyxAudioProcessor.h"
#include "gui/editor/ClearMidiCCDialog.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <cmath>
#include <filesystem>
#include <map>
#include <string>
#include <thread>

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace
{

namespace ID = ParameterIDs;

constexpr double testRate = 48000.0;
constexpr int blockSize = 256;

juce::File ccFile() { return juce::File (getMidiCCFile()); }

/** A control as the editor has them: shows the controller of its parameter. */
struct FakeControl final : MidiLearnControl
{
    explicit FakeControl (juce::String id) : parameterID (std::move (id)) {}

    juce::String getLearnParameterID() const override { return parameterID; }
    void showLearntController (int ccNumber) override { shown = ccNumber; }
    bool isLearnTargetMarked() const override { return marked; }
    void setLearnTargetMarked (bool m) override { marked = m; }

    juce::String parameterID;
    int shown = -1;
    bool marked = false;
};

/** The controllers "cc.xml" holds, by identifier, in file order. */
std::vector<std::pair<juce::String, juce::String>> readFile()
{
    std::vector<std::pair<juce::String, juce::String>> entries;

    if (const auto xml = juce::parseXML (ccFile()))
        for (auto* child : xml->getChildIterator())
            entries.emplace_back (child->getStringAttribute ("ParameterID"), child->getStringAttribute ("CCNumber"));

    return entries;
}

juce::String fileNumberOf (const juce::String& id)
{
    for (const auto& [entry, number] : readFile())
        if (entry == id)
            return number;

    return "missing";
}

/** The file holds every learnable identifier once, in list order, and the given numbers (-1 elsewhere). */
void expectCompleteFile (const std::map<juce::String, int>& bound)
{
    const auto entries = readFile();
    const auto& ids = MidiCCMapFile::midiCCParameterIDs();
    ASSERT_EQ (entries.size(), static_cast<size_t> (ids.size()));

    for (int i = 0; i < ids.size(); ++i)
    {
        const auto it = bound.find (ids[i]);
        EXPECT_EQ (entries[static_cast<size_t> (i)].first, ids[i]);
        EXPECT_EQ (entries[static_cast<size_t> (i)].second, juce::String (it != bound.end() ? it->second : -1)) << ids[i];
    }
}

void writeMap (const std::map<juce::String, int>& bound)
{
    juce::XmlElement document ("MidiCCMappings");
    MidiCCMapFile::fillDefaults (document);

    for (const auto& [id, number] : bound)
        MidiCCMapFile::setControllerNumber (document, id, number);

    ASSERT_TRUE (MidiCCMapFile::write (document, ccFile()));
}

/** Lets the message thread run until the condition holds (at most a second). */
bool pumpUntil (const std::function<bool()>& condition)
{
    for (int i = 0; i < 200 && ! condition(); ++i)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (5);

    return condition();
}

class MidiCCMapTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ccFile().deleteFile();
        processor = std::make_unique<WyxAudioProcessor> (false);
        processor->prepareToPlay (testRate, blockSize);
    }

    void TearDown() override
    {
        processor.reset();
        ccFile().deleteFile();
    }

    /** A new instance, which reads "cc.xml" as it is now. */
    void restart()
    {
        processor.reset();
        processor = std::make_unique<WyxAudioProcessor> (false);
        processor->prepareToPlay (testRate, blockSize);
    }

    juce::RangedAudioParameter& parameter (const juce::String& id) { return *processor->parameters.getParameter (id); }
    float valueOf (const juce::String& id) { return parameter (id).getValue(); }

    /** One block carrying the controller messages (number, value) in order. */
    void sendControllers (std::initializer_list<std::pair<int, int>> messages)
    {
        juce::AudioBuffer<float> buffer (2, blockSize);
        buffer.clear();
        juce::MidiBuffer midi;
        int position = 0;

        for (const auto& [number, value] : messages)
            midi.addEvent (juce::MidiMessage::controllerEvent (1, number, value), position++);

        processor->processBlock (buffer, midi);
    }

    /** Learn mode on, the control touched, the controllers moved in one block, learn mode off. */
    void learn (FakeControl& control, std::initializer_list<int> numbers)
    {
        processor->setMidiLearnMode (true);
        processor->setMidiLearnTarget (processor->parameters.getParameter (control.parameterID), &control);

        for (const auto number : numbers)
            sendControllers ({ { number, 1 } });

        const int last = *(numbers.end() - 1);
        pumpUntil ([&] { return processor->midiCCHandler.getControllerFor (control.parameterID) == last; });
        juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
        processor->setMidiLearnMode (false);
    }

    /** Opens a stand-in editor: registers the controls (reading "cc.xml"). */
    void registerControls (std::initializer_list<FakeControl*> list)
    {
        juce::Array<MidiLearnControl*> controls;

        for (auto* control : list)
            controls.add (control);

        processor->setLearnableControls (controls);
    }

    std::unique_ptr<WyxAudioProcessor> processor;
};

//==============================================================================
TEST_F (MidiCCMapTest, LearntControllerIsWrittenAtOnceAndMovesItsParameter)
{
    FakeControl cutoff { ID::vcfcutoff }, other { ID::vcfresonance };
    registerControls ({ &cutoff, &other });
    const float resonance = valueOf (ID::vcfresonance);

    learn (cutoff, { 21 });
    EXPECT_EQ (cutoff.shown, 21);
    EXPECT_EQ (other.shown, -1);
    expectCompleteFile ({ { ID::vcfcutoff, 21 } });

    // Learning queues the controller: it moved nothing.
    EXPECT_NEAR (valueOf (ID::vcfcutoff), 0.7f, 1.0e-6f);

    for (const int value : { 0, 64, 127 })
    {
        sendControllers ({ { 21, value } });
        EXPECT_NEAR (valueOf (ID::vcfcutoff), static_cast<float> (value) / 127.0f, 1.0e-6f) << value;
    }

    sendControllers ({ { 22, 100 } });
    EXPECT_EQ (valueOf (ID::vcfresonance), resonance);
}

TEST_F (MidiCCMapTest, TimeParametersTakeTheCubeOfTheControllerValue)
{
    const struct
    {
        const juce::String& id;
        int controller;
        bool cubed;
    } cases[] = {
        { ID::env1attack, 20, true },  { ID::env2attack, 21, true }, { ID::env1decay, 22, true },
        { ID::env2decay, 23, true },   { ID::portamentoGlobal, 24, true }, { ID::vcfcutoff, 25, false },
        { ID::env1sustain, 26, false }, { ID::vibratoRate, 27, false },
    };

    std::map<juce::String, int> map;

    for (const auto& c : cases)
        map[c.id] = c.controller;

    writeMap (map);
    registerControls ({});

    for (const auto& c : cases)
    {
        sendControllers ({ { c.controller, 64 } });
        const float linear = 64.0f / 127.0f;
        EXPECT_NEAR (valueOf (c.id), c.cubed ? linear * linear * linear : linear, 1.0e-5f) << c.id;
    }

    EXPECT_NEAR (valueOf (ID::env1attack), 0.128f, 0.001f);
}

/** A control whose middle is its neutral point, as its range and its read-out say: a range
    around zero, or a balance of two sides that reads as neither ("Off", "0ms") at its middle. */
bool isCentred (const juce::RangedAudioParameter& p)
{
    const auto& range = p.getNormalisableRange();
    const auto middle = p.getText (0.5f, 0);
    return (range.start < 0.0f && range.end == -range.start) || middle == "Off" || middle == "0ms";
}

TEST_F (MidiCCMapTest, ControllerValue64IsTheExactCentreOfACentredControl)
{
    // Every learnable control follows one controller. Centred ones sit exactly at their middle at
    // 64, as MIDI has it, and 0 and 127 stay their ends; the other knobs keep value / 127 (the
    // time controls its cube).
    constexpr int controller = 20;
    const juce::StringArray cubed { ID::env1attack, ID::env2attack, ID::env1decay, ID::env2decay, ID::portamentoGlobal };
    std::map<juce::String, int> map;
    juce::StringArray centred, knobs;

    for (const auto& id : MidiCCMapFile::midiCCParameterIDs())
    {
        if (processor->parameters.getParameter (id) == nullptr)
            continue;

        map[id] = controller;

        if (isCentred (parameter (id)))
            centred.add (id);
        else if (dynamic_cast<juce::AudioParameterFloat*> (&parameter (id)) != nullptr)
            knobs.add (id);
    }

    EXPECT_EQ (centred.size(), 29) << centred.joinIntoString (" ");
    writeMap (map);
    registerControls ({});

    const auto plain = [this] (const juce::String& id) { return parameter (id).convertFrom0to1 (valueOf (id)); };

    sendControllers ({ { controller, 64 } });

    for (const auto& id : centred)
    {
        const auto& range = parameter (id).getNormalisableRange();
        EXPECT_EQ (plain (id), 0.5f * (range.start + range.end)) << id << " at 64 reads " << parameter (id).getCurrentValueAsText();
    }

    for (const auto& id : knobs)
    {
        const float position = 64.0f / 127.0f;
        EXPECT_NEAR (valueOf (id), cubed.contains (id) ? position * position * position : position, 1.0e-6f) << id;
    }

    for (const int value : { 0, 127 })
    {
        sendControllers ({ { controller, value } });

        for (const auto& id : centred)
            EXPECT_EQ (valueOf (id), value == 0 ? 0.0f : 1.0f) << id << " at " << value;
    }

    // Either side of the centre is one step of its own half.
    sendControllers ({ { controller, 63 } });
    EXPECT_NEAR (valueOf (ID::vco1mix), 0.5f * 63.0f / 64.0f, 1.0e-6f);
    sendControllers ({ { controller, 65 } });
    EXPECT_NEAR (valueOf (ID::vco1mix), 0.5f + 0.5f / 63.0f, 1.0e-6f);
}

TEST_F (MidiCCMapTest, ASecondControllerReplacesAndOneControllerDrivesSeveral)
{
    FakeControl cutoff { ID::vcfcutoff }, resonance { ID::vcfresonance };
    registerControls ({ &cutoff, &resonance });

    learn (cutoff, { 21 });
    learn (cutoff, { 22 });
    learn (resonance, { 22 });
    EXPECT_EQ (cutoff.shown, 22);
    EXPECT_EQ (resonance.shown, 22);
    expectCompleteFile ({ { ID::vcfcutoff, 22 }, { ID::vcfresonance, 22 } });

    sendControllers ({ { 21, 0 } });
    EXPECT_NEAR (valueOf (ID::vcfcutoff), 0.7f, 1.0e-6f);

    sendControllers ({ { 22, 127 } });
    EXPECT_EQ (valueOf (ID::vcfcutoff), 1.0f);
    EXPECT_EQ (valueOf (ID::vcfresonance), 1.0f);
    EXPECT_EQ (processor->midiCCHandler.getBindings().size(), 2u);
}

TEST_F (MidiCCMapTest, ControllersMovedInOneTickBindTheLast)
{
    FakeControl cutoff { ID::vcfcutoff };
    registerControls ({ &cutoff });

    processor->setMidiLearnMode (true);
    processor->setMidiLearnTarget (&parameter (ID::vcfcutoff), &cutoff);
    sendControllers ({ { 30, 1 }, { 64, 127 }, { 31, 1 }, { 64, 0 } });
    ASSERT_TRUE (pumpUntil ([&] { return cutoff.shown != -1; }));
    juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
    processor->setMidiLearnMode (false);

    EXPECT_EQ (processor->midiCCHandler.getControllerFor (ID::vcfcutoff), 31);
    EXPECT_EQ (cutoff.shown, 31);
    EXPECT_EQ (fileNumberOf (ID::vcfcutoff), "31");
}

TEST_F (MidiCCMapTest, SustainPedalIsNeverLearntOrApplied)
{
    FakeControl cutoff { ID::vcfcutoff };
    registerControls ({ &cutoff });

    processor->setMidiLearnMode (true);
    processor->setMidiLearnTarget (&parameter (ID::vcfcutoff), &cutoff);
    sendControllers ({ { 64, 127 }, { 64, 0 } });
    processor->midiCCHandler.assignLearnedController (64);
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    processor->setMidiLearnMode (false);
    EXPECT_TRUE (processor->midiCCHandler.getBindings().empty());
    EXPECT_EQ (cutoff.shown, -1);

    // A file that binds it binds nothing.
    writeMap ({ { ID::vcfcutoff, 64 } });
    registerControls ({ &cutoff });
    EXPECT_TRUE (processor->midiCCHandler.getBindings().empty());
    processor->handleController (64, 0);
    EXPECT_NEAR (valueOf (ID::vcfcutoff), 0.7f, 1.0e-6f);
}

TEST_F (MidiCCMapTest, ChannelModeMessagesAreNeverLearntOrApplied)
{
    FakeControl cutoff { ID::vcfcutoff };
    registerControls ({ &cutoff });

    // 120 ... 127 are All Sound Off, Reset All Controllers, All Notes Off and their kin.
    processor->setMidiLearnMode (true);
    processor->setMidiLearnTarget (&parameter (ID::vcfcutoff), &cutoff);
    sendControllers ({ { 120, 0 }, { 121, 0 }, { 122, 127 }, { 123, 0 }, { 124, 0 }, { 125, 0 }, { 126, 1 }, { 127, 0 } });
    processor->midiCCHandler.assignLearnedController (123);
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    processor->setMidiLearnMode (false);
    EXPECT_TRUE (processor->midiCCHandler.getBindings().empty());
    EXPECT_EQ (cutoff.shown, -1);

    // A file that binds them binds nothing, and they move no parameter.
    writeMap ({ { ID::vcfcutoff, 123 }, { ID::vcfresonance, 120 }, { ID::vcfmode, 127 } });
    registerControls ({ &cutoff });
    EXPECT_TRUE (processor->midiCCHandler.getBindings().empty());
    const float resonance = valueOf (ID::vcfresonance), mode = valueOf (ID::vcfmode);
    sendControllers ({ { 120, 0 }, { 123, 0 }, { 127, 127 } });
    EXPECT_NEAR (valueOf (ID::vcfcutoff), 0.7f, 1.0e-6f);
    EXPECT_EQ (valueOf (ID::vcfresonance), resonance);
    EXPECT_EQ (valueOf (ID::vcfmode), mode);
}

TEST_F (MidiCCMapTest, LocksHoldTheirParametersAgainstControllers)
{
    writeMap ({ { ID::delayMix, 40 }, { ID::reverbLevel, 41 }, { ID::arpSwing, 42 }, { ID::arpOctaves, 43 },
                { ID::vcfresonance, 44 } });
    registerControls ({});

    const struct
    {
        bool fxLock, arpLock;
        std::vector<juce::String> held;
    } cases[] = {
        { false, false, {} },
        { true, false, { ID::delayMix, ID::reverbLevel } },
        { false, true, { ID::arpSwing, ID::arpOctaves } },
        { true, true, { ID::delayMix, ID::reverbLevel, ID::arpSwing, ID::arpOctaves } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String ("fxLock ") + (c.fxLock ? "on" : "off") + ", arpLock " + (c.arpLock ? "on" : "off"));
        processor->setFxLock (c.fxLock);
        processor->arpLock = c.arpLock;
        std::map<juce::String, float> before;

        for (const auto* id : { &ID::delayMix, &ID::reverbLevel, &ID::arpSwing, &ID::arpOctaves, &ID::vcfresonance })
        {
            parameter (*id).setValueNotifyingHost (0.0f);
            before[*id] = valueOf (*id);
        }

        sendControllers ({ { 40, 127 }, { 41, 127 }, { 42, 127 }, { 43, 127 }, { 44, 127 } });

        for (const auto& [id, value] : before)
        {
            const bool held = std::find (c.held.begin(), c.held.end(), id) != c.held.end();
            EXPECT_EQ (valueOf (id) == value, held) << id;
        }
    }
}

TEST_F (MidiCCMapTest, ClearingRemovesTheClearedParametersOwnBinding)
{
    FakeControl cutoff { ID::vcfcutoff }, resonance { ID::vcfresonance }, attack { ID::env1attack };
    writeMap ({ { ID::vcfcutoff, 21 }, { ID::vcfresonance, 21 }, { ID::env1attack, 22 }, { ID::arpRate, 5 } });
    registerControls ({ &cutoff, &resonance, &attack });
    EXPECT_EQ (cutoff.shown, 21);
    EXPECT_EQ (resonance.shown, 21);

    // The learn target is another control than the one cleared.
    processor->setMidiLearnTarget (&parameter (ID::vcfresonance), &resonance);
    processor->clearMidiMapping (&parameter (ID::vcfcutoff));
    EXPECT_EQ (cutoff.shown, -1);
    EXPECT_EQ (resonance.shown, 21);
    expectCompleteFile ({ { ID::vcfresonance, 21 }, { ID::env1attack, 22 }, { ID::arpRate, 5 } });

    sendControllers ({ { 21, 0 } });
    EXPECT_NEAR (valueOf (ID::vcfcutoff), 0.7f, 1.0e-6f);
    EXPECT_EQ (valueOf (ID::vcfresonance), 0.0f);

    // Nothing to clear: nothing changes.
    processor->clearMidiMapping (&parameter (ID::vcfcutoff));
    processor->clearMidiMapping (nullptr);
    EXPECT_EQ (processor->midiCCHandler.getBindings().size(), 2u);

    // Clearing all leaves only what no binding stands for (the identifier without a host parameter).
    processor->clearAllMidiMappings();
    EXPECT_TRUE (processor->midiCCHandler.getBindings().empty());
    EXPECT_EQ (resonance.shown, -1);
    EXPECT_EQ (attack.shown, -1);
    expectCompleteFile ({ { ID::arpRate, 5 } });

    sendControllers ({ { 21, 127 }, { 22, 127 } });
    EXPECT_EQ (valueOf (ID::vcfresonance), 0.0f);
    EXPECT_EQ (valueOf (ID::env1attack), 0.0f);
}

TEST_F (MidiCCMapTest, BrokenFilesGiveWhatCanBeReadAndTheNextWriteIsComplete)
{
    const juce::String partial { "<MidiCCMappings>"
                                 "<Mapping ParameterID=\"vcfcutoff\" CCNumber=\"21\"/>"
                                 "<Mapping ParameterID=\"vcfresonance\"/>"
                                 "<Mapping CCNumber=\"9\" ParameterID=\"env1decay\"/>"
                                 "<Mapping ParameterID=\"lforate\" CCNumber=\"abc\"/>"
                                 "<Mapping ParameterID=\"vco1mix\" CCNumber=\"128\"/>"
                                 "<Mapping ParameterID=\"vco2mix\" CCNumber=\"-3\"/>"
                                 "<Mapping ParameterID=\"arpRate\" CCNumber=\"5\"/>"
                                 "<Mapping ParameterID=\"vcfcutoff\" CCNumber=\"99\"/>"
                                 "<Mapping ParameterID=\"unknown\" CCNumber=\"7\"/>"
                                 "</MidiCCMappings>" };
    const struct
    {
        const char* name;
        std::function<void()> makeFile;
        std::map<juce::String, int> bindings;
    } cases[] = {
        { "missing", [] { ccFile().deleteFile(); }, {} },
        { "not XML", [] { ccFile().replaceWithText ("not xml <at all"); }, {} },
        { "not UTF-8", [] { ccFile().replaceWithData ("<MidiCCMappings>\xff\xfe", 18); }, {} },
        { "another root", [] { ccFile().replaceWithText ("<GuiSettings><Mapping ParameterID=\"vcfcutoff\" CCNumber=\"21\"/></GuiSettings>"); }, {} },
        { "partial", [&] { ccFile().replaceWithText (partial); }, { { ID::vcfcutoff, 21 }, { ID::env1decay, 9 } } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        c.makeFile();
        restart();
        FakeControl resonance { ID::vcfresonance };
        registerControls ({ &resonance });

        std::map<juce::String, int> bound;

        for (const auto& binding : processor->midiCCHandler.getBindings())
            bound[binding.parameterID] = binding.ccNumber;

        EXPECT_EQ (bound, c.bindings);

        // The next change writes every identifier; "arpRate" keeps its number without a binding.
        learn (resonance, { 30 });
        auto expected = c.bindings;
        expected[ID::vcfresonance] = 30;

        if (juce::String (c.name) == "partial")
            expected[ID::arpRate] = 5;

        expectCompleteFile (expected);
        processor->releaseLearnableControls();
    }
}

/** What stands at a path: a regular file's bytes, "pipe", "device", "folder", "nothing", or
    for a link where it leads and what stands there. */
std::string whatStandsAt (const juce::File& file)
{
    struct stat info {};

    if (::lstat (file.getFullPathName().toRawUTF8(), &info) != 0)
        return "nothing";

    if (S_ISLNK (info.st_mode))
    {
        const auto target = file.getLinkedTarget();
        return "link to " + target.getFullPathName().toStdString() + ": " + whatStandsAt (target);
    }

    if (S_ISFIFO (info.st_mode))
        return "pipe";

    if (S_ISCHR (info.st_mode))
        return "device";

    if (S_ISDIR (info.st_mode))
        return "folder";

    // Read with the permission lifted for a moment.
    ::chmod (file.getFullPathName().toRawUTF8(), 0600);
    juce::MemoryBlock bytes;
    file.loadFileAsData (bytes);
    ::chmod (file.getFullPathName().toRawUTF8(), info.st_mode & 07777);
    return { static_cast<const char*> (bytes.getData()), bytes.getSize() };
}

/** Removes whatever stands at the map's path and every file kept beside it. */
void removeMapAndKeptFiles()
{
    std::filesystem::remove_all (ccFile().getFullPathName().toStdString());

    for (const auto& kept : ccFile().getParentDirectory().findChildFiles (juce::File::findFiles, false, "cc.xml.*"))
        kept.deleteFile();
}

TEST_F (MidiCCMapTest, CraftedFilesAreReadWherePossibleAndNeverLost)
{
    const std::string cutoff21 { "<Mapping ParameterID=\"vcfcutoff\" CCNumber=\"21\"/>" };
    const auto map = [] (const std::string& inner) { return "<MidiCCMappings>" + inner + "</MidiCCMappings>"; };
    const bool root = ::geteuid() == 0; // reads a file without read permission
    const vym::test::ScratchFolder elsewhere;

    const struct
    {
        const char* name;
        std::function<void()> make;
        bool readable;
    } cases[] = {
        { "a Latin-1 byte in a comment",
          [&] { const auto t = map ("<!-- caf\xe9 -->" + cutoff21); ccFile().replaceWithData (t.data(), t.size()); }, true },
        { "a document type",
          [&] { const auto t = "<!DOCTYPE MidiCCMappings>" + map (cutoff21); ccFile().replaceWithData (t.data(), t.size()); }, false },
        { "over 1 MiB",
          [&] { const auto t = map (cutoff21 + std::string (1100000, ' ')); ccFile().replaceWithData (t.data(), t.size()); }, false },
        { "nested 40 deep",
          [&]
          {
              std::string deep;
              for (int i = 0; i < 40; ++i) deep = "<a>" + deep + "</a>";
              const auto t = map (cutoff21 + deep);
              ccFile().replaceWithData (t.data(), t.size());
          }, false },
        { "no read permission",
          [&]
          {
              const auto t = map (cutoff21);
              ccFile().replaceWithData (t.data(), t.size());
              ::chmod (ccFile().getFullPathName().toRawUTF8(), 0);
          }, root },
        { "a named pipe", [] { ASSERT_EQ (::mkfifo (ccFile().getFullPathName().toRawUTF8(), 0600), 0); }, false },
        { "a folder", [] { ASSERT_TRUE (ccFile().createDirectory()); }, false },
        { "a link to a named pipe",
          [&]
          {
              ASSERT_EQ (::mkfifo (elsewhere.file ("pipe").getFullPathName().toRawUTF8(), 0600), 0);
              ASSERT_TRUE (elsewhere.file ("pipe").createSymbolicLink (ccFile(), true));
          }, false },
        { "a link to a device", [] { ASSERT_TRUE (juce::File ("/dev/null").createSymbolicLink (ccFile(), true)); }, false },
        { "a device", [] { ASSERT_EQ (::mknod (ccFile().getFullPathName().toRawUTF8(), S_IFCHR | 0666, ::makedev (1, 3)), 0); }, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);

        // A copy of /dev/null needs the administrator to be made.
        if (c.name == std::string ("a device") && ! root)
            continue;

        removeMapAndKeptFiles();
        c.make();
        const auto before = whatStandsAt (ccFile());

        // Read, applied at once, and left as it is by an instance that changes nothing.
        restart();
        EXPECT_EQ (processor->midiCCHandler.getControllerFor (ID::vcfcutoff), c.readable ? 21 : -1);
        sendControllers ({ { 21, 0 } });
        EXPECT_EQ (valueOf (ID::vcfcutoff) == 0.0f, c.readable);
        processor.reset();
        EXPECT_TRUE (whatStandsAt (ccFile()) == before) << "the file changed";

        // The first change keeps an unreadable file beside the new map.
        restart();
        FakeControl resonance { ID::vcfresonance };
        learn (resonance, { 30 });
        EXPECT_EQ (processor->midiCCHandler.getControllerFor (ID::vcfresonance), 30);
        const auto kept = ccFile().getSiblingFile ("cc.xml.unreadable");

        const auto regularFile = before != "folder" && before != "pipe" && before != "device" && before.rfind ("link to ", 0) != 0;

        if (! regularFile || c.name == std::string ("no read permission"))
        {
            // Anything but a regular file (also at the end of a link), or a file without write
            // permission, is never moved or replaced: the binding lives in memory.
            EXPECT_TRUE (whatStandsAt (ccFile()) == before) << "the file changed";
            EXPECT_EQ (whatStandsAt (kept), "nothing");
            sendControllers ({ { 30, 127 } });
            EXPECT_EQ (valueOf (ID::vcfresonance), 1.0f);
            continue;
        }

        std::map<juce::String, int> expected { { ID::vcfresonance, 30 } };

        if (c.readable)
            expected[ID::vcfcutoff] = 21;

        expectCompleteFile (expected);
        EXPECT_TRUE (whatStandsAt (kept) == (c.readable ? std::string ("nothing") : before)) << "kept beside: " << kept.getFileName();
    }

    removeMapAndKeptFiles();
}

TEST_F (MidiCCMapTest, ALinkToNothingStaysALinkAndTheBindingActs)
{
    const vym::test::ScratchFolder elsewhere;

    const struct
    {
        const char* name;
        juce::File target;
        bool written;  // the map appears where the link leads
    } cases[] = {
        { "a file not made yet", elsewhere.file ("map.xml"), true },
        { "a folder that does not exist (a drive not mounted)", elsewhere.file ("unmounted/map.xml"), false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        removeMapAndKeptFiles();
        ccFile().getSiblingFile ("cc.lock").deleteFile();
        ASSERT_TRUE (c.target.createSymbolicLink (ccFile(), true));
        restart();
        juce::StringArray reasons;
        processor->midiCCHandler.onNotSaved = [&] (const juce::String& reason) { reasons.add (reason); };

        FakeControl resonance { ID::vcfresonance };
        learn (resonance, { 30 });

        // The binding acts in this run, also after an editor opens again.
        registerControls ({ &resonance });
        EXPECT_EQ (resonance.shown, 30);
        sendControllers ({ { 30, 127 } });
        EXPECT_EQ (valueOf (ID::vcfresonance), 1.0f);

        // The link stays, nothing is kept aside, and the map is where the link leads or the
        // reason says why it is not.
        EXPECT_EQ (whatStandsAt (ccFile()).rfind ("link to " + c.target.getFullPathName().toStdString() + ": ", 0), 0u)
            << whatStandsAt (ccFile());
        EXPECT_EQ (whatStandsAt (ccFile().getSiblingFile ("cc.xml.unreadable")), "nothing");

        if (c.written)
        {
            EXPECT_TRUE (reasons.isEmpty()) << reasons.joinIntoString ("; ");
            expectCompleteFile ({ { ID::vcfresonance, 30 } });
            processor->releaseLearnableControls();
            restart();
            EXPECT_EQ (processor->midiCCHandler.getControllerFor (ID::vcfresonance), 30) << "read through the link";
            continue;
        }

        EXPECT_FALSE (c.target.getParentDirectory().exists());
        EXPECT_EQ (whatStandsAt (ccFile().getSiblingFile ("cc.lock")), "nothing") << "nothing is made beside it";
        ASSERT_EQ (reasons.size(), 1);
        EXPECT_TRUE (reasons[0].contains (c.target.getFullPathName())) << reasons[0];
        EXPECT_TRUE (reasons[0].contains ("The folder " + c.target.getParentDirectory().getFullPathName() + " does not exist."))
            << reasons[0];
        processor->releaseLearnableControls();
    }

    removeMapAndKeptFiles();
}

TEST_F (MidiCCMapTest, TwoInstancesKeepEachOthersBindings)
{
    auto other = std::make_unique<WyxAudioProcessor> (false);
    FakeControl cutoff { ID::vcfcutoff }, resonance { ID::vcfresonance }, attack { ID::env1attack };

    const auto assign = [] (WyxAudioProcessor& p, FakeControl& control, int number)
    {
        p.setMidiLearnTarget (p.parameters.getParameter (control.parameterID), &control);
        p.midiCCHandler.assignLearnedController (number);
    };

    // A has written the map once before B writes it.
    assign (*processor, attack, 20);
    assign (*other, resonance, 22);
    assign (*processor, cutoff, 21);
    expectCompleteFile ({ { ID::env1attack, 20 }, { ID::vcfresonance, 22 }, { ID::vcfcutoff, 21 } });

    // Clearing takes away only what the instance cleared.
    other->setMidiLearnTarget (other->parameters.getParameter (ID::vcfresonance), &resonance);
    other->clearMidiMapping (other->parameters.getParameter (ID::vcfresonance));
    expectCompleteFile ({ { ID::env1attack, 20 }, { ID::vcfcutoff, 21 } });
    assign (*other, resonance, 23);
    processor->clearAllMidiMappings();
    expectCompleteFile ({ { ID::vcfresonance, 23 } });

    // Each write replaced the map in one step: no temporary file is left beside it.
    EXPECT_EQ (ccFile().getParentDirectory().getNumberOfChildFiles (juce::File::findFiles | juce::File::ignoreHiddenFiles, "*"),
               ccFile().getParentDirectory().getNumberOfChildFiles (juce::File::findFiles, "*"));
    other.reset();
}

TEST_F (MidiCCMapTest, TheDefaultMapIsMadeOnlyWhereNoFileStands)
{
    // Another instance wrote its binding after this one found no map and before it made one.
    writeMap ({ { ID::vcfcutoff, 21 } });
    EXPECT_FALSE (processor->createDefaultMidiCCFile());
    expectCompleteFile ({ { ID::vcfcutoff, 21 } });

    // Where none stands, the complete map with nothing bound, and no temporary file beside it.
    ASSERT_TRUE (ccFile().deleteFile());
    EXPECT_TRUE (processor->createDefaultMidiCCFile());
    expectCompleteFile ({});
    EXPECT_EQ (ccFile().getParentDirectory().getNumberOfChildFiles (juce::File::findFiles | juce::File::ignoreHiddenFiles, "*"),
               ccFile().getParentDirectory().getNumberOfChildFiles (juce::File::findFiles, "*"));
}

/** Holds the controller map's lock as another instance (in another process) would. */
struct HeldMapLock
{
    HeldMapLock() : descriptor (::open (ccFile().getSiblingFile ("cc.lock").getFullPathName().toRawUTF8(), O_RDWR | O_CREAT | O_CLOEXEC, 0644))
    {
        held = descriptor >= 0 && ::flock (descriptor, LOCK_EX | LOCK_NB) == 0;
    }

    ~HeldMapLock() { release(); }

    void release()
    {
        if (descriptor >= 0)
            ::close (descriptor);

        descriptor = -1;
    }

    int descriptor = -1;
    bool held = false;
};

TEST_F (MidiCCMapTest, AStuckLockDelaysTheFileButNeitherTheBindingNorTheEditor)
{
    FakeControl cutoff { ID::vcfcutoff }, resonance { ID::vcfresonance };
    const auto assign = [&] (FakeControl& control, int number)
    {
        processor->setMidiLearnTarget (&parameter (control.parameterID), &control);
        const auto start = juce::Time::getMillisecondCounterHiRes();
        processor->midiCCHandler.assignLearnedController (number);
        return juce::Time::getMillisecondCounterHiRes() - start;
    };

    HeldMapLock stuck;
    ASSERT_TRUE (stuck.held);

    // The learn step gives up waiting for the lock; a second one does not wait again.
    EXPECT_LT (assign (cutoff, 21), 5000.0);
    EXPECT_LT (assign (resonance, 22), 100.0);

    // Both bindings act at once and survive an editor that opens meanwhile; the file waits.
    registerControls ({ &cutoff, &resonance });
    EXPECT_EQ (cutoff.shown, 21);
    EXPECT_EQ (resonance.shown, 22);
    sendControllers ({ { 21, 127 } });
    EXPECT_EQ (valueOf (ID::vcfcutoff), 1.0f);
    expectCompleteFile ({});

    // Once the lock is free, both are written.
    stuck.release();

    for (int i = 0; i < 1000 && fileNumberOf (ID::vcfresonance) != "22"; ++i)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (5);

    expectCompleteFile ({ { ID::vcfcutoff, 21 }, { ID::vcfresonance, 22 } });
}

//==============================================================================
// Two processes learning at once. The test starts two copies of this executable, which share
// its home folder; each runs one of the two disabled helper tests below.

/** The controller that a round binds to the parameter at position index of the map. */
int raceController (int index, int round)
{
    return 1 + (index + 7 * round) % 63;
}

constexpr int raceRounds = 4;

juce::File raceFolder() { return juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("cc-race"); }

/** One process of the race: makes an instance, says it is ready, waits for the start, then
    learns a controller for every other parameter of the map, several rounds over. */
void learnHalf (int half)
{
    WyxAudioProcessor processor (false);
    ASSERT_TRUE (raceFolder().getChildFile ("ready" + juce::String (half)).create());

    for (int i = 0; i < 20000 && ! raceFolder().getChildFile ("go").exists(); ++i)
        juce::Thread::sleep (1);

    ASSERT_TRUE (raceFolder().getChildFile ("go").exists());
    const auto& ids = MidiCCMapFile::midiCCParameterIDs();

    for (int round = 0; round < raceRounds; ++round)
    {
        for (int i = half; i < ids.size(); i += 2)
        {
            if (auto* target = processor.parameters.getParameter (ids[i]))
            {
                FakeControl control { ids[i] };
                processor.setMidiLearnTarget (target, &control);
                processor.midiCCHandler.assignLearnedController (raceController (i, round));
                processor.setMidiLearnTarget (nullptr, nullptr);
            }
        }
    }

    // As in a host, the instance lives on with a message loop: what waited for the other
    // process to let go of the map is written from there.
    for (int i = 0; i < 2000 && processor.midiCCHandler.hasUnsavedChanges(); ++i)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (5);

    EXPECT_FALSE (processor.midiCCHandler.hasUnsavedChanges());
}

TEST (MidiCCMapRaceProcess, DISABLED_LearnsEvenPositions) { learnHalf (0); }
TEST (MidiCCMapRaceProcess, DISABLED_LearnsOddPositions) { learnHalf (1); }

TEST (MidiCCMapRace, TwoProcessesLearningAtOnceKeepEveryBinding)
{
    ccFile().deleteFile();
    raceFolder().deleteRecursively();
    ASSERT_TRUE (raceFolder().createDirectory());

    std::array<juce::ChildProcess, 2> processes;
    const std::array<const char*, 2> helpers { "DISABLED_LearnsEvenPositions", "DISABLED_LearnsOddPositions" };

    for (size_t half = 0; half < processes.size(); ++half)
        ASSERT_TRUE (processes[half].start (juce::StringArray { juce::File::getSpecialLocation (juce::File::currentExecutableFile).getFullPathName(),
                                                                juce::String ("--gtest_filter=MidiCCMapRaceProcess.") + helpers[half],
                                                                "--gtest_also_run_disabled_tests" }));

    // Both start learning at the same moment, once both instances are made.
    for (int i = 0; i < 30000 && ! (raceFolder().getChildFile ("ready0").exists() && raceFolder().getChildFile ("ready1").exists()); ++i)
        juce::Thread::sleep (1);

    ASSERT_TRUE (raceFolder().getChildFile ("go").create());

    for (auto& process : processes)
    {
        const auto output = process.readAllProcessOutput();
        EXPECT_EQ (process.getExitCode(), 0u) << output;
    }

    // Every binding of the last round is in the file, whichever process made it.
    std::map<juce::String, int> expected;
    const auto& ids = MidiCCMapFile::midiCCParameterIDs();

    for (int i = 0; i < ids.size(); ++i)
        if (ids[i] != ID::arpRate)
            expected[ids[i]] = raceController (i, raceRounds - 1);

    expectCompleteFile (expected);
    raceFolder().deleteRecursively();
    ccFile().deleteFile();
}

TEST_F (MidiCCMapTest, TheHostIsToldOfALearntControllerOnTheMessageThread)
{
    writeMap ({ { ID::vcfcutoff, 21 } });
    restart();

    struct Recorder final : juce::AudioProcessorListener
    {
        void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float value) override
        {
            if (index == watched)
                values.push_back (value);
        }

        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}

        int watched = -1;
        std::vector<float> values;
    } host;

    auto& cutoff = parameter (ID::vcfcutoff);
    host.watched = cutoff.getParameterIndex();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20); // the start values are told first
    processor->addListener (&host);

    // The parameter moves at once; the host hears of it afterwards, once, with the last value.
    sendControllers ({ { 21, 127 }, { 21, 10 }, { 21, 0 } });
    EXPECT_EQ (valueOf (ID::vcfcutoff), 0.0f);
    EXPECT_TRUE (host.values.empty());
    EXPECT_TRUE (pumpUntil ([&] { return ! host.values.empty(); }));
    EXPECT_EQ (host.values, std::vector<float> { 0.0f });

    // A state saved before the message thread ran holds the moved value.
    sendControllers ({ { 21, 127 } });
    juce::MemoryBlock saved;
    processor->getStateInformation (saved);
    const auto state = juce::AudioProcessor::getXmlFromBinary (saved.getData(), static_cast<int> (saved.getSize()));
    ASSERT_NE (state, nullptr);
    const auto* element = state->getChildByAttribute ("id", ID::vcfcutoff);
    ASSERT_NE (element, nullptr);
    EXPECT_NEAR (element->getDoubleAttribute ("value"), cutoff.convertFrom0to1 (1.0f), 1.0e-3);
    EXPECT_TRUE (pumpUntil ([&] { return host.values.back() == 1.0f; }));

    processor->removeListener (&host);
}

TEST_F (MidiCCMapTest, ASaveCallsNoListenerFromAnyThreadAndTheHostIsToldAfterwards)
{
    writeMap ({ { ID::vcfcutoff, 21 } });
    restart();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);

    // Stands in for a host: the wrappers hear the processor as its listener, and a parameter's
    // own listeners (attachments, the value-tree state) reach the host through it.
    struct Host final : juce::AudioProcessorListener, juce::AudioProcessorParameter::Listener
    {
        void audioProcessorParameterChanged (juce::AudioProcessor*, int, float value) override { heard (value); }
        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override { heard (-1.0f); }
        void parameterValueChanged (int, float) override { heard (-1.0f); }
        void parameterGestureChanged (int, bool) override { heard (-1.0f); }

        void heard (float value)
        {
            ++calls;
            callsDuringSave += saving.load() ? 1 : 0;

            if (value >= 0.0f)
                last.store (value);
        }

        std::atomic<bool> saving { false };
        std::atomic<int> calls { 0 }, callsDuringSave { 0 };
        std::atomic<float> last { -1.0f };
    } host;

    auto& cutoff = parameter (ID::vcfcutoff);
    processor->addListener (&host);
    cutoff.addListener (&host);

    const auto savedCutoff = [&] (const juce::MemoryBlock& saved)
    {
        const auto state = juce::AudioProcessor::getXmlFromBinary (saved.getData(), static_cast<int> (saved.getSize()));
        const auto* element = state != nullptr ? state->getChildByAttribute ("id", ID::vcfcutoff) : nullptr;
        return element != nullptr ? cutoff.convertTo0to1 (static_cast<float> (element->getDoubleAttribute ("value"))) : -1.0f;
    };

    for (const bool fromAnotherThread : { false, true })
    {
        SCOPED_TRACE (fromAnotherThread ? "saved from another thread" : "saved on the message thread");
        const int value = fromAnotherThread ? 30 : 90;

        // The controller moved; the message thread has not told the host yet.
        sendControllers ({ { 21, value } });
        ASSERT_EQ (host.calls.load(), 0);

        juce::MemoryBlock saved;
        host.saving = true;

        if (fromAnotherThread)
            std::thread ([&] { processor->getStateInformation (saved); }).join();
        else
            processor->getStateInformation (saved);

        host.saving = false;
        EXPECT_EQ (host.callsDuringSave.load(), 0);
        EXPECT_NEAR (savedCutoff (saved), static_cast<float> (value) / 127.0f, 1.0e-5f);

        // The message thread tells the host afterwards, with the moved value.
        EXPECT_TRUE (pumpUntil ([&] { return host.last.load() == static_cast<float> (value) / 127.0f; })) << host.last.load();
        juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
        host.calls = 0;
    }

    cutoff.removeListener (&host);
    processor->removeListener (&host);
}

TEST_F (MidiCCMapTest, ClosedEditorLeavesNoControlBehindAndReopeningDuplicatesNothing)
{
    writeMap ({ { ID::vcfcutoff, 21 } });
    restart();

    // Bindings act from the start, before any editor has opened...
    sendControllers ({ { 21, 0 } });
    EXPECT_EQ (valueOf (ID::vcfcutoff), 0.0f);

    {
        std::unique_ptr<juce::AudioProcessorEditor> editor (processor->createEditor());
        sendControllers ({ { 21, 64 } });
        EXPECT_NEAR (valueOf (ID::vcfcutoff), 64.0f / 127.0f, 1.0e-6f);
        processor->setMidiLearnMode (true);
    }

    // ...while one is open, and after it closed, which switched learn mode off.
    EXPECT_FALSE (processor->midiLearnActive.load());
    sendControllers ({ { 21, 127 } });
    EXPECT_EQ (valueOf (ID::vcfcutoff), 1.0f);

    // An editor with controls closes in learn mode with one of them the learn target.
    {
        auto cutoff = std::make_unique<FakeControl> (ID::vcfcutoff);
        auto attack = std::make_unique<FakeControl> (ID::env1attack);
        registerControls ({ cutoff.get(), attack.get() });
        EXPECT_EQ (cutoff->shown, 21);
        processor->setMidiLearnMode (true);
        processor->setMidiLearnTarget (&parameter (ID::env1attack), attack.get());
        attack->marked = true;
        processor->releaseLearnableControls();
    }

    EXPECT_EQ (processor->getLearnTargetControl(), nullptr);
    EXPECT_FALSE (processor->midiLearnActive.load());
    EXPECT_EQ (processor->midiCCHandler.getNumControls(), 0);

    // Learning, clearing and clearing all without an editor touch no control.
    processor->setMidiLearnMode (true);
    sendControllers ({ { 40, 1 } });
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    processor->setMidiLearnMode (false);
    EXPECT_EQ (processor->midiCCHandler.getControllerFor (ID::env1attack), -1);
    processor->setMidiLearnTarget (&parameter (ID::vcfresonance), nullptr);
    processor->clearMidiMapping (&parameter (ID::vcfcutoff));
    processor->clearAllMidiMappings();
    EXPECT_TRUE (processor->midiCCHandler.getBindings().empty());

    // Reopened twice: the file's bindings once each.
    writeMap ({ { ID::vcfcutoff, 21 }, { ID::env1attack, 22 } });

    for (int i = 0; i < 2; ++i)
    {
        FakeControl cutoff { ID::vcfcutoff }, linked { ID::vcfcutoff };
        registerControls ({ &cutoff, &linked });
        EXPECT_EQ (cutoff.shown, 21);
        EXPECT_EQ (linked.shown, 21);
        EXPECT_EQ (processor->midiCCHandler.getBindings().size(), 2u);
        processor->releaseLearnableControls();
    }
}

TEST_F (MidiCCMapTest, TablesReplacedWhileTheAudioThreadReadsThemAreFreedSafely)
{
    // Meant for the address sanitizer build: a table freed while the audio thread reads it shows
    // there. Here: the audio thread did move the parameter through the tables it was handed.
    FakeControl cutoff { ID::vcfcutoff };
    registerControls ({ &cutoff });
    processor->setMidiLearnTarget (&parameter (ID::vcfcutoff), &cutoff);

    std::atomic<bool> done { false };
    std::atomic<int> applied { 0 };
    std::atomic<int> moved { 0 };
    std::thread audio ([&]
    {
        auto& target = parameter (ID::vcfcutoff);

        for (int value = 0; ! done.load(); value = (value + 1) % 128, ++applied)
        {
            processor->handleController (21, value);
            processor->handleController (22, value);
            moved += target.getValue() == static_cast<float> (value) / 127.0f ? 1 : 0;
        }
    });

    for (int i = 0; i < 120; ++i)
    {
        processor->midiCCHandler.assignLearnedController (21 + i % 2);

        if (i % 3 == 0)
            processor->clearMidiMapping (&parameter (ID::vcfcutoff));
    }

    while (applied.load() < 1000)
        std::this_thread::yield();

    done = true;
    audio.join();
    EXPECT_GT (moved.load(), 0);
    EXPECT_EQ (processor->midiCCHandler.getControllerFor (ID::vcfcutoff), 22);
}

//==============================================================================
/** Outside a standalone application JUCE installs no X error handler: a plug-in leaves that to
    its host. As the host here, the test ignores the errors of a virtual display without a window
    manager (properties named by atoms that only a window manager makes), which would otherwise
    end the process. */
void ignoreXErrors()
{
    using Handler = int (*) (void*, void*);

    if (void* x11 = ::dlopen ("libX11.so.6", RTLD_LAZY))
        if (auto* setHandler = reinterpret_cast<Handler (*) (Handler)> (::dlsym (x11, "XSetErrorHandler")))
            setHandler ([] (void*, void*) { return 0; });
}

/** The confirmation needs a window on a display: run under xvfb-run. */
class ClearDialogTest : public MidiCCMapTest
{
protected:
    void SetUp() override
    {
        if (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isEmpty())
            GTEST_SKIP() << "no display";

        ignoreXErrors();
        MidiCCMapTest::SetUp();
        writeMap ({ { ID::vcfcutoff, 21 } });
        registerControls ({});
        editor = std::make_unique<juce::Component>();
        editor->setSize (400, 300);
    }

    void TearDown() override
    {
        dialog.reset();
        editor.reset();
        juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
        MidiCCMapTest::TearDown();
    }

    juce::Button* button (const juce::String& text)
    {
        for (auto* child : dialog->getWindow().getChildren())
            if (auto* b = dynamic_cast<juce::Button*> (child); b != nullptr && b->getButtonText() == text)
                return b;

        return nullptr;
    }

    std::unique_ptr<juce::Component> editor;
    std::unique_ptr<ClearMidiCCDialog> dialog;
};

TEST_F (ClearDialogTest, YesClearsNoKeepsAndClosingTheEditorKeeps)
{
    dialog = std::make_unique<ClearMidiCCDialog> (*editor, *processor);
    EXPECT_EQ (dialog->getWindow().getName(), "Clear MIDI CC Mappings");
    EXPECT_TRUE (dialog->getWindow().isCurrentlyModal());

    // Every button the text asks for is one of the dialog's.
    const auto text = dialog->getWindow().getDescription();
    for (auto at = text.indexOf ("press "); at >= 0; at = text.indexOf (at + 1, "press "))
    {
        const auto named = text.substring (at + 6).upToFirstOccurrenceOf (" ", false, false).trimCharactersAtEnd (".,");
        EXPECT_NE (button (named), nullptr) << "\"" << named << "\" in: " << text;
    }
    EXPECT_TRUE (text.contains ("press No")) << text;
    ASSERT_NE (button ("No"), nullptr);
    button ("No")->triggerClick();
    pumpUntil ([&] { return ! dialog->getWindow().isVisible(); });
    EXPECT_EQ (processor->midiCCHandler.getBindings().size(), 1u);

    // The editor closes while the dialog is open: nothing is cleared, nothing dangles.
    dialog = std::make_unique<ClearMidiCCDialog> (*editor, *processor);
    dialog.reset();
    editor.reset();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    EXPECT_EQ (processor->midiCCHandler.getBindings().size(), 1u);

    editor = std::make_unique<juce::Component>();
    dialog = std::make_unique<ClearMidiCCDialog> (*editor, *processor);
    ASSERT_NE (button ("Yes"), nullptr);
    button ("Yes")->triggerClick();
    EXPECT_TRUE (pumpUntil ([&] { return processor->midiCCHandler.getBindings().empty(); }));
    EXPECT_FALSE (dialog->getWindow().isVisible());
    EXPECT_EQ (fileNumberOf (ID::vcfcutoff), "-1");
}

TEST_F (ClearDialogTest, EscapeTypedAtTheDialogKeepsAndReturnClears)
{
    const auto type = [this] (int key)
    {
        auto* peer = dialog->getWindow().getPeer();
        return peer != nullptr && peer->handleKeyPress (juce::KeyPress (key));
    };

    dialog = std::make_unique<ClearMidiCCDialog> (*editor, *processor);
    EXPECT_TRUE (type (juce::KeyPress::escapeKey));
    EXPECT_TRUE (pumpUntil ([&] { return ! dialog->getWindow().isVisible(); }));
    EXPECT_EQ (processor->midiCCHandler.getBindings().size(), 1u);
    EXPECT_EQ (fileNumberOf (ID::vcfcutoff), "21");

    dialog = std::make_unique<ClearMidiCCDialog> (*editor, *processor);
    EXPECT_TRUE (type (juce::KeyPress::returnKey));
    EXPECT_TRUE (pumpUntil ([&] { return processor->midiCCHandler.getBindings().empty(); }));
    EXPECT_FALSE (dialog->getWindow().isVisible());
    EXPECT_EQ (fileNumberOf (ID::vcfcutoff), "-1");
}

} // namespace
