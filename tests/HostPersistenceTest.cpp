/*
    A project saved and opened again, as a VST3 host does it: the state of one instance,
    with a patch identity and step sequences in it, restored into a second instance and
    saved from there, restored into a third.

    The plug-in's own chunk travels inside the host's VST3 state (the component state,
    base64 in the host's XML); the test reaches into it to give the first state a patch
    identity and sequences, which a host cannot set otherwise, and to read them back.

    Then the orders in which hosts restore a project (VST3 and VST2), with the factory bank
    installed so that the start-up patch differs from the declared defaults: whatever the
    plug-in tells the host on its own is queued, as hosts do, and applied at the next block.
*/

#include "ExpectedHostParameters.h"
#include "PluginChunk.h"

#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <map>
#include <mutex>
#include <ostream>
#include <utility>
#include <vector>

namespace
{

using namespace vym::test;

constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;

juce::MemoryBlock withPluginState (const juce::MemoryBlock& hostState, const PluginChunk& chunk)
{
    juce::MemoryBlock component;
    juce::AudioProcessor::copyXmlToBinary (*chunk.state, component);
    component.append (chunk.tail.getData(), chunk.tail.getSize());

    auto host = hostXmlOf (hostState);
    auto* element = host->getChildByName ("IComponent");
    element->deleteAllTextElements();
    element->addTextElement (component.toBase64Encoding());

    juce::MemoryBlock result;
    juce::AudioProcessor::copyXmlToBinary (*host, result);
    return result;
}

class HostPersistenceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        juce::OwnedArray<juce::PluginDescription> found;
        format.findAllTypesForFile (found, VYM_VST3_BUNDLE_PATH);
        ASSERT_EQ (found.size(), 1);
        description = *found.getFirst();
    }

    std::unique_ptr<juce::AudioPluginInstance> createInstance()
    {
        juce::String error;
        auto instance = format.createInstanceFromDescription (description, sampleRate, blockSize, error);
        EXPECT_NE (instance, nullptr) << error;
        return instance;
    }

    static juce::MemoryBlock saveState (juce::AudioPluginInstance& instance)
    {
        juce::MemoryBlock state;
        instance.getStateInformation (state);
        return state;
    }

    /** The values of the plug-in's own parameters, which the format lists first. */
    static void expectSameValues (juce::AudioPluginInstance& actual, juce::AudioPluginInstance& expected)
    {
        for (const auto& parameter : vym::test::expectedHostParameters)
            EXPECT_NEAR (actual.getParameters()[parameter.index]->getValue(),
                         expected.getParameters()[parameter.index]->getValue(), 1.0e-6f) << parameter.id;
    }

    juce::VST3PluginFormat format;
    juce::PluginDescription description;
};

TEST_F (HostPersistenceTest, ProjectStateCarriesValuesPatchIdentityAndSequences)
{
    auto first = createInstance();
    ASSERT_NE (first, nullptr);

    // The plug-in's own parameters come first, in layout order; values on the steps of
    // stepped parameters, where host and plug-in agree on them.
    for (const auto& expected : vym::test::expectedHostParameters)
        first->getParameters()[expected.index]->setValueNotifyingHost (
            expected.snapped (static_cast<float> (std::fmod (0.3 + 0.618034 * expected.index, 1.0))));

    // The project's patch identity and sequences, as the plug-in would have saved them.
    auto chunk = pluginChunkOf (saveState (*first));
    ASSERT_NE (chunk.state, nullptr);
    auto* preset = chunk.state->getChildByName ("PRESET");
    ASSERT_NE (preset, nullptr);
    preset->setAttribute ("presetName", "Night Drive");
    preset->setAttribute ("presetFilePath", "/home/someone/patches");
    preset->setAttribute ("presetFileName", "Night Drive.xml");
    preset->setAttribute ("presetIndex", 3);

    auto* sequences = chunk.state->getChildByName ("SEQUENCES");
    ASSERT_NE (sequences, nullptr);
    sequences->setAttribute ("startNote", 62);
    auto* sequence = sequences->createNewChildElement ("arpSeq0");

    for (int step = 0; step < 3; ++step)
    {
        auto* note = sequence->createNewChildElement ("note" + juce::String (step));
        note->setAttribute ("pitch", step * 4);
        note->setAttribute ("velocity", 100 - step);
        note->setAttribute ("channel", 1);
        note->setAttribute ("offset", 0);
        note->setAttribute ("type", 0);
    }

    const auto project = withPluginState (saveState (*first), chunk);

    auto second = createInstance();
    ASSERT_NE (second, nullptr);
    second->setStateInformation (project.getData(), static_cast<int> (project.getSize()));
    const auto saved = saveState (*second);

    auto third = createInstance();
    ASSERT_NE (third, nullptr);
    third->setStateInformation (saved.getData(), static_cast<int> (saved.getSize()));

    expectSameValues (*second, *first);
    expectSameValues (*third, *first);

    const auto restored = pluginChunkOf (saveState (*third));
    ASSERT_NE (restored.state, nullptr);
    EXPECT_TRUE (restored.state->getChildByName ("PRESET")->isEquivalentTo (preset, false));

    const auto* restoredSequences = restored.state->getChildByName ("SEQUENCES");
    ASSERT_NE (restoredSequences, nullptr);
    EXPECT_EQ (restoredSequences->getIntAttribute ("startNote"), 62);
    ASSERT_NE (restoredSequences->getChildByName ("arpSeq0"), nullptr);
    EXPECT_TRUE (restoredSequences->getChildByName ("arpSeq0")->isEquivalentTo (sequence, false));
}

