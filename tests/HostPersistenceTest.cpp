/*
    A project saved and opened again, as a VST3 host does it: the state of one instance,
    with a patch identity and step sequences in it, restored into a second instance and
    saved from there, restored into a third.

    The plug-in's own chunk travels inside the host's VST3 state (the component state,
    base64 in the host's XML); the test reaches into it to give the first state a patch
    identity and sequences, which a host cannot set otherwise, and to read them back.
*/

#include "ExpectedHostParameters.h"
#include "PluginChunk.h"

#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>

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

} // namespace
