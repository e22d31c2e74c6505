// A minute of random parameter changes and MIDI through the whole processor:
// every sample stays finite and within a sane level.

#include "core/WyxAudioProcessor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

// Drives one processor through 11250 blocks of 256 samples; each block first moves three randomly
// chosen parameters to random normalized values, then adds a note-on and, on blocks divisible by
// 3, 5, 7 or 11, a note-off, pitch bend, channel pressure or sustain pedal value at random
// offsets. Every sample of both channels is checked right after its block, so the first non-finite
// one stops the test with its block number.
TEST (RandomInput, SixtySecondsOfRandomParametersAndMidiStayFinite)
{
    constexpr double rate = 48000.0;
    constexpr int block = 256;
    // 60 s at 48000 Hz is 2,880,000 samples, exactly 11250 blocks of 256.
    constexpr int blocks = static_cast<int> (60.0 * rate / block);

    WyxAudioProcessor processor { false };
    processor.prepareToPlay (rate, block);
    const auto& parameters = processor.getParameters();
    // A fixed seed replays the same sequence on every run, so a reported block can be reproduced.
    std::mt19937 random (20261213);
    std::uniform_real_distribution<float> unit (0.0f, 1.0f);
    std::uniform_int_distribution<int> note (0, 127), offset (0, block - 1), anyParameter (0, parameters.size() - 1);

    juce::AudioBuffer<float> buffer (2, block);
    juce::MidiBuffer midi;
    float peak = 0.0f;

    for (int b = 0; b < blocks; ++b)
    {
        for (int i = 0; i < 3; ++i)
            parameters[anyParameter (random)]->setValueNotifyingHost (unit (random));

        midi.clear();
        // Velocity 1 + n % 127 lies in 1..127, so this is never a zero-velocity note-on.
        midi.addEvent (juce::MidiMessage::noteOn (1, note (random), static_cast<juce::uint8> (1 + note (random) % 127)), offset (random));
        if (b % 3 == 0)
            midi.addEvent (juce::MidiMessage::noteOff (1, note (random)), offset (random));
        if (b % 5 == 0)
            midi.addEvent (juce::MidiMessage::pitchWheel (1, static_cast<int> (unit (random) * 16383.0f)), offset (random));
        if (b % 7 == 0)
            midi.addEvent (juce::MidiMessage::channelPressureChange (1, note (random)), offset (random));
        if (b % 11 == 0)
            midi.addEvent (juce::MidiMessage::controllerEvent (1, 64, note (random)), offset (random));

        processor.processBlock (buffer, midi);

        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < block; ++i)
            {
                const float x = buffer.getSample (ch, i);
                ASSERT_TRUE (std::isfinite (x)) << "block " << b;
                peak = std::max (peak, std::abs (x));
            }
    }

    // A peak of 4.0 is about 12 dB above full scale.
    EXPECT_LT (peak, 4.0f);
}