TEST_F (HostPersistenceTest, AProjectOpenedAfterAnotherInOneInstanceSavesOnlyItsOwnSequences)
{
    // A host switching projects in one instance: first a project whose Sequence 1 has four
    // steps, then one saved by a fresh instance. Saved again, the second carries its own
    // sequences and start note, none of the first's.
    auto fresh = createInstance();
    ASSERT_NE (fresh, nullptr);
    const auto second = saveState (*fresh);
    const auto secondChunk = pluginChunkOf (second);
    ASSERT_NE (secondChunk.state, nullptr);

    auto chunk = pluginChunkOf (second);
    auto* sequences = chunk.state->getChildByName ("SEQUENCES");
    ASSERT_NE (sequences, nullptr);
    sequences->setAttribute ("startNote", 55);
    sequences->deleteAllChildElementsWithTagName ("arpSeq0");
    auto* sequence = sequences->createNewChildElement ("arpSeq0");

    for (const int pitch : { 0, 7, 12, 7 })
    {
        const auto position = sequence->getNumChildElements();
        auto* note = sequence->createNewChildElement ("note" + juce::String (position));
        note->setAttribute ("pitch", pitch);
        note->setAttribute ("velocity", 100);
        note->setAttribute ("channel", 1);
        note->setAttribute ("offset", 0);
        note->setAttribute ("type", 0);
    }

    const auto first = withPluginState (second, chunk);

    auto instance = createInstance();
    ASSERT_NE (instance, nullptr);

    for (const auto* project : { &first, &second })
        instance->setStateInformation (project->getData(), static_cast<int> (project->getSize()));

    const auto again = pluginChunkOf (saveState (*instance));
    ASSERT_NE (again.state, nullptr);
    const auto* saved = again.state->getChildByName ("SEQUENCES");
    const auto* original = secondChunk.state->getChildByName ("SEQUENCES");
    ASSERT_NE (saved, nullptr);
    EXPECT_TRUE (saved->isEquivalentTo (original, false))
        << saved->toString (juce::XmlElement::TextFormat().singleLine()) << " saved for "
        << original->toString (juce::XmlElement::TextFormat().singleLine());
}

//==============================================================================
/** What a host keeps of the parameter values the plug-in reports on its own: every report, in
    order, applied to the processor at the next block, as hosts do with a plug-in's edits. */
struct QueuedEdits : juce::AudioProcessorParameter::Listener
{
    explicit QueuedEdits (juce::AudioPluginInstance& p) : plugin (p)
    {
        for (const auto& parameter : expectedHostParameters)
            plugin.getParameters()[parameter.index]->addListener (this);
    }

    ~QueuedEdits() override
    {
        for (const auto& parameter : expectedHostParameters)
            plugin.getParameters()[parameter.index]->removeListener (this);
    }

    void parameterValueChanged (int index, float value) override
    {
        const std::scoped_lock lock (mutex);
        edits.emplace_back (index, value);
    }

    void parameterGestureChanged (int, bool) override {}

    void apply()
    {
        std::vector<std::pair<int, float>> pending;
        {
            const std::scoped_lock lock (mutex);
            pending.swap (edits);
        }

        for (const auto& [index, value] : pending)
            plugin.getParameters()[index]->setValue (value);
    }

    juce::AudioPluginInstance& plugin;
    std::mutex mutex;
    std::vector<std::pair<int, float>> edits;
};

