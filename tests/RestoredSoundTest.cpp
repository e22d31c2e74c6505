// A project opened again sounds as it was saved, in the orders hosts restore it: the effects
// and the arpeggiator play the values the restored state holds, whichever lock was on when it
// was saved, and a tempo-synced delay set before the start takes the host's first tempo at once,
// also when that tempo comes a few blocks late. A new sample rate places the delay at its time
// too, while a delay time moved later on glides there. A tempo that drops out for a few blocks
// leaves the echoes and the transport as they were, and a long synced echo keeps its time at
// every rate.

#include "FixedTempoPlayHead.h"
#include "LearntControllers.h"
#include "PhraseRender.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <thread>
#include <tuple>
#include <utility>

namespace
{
    using namespace vym::test;

    constexpr double rate = 48000.0;
    constexpr int blockSize = 256;
    constexpr double floorDb = -100.0;

    double levelDb (const Signal& x, size_t begin, size_t length)
    {
        return std::max (floorDb, 20.0 * std::log10 (rms (x, begin, begin + length) + 1.0e-30));
    }

    juce::String profile (const std::vector<double>& levels)
    {
        juce::StringArray texts;

        for (const auto level : levels)
            texts.add (juce::String (level, 1));

        return texts.joinIntoString (" ");
    }

    void setHostValues (WyxAudioProcessor& p, const HostSettings& settings)
    {
        for (const auto& [id, plain] : settings)
        {
            auto* parameter = p.parameters.getParameter (id);
            parameter->setValueNotifyingHost (parameter->convertTo0to1 (plain));
        }
    }

    void prepare (WyxAudioProcessor& p, double sampleRate = rate)
    {
        p.setRateAndBufferSizeDetails (sampleRate, blockSize);
        p.prepareToPlay (sampleRate, blockSize);
    }

    void restore (WyxAudioProcessor& p, const juce::MemoryBlock& state)
    {
        p.setStateInformation (state.getData(), static_cast<int> (state.getSize()));
        p.deliverArpReports(); // the message thread's turn after a restore
    }

    /** A project saved by another instance: the settings, and the locks as the editor keeps them. */
    juce::MemoryBlock savedProject (const HostSettings& settings, bool fxLock, bool arpLock)
    {
        WyxAudioProcessor source (false);
        setHostValues (source, settings);
        auto locks = source.parameters.state.getOrCreateChildWithName ("LOCKS", nullptr);
        locks.setProperty ("fxLock", fxLock, nullptr);
        locks.setProperty ("arpLock", arpLock, nullptr);
        juce::MemoryBlock chunk;
        source.getStateInformation (chunk);
        return chunk;
    }

    // Delay and reverb well away from the defaults, and an arpeggio (1/16, one octave up).
    const HostSettings project = steadySaw ({ { "delayMix", 0.6f }, { "reverbLevel", 0.6f }, { "delayFeedback", 0.7f },
                                              { "delayTimeLeft", 0.3f }, { "delayTimeRight", 0.2f }, { "delayHpf", 0.0f },
                                              { "reverbDecay", 0.8f }, { "reverbSize", 1.5f },
                                              { "arpState", 1.0f }, { "arpSyncRate", 9.0f }, { "arpOctaves", 1.0f } });

    enum class Step { prepare, restore, restoreUnlocked, play };

    struct Heard
    {
        std::vector<double> levels; // 0.25 s windows
        std::vector<int> pitches;   // the arpeggio's notes
    };

    /** A key held for half a second and what follows it, after the host's steps. */
    Heard open (const std::vector<Step>& steps, const juce::MemoryBlock& state, const juce::MemoryBlock& unlocked)
    {
        Rand15::shared().seed (91);
        WyxAudioProcessor p (false);
        bool prepared = false;

        for (const auto step : steps)
        {
            switch (step)
            {
                case Step::prepare:         prepare (p); prepared = true; break;
                case Step::restore:         restore (p, state); break;
                case Step::restoreUnlocked: restore (p, unlocked); break;
                case Step::play:            renderPhrase (p, {}, blockSize, static_cast<int64_t> (rate)); break;
            }
        }

        if (! prepared)
            prepare (p);

        Heard heard;
        p.arpeggiator.setStepCallback ([&] (bool sounding) {
            if (sounding)
                heard.pitches.push_back (p.arpeggiator.currentNote.pitch);
        });

        Rand15::shared().seed (92);
        const auto out = renderPhrase (p, { { 0, juce::MidiMessage::noteOn (1, 57, static_cast<juce::uint8> (100)) },
                                            { 24000, juce::MidiMessage::noteOff (1, 57) } },
                                       blockSize, 120000);

        for (size_t begin = 0; begin + 12000 <= out.size(); begin += 12000)
            heard.levels.push_back (levelDb (out, begin, 12000));

        return heard;
    }
}

TEST (RestoredSound, ARestoredStatePlaysItsEffectsAndArpeggioWithEitherLock)
{
    const struct
    {
        const char* name;
        bool fx, arp;
    } locks[] = { { "FX LOCK", true, false }, { "ARP LOCK", false, true }, { "both locks", true, true } };

    using S = Step;
    const struct
    {
        const char* name;
        std::vector<Step> steps;
    } openings[] = {
        { "restored before prepareToPlay", { S::restore, S::prepare } },
        { "restored after prepareToPlay", { S::prepare, S::restore } },
        { "restored twice", { S::prepare, S::restore, S::restore } },
        { "restored while playing", { S::prepare, S::play, S::restore } },
        { "restored locked, then again without the lock", { S::prepare, S::restore, S::play, S::restoreUnlocked } },
    };

    const auto unlocked = savedProject (project, false, false);

    for (const auto& lock : locks)
    {
        const auto locked = savedProject (project, lock.fx, lock.arp);

        for (const auto& opening : openings)
        {
            SCOPED_TRACE (std::string (lock.name) + ", " + opening.name);
            const auto heard = open (opening.steps, locked, unlocked);
            const auto expected = open (opening.steps, unlocked, unlocked);
            ASSERT_EQ (heard.levels.size(), expected.levels.size());
            ASSERT_GT (expected.levels[0], -40.0) << "the key is heard";
            ASSERT_GT (expected.levels[6], -70.0) << "the effects carry the sound on after it";

            double largest = 0.0;

            for (size_t i = 0; i < expected.levels.size(); ++i)
                largest = std::max (largest, std::abs (heard.levels[i] - expected.levels[i]));

            EXPECT_LT (largest, 0.5) << "levels of 0.25 s windows: " << profile (heard.levels) << " dB against "
                                     << profile (expected.levels) << " dB without the lock";

            EXPECT_EQ (heard.pitches, expected.pitches) << "the arpeggio";
        }
    }
}

