/*
    The audio callback does not allocate while a learnt controller moves its parameter.

    This executable replaces the global operator new to count the allocations that the
    test's own thread makes while counting is switched on; it is kept apart from the
    other tests so that the replacement changes nothing else.
*/

#include "core/DataFolders.h"
#include "core/ParameterIDs.h"
#include "core/WyxAudioProcessor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <cstdlib>
#include <new>

namespace
{
    thread_local bool counting = false;
    std::atomic<int> allocations { 0 };

    void* allocate (std::size_t size)
    {
        if (counting)
            allocations.fetch_add (1);

        if (void* p = std::malloc (size == 0 ? 1 : size))
            return p;

        throw std::bad_alloc();
    }

    void* allocateAligned (std::size_t size, std::align_val_t alignment)
    {
        if (counting)
            allocations.fetch_add (1);

        const auto align = static_cast<std::size_t> (alignment);

        if (void* p = std::aligned_alloc (align, (size + align - 1) / align * align))
            return p;

        throw std::bad_alloc();
    }

    /** Counts the allocations of this thread while it lives. */
    struct AllocationCounter
    {
        AllocationCounter() { allocations = 0; counting = true; }
        ~AllocationCounter() { counting = false; }
        int count() const { return allocations.load(); }
    };
} // namespace

void* operator new (std::size_t size) { return allocate (size); }
void* operator new[] (std::size_t size) { return allocate (size); }
void* operator new (std::size_t size, const std::nothrow_t&) noexcept { try { return allocate (size); } catch (...) { return nullptr; } }
void* operator new[] (std::size_t size, const std::nothrow_t&) noexcept { try { return allocate (size); } catch (...) { return nullptr; } }
void* operator new (std::size_t size, std::align_val_t alignment) { return allocateAligned (size, alignment); }
void* operator new[] (std::size_t size, std::align_val_t alignment) { return allocateAligned (size, alignment); }
void operator delete (void* p) noexcept { std::free (p); }
void operator delete[] (void* p) noexcept { std::free (p); }
void operator delete (void* p, std::size_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::size_t) noexcept { std::free (p); }
void operator delete (void* p, std::align_val_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::align_val_t) noexcept { std::free (p); }
void operator delete (void* p, std::size_t, std::align_val_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::size_t, std::align_val_t) noexcept { std::free (p); }

namespace
{

TEST (ControllerAllocation, CounterSeesAnAllocation)
{
    const AllocationCounter counter;
    const auto block = std::make_unique<int[]> (16);
    EXPECT_EQ (counter.count(), 1);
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
            const AllocationCounter counter;
            processor.processBlock (buffer, midi);
            count = counter.count();
        }

        EXPECT_EQ (count, 0) << value;
        const float x = static_cast<float> (value) / 127.0f;
        EXPECT_NEAR (cutoff->getValue(), x, 1.0e-6f);
        EXPECT_NEAR (attack->getValue(), x * x * x, 1.0e-6f);
    }

    ccFile.deleteFile();
}

} // namespace
