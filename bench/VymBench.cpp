/*
    vym_bench [seconds]

    Builds a processor as a host does (createPluginFilter), prepares it for 48 kHz
    and blocks of 256 samples, and plays a fixed monophonic line for the given
    number of seconds of audio (default 60): sixteenth notes at 120 BPM with pitch
    bend and channel pressure moving along. It reports, one figure per line, the
    seconds of audio rendered per CPU second (the real-time factor) and the CPU
    time per sample frame (both channels) in nanoseconds. Only the processBlock
    calls are timed.
*/

#include "TestEnvironment.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_events/juce_events.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <string>
#include <utility>

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter();

namespace
{

constexpr double sampleRate = 48000.0;
constexpr int blockSize = 256;
constexpr int numChannels = 2;
constexpr double defaultSeconds = 60.0;

constexpr double beatsPerMinute = 120.0;
constexpr int samplesPerSixteenth = static_cast<int> (sampleRate * 60.0 / beatsPerMinute / 4.0);
constexpr int gateLength = samplesPerSixteenth * 3 / 4;
constexpr std::array<int, 16> melody { 36, 48, 43, 55, 39, 51, 46, 58, 36, 60, 41, 53, 48, 63, 44, 56 };
constexpr int midiChannel = 1;
constexpr int pitchWheelCentre = 8192;

/** The fixed MIDI line: what happens at sample position `position`. */
class MidiLine
{
public:
    void addEvents (juce::MidiBuffer& midi, int64_t blockStart)
    {
        for (int offset = 0; offset < blockSize; ++offset)
        {
            const auto position = blockStart + offset;
            const auto inStep = static_cast<int> (position % samplesPerSixteenth);

            if (inStep == 0)
                startStep (midi, offset);
            else if (inStep == gateLength && soundingNote >= 0)
                midi.addEvent (juce::MidiMessage::noteOff (midiChannel, std::exchange (soundingNote, -1)), offset);
        }
    }

private:
    void startStep (juce::MidiBuffer& midi, int offset)
    {
        const auto index = static_cast<size_t> (step % static_cast<int64_t> (melody.size()));
        const auto velocity = static_cast<juce::uint8> (64 + (step * 29) % 64);
        const auto bend = pitchWheelCentre + static_cast<int> (2000.0 * std::sin (0.3 * static_cast<double> (step)));
        const auto pressure = static_cast<int> ((step * 11) % 128);

        soundingNote = melody[index];
        midi.addEvent (juce::MidiMessage::noteOn (midiChannel, soundingNote, velocity), offset);
        midi.addEvent (juce::MidiMessage::pitchWheel (midiChannel, bend), offset);
        midi.addEvent (juce::MidiMessage::channelPressureChange (midiChannel, pressure), offset);
        ++step;
    }

    int64_t step = 0;
    int soundingNote = -1;
};

bool parseSeconds (int argc, char** argv, double& seconds)
{
    if (argc > 2)
        return false;

    if (argc == 2)
    {
        char* end = nullptr;
        seconds = std::strtod (argv[1], &end);
        return end != argv[1] && *end == '\0' && std::isfinite (seconds) && seconds > 0.0;
    }

    seconds = defaultSeconds;
    return true;
}

int runBenchmark (double seconds)
{
    std::unique_ptr<juce::AudioProcessor> processor (createPluginFilter());
    processor->setPlayConfigDetails (0, numChannels, sampleRate, blockSize);
    processor->prepareToPlay (sampleRate, blockSize);

    juce::AudioBuffer<float> buffer (numChannels, blockSize);
    juce::MidiBuffer midi;
    MidiLine line;
    const auto totalSamples = static_cast<int64_t> (std::llround (seconds * sampleRate));
    std::clock_t cpuTicks = 0;
    float peak = 0.0f;

    for (int64_t blockStart = 0; blockStart < totalSamples; blockStart += blockSize)
    {
        midi.clear();
        line.addEvents (midi, blockStart);
        buffer.clear();

        const auto start = std::clock();
        processor->processBlock (buffer, midi);
        cpuTicks += std::clock() - start;

        peak = std::max (peak, buffer.getMagnitude (0, blockSize));
    }

    processor->releaseResources();

    const auto renderedSamples = ((totalSamples + blockSize - 1) / blockSize) * blockSize;
    const auto audioSeconds = static_cast<double> (renderedSamples) / sampleRate;
    const auto cpuSeconds = static_cast<double> (cpuTicks) / CLOCKS_PER_SEC;

    std::printf ("audio seconds: %.3f\n", audioSeconds);
    std::printf ("cpu seconds: %.3f\n", cpuSeconds);
    std::printf ("realtime factor: %.1f\n", cpuSeconds > 0.0 ? audioSeconds / cpuSeconds : 0.0);
    std::printf ("ns per sample: %.1f\n", cpuSeconds * 1.0e9 / static_cast<double> (renderedSamples));
    std::printf ("output peak: %.4f\n", static_cast<double> (peak));
    return 0;
}

} // namespace

int main (int argc, char** argv)
{
    double seconds = 0.0;

    if (! parseSeconds (argc, argv, seconds))
    {
        std::fprintf (stderr, "usage: %s [seconds of audio, default %.0f]\n", argv[0], defaultSeconds);
        return 2;
    }

    const vym::test::TestEnvironment environment;
    const juce::ScopedJuceInitialiser_GUI juce;
    return runBenchmark (seconds);
}
