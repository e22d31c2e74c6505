// What the audio callback does with MIDI it does not use: system messages, SysEx of any
// length among them, pass without an allocation on the audio thread.

#include "AllocationCounter.h"

#include "core/WyxAudioProcessor.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
    constexpr double rate = 48000.0;
    constexpr int block = 256;
}

TEST (RealtimeMidi, SystemMessagesAreSkippedWithoutAllocating)
{
    WyxAudioProcessor processor { false };
    processor.setRateAndBufferSizeDetails (rate, block);
    processor.prepareToPlay (rate, block);

    juce::AudioBuffer<float> buffer (2, block);
    juce::MidiBuffer midi;
    processor.processBlock (buffer, midi);   // first block: the parameters' first values

    const std::vector<juce::uint8> payload (200, 0x11);
    midi.addEvent (juce::MidiMessage::createSysExMessage (payload.data(), static_cast<int> (payload.size())), 0);
    midi.addEvent (juce::MidiMessage::createSysExMessage (payload.data(), 9), 1);
    midi.addEvent (juce::MidiMessage::midiClock(), 2);
    midi.addEvent (juce::MidiMessage::songPositionPointer (64), 3);
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, static_cast<juce::uint8> (100)), 4);
    midi.addEvent (juce::MidiMessage::controllerEvent (1, 64, 127), 5);
    midi.addEvent (juce::MidiMessage::pitchWheel (1, 9000), 6);
    midi.addEvent (juce::MidiMessage::channelPressureChange (1, 90), 7);

    {
        const vym::test::ScopedAllocationCount allocations;
        processor.processBlock (buffer, midi);
        EXPECT_EQ (allocations.count(), 0u);
    }

    // The channel messages among them were taken.
    EXPECT_EQ (processor.simpleVoice->soundingNote.pitch, 60);
    EXPECT_TRUE (processor.sustainPedalDown);
}
