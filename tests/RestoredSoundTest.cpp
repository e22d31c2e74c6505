// A project opened again sounds as it was saved, in the orders hosts restore it: the effects
// and the arpeggiator play the values the restored state holds, whichever lock was on when it
// was saved, and a tempo-synced delay set before the start takes the host's first tempo at once.

#include "FixedTempoPlayHead.h"
#include "PhraseRender.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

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
