/*
    Loads the built VST3 bundle and VST2 library through JUCE's own plug-in hosting,
    as a host does, and checks what a host sees: the exported entry points, the
    plug-in's identity, its host parameters, its state and its audio; and the editor in a
    window of the host's on the screen, with key presses typed at it (HostDisplay).

    This executable has its own copy of JUCE with hosting switched on; the plug-in
    brings its own copy inside the loaded library.
*/

#include "ExpectedHostParameters.h"
#include "HostedPlugin.h"
#include "RunningAudio.h"

#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <dlfcn.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <map>
#include <set>
#include <thread>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace
{

using namespace vym::test;

constexpr int numOutputChannels = 2;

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

/** Gives the instrument a sound, VCO1's saw: without its start-up patch it stands at the
    layout's defaults, which are silent. */
void makeAudible (juce::AudioPluginInstance& plugin)
{
    for (const auto& expected : expectedHostParameters)
        if (juce::String (expected.id) == "vco1mix")
            ownParameters (plugin)[static_cast<size_t> (expected.index)]->setValueNotifyingHost (0.0f);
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
    makeAudible (*instance);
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

/** Binds controllers to parameters (identifier, controller number) in the controller map of
    this test's home (the user settings folder), which instances made from now on read. Returns
    the map's file. */
juce::File learnControllers (const std::vector<std::pair<const char*, int>>& bindings)
{
    const auto ccFile = juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
                            .getChildFile ("Zandrel/VYM/Data/cc.xml");
    juce::String text ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<MidiCCMappings>\r\n");

    for (const auto& [id, number] : bindings)
        text << "  <Mapping ParameterID=\"" << id << "\" CCNumber=\"" << number << "\"/>\r\n";

    EXPECT_TRUE (ccFile.getParentDirectory().createDirectory());
    EXPECT_TRUE (ccFile.replaceWithText (text + "</MidiCCMappings>\r\n"));
    return ccFile;
}

/** Binds controller 74 to the filter cutoff; returns the map's file. */
juce::File bindCutoffToController74()
{
    return learnControllers ({ { "vcfcutoff", 74 } });
}

TEST (HostMidiController, ControllerBoundInTheMapMovesItsParameterFromTheStart)
{
    // The plug-in reads its controller map from the user settings folder of this test's home.
    const auto ccFile = bindCutoffToController74();

    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> found;
    format.findAllTypesForFile (found, VYM_VST3_BUNDLE_PATH);
    ASSERT_EQ (found.size(), 1);
    juce::String error;
    auto plugin = format.createInstanceFromDescription (*found.getFirst(), sampleRate, blockSize, error);
    ASSERT_NE (plugin, nullptr) << error;
    prepare (*plugin);
    makeAudible (*plugin);

    juce::MidiBuffer midi;
    RenderStatistics statistics;

    // The map is read when the plug-in is made: the controller acts before any editor opened.
    midi.addEvent (juce::MidiMessage::controllerEvent (1, 74, 10), 0);
    render (*plugin, midi, statistics);
    ASSERT_NEAR (savedValue (*plugin, "vcfcutoff"), 10.0f / 127.0f, 1.0e-5f);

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

        // The plug-in tells the host in the block, as the block's own output, which the host
        // does not send back; a block after the message loop ran keeps the value.
        juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
        render (*plugin, midi, statistics);

        EXPECT_NEAR (savedValue (*plugin, "vcfcutoff"), static_cast<float> (value) / 127.0f, 1.0e-5f) << value;
    }

    EXPECT_EQ (statistics.nonFiniteSamples, 0);
    EXPECT_GT (statistics.peak, 1.0e-3f);
    plugin->releaseResources();
    ccFile.deleteFile();
}

TEST_P (HostTest, HostSeesTheStartUpPatchWithoutEditsFromThePlugIn)
{
    // With the factory patches installed a new instance starts with the first of them, whose
    // cutoff differs from the declared default. The host reads it from the plug-in (VST3: the
    // component state it hands its controller); the plug-in sends no edits of its own, which a
    // host would queue and replay over a project it restores next.
    const auto installed = juce::File (juce::SystemStats::getEnvironmentVariable ("XDG_DATA_HOME", {}))
                               .getChildFile ("Zandrel/VYM/Patches");
    ASSERT_TRUE (juce::File (VYM_FACTORY_DIR).getChildFile ("Patches").copyDirectoryTo (installed));
    auto fresh = createInstance();
    ASSERT_NE (fresh, nullptr);

    const auto& cutoff = expectedHostParameters[12];
    ASSERT_STREQ (cutoff.id, "vcfcutoff");
    auto* parameter = ownParameters (*fresh)[static_cast<size_t> (cutoff.index)];
    pump (100);
    EXPECT_GT (std::abs (parameter->getValue() - cutoff.normalisedDefault()), 0.01f) << "the patch's cutoff, not the default";
    const auto state = pluginStateOf (*fresh);
    ASSERT_NE (state, nullptr);
    const auto* saved = state->getChildByAttribute ("id", "vcfcutoff");
    ASSERT_NE (saved, nullptr);
    EXPECT_NEAR (parameter->getValue(), (saved->getDoubleAttribute ("value") - cutoff.minimum) / (cutoff.maximum - cutoff.minimum), 1.0e-6);

    std::vector<std::unique_ptr<HeardChanges>> heard;

    for (auto* own : ownParameters (*fresh))
        own->addListener (heard.emplace_back (std::make_unique<HeardChanges>()).get());

    prepare (*fresh);
    pump (500);
    juce::MidiBuffer midi;
    RenderStatistics ignored;
    render (*fresh, midi, ignored);
    pump (100);

    const auto own = ownParameters (*fresh);

    for (size_t i = 0; i < own.size(); ++i)
    {
        own[i]->removeListener (heard[i].get());
        EXPECT_EQ (heard[i]->count.load(), 0) << expectedHostParameters[i].id;
    }

    fresh->releaseResources();
    installed.deleteRecursively();
}

/** The plug-in's own value of the filter cutoff in a state its host saved. */
double cutoffIn (const juce::MemoryBlock& state)
{
    std::unique_ptr<juce::XmlElement> xml = pluginChunkOf (state).state;

    // A VST2 host keeps the chunk ("VC2!" first) inside its own program data.
    for (size_t i = 0; xml == nullptr && i + 8 < state.getSize(); ++i)
        if (std::memcmp (static_cast<const char*> (state.getData()) + i, "VC2!", 4) == 0)
            xml = juce::AudioProcessor::getXmlFromBinary (static_cast<const char*> (state.getData()) + i,
                                                        static_cast<int> (state.getSize() - i));

    const auto* element = xml != nullptr ? xml->getChildByAttribute ("id", "vcfcutoff") : nullptr;
    return element != nullptr ? element->getDoubleAttribute ("value") : -1.0;
}

/** What the host hears from the plug-in, and how much of it arrives from inside a request of
    the host's own (a save): while the request runs, on the thread that made it. */
struct HostEar : juce::AudioProcessorParameter::Listener, juce::AudioProcessorListener
{
    explicit HostEar (juce::AudioPluginInstance& p) : plugin (p)
    {
        plugin.addListener (this);

        for (auto* parameter : ownParameters (plugin))
            parameter->addListener (this);
    }

    ~HostEar() override
    {
        for (auto* parameter : ownParameters (plugin))
            parameter->removeListener (this);

        plugin.removeListener (this);
    }

    void parameterValueChanged (int index, float value) override
    {
        if (index == watched.load())
            lastWatched.store (value);

        heard();
    }

    void parameterGestureChanged (int, bool) override { heard(); }
    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override { ++processorChanges; heard(); }

    void heard()
    {
        ++calls;
        callsInRequest += inRequest.load() && std::this_thread::get_id() == requestThread.load() ? 1 : 0;
    }

    juce::AudioPluginInstance& plugin;
    std::atomic<bool> inRequest { false };
    std::atomic<std::thread::id> requestThread;
    std::atomic<int> watched { -1 };
    std::atomic<float> lastWatched { -1.0f };
    std::atomic<int> calls { 0 }, callsInRequest { 0 }, processorChanges { 0 };
};

TEST_P (HostTest, AStateSaveCallsIntoTheHostOnNoThreadAndTheHostIsToldAfterwards)
{
    const auto ccFile = bindCutoffToController74();
    auto plugin = createInstance();
    ASSERT_NE (plugin, nullptr);
    prepare (*plugin);
    pump (100);

    auto* cutoff = ownParameters (*plugin)[static_cast<size_t> (expectedHostParameters[12].index)];
    HostEar ear (*plugin);
    ear.watched = cutoff->getParameterIndex();
    juce::MidiBuffer midi;
    RenderStatistics ignored;

    // The host saves right after a block in which a learnt controller moved, before the plug-in's
    // message thread ran: on its message thread, then on a thread of its own.
    for (const bool onAnotherThread : { false, true })
    {
        SCOPED_TRACE (onAnotherThread ? "saved on another thread" : "saved on the message thread");
        const int value = onAnotherThread ? 20 : 110;
        midi.addEvent (juce::MidiMessage::controllerEvent (1, 74, value), 0);
        render (*plugin, midi, ignored);

        juce::MemoryBlock saved;

        if (onAnotherThread)
        {
            std::atomic<bool> done { false };
            std::thread saver ([&]
            {
                ear.requestThread = std::this_thread::get_id();
                ear.inRequest = true;
                plugin->getStateInformation (saved);
                ear.inRequest = false;
                done = true;
            });

            // The host's message thread runs on meanwhile: JUCE's VST3 host takes its lock
            // for the save. Until that is needed, the plug-in's own loop does not run.
            for (int i = 0; i < 200 && ! done; ++i)
                std::this_thread::sleep_for (std::chrono::milliseconds (1));

            while (! done)
                pump (1);

            saver.join();
        }
        else
        {
            ear.requestThread = std::this_thread::get_id();
            ear.inRequest = true;
            plugin->getStateInformation (saved);
            ear.inRequest = false;
        }

        EXPECT_EQ (ear.callsInRequest.load(), 0);
        EXPECT_NEAR (cutoffIn (saved), value / 127.0, 1.0e-5);

        // A VST2 host hears of the moved value afterwards, from the plug-in's message thread. A
        // VST3 host heard of it in the block, as the block's own output (which JUCE's host hands
        // to its controller, not its parameter): no edit of the plug-in's tells it again.
        const auto heard = [&] { return std::abs (ear.lastWatched.load() - static_cast<float> (value) / 127.0f) < 1.0e-5f; };

        if (juce::String (GetParam().formatName) == "VST3")
            EXPECT_FALSE (pumpUntil (heard, 300)) << ear.lastWatched.load();
        else
            EXPECT_TRUE (pumpUntil (heard)) << ear.lastWatched.load();
    }

    plugin->releaseResources();
    ccFile.deleteFile();
}

TEST_P (HostTest, AProjectSavedOnceTheLoopRanKeepsAMovedControllerInAHostThatAppliesItsOwnCopy)
{
    // A VST3 host hears of the controller's value as the block's own output; JUCE's host hands
    // that to its controller only, so its own copy holds what it set itself, not the move.
    if (juce::String (GetParam().formatName) == "VST3")
        GTEST_SKIP() << "JUCE's VST3 host keeps no copy of the values the plug-in reports in its blocks";

    const auto ccFile = bindCutoffToController74();
    auto plugin = createInstance();
    ASSERT_NE (plugin, nullptr);
    prepare (*plugin);
    pump (100);

    juce::MidiBuffer midi;
    RenderStatistics ignored;
    midi.addEvent (juce::MidiMessage::controllerEvent (1, 74, 100), 0);
    render (*plugin, midi, ignored);
    pump (100);

    // The project: the plug-in's state and the host's own copy of the parameter values.
    juce::MemoryBlock project;
    plugin->getStateInformation (project);
    std::vector<float> hostCopy;

    for (auto* parameter : ownParameters (*plugin))
        hostCopy.push_back (parameter->getValue());

    plugin->releaseResources();
    plugin.reset();

    // Opened again by a host that sets its own copy of the values after restoring the state.
    auto reopened = createInstance();
    ASSERT_NE (reopened, nullptr);
    prepare (*reopened);
    reopened->setStateInformation (project.getData(), static_cast<int> (project.getSize()));
    pump (100);
    const auto own = ownParameters (*reopened);

    for (size_t i = 0; i < own.size(); ++i)
        own[i]->setValue (hostCopy[i]);

    for (int block = 0; block < 4; ++block)
        render (*reopened, midi, ignored);

    pump (100);
    EXPECT_NEAR (own[static_cast<size_t> (expectedHostParameters[12].index)]->getValue(), 100.0f / 127.0f, 1.0e-5f);
    juce::MemoryBlock savedAgain;
    reopened->getStateInformation (savedAgain);
    EXPECT_NEAR (cutoffIn (savedAgain), 100.0 / 127.0, 1.0e-5);

    reopened->releaseResources();
    ccFile.deleteFile();
}

/** The host parameter of the plug-in's own parameter with the given identifier. */
juce::AudioProcessorParameter& hostParameter (juce::AudioPluginInstance& plugin, const char* id)
{
    const auto found = std::find_if (expectedHostParameters.begin(), expectedHostParameters.end(),
                                     [id] (const auto& expected) { return juce::String (expected.id) == id; });
    return *ownParameters (plugin)[static_cast<size_t> (found->index)];
}

using ValuesById = std::map<juce::String, double>;

/** The values the host reads for the plug-in's own parameters. */
ValuesById hostValues (juce::AudioPluginInstance& plugin)
{
    const auto own = ownParameters (plugin);
    ValuesById values;

    for (const auto& expected : expectedHostParameters)
        values[expected.id] = own[static_cast<size_t> (expected.index)]->getValue();

    return values;
}

/** The values of the plug-in's own parameters in the state it saves now. */
ValuesById savedValues (juce::AudioPluginInstance& plugin)
{
    ValuesById values;

    if (const auto state = pluginStateOf (plugin))
        for (auto* parameter : state->getChildWithTagNameIterator ("PARAM"))
            values[parameter->getStringAttribute ("id")] = parameter->getDoubleAttribute ("value");

    return values;
}

/** The values that differ, as "id actual (expected)"; empty where all agree. */
juce::String differingValues (const ValuesById& actual, const ValuesById& expected)
{
    juce::StringArray differing;

    for (const auto& [id, value] : expected)
        if (const auto it = actual.find (id); it == actual.end() || std::abs (it->second - value) > 1.0e-5 * std::max (1.0, std::abs (value)))
            differing.add (id + " " + (it == actual.end() ? juce::String ("missing") : juce::String (it->second)) + " (" + juce::String (value) + ")");

    return differing.joinIntoString (", ");
}

/** The built plug-in in one format, as a host finds it, made into instances as the host makes them. */
struct BuiltPlugin
{
    explicit BuiltPlugin (const HostedFormat& hosted) : format (hosted.createFormat())
    {
        format->findAllTypesForFile (descriptions, hosted.pluginPath);
    }

    bool found() const { return descriptions.size() == 1; }

    std::unique_ptr<juce::AudioPluginInstance> createInstance() const
    {
        juce::String error;
        auto plugin = format->createInstanceFromDescription (*descriptions.getFirst(), sampleRate, blockSize, error);
        EXPECT_NE (plugin, nullptr) << error;
        return plugin;
    }

    std::unique_ptr<juce::AudioPluginFormat> format;
    juce::OwnedArray<juce::PluginDescription> descriptions;
};

class HostRestore : public ::testing::TestWithParam<HostedFormat>
{
};

/** The project with its plug-in state lacking the values of the given parameters, as a state
    saved by an older build or edited by hand holds it. */
juce::MemoryBlock withoutValues (const juce::MemoryBlock& project, const std::vector<const char*>& ids)
{
    auto state = pluginStateIn (project);

    if (state == nullptr)
        return {};

    for (const auto* id : ids)
        state->removeChildElement (state->getChildByAttribute ("id", id), true);

    return withPluginState (project, *state);
}

/** Waits until done() holds or a few seconds passed; returns done(). For threads other than
    the message thread. */
bool waitUntil (const std::function<bool()>& done)
{
    for (int i = 0; i < 50000 && ! done(); ++i)
        std::this_thread::sleep_for (std::chrono::microseconds (100));

    return done();
}

TEST_P (HostRestore, AProjectRestoredInTheBlockAfterAMoveOnTheAudioThreadPlaysShowsAndSavesAsSaved)
{
    // A project: the arpeggio over C3 E3 G3, ON, Up, 1/16, a third up, on VCO3's saw; MASTER
    // and CUTOFF are learnt on controllers. The host opens it, plays the chord for half a second,
    // and in the block after automation switched FIFTH on (which switches THIRD off on the audio
    // thread) or the controllers moved MASTER (and CUTOFF), it restores the project again, or
    // the same project saved without MASTER's and CUTOFF's values. Every such render plays, shows
    // and saves what an instance that opened the project and moved nothing plays, shows and
    // saves: with the blocks back to back, as a bounce renders them; with the blocks in real
    // time around the move, the plug-in's message thread (which tells the host of such moves)
    // running meanwhile; and with the host's audio thread going on during the restore on its
    // message thread, the block after the move starting as the restore does.
    constexpr int masterController = 25, cutoffController = 26;
   #if VYM_TESTS_SANITIZED
    constexpr int backToBackRenders = 3, pacedRenders = 1, overlappingRenders = 3;   // each takes seconds there
   #else
    // A fault in 1 render of 70 passes the 360 back-to-back renders once in 150 runs.
    constexpr int backToBackRenders = 120, pacedRenders = 2, overlappingRenders = 12;
   #endif
    const auto ccFile = learnControllers ({ { "masterVolume", masterController }, { "vcfcutoff", cutoffController } });
    const bool vst3 = juce::String (GetParam().formatName) == "VST3";

    const BuiltPlugin built (GetParam());
    ASSERT_TRUE (built.found());
    const auto createInstance = [&built] { return built.createInstance(); };

    juce::MemoryBlock project;
    {
        const auto source = createInstance();
        ASSERT_NE (source, nullptr);
        prepare (*source);

        for (const auto& [id, value] : { std::pair ("vco1mix", 0.5f), std::pair ("vco2mix", 0.5f), std::pair ("VCO3MX", 0.0f),
                                         std::pair ("vymOnly", 1.0f), std::pair ("arpState", 1.0f / 3.0f), std::pair ("arpMode", 1.0f / 7.0f),
                                         std::pair ("arpSyncRate", 9.0f / 13.0f), std::pair ("arpThird", 1.0f) })
            hostParameter (*source, id).setValue (value);

        juce::MidiBuffer none;
        RenderStatistics ignored;
        render (*source, none, ignored);
        pump (100);
        source->getStateInformation (project);
        source->releaseResources();
    }

    const auto lacking = withoutValues (project, { "masterVolume", "vcfcutoff" });
    ASSERT_GT (lacking.getSize(), 0u);

    enum class Move { none, fifthByAutomation, masterByController, masterAndCutoffByControllers };
    enum class Timing { backToBack, paced, overlapping };
    constexpr int moveBlock = static_cast<int> (sampleRate / 2) / blockSize;       // half a second in
    constexpr int lastBlock = moveBlock + static_cast<int> (0.6 * sampleRate) / blockSize;
    constexpr int pacedBlocks = 4;                                                  // before and after the move
    const auto restore = [] (juce::AudioPluginInstance& plugin, const juce::MemoryBlock& state) {
        plugin.setStateInformation (state.getData(), static_cast<int> (state.getSize()));
    };

    struct Played
    {
        std::unique_ptr<juce::AudioPluginInstance> plugin;
        Signal afterRestore;      // the left channel
        float movedValue = -1.0f; // what the VST2 host reads of the moved value right after the move
        bool inStep = true;       // the audio and message threads kept their order
    };

    const auto play = [&] (Move move, Timing timing, const juce::MemoryBlock& restored, int spread) {
        Played played;
        played.plugin = createInstance();
        auto& plugin = *played.plugin;
        prepare (plugin);
        restore (plugin, restored);

        juce::AudioBuffer<float> buffer (std::max (numOutputChannels, plugin.getTotalNumOutputChannels()), blockSize);
        juce::MidiBuffer midi;

        for (const int key : { 48, 52, 55 })
            midi.addEvent (juce::MidiMessage::noteOn (1, key, static_cast<juce::uint8> (100)), 0);

        const auto renderBlock = [&] (int block) {
            if (block == moveBlock && move == Move::fifthByAutomation)
                hostParameter (plugin, "arpFifth").setValue (1.0f);
            else if (block == moveBlock && move != Move::none)
                midi.addEvent (juce::MidiMessage::controllerEvent (1, masterController, 0), 100);

            if (block == moveBlock && move == Move::masterAndCutoffByControllers)
                midi.addEvent (juce::MidiMessage::controllerEvent (1, cutoffController, 20), 100);

            buffer.clear();
            plugin.processBlock (buffer, midi);
            midi.clear();

            // The VST2 host reads the plug-in's own values.
            if (block == moveBlock && ! vst3)
                played.movedValue = hostParameter (plugin, move == Move::fifthByAutomation ? "arpThird" : "masterVolume").getValue();
            else if (block > moveBlock)
                played.afterRestore.insert (played.afterRestore.end(), buffer.getReadPointer (0), buffer.getReadPointer (0) + blockSize);
        };

        if (timing == Timing::overlapping)
        {
            // The host's audio thread plays on in real time after the move; its message thread
            // (this one) restores as soon as it hears of the move, or 50 ms after it. The block
            // due then starts with the restore (up to 1.5 ms into it), the next once it is done.
            // A message thread slower than that (a loaded machine) finds the audio thread waiting
            // for the restore 50 ms after the move: it lands before the span measured, always.
            constexpr int lastBlockInRealTime = moveBlock + static_cast<int> (0.05 * sampleRate) / blockSize;
            constexpr auto blockTime = std::chrono::microseconds (static_cast<int> (1.0e6 * blockSize / sampleRate));
            std::atomic<int> stage { 0 };   // 1 the move's block played, 2 restoring, 3 restored
            HeardChanges heard;
            auto& watched = hostParameter (plugin, move == Move::fifthByAutomation ? "arpThird" : "masterVolume");
            watched.addListener (&heard);

            std::thread audio ([&] {
                bool overlapped = false;

                for (int block = 0; block <= lastBlock; ++block)
                {
                    if (block > moveBlock && ! overlapped)
                    {
                        const auto due = std::chrono::steady_clock::now() + blockTime;

                        while (stage.load() < 2 && std::chrono::steady_clock::now() < due)
                            std::this_thread::sleep_for (std::chrono::microseconds (50));

                        if (block > lastBlockInRealTime)
                            played.inStep = waitUntil ([&] { return stage.load() >= 2; }) && played.inStep;

                        overlapped = stage.load() >= 2;

                        if (overlapped)
                        {
                            std::this_thread::sleep_for (std::chrono::microseconds (250 * spread));
                            renderBlock (block);
                            played.inStep = waitUntil ([&] { return stage.load() == 3; }) && played.inStep;
                            continue;
                        }
                    }

                    renderBlock (block);

                    if (block == moveBlock)
                        stage = 1;
                }
            });

            played.inStep = pumpUntil ([&] { return stage.load() >= 1; }, 10000);
            pumpUntil ([&] { return heard.count.load() > 0; }, 50);
            stage = 2;
            restore (plugin, restored);
            stage = 3;
            audio.join();
            watched.removeListener (&heard);
            return played;
        }

        for (int block = 0; block <= lastBlock; ++block)
        {
            if (block == moveBlock + 1)
                restore (plugin, restored);

            renderBlock (block);

            if (timing == Timing::paced && std::abs (block - moveBlock) <= pacedBlocks)
                pump (juce::roundToInt (1000.0 * blockSize / sampleRate));
        }

        return played;
    };

    // Measured from a tenth of a second after the restore, past any ramp back.
    const auto from = static_cast<size_t> (0.1 * sampleRate);
    const auto pitches = [from] (const Signal& x) { return heardPitches (Signal (x.begin() + static_cast<std::ptrdiff_t> (from), x.end())); };
    const auto levelDb = [from] (const Signal& x) { return std::max (-100.0, 20.0 * std::log10 (rms (x, from) + 1.0e-30)); };

    struct Expected
    {
        std::set<int> pitches;
        double level = 0.0;
        ValuesById shown, saved;
    };

    const auto expect = [&] (const juce::MemoryBlock& restored) {
        const auto played = play (Move::none, Timing::backToBack, restored, 0);
        pump (100);
        Expected e { pitches (played.afterRestore), levelDb (played.afterRestore), hostValues (*played.plugin), savedValues (*played.plugin) };
        played.plugin->releaseResources();
        return e;
    };

    const auto expectedWhole = expect (project);
    const auto expectedLacking = expect (lacking);
    ASSERT_EQ (expectedWhole.pitches, (std::set<int> { 52, 56, 59 })) << "E3 G#3 B3: the steps a third up";
    ASSERT_GT (expectedWhole.level, -40.0);
    ASSERT_EQ (expectedLacking.pitches, expectedWhole.pitches);
    ASSERT_NEAR (expectedLacking.shown.at ("masterVolume"), 0.5, 1.0e-6) << "a value the state lacks is the default";
    ASSERT_NEAR (expectedLacking.saved.at ("vcfcutoff"), 0.7, 1.0e-6);

    const struct
    {
        const char* name;
        Move move;
        bool lacksValues;   // the project restored lacks MASTER's and CUTOFF's values
    } cases[] = { { "FIFTH switched on by automation", Move::fifthByAutomation, false },
                  { "MASTER at 0 by its learnt controller", Move::masterByController, false },
                  { "MASTER and CUTOFF by their learnt controllers, a state without their values", Move::masterAndCutoffByControllers, true } };

    const struct
    {
        const char* name;
        Timing timing;
        int renders;
    } timings[] = { { "back to back", Timing::backToBack, backToBackRenders },
                    { "in real time", Timing::paced, pacedRenders },
                    { "the audio thread going on during the restore", Timing::overlapping, overlappingRenders } };

    for (const auto& c : cases)
    {
        const auto& restored = c.lacksValues ? lacking : project;
        const auto& expected = c.lacksValues ? expectedLacking : expectedWhole;

        for (const auto& t : timings)
        {
            SCOPED_TRACE (juce::String (c.name) + ", " + t.name);
            int failed = 0;
            juce::String first;

            for (int render = 0; render < t.renders; ++render)
            {
                const auto heard = play (c.move, t.timing, restored, render % 7);
                ASSERT_NE (heard.plugin, nullptr);
                juce::StringArray faults;
                const auto check = [&faults] (bool holds, const juce::String& fault) { if (! holds) faults.add (fault); };

                check (heard.inStep, "a thread waited for the other for seconds");
                check (vst3 || heard.movedValue == 0.0f, "the move before the restore (0): " + juce::String (heard.movedValue));
                check (pitches (heard.afterRestore) == expected.pitches, "other pitches");
                check (std::abs (levelDb (heard.afterRestore) - expected.level) <= 0.5,
                       "level " + juce::String (levelDb (heard.afterRestore), 1) + " dB (" + juce::String (expected.level, 1) + ")");
                const auto shown = differingValues (hostValues (*heard.plugin), expected.shown);
                check (shown.isEmpty(), "what the host reads: " + shown);

                // Also once the plug-in's message thread had time to tell the host of the move.
                pump (50);
                const auto shownLater = differingValues (hostValues (*heard.plugin), expected.shown);
                const auto saved = differingValues (savedValues (*heard.plugin), expected.saved);
                check (shownLater.isEmpty(), "what the host reads later: " + shownLater);
                check (saved.isEmpty(), "what the next save holds: " + saved);
                heard.plugin->releaseResources();

                if (! faults.isEmpty() && ++failed == 1)
                    first = "render " + juce::String (render) + ": " + faults.joinIntoString ("; ");
            }

            EXPECT_EQ (failed, 0) << "renders of " << t.renders << " that failed; the first, " << first;
        }
    }

    ccFile.deleteFile();
}

INSTANTIATE_TEST_SUITE_P (Formats, HostRestore, ::testing::ValuesIn (hostedFormats()),
                          [] (const ::testing::TestParamInfo<HostedFormat>& info) { return std::string (info.param.formatName); });


/** Pictures of the hosted editor go next to the in-process editor's snapshots. */
void savePicture (const juce::Image& image, const juce::String& name)
{
    const juce::File folder (VYM_SNAPSHOT_DIR);
    folder.createDirectory();
    const auto file = folder.getChildFile (name + ".png");
    file.deleteFile();
    juce::FileOutputStream stream (file);
    EXPECT_TRUE (stream.openedOk() && juce::PNGImageFormat().writeImageToStream (image, stream)) << name;
}

/** A host's transport: a tempo of 120 BPM, playing or stopped, at the time the host sets. */
struct HostTransport : juce::AudioPlayHead
{
    HostTransport() { info.setBpm (120.0); }
    juce::Optional<PositionInfo> getPosition() const override { return info; }
    PositionInfo info;
};

/** The host's saved state with ARP LOCK set as given: the state's "LOCKS" child, which the
    editor writes. */
juce::MemoryBlock withArpLock (const juce::MemoryBlock& saved, bool locked)
{
    const auto state = pluginStateIn (saved);
    EXPECT_NE (state, nullptr) << "the plug-in's state in what the host saved";

    if (state == nullptr)
        return saved;

    auto* locks = state->getChildByName ("LOCKS");

    if (locks == nullptr)
        locks = state->createNewChildElement ("LOCKS");

    locks->setAttribute ("arpLock", locked ? 1 : 0);
    return withPluginState (saved, *state);
}

class HostArpeggio : public ::testing::TestWithParam<HostedFormat>
{
};

TEST_P (HostArpeggio, NoStepSoundsOnThatNoKeyAndNoLatchedPatternPlaysWhateverTheHostDoes)
{
    // Through the built plug-in in each format, ARP LOCK off and on (restored with the project):
    // a plucky sound that keeps some sustain (a step left sounding drones), MODE Up, 1/16. The
    // keys go down at 0.1 s and up at 0.6 s; at 1.0 s the host moves STATE by automation or
    // restores a project, or nothing; then D3 is played from 1.6 to 1.8 s.
    //   - DAW START with the transport playing, C3 let go: every step after sounds (an onset
    //     per step), and D3 is heard from the next step on;
    //   - a latched C3 E3 G3 (3RD on) left behind by STATE OFF (from HOLD, and from DAW START
    //     with the transport playing), by a project restored with STATE OFF, or waiting in DAW
    //     START with the transport stopped: silence, and silence again once D3 is let go.
    enum class HostMove { none, stateOff, stateDawStart, restoreStateOff };
    const struct
    {
        const char* name;
        int state;
        bool playing;
        std::vector<int> keys;
        HostMove move;
        bool latchedPlays;
    } cases[] = {
        { "DAW START, host playing, C3 let go", 3, true, { 48 }, HostMove::none, true },
        { "HOLD, automation STATE OFF", 2, false, { 48, 52, 55 }, HostMove::stateOff, false },
        { "DAW START, host playing, automation STATE OFF", 3, true, { 48, 52, 55 }, HostMove::stateOff, false },
        { "HOLD, a project with STATE OFF restored", 2, false, { 48, 52, 55 }, HostMove::restoreStateOff, false },
        { "HOLD, automation STATE DAW START, host stopped", 2, false, { 48, 52, 55 }, HostMove::stateDawStart, false },
    };
    constexpr int stepLength = 6000;   // 1/16 at 120 BPM
    const auto at = [] (double seconds) { return static_cast<int64_t> (seconds * sampleRate); };

    const BuiltPlugin built (GetParam());
    ASSERT_TRUE (built.found());
    const auto createInstance = [&built] { return built.createInstance(); };

    /** A project of the sound in the given state, saved by the host. */
    const auto project = [&] (int state, bool third, bool locked) {
        const auto source = createInstance();
        juce::MemoryBlock saved;

        if (source == nullptr)
            return saved;

        prepare (*source);

        for (const auto& [id, value] : { std::pair ("vco1mix", 0.5f), std::pair ("vco2mix", 0.5f), std::pair ("VCO3MX", 0.0f),
                                         std::pair ("vymOnly", 1.0f), std::pair ("env1sustain", 0.5f), std::pair ("env1decay", 0.01f / 4.5f),
                                         std::pair ("arpMode", 1.0f / 7.0f), std::pair ("arpSyncRate", 9.0f / 13.0f),
                                         std::pair ("arpState", static_cast<float> (state) / 3.0f), std::pair ("arpThird", third ? 1.0f : 0.0f) })
            hostParameter (*source, id).setValue (value);

        juce::MidiBuffer none;
        RenderStatistics ignored;
        render (*source, none, ignored);
        pump (100);
        source->getStateInformation (saved);
        source->releaseResources();
        return withArpLock (saved, locked);
    };

   #if VYM_TESTS_SANITIZED
    const bool lockSettings[] = { true };   // each render takes seconds there
   #else
    const bool lockSettings[] = { false, true };
   #endif

    for (const bool locked : lockSettings)
    {
        for (const auto& c : cases)
        {
            SCOPED_TRACE (testing::Message() << c.name << (locked ? ", ARP LOCK on" : ", ARP LOCK off"));
            const bool third = c.keys.size() > 1;
            const auto start = project (c.state, third, locked);
            const auto stateOff = project (0, third, locked);
            const auto plugin = createInstance();
            ASSERT_NE (plugin, nullptr);
            HostTransport transport;
            transport.info.setIsPlaying (c.playing);
            plugin->setPlayHead (&transport);
            prepare (*plugin);
            plugin->setStateInformation (start.getData(), static_cast<int> (start.getSize()));
            pump (300);   // the plug-in's message thread takes up the restored lock

            juce::AudioBuffer<float> buffer (std::max (numOutputChannels, plugin->getTotalNumOutputChannels()), blockSize);
            juce::MidiBuffer midi;
            Signal out;

            for (int64_t now = 0; now < at (2.4); now += blockSize)
            {
                const auto within = [now] (int64_t t) { return t >= now && t < now + blockSize; };
                const auto offset = [now] (int64_t t) { return static_cast<int> (t - now); };

                for (const int key : c.keys)
                {
                    if (within (at (0.1)))
                        midi.addEvent (juce::MidiMessage::noteOn (1, key, static_cast<juce::uint8> (100)), offset (at (0.1)));
                    else if (within (at (0.6)))
                        midi.addEvent (juce::MidiMessage::noteOff (1, key), offset (at (0.6)));
                }

                if (within (at (1.6)))
                    midi.addEvent (juce::MidiMessage::noteOn (1, 50, static_cast<juce::uint8> (100)), offset (at (1.6)));
                else if (within (at (1.8)))
                    midi.addEvent (juce::MidiMessage::noteOff (1, 50), offset (at (1.8)));

                if (within (at (1.0)))
                {
                    if (c.move == HostMove::stateOff)
                        hostParameter (*plugin, "arpState").setValue (0.0f);
                    else if (c.move == HostMove::stateDawStart)
                        hostParameter (*plugin, "arpState").setValue (1.0f);
                    else if (c.move == HostMove::restoreStateOff)
                        plugin->setStateInformation (stateOff.getData(), static_cast<int> (stateOff.getSize()));
                }

                transport.info.setTimeInSamples (now);
                buffer.clear();
                plugin->processBlock (buffer, midi);
                midi.clear();
                out.insert (out.end(), buffer.getReadPointer (0), buffer.getReadPointer (0) + blockSize);
            }

            plugin->setPlayHead (nullptr);
            plugin->releaseResources();

            const auto levelDb = [&out, &at] (double from, double to) {
                return 20.0 * std::log10 (rms (out, static_cast<size_t> (at (from)), static_cast<size_t> (at (to))) + 1.0e-30);
            };
            const double playingDb = levelDb (0.2, 0.6);
            const double floor = 0.25 * rms (out, static_cast<size_t> (at (0.2)), static_cast<size_t> (at (0.6)));
            ASSERT_GT (playingDb, -50.0) << "the keys play";

            if (c.latchedPlays)
            {
                const auto onsets = onsetsBetween (out, at (0.65), at (1.55), floor);
                EXPECT_GE (onsets.size(), static_cast<size_t> ((at (1.55) - at (0.65)) / stepLength) - 1) << "a step sounds every 1/16 after the key went up";
            }
            else
            {
                EXPECT_LT (levelDb (1.25, 1.55), playingDb - 60.0) << "silent with no key down and nothing latched playing";
            }

            const auto onsets = onsetsBetween (out, at (1.6), at (1.8), floor);
            ASSERT_FALSE (onsets.empty()) << "D3 sounds";
            EXPECT_LE (static_cast<double> (onsets.front() - at (1.6)), (c.playing ? stepLength : 0) + 480) << "D3 from its first step";

            if (! c.latchedPlays)
            {
                EXPECT_LT (levelDb (2.0, 2.4), playingDb - 60.0) << "silent once D3 is let go";
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P (Formats, HostArpeggio, ::testing::ValuesIn (hostedFormats()),
                          [] (const ::testing::TestParamInfo<HostedFormat>& info) { return std::string (info.param.formatName); });

class HostEditorTest : public HostTest
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE (HostDisplay::get().isOpen()) << "the hosted editor tests need a display";
        errorsBefore = HostDisplay::errorCount();
        HostTest::SetUp();
    }

    void TearDown() override
    {
        HostTest::TearDown();
        EXPECT_EQ (HostDisplay::errorCount(), errorsBefore) << "X errors, the last: " << HostDisplay::lastError();
    }

    juce::String name (const char* view) const { return juce::String ("Hosted") + GetParam().formatName + view; }

    static juce::File userPatchesFolder()
    {
        return juce::File (juce::SystemStats::getEnvironmentVariable ("XDG_DATA_HOME", {})).getChildFile ("Zandrel/VYM/Patches");
    }

    /** Copies the factory patches into the user's patch folder and starts a new instance, which
        then begins with the first of them; false when either fails. */
    bool installFactoryPatchesForANewInstance()
    {
        if (! juce::File (VYM_FACTORY_DIR).getChildFile ("Patches").copyDirectoryTo (userPatchesFolder()))
            return false;

        instance.reset();
        instance = createInstance();
        return instance != nullptr;
    }

    int errorsBefore = 0;
};

TEST_P (HostEditorTest, OpensAtTheSizeTheRestoredStateHolds)
{
    juce::MemoryBlock saved;
    {
        OpenEditor open (*instance);
        ASSERT_NE (open.editor, nullptr);
        open.picture();

        // The editor leaves resizing to its corner until a state was restored into it (a
        // project loaded); from then on the host resizes it too.
        juce::MemoryBlock current;
        instance->getStateInformation (current);
        instance->setStateInformation (current.getData(), static_cast<int> (current.getSize()));
        pump (300);
        open.editor->setSize (1030, 845);   // on the editor's aspect ratio
        ASSERT_TRUE (pumpUntil ([&] { return stateProperty (*instance, "PLUGINPROPERTIES", "pluginWidth") == "1030"; }))
            << stateProperty (*instance, "PLUGINPROPERTIES", "pluginWidth");
        instance->getStateInformation (saved);

        // The window settings the plug-in keeps for new instances now differ from the saved state.
        open.editor->setSize (824, 676);
        pumpUntil ([&] { return stateProperty (*instance, "PLUGINPROPERTIES", "pluginWidth") == "824"; });
    }

    auto restored = createInstance();
    ASSERT_NE (restored, nullptr);
    restored->setStateInformation (saved.getData(), static_cast<int> (saved.getSize()));
    OpenEditor open (*restored, 60);
    ASSERT_NE (open.editor, nullptr);
    const auto picture = open.picture();

    EXPECT_EQ (open.editor->getBounds(), juce::Rectangle<int> (0, 0, 1030, 845));
    EXPECT_EQ (HostDisplay::get().bounds (open.window->windowId()).getWidth(), 1030);
    EXPECT_EQ (HostDisplay::get().bounds (open.window->windowId()).getHeight(), 845);
    EXPECT_TRUE (looksPainted (picture));
    savePicture (picture, name ("Restored"));
}

TEST_P (HostEditorTest, OpeningTheEditorOfANewInstanceTellsTheHostNothing)
{
    // With the factory patches installed a new instance starts with the first of them; its
    // first editor would load that patch again.
    const auto patches = userPatchesFolder();
    ASSERT_TRUE (installFactoryPatchesForANewInstance());
    prepare (*instance);
    pump (200);

    HostEar ear (*instance);
    juce::MidiBuffer midi;
    RenderStatistics ignored;

    // Opened, shown and closed twice, with audio running.
    for (int opening = 0; opening < 2; ++opening)
    {
        OpenEditor open (*instance);
        ASSERT_NE (open.editor, nullptr);
        EXPECT_TRUE (looksPainted (open.picture()));
        render (*instance, midi, ignored);
        pump (300);
    }

    pump (200);
    EXPECT_EQ (ear.calls.load(), 0) << "of which " << ear.processorChanges.load() << " processor changes";
    EXPECT_EQ (stateProperty (*instance, "PRESET", "presetName"), "01 Big Saws");
    patches.deleteRecursively();
}

TEST_P (HostEditorTest, KeyCommandsTypedAtTheWindowChangeViewLearnModeAndPatch)
{
    // With the factory patches installed the editor steps through them.
    const auto patches = userPatchesFolder();
    ASSERT_TRUE (installFactoryPatchesForANewInstance());

    const auto property = [&] (const char* element, const char* name) { return stateProperty (*instance, element, name); };
    OpenEditor open (*instance);
    ASSERT_NE (open.editor, nullptr);
    const auto normal = open.picture();
    const auto normalWidth = open.editor->getWidth();
    const auto firstPatch = property ("PRESET", "presetName");
    EXPECT_TRUE (looksPainted (normal));
    EXPECT_FALSE (firstPatch.isEmpty());
    savePicture (normal, name ("Normal"));

    // The window just opened has the focus and the pointer is over it: nothing in the editor
    // has the keyboard focus yet.
    auto& display = HostDisplay::get();
    const auto type = [&] (char key) { display.typeWithAlt (key); };
    display.focus (open.window->windowId());
    type ('x');
    EXPECT_TRUE (pumpUntil ([&] { return open.editor->getWidth() == 2 * normalWidth; })) << open.editor->getWidth();

    // A click on the top panel's free space between its buttons puts the keyboard focus into
    // the editor, as a person does before working in a window.
    display.click (open.window->windowId(), { normalWidth * 92 / 100 * 2, open.editor->getHeight() * 4 / 100 });
    pump (200);
    EXPECT_EQ (property ("PLUGINPROPERTIES", "extend"), "1");
    const auto extended = open.picture();
    EXPECT_TRUE (looksPainted (extended));
    EXPECT_EQ (extended.getWidth(), 2 * normalWidth);
    savePicture (extended, name ("Extended"));

    type ('f');   // no flip in the extended view
    pump (300);
    EXPECT_EQ (property ("PLUGINPROPERTIES", "flip"), "0");

    type ('x');
    EXPECT_TRUE (pumpUntil ([&] { return open.editor->getWidth() == normalWidth; })) << open.editor->getWidth();
    EXPECT_EQ (property ("PLUGINPROPERTIES", "extend"), "0");

    type ('f');
    EXPECT_TRUE (pumpUntil ([&] { return property ("PLUGINPROPERTIES", "flip") == "1"; }));
    const auto flipped = open.picture();
    EXPECT_TRUE (looksPainted (flipped));
    EXPECT_GT (differingShare (normal, flipped), 0.1);
    savePicture (flipped, name ("Flipped"));

    type ('f');
    EXPECT_TRUE (pumpUntil ([&] { return property ("PLUGINPROPERTIES", "flip") == "0"; }));
    const auto beforeLearn = open.picture();

    // Learn mode shows itself on the controls: the window changes, and changes back.
    type ('m');
    juce::Image learning;
    const auto changedBy = [&] (juce::Image& now) { pump (100); now = display.capture (open.window->windowId()); return differingShare (beforeLearn, now); };
    EXPECT_TRUE (pumpUntil ([&] { return changedBy (learning) > 0.01; }));
    savePicture (learning, name ("Learn"));
    type ('m');
    juce::Image afterLearn;
    EXPECT_TRUE (pumpUntil ([&] { return changedBy (afterLearn) < 0.002; }));

    type ('.');
    EXPECT_TRUE (pumpUntil ([&] { return property ("PRESET", "presetName") != firstPatch; }));
    const auto secondPatch = property ("PRESET", "presetName");
    type (',');
    EXPECT_TRUE (pumpUntil ([&] { return property ("PRESET", "presetName") == firstPatch; }))
        << firstPatch << " " << secondPatch << " " << property ("PRESET", "presetName");

    patches.deleteRecursively();
}

TEST_P (HostEditorTest, TwoEditorsOpenResizeAndCloseWhileAudioAndAutomationRun)
{
    auto second = createInstance();
    ASSERT_NE (second, nullptr);
    prepare (*instance);
    prepare (*second);

    std::atomic<bool> running { true };
    std::atomic<int> blocks { 0 };
    std::thread audio ([&]
    {
        juce::MidiBuffer midi;
        RenderStatistics statistics;

        for (int block = 0; running; ++block)
        {
            if (block % 64 == 0)
                midi.addEvent (juce::MidiMessage::noteOn (1, 48 + block % 24, static_cast<juce::uint8> (100)), 0);

            for (auto* plugin : { instance.get(), second.get() })
            {
                const auto& parameters = plugin->getParameters();
                parameters[block % parameters.size()]->setValueNotifyingHost (static_cast<float> (block % 7) / 6.0f);
                render (*plugin, midi, statistics);
            }

            ++blocks;
        }
    });

    for (int round = 0; round < 3; ++round)
    {
        OpenEditor editors[] { OpenEditor (*instance, 20), OpenEditor (*second, 900) };

        for (auto& open : editors)
            ASSERT_NE (open.editor, nullptr);

        pump (150);

        for (auto& open : editors)
            open.editor->setSize (1000, 820);

        pump (150);

        for (auto& open : editors)
        {
            EXPECT_GE (open.editor->getWidth(), 618);
            EXPECT_LE (open.editor->getWidth(), 2472);
            EXPECT_EQ (HostDisplay::get().bounds (open.window->windowId()).getWidth(), open.editor->getWidth());
            EXPECT_TRUE (looksPainted (open.picture()));
        }
    }

    running = false;
    audio.join();
    EXPECT_GT (blocks.load(), 0);
}

INSTANTIATE_TEST_SUITE_P (Formats, HostEditorTest, ::testing::ValuesIn (hostedFormats()),
                          [] (const ::testing::TestParamInfo<HostedFormat>& info) { return std::string (info.param.formatName); });

INSTANTIATE_TEST_SUITE_P (Formats, HostTest, ::testing::ValuesIn (hostedFormats()),
                          [] (const ::testing::TestParamInfo<HostedFormat>& info) { return std::string (info.param.formatName); });

} // namespace
