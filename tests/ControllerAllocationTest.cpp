/*
    The audio callback neither allocates nor takes a lock while a learnt controller moves its
    parameter, with the editor open or closed; and no instance waits for a folder that stands
    where the controller map should be.

    The test's thread counts its allocations, lock acquisitions and sleeps while the code runs.
*/

#include "AllocationCounter.h"

#include "core/DataFolders.h"
#include "core/ParameterIDs.h"
#include "core/SimpleParam.h"
#include "core/WyxAudioProcessor.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace
{

// Checks that the allocation counter registers a heap allocation at all, so the zero counts the
// later tests expect carry weight.
TEST (ControllerAllocation, CounterSeesAnAllocation)
{
    const vym::test::ScopedAllocationCount counter;
    const auto block = std::make_unique<int[]> (16);
    EXPECT_GE (counter.count(), 1u);
}

// Checks that the lock counter registers both a lock acquisition and a sleep. sleep(1) is called
// exactly once, so sleeps() must be exactly 1.
TEST (ControllerAllocation, CounterSeesALockAndASleep)
{
    juce::CriticalSection section;
    const vym::test::ScopedLockCount counter;
    {
        const juce::ScopedLock lock (section);
    }
    juce::Thread::sleep (1);
    EXPECT_GE (counter.count(), 1u);
    EXPECT_EQ (counter.sleeps(), 1u);
}

TEST (ControllerAllocation, LearntControllerTakesNoLockWithTheEditorOpenOrClosed)
{
    constexpr int blockSize = 256;
    // The map file is written before the processor is built, so the processor finds cutoff on CC
    // 74 when it reads the map.
    const juce::File ccFile (getMidiCCFile());
    // The parent folder is created first so that replaceWithText can write the file.
    ccFile.getParentDirectory().createDirectory();
    ccFile.replaceWithText ("<MidiCCMappings><Mapping ParameterID=\"vcfcutoff\" CCNumber=\"74\"/></MidiCCMappings>");

    WyxAudioProcessor processor { false };
    processor.prepareToPlay (48000.0, blockSize);
    auto* cutoff = processor.parameters.getParameter (ParameterIDs::vcfcutoff);
    std::vector<SimpleParam*> engine;
    processor.findParamsLinkedTo (*cutoff, engine);
    // engine.front() below needs at least one engine parameter that follows cutoff.
    ASSERT_FALSE (engine.empty());

    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    midi.ensureSize (1024);
    // One block runs outside any counter, so work that only the first block does stays out of the
    // counts.
    processor.processBlock (buffer, midi);

    for (const bool editorOpen : { false, true })
    {
        SCOPED_TRACE (editorOpen ? "editor open" : "editor closed");
        // With the editor closed the pointer is null; otherwise the editor lives only for this
        // pass of the loop.
        const std::unique_ptr<juce::AudioProcessorEditor> editor (editorOpen ? processor.createEditor() : nullptr);

        for (const int value : { 0, 100, 127 })
        {
            midi.clear();
            midi.addEvent (juce::MidiMessage::controllerEvent (1, 74, value), 3);
            size_t locks = 0;
            {
                const vym::test::ScopedLockCount counter;
                processor.processBlock (buffer, midi);
                // The count is read while the counter is still in scope.
                locks = counter.count();
            }

            EXPECT_EQ (locks, 0u) << value;

            // It moved the parameter and the engine at once.
            const float x = static_cast<float> (value) / 127.0f;
            EXPECT_NEAR (cutoff->getValue(), x, 1.0e-6f) << value;
            // The engine's pending target must already hold the plain value at the end of the same
            // block; the tolerance is looser than for the normalised value.
            EXPECT_NEAR (engine.front()->smoother.pendingTarget.load(), cutoff->convertFrom0to1 (x), 1.0e-3f) << value;
        }

        // The message thread tells the host and the editor afterwards.
        juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    }

    // Deleting the map keeps later tests from inheriting CC 74.
    ccFile.deleteFile();
}

TEST (ControllerAllocation, AFolderAtTheMapsPathMakesNoInstanceWait)
{
    const juce::File ccFile (getMidiCCFile());
    ccFile.deleteFile();
    // A directory now stands where the map file should be.
    ASSERT_TRUE (ccFile.createDirectory());

    size_t sleeps = 0;
    {
        const vym::test::ScopedLockCount counter;
        WyxAudioProcessor processor { false };
        // Sleeps are counted during construction only, while the processor faces the directory.
        sleeps = counter.sleeps();
    }

    EXPECT_EQ (sleeps, 0u);
    // The processor leaves the directory in place.
    EXPECT_TRUE (ccFile.isDirectory());
    ccFile.deleteRecursively();
}

TEST (ControllerAllocation, LearntControllerMovesItsParameterWithoutAllocating)
{
    constexpr int blockSize = 256;
    const juce::File ccFile (getMidiCCFile());
    ccFile.getParentDirectory().createDirectory();
    // Two parameters share CC 74, so one controller event must move both.
    ccFile.replaceWithText ("<MidiCCMappings><Mapping ParameterID=\"vcfcutoff\" CCNumber=\"74\"/>"
                            "<Mapping ParameterID=\"env1attack\" CCNumber=\"74\"/></MidiCCMappings>");

    WyxAudioProcessor processor { false };
    processor.prepareToPlay (48000.0, blockSize);
    // The editor reads the map; its parameter list listens to every parameter meanwhile.
    const std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditor());

    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    midi.ensureSize (1024);
    // The note-on gives the blocks a sounding voice while the controllers move.
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, 0.8f), 0);
    processor.processBlock (buffer, midi);

    auto* cutoff = processor.parameters.getParameter (ParameterIDs::vcfcutoff);
    auto* attack = processor.parameters.getParameter (ParameterIDs::env1attack);

    for (const int value : { 0, 64, 127 })
    {
        midi.clear();
        midi.addEvent (juce::MidiMessage::controllerEvent (1, 74, value), 3);
        // CC 75 has no mapping here and must pass through without allocating.
        midi.addEvent (juce::MidiMessage::controllerEvent (1, 75, value), 4);
        // A different key each round: 0 → 62, 64 → 66, 127 → 64.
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
        // The attack parameter is expected to take the cube of the controller fraction: for 64,
        // about 0.504³ ≈ 0.128.
        EXPECT_NEAR (attack->getValue(), x * x * x, 1.0e-6f);
    }

    ccFile.deleteFile();
}

