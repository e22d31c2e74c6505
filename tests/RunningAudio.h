#pragma once

/*
    An audio callback that runs beside the test, as a host's does while the musician uses the
    editor: a thread of its own renders blocks of 256 samples at 48 kHz in step with the clock,
    plays the keys the test presses and, when asked, keeps what it rendered (left channel).
    Everything it uses is made before it starts; the test's thread and the audio thread meet
    only through atomics.
*/

#include "AudioMeasure.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <map>
#include <optional>
#include <set>
#include <thread>

namespace vym::test
{

class RunningAudio
{
public:
    static constexpr double rate = 48000.0;
    static constexpr int blockSize = 256;

    explicit RunningAudio (juce::AudioProcessor& p) : processor (p)
    {
        processor.setRateAndBufferSizeDetails (rate, blockSize);
        processor.prepareToPlay (rate, blockSize);
        thread = std::thread ([this] { run(); });
    }

    ~RunningAudio()
    {
        running = false;
        thread.join();
    }

    RunningAudio (const RunningAudio&) = delete;
    RunningAudio& operator= (const RunningAudio&) = delete;

    /** Played at the start of the next block. */
    void press (int note) { pressed = note; }
    void release (int note) { released = note; }
    /** A controller message (channel 1) at the start of the next block. */
    void control (int number, int value) { controller = number * 128 + value; }

    /** What the callback renders over the next seconds, waiting for it (the caller's message
        loop keeps running meanwhile through wait). */
    template <typename Wait>
    Signal record (double seconds, Wait&& wait)
    {
        recorded.assign (static_cast<size_t> (seconds * rate), 0.0);
        recordedCount = 0;
        recording = true;
        wait ([this] { return recordedCount.load (std::memory_order_acquire) >= recorded.size(); },
              static_cast<int> (seconds * 1000.0) + 5000);
        recording = false;

        // A block that saw the request still running has ended two blocks later.
        const auto stoppedAt = blocks();
        wait ([this, stoppedAt] { return blocks() >= stoppedAt + 2; }, 5000);
        return Signal (recorded.begin(), recorded.begin() + static_cast<std::ptrdiff_t> (recordedCount.load()));
    }

    /** The number of blocks rendered so far. */
    int blocks() const noexcept { return rendered.load(); }

private:
    void run()
    {
        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;
        midi.ensureSize (256);
        const auto blockTime = std::chrono::duration<double> (blockSize / rate);
        auto due = std::chrono::steady_clock::now();

        while (running)
        {
            midi.clear();

            if (const auto note = released.exchange (-1); note >= 0)
                midi.addEvent (juce::MidiMessage::noteOff (1, note), 0);

            if (const auto note = pressed.exchange (-1); note >= 0)
                midi.addEvent (juce::MidiMessage::noteOn (1, note, static_cast<juce::uint8> (100)), 0);

            if (const auto cc = controller.exchange (-1); cc >= 0)
                midi.addEvent (juce::MidiMessage::controllerEvent (1, cc / 128, cc % 128), 0);

            buffer.clear();
            processor.processBlock (buffer, midi);
            keep (buffer);
            ++rendered;

            due += std::chrono::duration_cast<std::chrono::steady_clock::duration> (blockTime);
            std::this_thread::sleep_until (due);
        }
    }

    void keep (const juce::AudioBuffer<float>& buffer)
    {
        if (! recording)
            return;

        auto count = recordedCount.load (std::memory_order_relaxed);

        for (int i = 0; i < buffer.getNumSamples() && count < recorded.size(); ++i)
            recorded[count++] = buffer.getSample (0, i);

        recordedCount.store (count, std::memory_order_release);
    }

    juce::AudioProcessor& processor;
    std::atomic<bool> running { true };
    std::atomic<bool> recording { false };
    std::atomic<int> pressed { -1 }, released { -1 }, controller { -1 };
    std::atomic<int> rendered { 0 };
    Signal recorded;
    std::atomic<size_t> recordedCount { 0 };
    std::thread thread;
};

/** The semitones (MIDI note numbers) heard in a recording of RunningAudio: the pitch of a
    window of 50 ms that sounds, by its period, where the next window reads the same. A window
    across a change of note alone can read the two notes' common period (C5 then G5 reads as C4),
    and such windows do not come two in a row. */
inline std::set<int> heardPitches (const Signal& x)
{
    constexpr size_t window = 2400, minLag = 24, maxLag = 1000;
    std::set<int> pitches;
    std::optional<int> previous;

    for (size_t start = 0; start + window <= x.size(); start += window)
    {
        const Signal part (x.begin() + static_cast<std::ptrdiff_t> (start), x.begin() + static_cast<std::ptrdiff_t> (start + window));
        std::optional<int> pitch;

        if (rms (part) >= 1.0e-3)
            if (const auto period = autocorrelationPeriod (part, minLag, maxLag); period > 0)
                pitch = juce::roundToInt (69.0 + 12.0 * std::log2 (RunningAudio::rate / static_cast<double> (period) / 440.0));

        if (pitch.has_value() && pitch == previous)
            pitches.insert (*pitch);

        previous = pitch;
    }

    return pitches;
}

} // namespace vym::test
