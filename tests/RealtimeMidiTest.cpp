// What the audio callback does with MIDI it does not use: system messages, SysEx of any
// length among them, pass without an allocation on the audio thread; and the channel mode
// messages (All Sound Off, All Notes Off...) act without allocating or locking.

#include "AllocationCounter.h"

#include "core/WyxAudioProcessor.h"

#include <gtest/gtest.h>

#include <string>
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

TEST (RealtimeMidi, ChannelModeMessagesActWithoutAllocatingOrLocking)
{
    for (const bool arpeggio : { false, true })
    {
        for (const int number : { 120, 121, 123, 124, 125, 126, 127 })
        {
            SCOPED_TRACE ((arpeggio ? "arpeggio, controller " : "controller ") + std::to_string (number));
            WyxAudioProcessor processor { false };
            processor.setRateAndBufferSizeDetails (rate, block);
            processor.prepareToPlay (rate, block);

            if (arpeggio)
            {
                auto* state = processor.parameters.getParameter ("arpState");
                state->setValueNotifyingHost (state->convertTo0to1 (1.0f));
            }

            // A key pressed twice and another one, with the pedal down.
            juce::AudioBuffer<float> buffer (2, block);
            juce::MidiBuffer midi;
            midi.addEvent (juce::MidiMessage::controllerEvent (1, 64, 127), 0);
            midi.addEvent (juce::MidiMessage::noteOn (1, 48, static_cast<juce::uint8> (100)), 1);
            midi.addEvent (juce::MidiMessage::noteOn (1, 48, static_cast<juce::uint8> (100)), 2);
            midi.addEvent (juce::MidiMessage::noteOn (1, 55, static_cast<juce::uint8> (100)), 3);
            processor.processBlock (buffer, midi);
            ASSERT_EQ (processor.heldNotes.size(), 3u);

            midi.clear();
            midi.addEvent (juce::MidiMessage::controllerEvent (1, number, 0), 10);
            {
                const vym::test::ScopedAllocationCount allocations;
                const vym::test::ScopedLockCount locks;
                processor.processBlock (buffer, midi);
                EXPECT_EQ (allocations.count(), 0u);
                EXPECT_EQ (locks.count(), 0u);
            }

            // It acted: the keys are up, or (121) the pedal is.
            if (number == 121)
            {
                EXPECT_FALSE (processor.sustainPedalDown);
            }
            else
            {
                EXPECT_TRUE (processor.heldNotes.empty());
            }

            if (number == 120)
            {
                EXPECT_TRUE (processor.voice->isReleased());
            }
        }
    }
}
