/*
    Loads the built VST3 bundle and VST2 library through JUCE's own plug-in hosting,
    as a host does, and checks what a host sees: the exported entry points, the
    plug-in's identity, its host parameters, its state and its audio.

    This executable has its own copy of JUCE with hosting switched on; the plug-in
    brings its own copy inside the loaded library.
*/

#include "ExpectedHostParameters.h"
#include "PluginChunk.h"

#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <dlfcn.h>

#include <atomic>
#include <cmath>
#include <functional>
#include <limits>
#include <thread>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace juce
{
// The message loop's own step (the framework's, not exported in a header).
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

namespace
{

using namespace vym::test;

constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;
constexpr int numOutputChannels = 2;

struct HostedFormat
{
    const char* formatName;         // as JUCE names the format
    const char* pluginPath;         // what the host is given to scan
    const char* libraryPath;        // the shared library inside it
    std::vector<const char*> entryPoints;
    const char* category;
    const char* version;            // as JUCE's host for the format writes it
    std::function<std::unique_ptr<juce::AudioPluginFormat>()> createFormat;
};

const std::vector<HostedFormat>& hostedFormats()
{
    static const std::vector<HostedFormat> formats {
        { "VST3", VYM_VST3_BUNDLE_PATH, VYM_VST3_LIBRARY_PATH,
          { "GetPluginFactory", "ModuleEntry", "ModuleExit" }, "Instrument|Synth", "1.0.0",
          [] { return std::make_unique<juce::VST3PluginFormat>(); } },
        { "VST", VYM_VST2_LIBRARY_PATH, VYM_VST2_LIBRARY_PATH,
          { "VSTPluginMain" }, "Synth", "1.0.0.0",
          [] { return std::make_unique<juce::VSTPluginFormat>(); } },
    };
    return formats;
}

void PrintTo (const HostedFormat& hostedFormat, std::ostream* stream)
{
    *stream << hostedFormat.formatName;
}

/** JUCE's VST3 wrapper hands MIDI controllers, pitch bend and channel pressure to the
    processor through extra parameters named "MIDI CC channel|controller", one per
    controller and channel. Hosts see them in the list, not automatable. */
bool isMidiControllerParameter (const juce::AudioProcessorParameter& parameter)
{
    return parameter.getName (64).startsWith ("MIDI CC ") && ! parameter.isAutomatable();
}

/** The processor's own parameters, without the parameters the format wrapper adds
    (VST3: its bypass parameter and the MIDI controller parameters). */
std::vector<juce::AudioProcessorParameter*> ownParameters (juce::AudioPluginInstance& instance)
{
    std::vector<juce::AudioProcessorParameter*> result;

    for (auto* parameter : instance.getParameters())
        if (parameter != instance.getBypassParameter() && ! isMidiControllerParameter (*parameter))
            result.push_back (parameter);

    return result;
}

/** What a host shows for the parameter at a normalised value. */
juce::String textAt (juce::AudioProcessorParameter& parameter, float normalisedValue)
{
    parameter.setValue (normalisedValue);
    return parameter.getCurrentValueAsText();
}

/** A value between 0 and 1 that differs from one parameter to the next. */
float spreadValue (int index)
{
    return static_cast<float> (std::fmod (0.137 + 0.618034 * static_cast<double> (index), 1.0));
}

/** The number by which VST3 hosts address a parameter: made from its ID text. */
juce::String vst3ParameterNumber (const char* parameterID)
{
    const auto hash = static_cast<juce::uint32> (juce::String (parameterID).hashCode());
    return juce::String (hash & 0x7fffffffu);
}

struct RenderStatistics
{
    int64_t nonFiniteSamples = 0;
    float peak = 0.0f;

    void add (const juce::AudioBuffer<float>& buffer)
    {
        for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
        {
            for (int i = 0; i < buffer.getNumSamples(); ++i)
            {
                const auto sample = buffer.getSample (channel, i);

                if (! std::isfinite (sample))
                    ++nonFiniteSamples;
                else
                    peak = std::max (peak, std::abs (sample));
            }
        }
    }
};

void prepare (juce::AudioPluginInstance& plugin)
{
    plugin.setRateAndBufferSizeDetails (sampleRate, blockSize);
    plugin.prepareToPlay (sampleRate, blockSize);
}

/** Renders one block with the given MIDI, which it then clears. */
void render (juce::AudioPluginInstance& plugin, juce::MidiBuffer& midi, RenderStatistics& statistics)
{
    juce::AudioBuffer<float> buffer (std::max (numOutputChannels, plugin.getTotalNumOutputChannels()), blockSize);
    buffer.clear();
    plugin.processBlock (buffer, midi);
    statistics.add (buffer);
    midi.clear();
}

class HostTest : public ::testing::TestWithParam<HostedFormat>
{
protected:
    void SetUp() override
    {
        format = GetParam().createFormat();

        juce::OwnedArray<juce::PluginDescription> found;
        format->findAllTypesForFile (found, GetParam().pluginPath);
        ASSERT_EQ (found.size(), 1) << "plug-ins found in " << GetParam().pluginPath;
        description = *found.getFirst();

        instance = createInstance();
        ASSERT_NE (instance, nullptr);
    }

    void TearDown() override
    {
        if (instance != nullptr)
            instance->releaseResources();

        instance.reset();
    }

    std::unique_ptr<juce::AudioPluginInstance> createInstance() const
    {
        juce::String error;
        auto result = format->createInstanceFromDescription (description, sampleRate, blockSize, error);
        EXPECT_TRUE (error.isEmpty()) << error;
        return result;
    }

    std::unique_ptr<juce::AudioPluginFormat> format;
    juce::PluginDescription description;
    std::unique_ptr<juce::AudioPluginInstance> instance;
};

TEST_P (HostTest, LibraryExportsTheEntryPoints)
{
    void* const handle = ::dlopen (GetParam().libraryPath, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE (handle, nullptr) << ::dlerror();

    for (const auto* name : GetParam().entryPoints)
        EXPECT_NE (::dlsym (handle, name), nullptr) << name;

    ::dlclose (handle);
}

TEST_P (HostTest, DescribesAnInstrumentByZandrel)
{
    EXPECT_EQ (description.pluginFormatName, GetParam().formatName);
    EXPECT_EQ (description.descriptiveName, "VYM");
    EXPECT_EQ (description.manufacturerName, "Zandrel");
    EXPECT_EQ (description.version, GetParam().version);
    EXPECT_EQ (description.category, GetParam().category);
    EXPECT_TRUE (description.isInstrument);
    EXPECT_EQ (description.numInputChannels, 0);
    EXPECT_EQ (description.numOutputChannels, numOutputChannels);

    if (juce::String (GetParam().formatName) == "VST3")
    {
        EXPECT_EQ (description.name, "VYM");
        EXPECT_EQ (instance->getName(), "VYM");
    }
    else
    {
        // JUCE's VST2 host names a plug-in after its library file; the plug-in's own
        // name is the descriptive name. The VST2 identity is the plug-in code.
        EXPECT_EQ (description.uniqueId, static_cast<int> (juce::ByteOrder::bigEndianInt ("Zvym")));
    }

    EXPECT_TRUE (instance->acceptsMidi());
    EXPECT_EQ (instance->getTotalNumInputChannels(), 0);
    EXPECT_EQ (instance->getTotalNumOutputChannels(), numOutputChannels);
}

TEST_P (HostTest, WrapperAddsOnlyItsKnownParameters)
{
    const auto all = instance->getParameters();
    const auto own = ownParameters (*instance);
    int midiControllerParameters = 0;

    for (auto* parameter : all)
        if (isMidiControllerParameter (*parameter))
            ++midiControllerParameters;

    if (juce::String (GetParam().formatName) == "VST3")
    {
        ASSERT_NE (instance->getBypassParameter(), nullptr);
        EXPECT_EQ (instance->getBypassParameter()->getName (64), "Bypass");
        EXPECT_EQ (midiControllerParameters, 16 * 130);
        EXPECT_EQ (all.size(), static_cast<int> (own.size()) + 1 + midiControllerParameters);
    }
    else
    {
        EXPECT_EQ (midiControllerParameters, 0);
        EXPECT_EQ (all.size(), static_cast<int> (own.size()));
    }
}

TEST_P (HostTest, ShowsTheProcessorParametersInOrder)
{
    const auto own = ownParameters (*instance);
    ASSERT_EQ (own.size(), expectedHostParameters.size());

    const bool isVst3 = juce::String (GetParam().formatName) == "VST3";

    for (const auto& expected : expectedHostParameters)
    {
        SCOPED_TRACE (juce::String (expected.index) + " " + expected.id);
        auto& parameter = *own[static_cast<size_t> (expected.index)];

        EXPECT_EQ (parameter.getName (1024), expected.name);
        EXPECT_TRUE (parameter.isAutomatable());
        EXPECT_EQ (textAt (parameter, 0.0f), expected.minimumText);
        EXPECT_EQ (textAt (parameter, 1.0f), expected.maximumText);
        EXPECT_EQ (textAt (parameter, expected.normalisedDefault()), expected.defaultText);

        if (isVst3)
        {
            // Only VST3 tells hosts a parameter's default, its steps and its stable ID. JUCE's
            // wrapper gives a step count only to discrete parameters: the switches and the
            // integer parameters, which hosts then step through their whole numbers.
            EXPECT_NEAR (parameter.getDefaultValue(), expected.normalisedDefault(), 1.0e-6f);
            const auto steps = expected.kind == ParameterKind::toggle  ? 2
                             : expected.kind == ParameterKind::integer ? static_cast<int> (expected.maximum - expected.minimum) + 1
                                                                       : juce::AudioProcessor::getDefaultNumParameterSteps();
            EXPECT_EQ (parameter.getNumSteps(), steps);
            EXPECT_EQ (parameter.isDiscrete(), expected.kind != ParameterKind::continuous);
            const auto* hosted = dynamic_cast<juce::HostedAudioProcessorParameter*> (&parameter);
            ASSERT_NE (hosted, nullptr);
            EXPECT_EQ (hosted->getParameterID(), vst3ParameterNumber (expected.id));
        }
    }
}

TEST_P (HostTest, ParameterValuesSurviveTheHostState)
{
    prepare (*instance);
    const auto own = ownParameters (*instance);
    ASSERT_EQ (own.size(), expectedHostParameters.size());

    // A spread of values away from the defaults, on the steps of integer and switch
    // parameters so that the host's value and the plug-in's agree.
    for (const auto& expected : expectedHostParameters)
        own[static_cast<size_t> (expected.index)]->setValue (expected.snapped (spreadValue (expected.index)));

    juce::MidiBuffer midi;
    RenderStatistics ignored;
    render (*instance, midi, ignored);

    std::vector<float> savedValues;
    std::vector<juce::String> savedTexts;

    for (auto* parameter : own)
    {
        savedValues.push_back (parameter->getValue());
        savedTexts.push_back (parameter->getCurrentValueAsText());
    }

    juce::MemoryBlock state;
    instance->getStateInformation (state);
    ASSERT_GT (state.getSize(), 0u);

    auto restored = createInstance();
    ASSERT_NE (restored, nullptr);
    restored->setStateInformation (state.getData(), static_cast<int> (state.getSize()));

    const auto restoredParameters = ownParameters (*restored);
    ASSERT_EQ (restoredParameters.size(), own.size());

    for (size_t i = 0; i < own.size(); ++i)
    {
        SCOPED_TRACE (juce::String (i) + " " + expectedHostParameters[i].id);
        EXPECT_NEAR (restoredParameters[i]->getValue(), savedValues[i], 1.0e-6f);
        EXPECT_EQ (restoredParameters[i]->getCurrentValueAsText(), savedTexts[i]);
    }
}

/** Records the value changes a host hears for one parameter, from any thread. */
struct HeardChanges : juce::AudioProcessorParameter::Listener
{
    void parameterValueChanged (int, float newValue) override
    {
        last.store (newValue);
        ++count;
    }

    void parameterGestureChanged (int, bool) override {}

    std::atomic<int> count { 0 };
    std::atomic<float> last { -1.0f };
};

TEST_P (HostTest, HostIsToldTheValuesOfTheStartUpPatch)
{
    // With the factory patches installed a new instance starts with the first of them, whose
    // cutoff differs from the declared default. A host that read the defaults while it set the
    // instance up must hear of the new value.
    const auto installed = juce::File (juce::SystemStats::getEnvironmentVariable ("XDG_DATA_HOME", {}))
                               .getChildFile ("Zandrel/VYM/Patches");
    ASSERT_TRUE (juce::File (VYM_FACTORY_DIR).getChildFile ("Patches").copyDirectoryTo (installed));
    auto fresh = createInstance();
    installed.deleteRecursively();
    ASSERT_NE (fresh, nullptr);

    const auto& cutoff = expectedHostParameters[12];
    ASSERT_STREQ (cutoff.id, "vcfcutoff");
    auto* parameter = ownParameters (*fresh)[static_cast<size_t> (cutoff.index)];
    EXPECT_GT (std::abs (parameter->getValue() - cutoff.normalisedDefault()), 0.01f) << "the patch's cutoff, not the default";
    HeardChanges heard;
    parameter->addListener (&heard);

    // The plug-in tells the host from its message thread once it is first activated.
    prepare (*fresh);

    for (int i = 0; i < 250 && heard.count.load() == 0; ++i)
        juce::Thread::sleep (20);

    parameter->removeListener (&heard);
    ASSERT_GT (heard.count.load(), 0) << "the host was never told";
    EXPECT_NEAR (heard.last.load(), parameter->getValue(), 1.0e-6f);
}

/** Plays one note for half a second and lets it ring for another half. */
RenderStatistics renderOneNote (juce::AudioPluginInstance& plugin)
{
    juce::MidiBuffer midi;
    RenderStatistics statistics;
    const int blocksPerHalfSecond = static_cast<int> (sampleRate / 2) / blockSize;

    midi.addEvent (juce::MidiMessage::noteOn (1, 60, static_cast<juce::uint8> (100)), 17);

    for (int block = 0; block < blocksPerHalfSecond; ++block)
        render (plugin, midi, statistics);

    midi.addEvent (juce::MidiMessage::noteOff (1, 60), 5);

    for (int block = 0; block < blocksPerHalfSecond; ++block)
        render (plugin, midi, statistics);

    return statistics;
}

TEST_P (HostTest, NoteRendersFiniteSamples)
{
    prepare (*instance);
    EXPECT_EQ (renderOneNote (*instance).nonFiniteSamples, 0);
}

TEST_P (HostTest, NoteIsHeard)
{
    // The note reaches the processor through the format's own MIDI events.
    prepare (*instance);
    EXPECT_GT (renderOneNote (*instance).peak, 1.0e-3f);
}

TEST_P (HostTest, SixtySecondsOfNotesStayFinite)
{
    prepare (*instance);

    // A fixed monophonic line: a note every quarter second, held for half of it, with
    // pitch bend and channel pressure moving along.
    constexpr int seconds = 60;
    constexpr int noteLength = static_cast<int> (sampleRate / 4);
    constexpr int notes[] { 36, 48, 55, 60, 63, 67, 72, 84, 96, 43 };
    const auto totalSamples = static_cast<int64_t> (sampleRate) * seconds;

    juce::MidiBuffer midi;
    RenderStatistics statistics;
    int step = 0;
    int lastNote = -1;

    for (int64_t blockStart = 0; blockStart < totalSamples; blockStart += blockSize)
    {
        for (int offset = 0; offset < blockSize; ++offset)
        {
            const auto position = blockStart + offset;

            if (position % noteLength == 0)
            {
                lastNote = notes[static_cast<size_t> (step) % std::size (notes)];
                const auto velocity = static_cast<juce::uint8> (1 + (step * 37) % 127);
                midi.addEvent (juce::MidiMessage::noteOn (1, lastNote, velocity), offset);
                midi.addEvent (juce::MidiMessage::pitchWheel (1, (step * 1499) % 16384), offset);
                midi.addEvent (juce::MidiMessage::channelPressureChange (1, (step * 23) % 128), offset);
                ++step;
            }
            else if (position % noteLength == noteLength / 2 && lastNote >= 0)
            {
                midi.addEvent (juce::MidiMessage::noteOff (1, lastNote), offset);
            }
        }

        render (*instance, midi, statistics);
    }

    EXPECT_EQ (statistics.nonFiniteSamples, 0);
}

/** The plug-in's own value of a parameter, from the state it saves. A VST3 host learns of a
    value that the plug-in sets itself (on its audio thread) only through the plug-in's edit
    controller; JUCE's host parameter shows the value the host set last. */
float savedValue (juce::AudioPluginInstance& plugin, const char* id)
{
    juce::MemoryBlock state;
    plugin.getStateInformation (state);
    const auto chunk = pluginChunkOf (state);

    if (chunk.state != nullptr)
        for (auto* parameter : chunk.state->getChildWithTagNameIterator ("PARAM"))
            if (parameter->getStringAttribute ("id") == id)
                return static_cast<float> (parameter->getDoubleAttribute ("value"));

    return std::numeric_limits<float>::quiet_NaN();
}

TEST (HostMidiController, ControllerBoundInTheMapMovesItsParameterOnceTheEditorWasOpened)
{
    // The plug-in reads its controller map from the user settings folder of this test's home.
    const auto ccFile = juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
                            .getChildFile ("Zandrel/VYM/Data/cc.xml");
    ASSERT_TRUE (ccFile.getParentDirectory().createDirectory());
    ASSERT_TRUE (ccFile.replaceWithText ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<MidiCCMappings>\r\n"
                                         "  <Mapping ParameterID=\"vcfcutoff\" CCNumber=\"74\"/>\r\n</MidiCCMappings>\r\n"));

    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> found;
    format.findAllTypesForFile (found, VYM_VST3_BUNDLE_PATH);
    ASSERT_EQ (found.size(), 1);
    juce::String error;
    auto plugin = format.createInstanceFromDescription (*found.getFirst(), sampleRate, blockSize, error);
    ASSERT_NE (plugin, nullptr) << error;
    prepare (*plugin);

    juce::MidiBuffer midi;
    RenderStatistics statistics;

    // Before an editor was opened the map is not read: the controller moves nothing.
    midi.addEvent (juce::MidiMessage::controllerEvent (1, 74, 10), 0);
    render (*plugin, midi, statistics);
    ASSERT_NEAR (savedValue (*plugin, "vcfcutoff"), 0.7f, 1.0e-6f);

    {
        std::unique_ptr<juce::AudioProcessorEditor> editor (plugin->createEditorIfNeeded());
        ASSERT_NE (editor, nullptr);
        juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    }

    midi.addEvent (juce::MidiMessage::noteOn (1, 48, static_cast<juce::uint8> (100)), 0);

    for (const int value : { 10, 64, 127, 0, 100 })
    {
        midi.addEvent (juce::MidiMessage::controllerEvent (1, 74, value), 100);
        render (*plugin, midi, statistics);
        render (*plugin, midi, statistics);

        EXPECT_NEAR (savedValue (*plugin, "vcfcutoff"), static_cast<float> (value) / 127.0f, 1.0e-5f) << value;
    }

    EXPECT_EQ (statistics.nonFiniteSamples, 0);
    EXPECT_GT (statistics.peak, 1.0e-3f);
    plugin->releaseResources();
    ccFile.deleteFile();
}

TEST_P (HostTest, TwoEditorsOpenResizeAndCloseWhileAudioAndAutomationRun)
{
    auto second = createInstance();
    ASSERT_NE (second, nullptr);
    prepare (*instance);
    prepare (*second);

    std::atomic<bool> running { true };
    std::thread audio ([&]
    {
        juce::MidiBuffer midi;
        RenderStatistics statistics;

        for (int block = 0; running; ++block)
        {
            for (auto* plugin : { instance.get(), second.get() })
            {
                const auto& parameters = plugin->getParameters();
                parameters[block % parameters.size()]->setValueNotifyingHost (static_cast<float> (block % 7) / 6.0f);
                render (*plugin, midi, statistics);
            }
        }
    });

    // This target is built without modal loops, so the message loop is pumped by hand.
    const auto pump = [] (int ms)
    {
        const auto end = juce::Time::getMillisecondCounter() + static_cast<juce::uint32> (ms);

        while (juce::Time::getMillisecondCounter() < end)
            if (! juce::dispatchNextMessageOnSystemQueue (true))
                juce::Thread::sleep (2);
    };

    for (int round = 0; round < 3; ++round)
    {
        std::unique_ptr<juce::AudioProcessorEditor> editors[] = { std::unique_ptr<juce::AudioProcessorEditor> (instance->createEditor()),
                                                                  std::unique_ptr<juce::AudioProcessorEditor> (second->createEditor()) };

        // The editors stay off the desktop: the plug-in library's own windowing copy and this
        // host's share one X display, which a real host does not ask of it.
        for (auto& editor : editors)
            ASSERT_NE (editor, nullptr);

        pump (150);

        for (auto& editor : editors)
        {
            EXPECT_GE (editor->getWidth(), 618);
            editor->setSize (1000, 820);
        }

        pump (150);

        for (auto& editor : editors)
        {
            EXPECT_GE (editor->getWidth(), 618);
            EXPECT_LE (editor->getWidth(), 2472);
        }
    }

    running = false;
    audio.join();
}

INSTANTIATE_TEST_SUITE_P (Formats, HostTest, ::testing::ValuesIn (hostedFormats()),
                          [] (const ::testing::TestParamInfo<HostedFormat>& info) { return std::string (info.param.formatName); });

} // namespace