/** The plug-in's own values of its parameters, by identifier, in a state its host saved. */
std::map<juce::String, double> ownValues (const juce::MemoryBlock& state, bool vst3)
{
    std::unique_ptr<juce::XmlElement> xml;

    if (vst3)
    {
        xml = pluginChunkOf (state).state;
    }
    else
    {
        // A VST2 host keeps the chunk inside its own program data; the chunk starts with "VC2!".
        const auto* bytes = static_cast<const char*> (state.getData());

        for (size_t i = 0; xml == nullptr && i + 8 < state.getSize(); ++i)
            if (std::memcmp (bytes + i, "VC2!", 4) == 0)
                xml = juce::AudioProcessor::getXmlFromBinary (bytes + i, static_cast<int> (state.getSize() - i));
    }

    std::map<juce::String, double> values;

    if (xml != nullptr)
        for (auto* parameter : xml->getChildWithTagNameIterator ("PARAM"))
            values[parameter->getStringAttribute ("id")] = parameter->getDoubleAttribute ("value");

    return values;
}

/** The values the host shows for the plug-in's parameters. */
std::vector<float> hostValues (juce::AudioPluginInstance& plugin)
{
    std::vector<float> values;

    for (const auto& parameter : expectedHostParameters)
        values.push_back (plugin.getParameters()[parameter.index]->getValue());

    return values;
}

/** The VST3 host state split in two: the edit controller's part alone, then the component's. */
std::pair<juce::MemoryBlock, juce::MemoryBlock> controllerThenComponent (const juce::MemoryBlock& hostState)
{
    const auto host = hostXmlOf (hostState);
    juce::XmlElement controllerOnly (host->getTagName()), componentOnly (host->getTagName());

    if (const auto* controller = host->getChildByName ("IEditController"))
        controllerOnly.addChildElement (new juce::XmlElement (*controller));
    else
        controllerOnly.createNewChildElement ("IEditController")->addTextElement ({});

    componentOnly.addChildElement (new juce::XmlElement (*host->getChildByName ("IComponent")));
    std::pair<juce::MemoryBlock, juce::MemoryBlock> result;
    juce::AudioProcessor::copyXmlToBinary (controllerOnly, result.first);
    juce::AudioProcessor::copyXmlToBinary (componentOnly, result.second);
    return result;
}

enum class HostStep { prepare, restore, restoreControllerFirst, process };

struct HostOrder
{
    const char* name;
    std::vector<HostStep> steps;
    bool vst3Only = false;
};

const std::vector<HostOrder>& hostOrders()
{
    using S = HostStep;
    static const std::vector<HostOrder> orders {
        { "PrepareThenRestore", { S::prepare, S::restore, S::process } },
        { "RestoreThenPrepare", { S::restore, S::prepare, S::process } },
        { "RestoreTwice", { S::prepare, S::restore, S::restore, S::process } },
        { "PlayThenRestore", { S::prepare, S::process, S::restore, S::process } },
        { "ControllerStateBeforeComponentState", { S::prepare, S::restoreControllerFirst, S::process }, true },
    };
    return orders;
}

struct RestoreFormat
{
    const char* name;
    const char* pluginPath;
    std::function<std::unique_ptr<juce::AudioPluginFormat>()> create;
};

void PrintTo (const RestoreFormat& restoreFormat, std::ostream* stream)
{
    *stream << restoreFormat.name;
}

class HostRestoreOrderTest : public ::testing::TestWithParam<RestoreFormat>
{
protected:
    void SetUp() override
    {
        // The start-up patch comes from the factory bank in this test's home.
        ASSERT_TRUE (juce::File (VYM_FACTORY_DIR).getChildFile ("Patches").copyDirectoryTo (installedPatches()));

        format = GetParam().create();
        juce::OwnedArray<juce::PluginDescription> found;
        format->findAllTypesForFile (found, GetParam().pluginPath);
        ASSERT_EQ (found.size(), 1);
        description = *found.getFirst();
    }

    void TearDown() override { installedPatches().deleteRecursively(); }

    static juce::File installedPatches()
    {
        return juce::File (juce::SystemStats::getEnvironmentVariable ("XDG_DATA_HOME", {})).getChildFile ("Zandrel/VYM/Patches");
    }

    bool isVst3() const { return juce::String (GetParam().name) == "VST3"; }

    std::unique_ptr<juce::AudioPluginInstance> createInstance()
    {
        juce::String error;
        auto instance = format->createInstanceFromDescription (description, sampleRate, blockSize, error);
        EXPECT_NE (instance, nullptr) << error;
        return instance;
    }

    static void pump() { juce::MessageManager::getInstance()->runDispatchLoopUntil (250); }

    static void prepare (juce::AudioPluginInstance& plugin)
    {
        plugin.setRateAndBufferSizeDetails (sampleRate, blockSize);
        plugin.prepareToPlay (sampleRate, blockSize);
    }

    static void process (juce::AudioPluginInstance& plugin, QueuedEdits& queued)
    {
        juce::AudioBuffer<float> buffer (std::max (2, plugin.getTotalNumOutputChannels()), blockSize);
        juce::MidiBuffer midi;

        for (int block = 0; block < 8; ++block)
        {
            queued.apply();
            buffer.clear();
            plugin.processBlock (buffer, midi);
        }
    }