namespace
{
    /** Delay Sync set before prepareToPlay, by parameters or by a restored state; a note at the
        first sample. Without a tempo the host gives none (the default of 120 BPM). */
    Signal renderSyncedStart (const HostSettings& settings, bool byState, double sampleRate, int size,
                              juce::AudioPlayHead* head, int64_t length)
    {
        const auto state = byState ? savedProject (settings, false, false) : juce::MemoryBlock();
        Rand15::shared().seed (91);
        WyxAudioProcessor p (false);

        if (byState)
            restore (p, state);
        else
            setHostValues (p, settings);

        p.setPlayHead (head);
        p.setRateAndBufferSizeDetails (sampleRate, size);
        p.prepareToPlay (sampleRate, size);
        Rand15::shared().seed (92);
        const auto out = renderPhrase (p, { { 0, juce::MidiMessage::noteOn (1, 57, static_cast<juce::uint8> (100)) },
                                            { length / 2, juce::MidiMessage::noteOff (1, 57) } },
                                       size, length);
        p.setPlayHead (nullptr);
        return out;
    }
}

TEST (RestoredSound, ASyncedDelaySetBeforeTheStartTakesTheFirstTempoAtOnce)
{
    // One echo (no feedback) of a steady note: with the delay's wet part alone (the same render
    // without the delay taken away), the echo starts at the synced length and has the note's pitch.
    const struct
    {
        double bpm; // 0: no play head
        int rateIndex;
        double beats;
        double sampleRate;
        int blockSize;
        bool byState;
    } cases[] = {
        { 120.0, 0, 0.125, 48000.0, 256, false },       // 1/32: 62.5 ms
        { 120.0, 0, 0.125, 48000.0, 256, true },
        { 90.0, 0, 0.125, 44100.0, 1, true },
        { 140.0, 1, 1.0 / 6.0, 192000.0, 4096, false }, // 1/16T
        { 120.0, 1, 1.0 / 6.0, 44100.0, 64, true },
        { 0.0, 0, 0.125, 48000.0, 512, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (std::to_string (c.bpm) + " BPM, rate " + std::to_string (c.rateIndex) + ", "
                      + std::to_string (c.sampleRate) + " Hz, blocks of " + std::to_string (c.blockSize)
                      + (c.byState ? ", restored state" : ", parameters"));
        FixedTempoPlayHead head (c.bpm);
        auto* playHead = c.bpm > 0.0 ? &head : nullptr;
        const double tempo = c.bpm > 0.0 ? c.bpm : 120.0;
        const double echoSeconds = c.beats * 60.0 / tempo;
        const auto length = static_cast<int64_t> (0.4 * c.sampleRate);
        const auto settings = [&c] (float mix) {
            return steadySaw ({ { "delaySyncToggle", 1.0f }, { "delaySyncTimeLeft", static_cast<float> (c.rateIndex) },
                                { "delaySyncTimeRight", static_cast<float> (c.rateIndex) }, { "delayFeedback", 0.0f },
                                { "delayHpf", 0.0f }, { "delayMix", mix }, { "reverbLevel", 0.0f } });
        };

        const auto withEcho = renderSyncedStart (settings (0.5f), c.byState, c.sampleRate, c.blockSize, playHead, length);
        const auto dry = renderSyncedStart (settings (0.0f), c.byState, c.sampleRate, c.blockSize, playHead, length);
        Signal echo (withEcho.size());

        for (size_t i = 0; i < echo.size(); ++i)
            echo[i] = withEcho[i] - dry[i];

        const auto onset = static_cast<double> (firstNonZero (echo)) / c.sampleRate;
        EXPECT_NEAR (onset, echoSeconds, 0.001) << "the echo comes at the synced length";

        const auto window = [&c] (const Signal& x, double from, double to) {
            return Signal (x.begin() + static_cast<std::ptrdiff_t> (from * c.sampleRate),
                           x.begin() + static_cast<std::ptrdiff_t> (to * c.sampleRate));
        };
        const double noteHz = crossingFrequency (window (dry, 0.02, 0.15), c.sampleRate);
        const double echoHz = crossingFrequency (window (echo, echoSeconds + 0.01, echoSeconds + 0.1), c.sampleRate);
        ASSERT_NEAR (noteHz, 220.0, 5.0) << "the note";
        EXPECT_NEAR (echoHz, noteHz, 0.01 * noteHz) << "the echo has the note's pitch";
    }
}

namespace
{
    /** A host's play head whose answer the test changes between blocks: no position at all, a
        position without a tempo, or a tempo (0 and NaN included); with the transport stopped, or
        playing from the given time. */
    struct ChangingPlayHead : juce::AudioPlayHead
    {
        enum class Answer { nothing, noTempo, tempo };

        juce::Optional<PositionInfo> getPosition() const override
        {
            if (answer == Answer::nothing)
                return {};

            PositionInfo info;

            if (answer == Answer::tempo)
                info.setBpm (bpm);

            info.setIsPlaying (playing);
            info.setTimeInSamples (timeInSamples);
            return info;
        }

        Answer answer = Answer::tempo;
        double bpm = 120.0;
        bool playing = false;
        int64_t timeInSamples = 0;
    };

    /** One echo (no feedback) of a steady note at the first sample, the delay's settings given by
        the host before prepareToPlay, and the echo heard alone. */
    struct EchoRender
    {
        HostSettings settings;
        double sampleRate = 48000.0;
        int blockSize = 256;
        int64_t length = 0;
        Phrase more;                                       // beside the note
        std::function<void (WyxAudioProcessor&)> before;   // after the first prepareToPlay
        std::function<void (WyxAudioProcessor&, ChangingPlayHead&, int64_t)> beforeBlock; // at its first sample
    };

    HostSettings oneEcho (const HostSettings& delay, float mix)
    {
        auto settings = steadySaw ({ { "delayFeedback", 0.0f }, { "delayHpf", 0.0f }, { "delayMix", mix },
                                     { "reverbLevel", 0.0f } });
        settings.insert (settings.end(), delay.begin(), delay.end());
        return settings;
    }

    using Stereo = std::array<Signal, 2>;
    constexpr const char* channelNames[] { "left", "right" };

    Stereo renderEcho (const EchoRender& r, float mix)
    {
        Rand15::shared().seed (91);
        WyxAudioProcessor p (false);
        ChangingPlayHead head;
        setHostValues (p, oneEcho (r.settings, mix));
        p.setPlayHead (&head);
        p.setRateAndBufferSizeDetails (r.sampleRate, r.blockSize);
        p.prepareToPlay (r.sampleRate, r.blockSize);

        if (r.before)
            r.before (p);

        Rand15::shared().seed (92);
        Phrase phrase { { 0, juce::MidiMessage::noteOn (1, 57, static_cast<juce::uint8> (100)) } };
        phrase.insert (phrase.end(), r.more.begin(), r.more.end());
        std::stable_sort (phrase.begin(), phrase.end(), [] (const auto& a, const auto& b) { return a.time < b.time; });

        Stereo out;
        juce::AudioBuffer<float> buffer (2, r.blockSize);
        juce::MidiBuffer midi;
        size_t next = 0;

        for (int64_t start = 0; start < r.length; start += r.blockSize)
        {
            if (r.beforeBlock)
                r.beforeBlock (p, head, start);

            midi.clear();

            for (; next < phrase.size() && phrase[next].time < start + r.blockSize; ++next)
                midi.addEvent (phrase[next].message, static_cast<int> (phrase[next].time - start));

            p.processBlock (buffer, midi);

            for (int channel = 0; channel < 2; ++channel)
                out[static_cast<size_t> (channel)].insert (out[static_cast<size_t> (channel)].end(), buffer.getReadPointer (channel),
                                                           buffer.getReadPointer (channel) + r.blockSize);
        }

        p.setPlayHead (nullptr);
        return out;
    }

    Signal slice (const Signal& x, double rate, double from, double to)
    {
        const auto begin = std::min (x.size(), static_cast<size_t> (from * rate));
        const auto end = std::min (x.size(), static_cast<size_t> (to * rate));
        return Signal (x.begin() + static_cast<std::ptrdiff_t> (begin), x.begin() + static_cast<std::ptrdiff_t> (end));
    }

    constexpr double noteHz = 220.0; // key 57, the note of renderEcho

    /** The pitch of x between two times, in cents from the note. */
    double centsFromNote (const Signal& x, double rate, double from, double to)
    {
        const double hz = crossingFrequency (slice (x, rate, from, to), rate);
        return hz > 0.0 ? 1200.0 * std::log2 (hz / noteHz) : -9999.0;
    }

    /** Index of the first sample above a hundredth of the peak: the note and its echo rise alike,
        and what the delay held before (the chain's floor) lies far below. */
    size_t onset (const Signal& x)
    {
        const double bound = 0.01 * peak (x);
        const auto it = std::find_if (x.begin(), x.end(), [bound] (double v) { return std::abs (v) > bound; });
        return static_cast<size_t> (it - x.begin());
    }

    struct Echo
    {
        Signal echo; // the render with the delay less the same render without it
        double delayMs;
    };

    /** The echo of each channel, left and right. */
    std::array<Echo, 2> hearEcho (const EchoRender& r, double rate)
    {
        const auto withEcho = renderEcho (r, 0.5f);
        const auto dry = renderEcho (r, 0.0f);
        std::array<Echo, 2> heard;

        for (size_t channel = 0; channel < 2; ++channel)
        {
            const auto& wet = withEcho[channel];
            const auto& plain = dry[channel];
            Signal echo (wet.size());

            for (size_t i = 0; i < echo.size(); ++i)
                echo[i] = wet[i] - plain[i];

            const auto delay = static_cast<double> (onset (echo)) - static_cast<double> (onset (plain));
            heard[channel] = { echo, 1000.0 * delay / rate };
        }

        return heard;
    }

    /** The echo's pitch over 90 ms from 10 ms after its expected start, in cents from the note. */
    double echoCents (const Echo& heard, double rate, double expectedSeconds)
    {
        return centsFromNote (heard.echo, rate, expectedSeconds + 0.01, expectedSeconds + 0.1);
    }
}

TEST (RestoredSound, TheFirstTempoAHostGivesPlacesTheSyncedDelayAtOnce)
{
    // The host gives no usable tempo in its first blocks, then one: the 120 BPM the delay meanwhile
    // stands on is no tempo of the host's, and the note struck at the start echoes at the host's
    // first tempo, at the note's pitch. So too after the host, having played at 120 BPM, prepares
    // again: the tempo held since is the last one of the run before.
    using A = ChangingPlayHead::Answer;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const struct
    {
        const char* missing;
        A answer;
        double badBpm;
        int blocksWithout;
        double bpm;
        int rateIndex;
        double beats;
        double sampleRate;
        int blockSize;
        bool preparedAgain = false;
    } cases[] = {
        { "no position", A::nothing, 0.0, 1, 90.0, 0, 0.125, 48000.0, 256 }, // 1/32: 83.3 ms
        { "tempo 0", A::tempo, 0.0, 1, 90.0, 0, 0.125, 48000.0, 256 },
        { "tempo NaN", A::tempo, nan, 2, 140.0, 1, 1.0 / 6.0, 44100.0, 128 }, // 1/16T
        { "no tempo flag", A::noTempo, 0.0, 4, 200.0, 2, 0.25, 48000.0, 256 }, // 1/16: 75 ms
        { "no position", A::nothing, 0.0, 4, 200.0, 2, 0.25, 96000.0, 512 },
        { "no tempo flag", A::noTempo, 0.0, 2, 90.0, 0, 0.125, 48000.0, 256, true },
        { "no position", A::nothing, 0.0, 1, 100.0, 0, 0.125, 44100.0, 512, true },
        { "tempo 0", A::tempo, 0.0, 3, 140.0, 1, 1.0 / 6.0, 48000.0, 128, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (std::string (c.missing) + " in " + std::to_string (c.blocksWithout) + " blocks of "
                      + std::to_string (c.blockSize) + ", then " + std::to_string (c.bpm) + " BPM, rate "
                      + std::to_string (c.rateIndex) + ", " + std::to_string (c.sampleRate) + " Hz"
                      + (c.preparedAgain ? ", prepared again after playing at 120 BPM" : ""));
        const double echoSeconds = c.beats * 60.0 / c.bpm;
        EchoRender r;
        r.settings = { { "delaySyncToggle", 1.0f }, { "delaySyncTimeLeft", static_cast<float> (c.rateIndex) },
                       { "delaySyncTimeRight", static_cast<float> (c.rateIndex) } };
        r.sampleRate = c.sampleRate;
        r.blockSize = c.blockSize;
        r.length = static_cast<int64_t> (0.3 * c.sampleRate);
        r.beforeBlock = [&c] (WyxAudioProcessor&, ChangingPlayHead& head, int64_t start) {
            const bool given = start >= static_cast<int64_t> (c.blocksWithout) * c.blockSize;
            head.answer = given ? A::tempo : c.answer;
            head.bpm = given ? c.bpm : c.badBpm;
        };

        if (c.preparedAgain)
            r.before = [&c] (WyxAudioProcessor& p) {
                renderPhrase (p, {}, c.blockSize, static_cast<int64_t> (0.3 * c.sampleRate)); // the play head gives 120 BPM
                p.prepareToPlay (c.sampleRate, c.blockSize);
            };

        const auto heard = hearEcho (r, c.sampleRate);

        for (size_t channel = 0; channel < 2; ++channel)
        {
            SCOPED_TRACE (channelNames[channel]);
            EXPECT_NEAR (heard[channel].delayMs, 1000.0 * echoSeconds, 1.0) << "the echo comes at the synced length (ms)";
            EXPECT_NEAR (echoCents (heard[channel], c.sampleRate, echoSeconds), 0.0, 10.0) << "the echo has the note's pitch (cents)";
        }
    }
}

TEST (RestoredSound, ANewSampleRatePlacesTheDelayAtOnce)
{
    // The host prepares again at another rate after playing a while, and a note follows at once:
    // its echo comes at the delay's time, at the note's pitch.
    const struct
    {
        const char* name;
        HostSettings delay;
        double echoSeconds;
        double firstRate;
        double rate;
    } cases[] = {
        { "free 100 ms", { { "delayTimeLeft", 0.1f }, { "delayTimeRight", 0.1f } }, 0.1, 48000.0, 96000.0 },
        { "free 100 ms", { { "delayTimeLeft", 0.1f }, { "delayTimeRight", 0.1f } }, 0.1, 96000.0, 44100.0 },
        { "synced 1/32 at 120 BPM", { { "delaySyncToggle", 1.0f }, { "delaySyncTimeLeft", 0.0f }, { "delaySyncTimeRight", 0.0f } },
          0.0625, 48000.0, 96000.0 },
        { "synced 1/32 at 120 BPM", { { "delaySyncToggle", 1.0f }, { "delaySyncTimeLeft", 0.0f }, { "delaySyncTimeRight", 0.0f } },
          0.0625, 44100.0, 48000.0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (std::string (c.name) + ", " + std::to_string (c.firstRate) + " Hz, then " + std::to_string (c.rate) + " Hz");
        EchoRender r;
        r.settings = c.delay;
        r.sampleRate = c.firstRate;
        r.length = static_cast<int64_t> (0.3 * c.rate);
        r.before = [&c, &r] (WyxAudioProcessor& p) {
            renderPhrase (p, {}, r.blockSize, static_cast<int64_t> (0.3 * c.firstRate));
            p.setRateAndBufferSizeDetails (c.rate, r.blockSize);
            p.prepareToPlay (c.rate, r.blockSize);
        };

        const auto heard = hearEcho (r, c.rate);

        for (size_t channel = 0; channel < 2; ++channel)
        {
            SCOPED_TRACE (channelNames[channel]);
            EXPECT_NEAR (heard[channel].delayMs, 1000.0 * c.echoSeconds, 1.0) << "the echo comes at the delay's time (ms)";
            EXPECT_NEAR (echoCents (heard[channel], c.rate, c.echoSeconds), 0.0, 10.0) << "the echo has the note's pitch (cents)";
        }
    }
}

TEST (RestoredSound, ADelayTimeMovedAfterTheStartGlides)
{
    // The first tempo came late and was taken at once; half a second later the delay's length
    // moves by 50 ms: the echo of the held note bends down while the read head glides to the new
    // length, and is back at the note's pitch once it has arrived. A step would keep the pitch.
    // Both lines move, and both echoes glide. So too when the host's new tempo comes in the block
    // right after a few blocks without a usable one: the tempo it gave before is still known.
    const LearntControllers learnt ({ { "delayTimeLeft", 20 }, { "delayTimeRight", 21 } });
    constexpr double rate = 48000.0;
    constexpr double moveSeconds = 0.5;
    constexpr auto moveSample = static_cast<int64_t> (moveSeconds * rate);
    constexpr int blocksWithout = 2;
    // The head covers the 50 ms in the glide's 125 ms, reading at 0.6 times the speed it writes
    // (a knob's ramp of 32 ms spreads the move a little).
    const double glideCents = 1200.0 * std::log2 (1.0 - 0.05 / 0.125);
    using A = ChangingPlayHead::Answer;

    const HostSettings free { { "delayTimeLeft", 0.1f }, { "delayTimeRight", 0.1f } };
    const HostSettings synced { { "delaySyncToggle", 1.0f }, { "delaySyncTimeLeft", 5.0f }, { "delaySyncTimeRight", 5.0f } };
    const auto newTempo = [] (WyxAudioProcessor&, ChangingPlayHead& head) { head.bpm = 100.0; };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const struct
    {
        const char* move;
        HostSettings delay;
        Phrase events;
        std::function<void (WyxAudioProcessor&, ChangingPlayHead&)> byHost;
        int gapBlocks = 0; // the blocks right before the move's, without a usable tempo
        A gapAnswer = A::tempo;
        double gapBpm = 0.0;
    } cases[] = {
        { "DELAY TIME by the host, 100 to 150 ms", free, {},
          [] (WyxAudioProcessor& p, ChangingPlayHead&) {
              setHostValues (p, { { "delayTimeLeft", 0.15f }, { "delayTimeRight", 0.15f } });
          } },
        { "DELAY TIME by a learnt controller, 100 to 150 ms", free,
          { { moveSample, juce::MidiMessage::controllerEvent (1, 20, 19) },
            { moveSample, juce::MidiMessage::controllerEvent (1, 21, 19) } }, {} },
        { "the host's tempo, 1/8 from 250 to 300 ms", synced, {}, newTempo },
        { "the host's tempo after 3 blocks without a position", synced, {}, newTempo, 3, A::nothing },
        { "the host's tempo after a block without the tempo flag", synced, {}, newTempo, 1, A::noTempo },
        { "the host's tempo after 4 blocks of tempo NaN", synced, {}, newTempo, 4, A::tempo, nan },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.move);
        EchoRender r;
        r.settings = c.delay;
        r.length = static_cast<int64_t> ((moveSeconds + 0.35) * rate);
        r.more = c.events;
        r.beforeBlock = [&c, &r, moved = false] (WyxAudioProcessor& p, ChangingPlayHead& head, int64_t start) mutable {
            if (start < blocksWithout * r.blockSize)
            {
                head.answer = A::nothing;
                return;
            }

            // The move comes in the first block from moveSample on.
            const int64_t moveBlock = (moveSample + r.blockSize - 1) / r.blockSize * r.blockSize;
            const bool inGap = start < moveBlock && start >= moveBlock - c.gapBlocks * r.blockSize;
            head.answer = inGap ? c.gapAnswer : A::tempo;

            if (inGap)
            {
                head.bpm = c.gapBpm; // the new tempo follows in the next block
                return;
            }

            if (start >= moveSample && ! std::exchange (moved, true) && c.byHost)
                c.byHost (p, head);
        };

        const auto heard = hearEcho (r, rate);

        for (size_t channel = 0; channel < 2; ++channel)
        {
            SCOPED_TRACE (channelNames[channel]);
            const double during = centsFromNote (heard[channel].echo, rate, moveSeconds + 0.04, moveSeconds + 0.11);
            const double after = centsFromNote (heard[channel].echo, rate, moveSeconds + 0.2, moveSeconds + 0.34);
            EXPECT_NEAR (during, glideCents, 100.0) << "the echo bends while the head glides (cents)";
            EXPECT_NEAR (after, 0.0, 10.0) << "the echo is back at the note's pitch (cents)";
        }
    }
}

TEST (RestoredSound, ATempoThatDropsOutKeepsTheSyncedEchoInTune)
{
    // 140 BPM, DELAY SYNC 1/8 (214 ms), a held note. Once its echo sounds, the host gives no usable
    // tempo for one to four blocks, whichever way it leaves it out, then the tempo again: the
    // blocks without it play on at 140 BPM, and the echo keeps the note's pitch throughout.
    using A = ChangingPlayHead::Answer;
    constexpr double rate = 48000.0;
    constexpr int blockSize = 512;
    constexpr double bpm = 140.0;
    constexpr int64_t gapStart = 46 * blockSize; // 0.49 s
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const struct
    {
        const char* missing;
        A answer;
        double badBpm;
        int blocks;
    } cases[] = {
        { "no tempo flag", A::noTempo, 0.0, 1 }, { "no tempo flag", A::noTempo, 0.0, 4 },
        { "no position", A::nothing, 0.0, 1 },   { "no position", A::nothing, 0.0, 2 },
        { "no position", A::nothing, 0.0, 4 },   { "no tempo flag", A::noTempo, 0.0, 3 },
        { "tempo 0", A::tempo, 0.0, 4 },         { "tempo NaN", A::tempo, nan, 4 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (std::string (c.missing) + " in " + std::to_string (c.blocks) + " blocks");
        EchoRender r;
        r.settings = { { "delaySyncToggle", 1.0f }, { "delaySyncTimeLeft", 5.0f }, { "delaySyncTimeRight", 5.0f } };
        r.blockSize = blockSize;
        r.length = gapStart + static_cast<int64_t> (0.5 * rate);
        r.beforeBlock = [&c] (WyxAudioProcessor&, ChangingPlayHead& head, int64_t start) {
            const bool inGap = start >= gapStart && start < gapStart + c.blocks * blockSize;
            head.answer = inGap ? c.answer : A::tempo;
            head.bpm = inGap ? c.badBpm : bpm;
        };

        const auto heard = hearEcho (r, rate);

        for (size_t channel = 0; channel < 2; ++channel)
        {
            SCOPED_TRACE (channelNames[channel]);
            double worst = 0.0, worstAt = 0.0;

            // 40 ms windows, 10 ms apart, from the gap to 0.45 s after it.
            for (double from = static_cast<double> (gapStart) / rate; from < static_cast<double> (gapStart) / rate + 0.45; from += 0.01)
            {
                const double cents = centsFromNote (heard[channel].echo, rate, from, from + 0.04);

                if (std::abs (cents) > std::abs (worst))
                    std::tie (worst, worstAt) = std::pair (cents, from);
            }

            EXPECT_NEAR (worst, 0.0, 10.0) << "the echo's pitch (cents) in the 40 ms from " << worstAt << " s";
        }
    }
}

TEST (RestoredSound, ABlockWithoutTimeInformationLeavesTheTransportAsItWas)
{
    // The host plays at 140 BPM and gives no time information at all for one to four blocks: the
    // transport goes on, and the held note, or the arpeggio of the held chord, sounds through the
    // gap as in the same run without it.
    using A = ChangingPlayHead::Answer;
    constexpr double rate = 48000.0;
    constexpr int blockSize = 512;
    constexpr int64_t gapStart = 30 * blockSize; // 0.32 s
    const HostSettings arpOn { { "arpState", 1.0f }, { "arpSyncRate", 9.0f }, { "arpOctaves", 1.0f } };
    const Phrase chord { { 0, juce::MidiMessage::noteOn (1, 60, static_cast<juce::uint8> (100)) },
                         { 0, juce::MidiMessage::noteOn (1, 64, static_cast<juce::uint8> (100)) } };
    const struct
    {
        const char* name;
        HostSettings settings;
        Phrase more;
        int blocks;
    } cases[] = {
        { "ARP OFF", {}, {}, 1 },
        { "ARP OFF", {}, {}, 4 },
        { "ARP ON, 1/16", arpOn, chord, 1 },
        { "ARP ON, 1/16", arpOn, chord, 3 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (std::string (c.name) + ", " + std::to_string (c.blocks) + " blocks without time information");
        EchoRender r;
        r.settings = c.settings;
        r.blockSize = blockSize;
        r.length = gapStart + static_cast<int64_t> (0.4 * rate);
        r.more = c.more;
        const auto playFrom = [&r] (int gapBlocks) {
            r.beforeBlock = [gapBlocks] (WyxAudioProcessor&, ChangingPlayHead& head, int64_t start) {
                const bool inGap = start >= gapStart && start < gapStart + gapBlocks * blockSize;
                head.answer = inGap ? A::nothing : A::tempo;
                head.bpm = 140.0;
                head.playing = true;
                head.timeInSamples = start;
            };
            return renderEcho (r, 0.5f);
        };

        const auto withGap = playFrom (c.blocks);
        const auto without = playFrom (0);

        for (size_t channel = 0; channel < 2; ++channel)
        {
            SCOPED_TRACE (channelNames[channel]);
            ASSERT_GT (levelDb (without[channel], static_cast<size_t> (gapStart), 480), -30.0) << "the sound before the gap";
            double largest = 0.0, largestAt = 0.0;

            // 10 ms windows from the gap to 0.3 s after it.
            for (auto begin = static_cast<size_t> (gapStart); begin < static_cast<size_t> (gapStart + 0.3 * rate); begin += 480)
            {
                const double difference = levelDb (withGap[channel], begin, 480) - levelDb (without[channel], begin, 480);

                if (std::abs (difference) > std::abs (largest))
                    std::tie (largest, largestAt) = std::pair (difference, static_cast<double> (begin) / rate);
            }

            EXPECT_NEAR (largest, 0.0, 0.5) << "level against the run without the gap (dB), in the 10 ms from " << largestAt << " s";
        }
    }
}

TEST (RestoredSound, ALongSyncedEchoFallsOnItsBeatAtEveryRate)
{
    // DELAY SYNC 4/4: the echo of a note struck at the start comes a whole note later, at every
    // rate, up to the delay's longest time of 6 s (a whole note at 40 BPM); a longer one comes
    // after those 6 s, at every rate.
    const struct
    {
        double bpm;
        double sampleRate;
        double echoSeconds;
    } cases[] = {
        { 60.0, 48000.0, 4.0 }, { 60.0, 96000.0, 4.0 }, { 60.0, 192000.0, 4.0 },
        { 40.0, 48000.0, 6.0 }, { 40.0, 44100.0, 6.0 }, { 30.0, 48000.0, 6.0 }, { 30.0, 192000.0, 6.0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (std::to_string (c.bpm) + " BPM, " + std::to_string (c.sampleRate) + " Hz");
        EchoRender r;
        r.settings = { { "delaySyncToggle", 1.0f }, { "delaySyncTimeLeft", 13.0f }, { "delaySyncTimeRight", 13.0f } };
        r.sampleRate = c.sampleRate;
        r.blockSize = 512;
        r.length = static_cast<int64_t> ((c.echoSeconds + 0.12) * c.sampleRate);
        r.beforeBlock = [&c] (WyxAudioProcessor&, ChangingPlayHead& head, int64_t) { head.bpm = c.bpm; };

        const auto heard = hearEcho (r, c.sampleRate);

        for (size_t channel = 0; channel < 2; ++channel)
        {
            SCOPED_TRACE (channelNames[channel]);
            EXPECT_NEAR (heard[channel].delayMs, 1000.0 * c.echoSeconds, 1.0) << "the echo's time (ms)";
            EXPECT_NEAR (echoCents (heard[channel], c.sampleRate, c.echoSeconds), 0.0, 10.0) << "the echo's pitch (cents)";
        }
    }
}

namespace
{
    constexpr int fifthController = 24;
    constexpr int masterController = 25;

    /** How the audio thread moves a value in the block right before the restore. */
    enum class Move { none, fifthByAutomation, fifthByController, masterByController };

    /** What an instance played in its last second, and what the host reads and saves afterwards. */
    struct Played
    {
        Signal out;
        std::vector<int> pitches;
        std::vector<float> shown;   // every host parameter, as the host reads it
        juce::String saved;         // the parameter values of the state saved afterwards
    };

    juce::String savedValues (WyxAudioProcessor& p)
    {
        juce::MemoryBlock chunk;
        p.getStateInformation (chunk);
        const auto xml = juce::AudioProcessor::getXmlFromBinary (chunk.getData(), static_cast<int> (chunk.getSize()));
        juce::StringArray values;

        for (const auto* child : xml->getChildWithTagNameIterator ("PARAM"))
            values.add (child->getStringAttribute ("id") + "=" + child->getStringAttribute ("value"));

        return values.joinIntoString (" ");
    }

    /** C3 E3 G3 held for a second; then a block in which the move happens, the project restored
        right after it with the message thread not run in between, and another second. */
    Played playRestoredAfter (Move move, const juce::MemoryBlock& project)
    {
        Rand15::shared().seed (91);
        WyxAudioProcessor p (false);
        prepare (p);
        restore (p, project);
        Rand15::shared().seed (92);

        Phrase chord;
        for (int key : { 48, 52, 55 })
            chord.push_back ({ 0, juce::MidiMessage::noteOn (1, key, static_cast<juce::uint8> (100)) });

        renderPhrase (p, chord, blockSize, static_cast<int64_t> (rate));

        Phrase moved;
        if (move == Move::fifthByAutomation)
            p.parameters.getParameter ("arpFifth")->setValueNotifyingHost (1.0f);
        else if (move == Move::fifthByController)
            moved.push_back ({ 100, juce::MidiMessage::controllerEvent (1, fifthController, 127) });
        else if (move == Move::masterByController)
            moved.push_back ({ 100, juce::MidiMessage::controllerEvent (1, masterController, 0) });

        renderPhrase (p, moved, blockSize, blockSize);
        p.setStateInformation (project.getData(), static_cast<int> (project.getSize()));

        Played played;
        p.arpeggiator.setStepCallback ([&] (bool sounding) {
            if (sounding)
                played.pitches.push_back (p.arpeggiator.currentNote.pitch);
        });
        played.out = renderPhrase (p, {}, blockSize, static_cast<int64_t> (rate));

        p.deliverSwitchChanges(); // the message thread's turn, at last
        for (auto* parameter : p.getParameters())
            played.shown.push_back (parameter->getValue());

        played.saved = savedValues (p);
        return played;
    }
}

TEST (RestoredSound, ARestoreRightAfterTheAudioThreadMovedAValueSetsEveryValueItHolds)
{
    // A learnt controller's move, and THIRD turned off by FIFTH, happen on the audio thread; the
    // host hears of them from the message thread later. A project restored before that (a fast
    // bounce, a host switching snapshots while a controller moves) plays, shows and saves again
    // exactly as it does where nothing moved before it.
    const LearntControllers learnt ({ { "arpFifth", fifthController }, { "masterVolume", masterController } });
    const auto project = savedProject (steadySaw ({ { "arpState", 1.0f }, { "arpMode", 1.0f }, { "arpSyncRate", 9.0f },
                                                    { "arpThird", 1.0f } }),
                                       false, false);
    const auto expected = playRestoredAfter (Move::none, project);
    ASSERT_GT (levelDb (expected.out, 0, expected.out.size()), -40.0) << "the arpeggio is heard";
    ASSERT_FALSE (expected.pitches.empty());
    EXPECT_EQ (expected.pitches.front() % 12, 4) << "the steps sound a third up";

    const struct
    {
        const char* name;
        Move move;
    } cases[] = { { "FIFTH switched on by automation", Move::fifthByAutomation },
                  { "FIFTH switched on by its learnt controller", Move::fifthByController },
                  { "MASTER at 0 by its learnt controller", Move::masterByController } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);

        // Each render of the project is the same, however often it is played.
        for (int render = 0; render < 3; ++render)
        {
            const auto heard = playRestoredAfter (c.move, project);
            EXPECT_EQ (heard.pitches, expected.pitches) << "the arpeggio after the restore";

            // From a tenth of a second after the restore, past any ramp back.
            const auto from = static_cast<size_t> (0.1 * rate);
            EXPECT_NEAR (levelDb (heard.out, from, heard.out.size() - from), levelDb (expected.out, from, expected.out.size() - from), 0.1);
            EXPECT_EQ (heard.shown, expected.shown) << "what the host reads";
            EXPECT_EQ (heard.saved, expected.saved) << "what the next save holds";
        }
    }
}

namespace
{
    /** A host's listener of the processor: what it hears of one parameter, and whether a block
        was being rendered then (the audio thread's news) or not (the message thread's). */
    struct HostHearing : juce::AudioProcessorListener
    {
        explicit HostHearing (int parameterIndex) : watched (parameterIndex) {}

        void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float value) override
        {
            if (index == watched)
                heard.add (juce::String (rendering ? "block " : "news ") + juce::String (value));
        }

        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}

        const int watched;
        bool rendering = false;
        juce::StringArray heard;
    };

    /** A processor made as the given format's wrapper makes it. */
    std::unique_ptr<WyxAudioProcessor> makeProcessorFor (juce::AudioProcessor::WrapperType format)
    {
        juce::AudioProcessor::setTypeOfNextNewPlugin (format);
        auto p = std::make_unique<WyxAudioProcessor> (false);
        juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
        prepare (*p);
        return p;
    }

    int parameterIndex (WyxAudioProcessor& p, const char* id)
    {
        return p.parameters.getParameter (id)->getParameterIndex();
    }
}

TEST (MovedValueNews, AVst3HostHearsOfAValueTheAudioThreadMovedInItsBlockOtherHostsFromTheMessageThread)
{
    // A VST3 host takes what the processor tells it from the audio thread as the block's own
    // output, which it never plays back into a later block; what it hears on the message thread
    // it takes as a controller edit, queued for the next block, where it would land over a
    // restore made meanwhile. A VST2 host hears every change of the processor's as it comes.
    const LearntControllers learnt ({ { "masterVolume", masterController } });

    const struct
    {
        const char* name;
        juce::AudioProcessor::WrapperType format;
        bool switchOff;      // THIRD turned off by FIFTH, else MASTER moved by its controller
        const char* heard;
    } cases[] = { { "VST3, a learnt controller", juce::AudioProcessor::wrapperType_VST3, false, "block 0" },
                  { "VST3, THIRD turned off by FIFTH", juce::AudioProcessor::wrapperType_VST3, true, "block 0" },
                  { "VST2, a learnt controller", juce::AudioProcessor::wrapperType_VST, false, "news 0" },
                  { "VST2, THIRD turned off by FIFTH", juce::AudioProcessor::wrapperType_VST, true, "news 0" } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto p = makeProcessorFor (c.format);
        HostHearing host (parameterIndex (*p, c.switchOff ? "arpThird" : "masterVolume"));
        p->addListener (&host);

        if (c.switchOff)
        {
            p->parameters.getParameter ("arpThird")->setValueNotifyingHost (1.0f);
            renderPhrase (*p, {}, blockSize, blockSize);
            p->parameters.getParameter ("arpFifth")->setValueNotifyingHost (1.0f);
        }

        host.heard.clear();
        host.rendering = true;
        renderPhrase (*p, { { 10, juce::MidiMessage::controllerEvent (1, masterController, 0) } }, blockSize, blockSize);
        host.rendering = false;
        p->deliverSwitchChanges();

        EXPECT_EQ (host.heard.joinIntoString (", "), juce::String (c.heard));
        EXPECT_EQ (p->parameters.getParameter (c.switchOff ? "arpThird" : "masterVolume")->getValue(), 0.0f);
        p->removeListener (&host);
    }
}

TEST (MovedValueNews, AControllerMovedAgainWhileTheNewsOfItsMoveGoesRoundPlaysWhereItMovedLast)
{
    // MASTER's controller goes to 0; while the message thread tells of that, between reading the
    // value and telling it, the controller goes back to 127, and the audio thread plays on while
    // the news goes round. It plays as where the news comes after it all: the late news of 0
    // does not take the engine back there.
    const LearntControllers learnt ({ { "masterVolume", masterController } });

    // Told first: moves the controller again the moment the news of 0 is out.
    struct MovesAgain : juce::AudioProcessorParameter::Listener
    {
        explicit MovesAgain (WyxAudioProcessor& processor) : p (processor) {}

        void parameterValueChanged (int, float) override
        {
            if (std::exchange (pending, false))
                renderPhrase (p, { { 10, juce::MidiMessage::controllerEvent (1, masterController, 127) } }, blockSize, blockSize);
        }

        void parameterGestureChanged (int, bool) override {}
        WyxAudioProcessor& p;
        bool pending = true;
    };

    // Told last: the audio plays on.
    struct PlaysOn : HostHearing
    {
        using HostHearing::HostHearing;

        void audioProcessorParameterChanged (juce::AudioProcessor* processor, int index, float value) override
        {
            if (index == watched && played.empty())
                played = renderPhrase (*static_cast<WyxAudioProcessor*> (processor), {}, blockSize, 8 * blockSize);

            HostHearing::audioProcessorParameterChanged (processor, index, value);
        }

        Signal played;
    };

    Signal played[2];

    for (const bool newsBetween : { false, true })
    {
        const auto p = makeSettledProcessor (steadySaw());
        renderPhrase (*p, { { 0, juce::MidiMessage::noteOn (1, 48, static_cast<juce::uint8> (100)) },
                            { 100, juce::MidiMessage::controllerEvent (1, masterController, 127) } }, blockSize, 4 * blockSize);
        p->deliverSwitchChanges();
        renderPhrase (*p, { { 10, juce::MidiMessage::controllerEvent (1, masterController, 0) } }, blockSize, blockSize);

        auto* master = p->parameters.getParameter ("masterVolume");
        MovesAgain movesAgain (*p);
        PlaysOn playsOn (parameterIndex (*p, "masterVolume"));

        if (newsBetween)
        {
            master->addListener (&movesAgain);
            p->addListener (&playsOn);
            p->deliverSwitchChanges();
            master->removeListener (&movesAgain);
            p->removeListener (&playsOn);
        }
        else
        {
            movesAgain.parameterValueChanged (0, 0.0f);
            playsOn.audioProcessorParameterChanged (p.get(), playsOn.watched, 1.0f);
            p->deliverSwitchChanges();
        }

        EXPECT_EQ (master->getValue(), 1.0f);
        played[newsBetween ? 1 : 0] = playsOn.played;
    }

    ASSERT_EQ (played[1].size(), static_cast<size_t> (8 * blockSize)) << "the news went round";
    EXPECT_GT (levelDb (played[0], 0, played[0].size()), -30.0);
    EXPECT_NEAR (levelDb (played[1], 0, played[1].size()), levelDb (played[0], 0, played[0].size()), 0.1)
        << "MASTER while the news went round";
}

TEST (MovedValueNews, ARestoreOnAHostThreadWhileTheNewsOfASwitchOffGoesRoundSetsEveryValueItHolds)
{
    // THIRD is on; the musician switches FIFTH on, which turns THIRD off on the audio thread. While
    // the message thread tells of that (the musician's edit: UNDO gives both back), a host restores
    // a project with THIRD on from a thread of its own. The host goes on as soon as its restore
    // has begun, or holds the news up until the restore has set THIRD, past the restore's own
    // wait for the news. The project's values stand afterwards: the news read before the restore
    // is told before it, or the restored value after it.
    const auto project = savedProject (steadySaw ({ { "arpThird", 1.0f } }), false, false);

    // Told first: the host restores on its own thread meanwhile.
    struct RestoresMeanwhile : juce::AudioProcessorParameter::Listener
    {
        RestoresMeanwhile (WyxAudioProcessor& processor, const juce::MemoryBlock& state, bool holdsNewsUp)
            : p (processor), project (state), holdsUp (holdsNewsUp) {}

        void parameterValueChanged (int index, float) override
        {
            if (begun.exchange (true))
                return;

            restorer = std::thread ([this] {
                started = true;
                p.setStateInformation (project.getData(), static_cast<int> (project.getSize()));
            });

            // The restore sets THIRD's value before it tells of it, which waits for this news.
            // The bound is a safety net only.
            auto* third = p.getParameters()[index];
            const auto done = [&] { return holdsUp ? third->getValue() == 1.0f : started.load(); };

            for (int i = 0; i < 20000 && ! done(); ++i)
                std::this_thread::sleep_for (std::chrono::milliseconds (1));

            heldUntilDone = done();
        }

        void parameterGestureChanged (int, bool) override {}
        WyxAudioProcessor& p;
        const juce::MemoryBlock& project;
        const bool holdsUp;
        std::atomic<bool> begun { false }, started { false };
        bool heldUntilDone = false;
        std::thread restorer {};
    };

    for (const bool holdsNewsUp : { false, true })
    {
        SCOPED_TRACE (holdsNewsUp ? "the host holds the news up until the restore set THIRD" : "the host goes on");
        const auto p = makeSettledProcessor (steadySaw ({ { "arpThird", 1.0f } }));

        {
            const ParameterUndoManager::Edit edit { &p->undoManager };
            p->parameters.getParameter ("arpFifth")->setValueNotifyingHost (1.0f);
        }

        renderPhrase (*p, {}, blockSize, blockSize);
        auto* third = p->parameters.getParameter ("arpThird");
        ASSERT_EQ (third->getValue(), 0.0f) << "THIRD off on the audio thread";

        RestoresMeanwhile restoresMeanwhile (*p, project, holdsNewsUp);
        third->addListener (&restoresMeanwhile);
        p->deliverSwitchChanges();
        third->removeListener (&restoresMeanwhile);
        ASSERT_TRUE (restoresMeanwhile.restorer.joinable());
        restoresMeanwhile.restorer.join();
        p->deliverSwitchChanges();

        EXPECT_TRUE (restoresMeanwhile.heldUntilDone) << "the restore waits for the news a while only";
        EXPECT_EQ (third->getValue(), 1.0f) << "THIRD as the project holds it";
        EXPECT_EQ (p->parameters.getParameter ("arpFifth")->getValue(), 0.0f);
        EXPECT_TRUE (savedValues (*p).contains ("arpThird=1")) << savedValues (*p);
    }
}

TEST (MovedValueNews, TheSwitchTheEngineTurnsOffWhileUndoOrRedoSetsTheOtherStaysInTheMusiciansStep)
{
    // The musician's THIRD turned FIFTH off: one step. UNDO sets FIFTH on and then THIRD off, REDO
    // THIRD on and then FIFTH off, one value after the other. The engine may play a block between
    // the two and turn the other switch off itself before the history sets it; the news of that
    // is no step of its own: UNDO and REDO go on going back and forth over the one step.
    struct PlaysOnceSwitchedOn : juce::AudioProcessorListener
    {
        // Told after the engine's own listeners, so the block plays the value.
        void audioProcessorParameterChanged (juce::AudioProcessor* processor, int, float value) override
        {
            if (armed && value == 1.0f)
            {
                armed = false;
                renderPhrase (*static_cast<WyxAudioProcessor*> (processor), {}, blockSize, blockSize);
            }
        }

        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
        bool armed = false;
    };

    for (const bool blockBetween : { false, true })
    {
        SCOPED_TRACE (blockBetween ? "the engine plays between the two values" : "the engine plays after them");
        const auto p = makeSettledProcessor (steadySaw ({ { "arpFifth", 1.0f } }));
        auto* third = p->parameters.getParameter ("arpThird");
        auto* fifth = p->parameters.getParameter ("arpFifth");
        auto& history = p->undoManager;
        const auto switches = [&] { return std::pair { third->getValue(), fifth->getValue() }; };
        history.clearUndoHistory();

        // As a click does it: the step begins at the press and stays open for what follows.
        {
            const ParameterUndoManager::Edit press { &history };
        }
        {
            const ParameterUndoManager::Edit edit { &history, ParameterUndoManager::Edit::joinOpenStep };
            third->setValueNotifyingHost (1.0f);
        }

        renderPhrase (*p, {}, blockSize, blockSize);
        p->deliverSwitchChanges();
        ASSERT_EQ (switches(), (std::pair { 1.0f, 0.0f }));
        ASSERT_EQ (history.getUndoDescriptions().size(), 1);

        PlaysOnceSwitchedOn plays;
        p->addListener (&plays);

        for (const bool undo : { true, false, true, false })
        {
            SCOPED_TRACE (undo ? "UNDO" : "REDO");
            plays.armed = blockBetween;

            if (undo)
                history.undo();
            else
                history.redo();

            renderPhrase (*p, {}, blockSize, blockSize);
            p->deliverSwitchChanges();
            EXPECT_FALSE (plays.armed) << "a block played between the values";
            EXPECT_EQ (switches(), undo ? (std::pair { 0.0f, 1.0f }) : (std::pair { 1.0f, 0.0f }));
            EXPECT_EQ (history.getUndoDescriptions().size(), undo ? 0 : 1);
            EXPECT_EQ (history.getRedoDescriptions().size(), undo ? 1 : 0);
        }

        p->removeListener (&plays);
    }
}
