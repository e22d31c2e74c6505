// The audio callback allocates nothing: the processor is played with everything a host and a
// keyboard send while the test's thread counts its allocations.

#include "AllocationCounter.h"

#include "core/WyxAudioProcessor.h"

#include <gtest/gtest.h>

#include <random>


namespace
{
    constexpr double rate = 48000.0;
    constexpr int blockSize = 128;

    /** A running host transport that moves its tempo, stops now and then and jumps back. */
    struct MovingTransport : juce::AudioPlayHead
    {
        juce::Optional<PositionInfo> getPosition() const override { return info; }

        void advance (int block)
        {
            info.setBpm (block % 50 < 25 ? 120.0 : 97.5);
            info.setIsPlaying (block % 70 < 60);
            const int64_t time = block % 90 == 0 ? 0 : *info.getTimeInSamples() + blockSize;
            info.setTimeInSamples (time);
            info.setPpqPosition (static_cast<double> (time) / rate * 2.0);
        }

        PositionInfo info;
    };

    struct AudioThreadAllocations : testing::Test
    {
        void SetUp() override
        {
            processor.setRateAndBufferSizeDetails (rate, blockSize);
            processor.prepareToPlay (rate, blockSize);
            processor.editorOpen = true;  // the indicator queues are fed too
            transport.info.setTimeInSamples (0);
            processor.setPlayHead (&transport);
        }

        void TearDown() override { processor.setPlayHead (nullptr); }

        /** Plays one block and returns the allocator calls it made. */
        int64_t play (int block, juce::MidiBuffer& midi)
        {
            transport.advance (block);
            const vym::test::ScopedAllocationCount allocations;
            processor.processBlock (buffer, midi);
            return static_cast<int64_t> (allocations.count());
        }

        void setPlain (const char* id, float plain)
        {
            auto* p = processor.parameters.getParameter (id);
            p->setValueNotifyingHost (p->convertTo0to1 (plain));
        }

        /** A few keys, controllers, bends and pressures at random offsets. */
        void addPlaying (juce::MidiBuffer& midi)
        {
            std::uniform_int_distribution<int> value (0, 127), offset (0, blockSize - 1), kind (0, 9);

            for (int event = 0; event < 6; ++event)
            {
                const auto v = static_cast<juce::uint8> (value (random));
                const int at = offset (random);

                switch (kind (random))
                {
                    case 0: case 1: case 2: midi.addEvent (juce::MidiMessage::noteOn (1, value (random), static_cast<juce::uint8> (1 + v % 127)), at); break;
                    case 3: case 4:         midi.addEvent (juce::MidiMessage::noteOff (1, value (random)), at); break;
                    case 5:                 midi.addEvent (juce::MidiMessage::pitchWheel (1, value (random) * 128 + v), at); break;
                    case 6:                 midi.addEvent (juce::MidiMessage::channelPressureChange (1, v), at); break;
                    case 7:                 midi.addEvent (juce::MidiMessage::controllerEvent (1, 64, v), at); break;
                    case 8:                 midi.addEvent (juce::MidiMessage::controllerEvent (1, value (random) % 120, v), at); break;
                    default:                midi.addEvent (juce::MidiMessage::aftertouchChange (1, value (random), v), at); break;
                }
            }
        }

        WyxAudioProcessor processor { false };
        MovingTransport transport;
        juce::AudioBuffer<float> buffer { 2, blockSize };
        std::mt19937 random { 20261213 };
    };
}

TEST_F (AudioThreadAllocations, NotesControllersBendAndPressureInEveryArpeggiatorStateAllocateNothing)
{
    int64_t calls = 0;

    for (int block = 0; block < 2400; ++block)
    {
        // Every arpeggiator state and mode, Mono and Legato, all three priorities.
        if (block % 100 == 0)
        {
            setPlain ("arpState", static_cast<float> ((block / 100) % 4));
            setPlain ("arpMode", static_cast<float> ((block / 400) % 8));
            setPlain ("arpOctaves", static_cast<float> ((block / 100) % 7 - 3));
            setPlain ("controlMode", static_cast<float> ((block / 200) % 2));
            setPlain ("assignmentMode", static_cast<float> ((block / 300) % 3));
        }

        juce::MidiBuffer midi;
        addPlaying (midi);
        calls += play (block, midi);
    }

    EXPECT_EQ (calls, 0);
}

TEST_F (AudioThreadAllocations, AutomationOfEveryParameterAllocatesNothing)
{
    const auto& parameters = processor.getParameters();
    std::uniform_real_distribution<float> unit (0.0f, 1.0f);
    int64_t calls = 0;

    for (int block = 0; block < 1500; ++block)
    {
        // Every parameter moves every block; a tenth of the blocks take the ends of the ranges.
        for (auto* parameter : parameters)
            parameter->setValueNotifyingHost (block % 10 == 0 ? static_cast<float> ((block / 10) % 2) : unit (random));

        juce::MidiBuffer midi;
        addPlaying (midi);
        calls += play (block, midi);
    }

    EXPECT_EQ (calls, 0);
}

// System messages (SysEx of every length, clock, song position) while a note plays.
TEST_F (AudioThreadAllocations, SysExDoesNotAllocate)
{
    int64_t calls = 0;

    for (int block = 0; block < 200; ++block)
    {
        juce::MidiBuffer midi;
        std::vector<juce::uint8> sysex (static_cast<size_t> (1 + block % 300), 0x11);
        midi.addEvent (juce::MidiMessage::createSysExMessage (sysex.data(), static_cast<int> (sysex.size())), block % blockSize);
        midi.addEvent (juce::MidiMessage::midiClock(), 3);
        midi.addEvent (juce::MidiMessage::songPositionPointer (block), 5);
        midi.addEvent (juce::MidiMessage::midiStart(), 7);

        if (block % 20 == 0)
            midi.addEvent (juce::MidiMessage::noteOn (1, 60 + block % 12, static_cast<juce::uint8> (100)), 9);

        calls += play (block, midi);
    }

    EXPECT_EQ (calls, 0);
}