    static void restore (juce::AudioPluginInstance& plugin, const juce::MemoryBlock& state)
    {
        plugin.setStateInformation (state.getData(), static_cast<int> (state.getSize()));
    }

    /** A new instance taken through the host's steps, with the message loop run after each. */
    std::unique_ptr<juce::AudioPluginInstance> openProject (const HostOrder& order, const juce::MemoryBlock& project)
    {
        auto plugin = createInstance();

        if (plugin == nullptr)
            return plugin;

        QueuedEdits queued (*plugin);
        bool prepared = false;
        pump();

        for (const auto step : order.steps)
        {
            switch (step)
            {
                case HostStep::prepare: prepare (*plugin); prepared = true; break;
                case HostStep::restore: restore (*plugin, project); break;
                case HostStep::restoreControllerFirst:
                {
                    const auto [controller, component] = controllerThenComponent (project);
                    restore (*plugin, controller);
                    pump();
                    restore (*plugin, component);
                    break;
                }
                case HostStep::process:
                    if (! prepared)
                        prepare (*plugin);
                    prepared = true;
                    process (*plugin, queued);
                    break;
            }

            pump();
        }

        process (*plugin, queued);
        pump();
        return plugin;
    }

    struct Project
    {
        juce::MemoryBlock state;
        std::map<juce::String, double> own;
        std::vector<float> host;
    };

    /** A project: every parameter away from the start-up patch and the defaults. */
    Project makeProject()
    {
        auto plugin = createInstance();
        Project project;

        if (plugin == nullptr)
            return project;

        prepare (*plugin);

        for (const auto& parameter : expectedHostParameters)
            plugin->getParameters()[parameter.index]->setValue (
                parameter.snapped (static_cast<float> (std::fmod (0.41 + 0.618034 * parameter.index, 1.0))));

        QueuedEdits none (*plugin);
        process (*plugin, none);
        pump();
        plugin->getStateInformation (project.state);
        project.own = ownValues (project.state, isVst3());

        // What the host reads of the project once it holds its state: a value the plug-in set
        // itself in a block (THIRD turned off by FIFTH), which a VST3 host takes from the block's
        // output, JUCE's host hands to its controller and reads when it is handed the state.
        restore (*plugin, project.state);
        pump();
        project.host = hostValues (*plugin);
        plugin->releaseResources();
        return project;
    }

    void expectProjectValues (juce::AudioPluginInstance& plugin, const Project& project)
    {
        juce::MemoryBlock saved;
        plugin.getStateInformation (saved);
        const auto actualOwn = ownValues (saved, isVst3());
        const auto actualHost = hostValues (plugin);
        ASSERT_EQ (actualOwn.size(), project.own.size());

        for (const auto& parameter : expectedHostParameters)
        {
            const auto expected = project.own.at (parameter.id);
            EXPECT_NEAR (actualOwn.at (parameter.id), expected, 1.0e-5 * std::max (1.0, std::abs (expected)))
                << parameter.id << " in the plug-in";
            EXPECT_NEAR (actualHost[static_cast<size_t> (parameter.index)], project.host[static_cast<size_t> (parameter.index)], 1.0e-6f)
                << parameter.id << " in the host";
        }
    }

    std::unique_ptr<juce::AudioPluginFormat> format;
    juce::PluginDescription description;
};

TEST_P (HostRestoreOrderTest, TheRestoredProjectWinsInEveryHostOrder)
{
    const auto project = makeProject();
    ASSERT_EQ (project.own.size(), expectedHostParameters.size());

    for (const auto& order : hostOrders())
    {
        if (order.vst3Only && ! isVst3())
            continue;

        SCOPED_TRACE (order.name);
        auto opened = openProject (order, project.state);
        ASSERT_NE (opened, nullptr);
        expectProjectValues (*opened, project);

        // Saved again and opened again: still the project.
        juce::MemoryBlock savedAgain;
        opened->getStateInformation (savedAgain);
        opened->releaseResources();
        auto reopened = openProject (order, savedAgain);
        ASSERT_NE (reopened, nullptr);
        expectProjectValues (*reopened, project);
        reopened->releaseResources();
    }
}

INSTANTIATE_TEST_SUITE_P (Formats, HostRestoreOrderTest,
                          ::testing::Values (RestoreFormat { "VST3", VYM_VST3_BUNDLE_PATH, [] { return std::make_unique<juce::VST3PluginFormat>(); } },
                                             RestoreFormat { "VST", VYM_VST2_LIBRARY_PATH, [] { return std::make_unique<juce::VSTPluginFormat>(); } }),
                          [] (const ::testing::TestParamInfo<RestoreFormat>& info) { return std::string (info.param.name); });

} // namespace
