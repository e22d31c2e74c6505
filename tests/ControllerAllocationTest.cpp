/*
    The audio callback does not allocate while a learnt controller moves its parameter.

    The test's thread counts its allocations while processBlock runs.
*/

#include "AllocationCounter.h"

#include "core/DataFolders.h"
#include "core/ParameterIDs.h"
#include "core/WyxAudioProcessor.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{

TEST (ControllerAllocation, CounterSeesAnAllocation)
{
    const vym::test::ScopedAllocationCount counter;
    const auto block = std::make_unique<int[]> (16);
    EXPECT_GE (counter.count(), 1u);
}

TEST (ControllerAllocation, LearntControllerMovesItsParameterWithoutAllocating)
{
    constexpr int blockSize = 256;
    const juce::File ccFile (getMidiCCFile());
    ccFile.getParentDirectory().createDirectory();
    ccFile.replaceWithText ("<MidiCCMappings><Mapping ParameterID=\"vcfcutoff\" CCNumber=\"74\"/>"
                            "<Mapping ParameterID=\"env1attack\" CCNumber=\"74\"/></MidiCCMappings>");

    WyxAudioProcessor processor { false };
    processor.prepareToPlay (48000.0, blockSize);
    // The editor reads the map; its parameter list listens to every parameter meanwhile.
    const std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditor());

    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    midi.ensureSize (1024);
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, 0.8f), 0);
    processor.processBlock (buffer, midi);

    auto* cutoff = processor.parameters.getParameter (ParameterIDs::vcfcutoff);
    auto* attack = processor.parameters.getParameter (ParameterIDs::env1attack);

    for (const int value : { 0, 64, 127 })
    {
        midi.clear();
        midi.addEvent (juce::MidiMessage::controllerEvent (1, 74, value), 3);
        midi.addEvent (juce::MidiMessage::controllerEvent (1, 75, value), 4);
        midi.addEvent (juce::MidiMessage::noteOn (1, 62 + value % 5, 0.5f), 5);
        buffer.clear();

        int count = 0;
        {
            const vym::test::ScopedAllocationCount counter;
            processor.processBlock (buffer, midi);
            count = static_cast<int> (counter.count());
        }

        EXPECT_EQ (count, 0) << value;
        const float x = static_cast<float> (value) / 127.0f;
        EXPECT_NEAR (cutoff->getValue(), x, 1.0e-6f);
        EXPECT_NEAR (attack->getValue(), x * x * x, 1.0e-6f);
    }

    ccFile.deleteFile();
}

} // namespace