TEST (ControllerAllocation, AVst3HostHearsOfALearntControllerInTheBlockWithoutAllocatingOrLocking)
{
    // A VST3 host is told of the move from the audio thread, in the block: through the
    // processor's own listener, which hands it on without allocating or taking a lock.
    constexpr int blockSize = 256;
    const juce::File ccFile (getMidiCCFile());
    ccFile.getParentDirectory().createDirectory();
    ccFile.replaceWithText ("<MidiCCMappings><Mapping ParameterID=\"vcfcutoff\" CCNumber=\"74\"/></MidiCCMappings>");

    // The VST3 wrapper type applies only to this processor's construction and is reset at once, so
    // processors built later are unaffected.
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_VST3);
    WyxAudioProcessor processor { false };
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
    processor.prepareToPlay (48000.0, blockSize);

    struct Host : juce::AudioProcessorListener
    {
        void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float value) override
        {
            lastIndex = index;
            lastValue = value;
        }

        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
        // -1 marks that the host has not yet been told anything.
        int lastIndex = -1;
        float lastValue = -1.0f;
    } host;

    processor.addListener (&host);
    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    midi.ensureSize (1024);
    processor.processBlock (buffer, midi);

    for (const int value : { 0, 64, 127 })
    {
        midi.clear();
        midi.addEvent (juce::MidiMessage::controllerEvent (1, 74, value), 3);
        buffer.clear();
        size_t allocations = 0, locks = 0;
        {
            const vym::test::ScopedAllocationCount allocationCounter;
            const vym::test::ScopedLockCount lockCounter;
            processor.processBlock (buffer, midi);
            allocations = allocationCounter.count();
            locks = lockCounter.count();
        }

        EXPECT_EQ (allocations, 0u) << value;
        EXPECT_EQ (locks, 0u) << value;
        // The last change the host heard must be cutoff's, within the same block as the
        // controller.
        EXPECT_EQ (host.lastIndex, processor.parameters.getParameter (ParameterIDs::vcfcutoff)->getParameterIndex()) << value;
        EXPECT_NEAR (host.lastValue, static_cast<float> (value) / 127.0f, 1.0e-6f) << value;
    }

    processor.removeListener (&host);
    ccFile.deleteFile();
}

} // namespace
