// MIDI's channel mode messages, which hosts send on stop and from their panic buttons:
// All Notes Off (123, and 124 ... 127) releases every held key as its note-off would,
// All Sound Off (120) silences everything at once, Reset All Controllers (121) returns
// the wheel, the pressure and the pedal to rest.

#include "PhraseRender.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace
{
    using namespace vym::test;

    constexpr int blockSize = 256;
    constexpr int64_t panicTime = 14400;   // 0.3 s
    constexpr int64_t pedalUpTime = 33600; // 0.7 s
    constexpr int64_t length = 57600;      // 1.2 s

    const HostSettings arpOff = steadySaw ({ { "env1decay", 0.05f } });
    const HostSettings arpOn = steadySaw ({ { "env1decay", 0.05f }, { "arpState", 1.0f }, { "arpSyncRate", 9.0f } });

    TimedEvent on (int64_t t, int key) { return { t, juce::MidiMessage::noteOn (1, key, static_cast<juce::uint8> (120)) }; }
    TimedEvent off (int64_t t, int key) { return { t, juce::MidiMessage::noteOff (1, key) }; }
    TimedEvent pedal (int64_t t, bool down) { return { t, juce::MidiMessage::controllerEvent (1, 64, down ? 127 : 0) }; }
    TimedEvent controller (int64_t t, int number) { return { t, juce::MidiMessage::controllerEvent (1, number, 0) }; }

    Phrase join (Phrase a, const Phrase& b)
    {
        a.insert (a.end(), b.begin(), b.end());
        return a;
    }

    struct Played
    {
        Signal out;
        std::unique_ptr<WyxAudioProcessor> processor;
    };

    Played play (const HostSettings& settings, const Phrase& phrase)
    {
        auto p = makeSettledProcessor (settings);
        auto out = renderPhrase (*p, phrase, blockSize, length);
        return { std::move (out), std::move (p) };
    }
}

TEST (ChannelMode, AllNotesOffReleasesEveryKeyAsItsNoteOffWould)
{
    const struct
    {
        const char* name;
        HostSettings settings;
        Phrase keys;      // before the panic
        Phrase noteOffs;  // what the panic stands for, at the panic's time
        Phrase after;     // in both renders
    } cases[] = {
        { "one key", arpOff, { on (0, 48) }, { off (panicTime, 48) }, {} },
        { "a key pressed twice", arpOff, { on (0, 48), on (2400, 48) }, { off (panicTime, 48), off (panicTime, 48) }, {} },
        { "two keys", arpOff, { on (0, 48), on (2400, 55) }, { off (panicTime, 48), off (panicTime, 55) }, {} },
        { "sustain pedal down", arpOff, { pedal (0, true), on (100, 48) }, { off (panicTime, 48) }, { pedal (pedalUpTime, false) } },
        { "arpeggio", arpOn, { on (0, 48), on (2400, 55) }, { off (panicTime, 48), off (panicTime, 55) }, {} },
        { "arpeggio, a key pressed twice", arpOn, { on (0, 48), on (2400, 48) },
          { off (panicTime, 48), off (panicTime, 48) }, {} },
        { "arpeggio, sustain pedal down", arpOn, { pedal (0, true), on (100, 48), on (2400, 55) },
          { off (panicTime, 48), off (panicTime, 55) }, { pedal (pedalUpTime, false) } },
    };

    for (const auto& c : cases)
    {
        const auto released = play (c.settings, join (join (c.keys, c.noteOffs), c.after));
        const auto stuck = play (c.settings, join (c.keys, c.after));
        ASSERT_GT (largestDifference (released.out, stuck.out), 0.01) << c.name << ": the note-offs end something";

        for (const int number : { 123, 124, 125, 126, 127 })
        {
            SCOPED_TRACE (std::string (c.name) + ", controller " + std::to_string (number));
            const auto panic = play (c.settings, join (join (c.keys, { controller (panicTime, number) }), c.after));

            EXPECT_LT (largestDifference (panic.out, released.out), 1.0e-6);
            EXPECT_TRUE (panic.processor->heldNotes.empty());
            EXPECT_EQ (panic.processor->arpeggiator.keysHeld, 0);
        }
    }
}

TEST (ChannelMode, AllNotesOffStopsALatchedArpeggio)
{
    const HostSettings hold = steadySaw ({ { "env1decay", 0.05f }, { "arpState", 2.0f }, { "arpSyncRate", 9.0f } });
    const Phrase latched { on (0, 48), on (2400, 55), off (4800, 48), off (4800, 55) };
    const auto tail = static_cast<size_t> (panicTime + 9600);

    const auto playing = play (hold, latched);
    ASSERT_GT (peak (playing.out, tail), 0.01) << "Hold keeps the arpeggio going";

    const auto stopped = play (hold, join (latched, { controller (panicTime, 123) }));
    EXPECT_LT (peak (stopped.out, tail), 1.0e-4);
    EXPECT_FALSE (stopped.processor->arpeggiator.running);
}

TEST (ChannelMode, AllSoundOffSilencesVoiceArpeggioAndTailsAtOnce)
{
    // Long echoes and a long reverb behind a loud note.
    HostSettings wet = steadySaw ({ { "env1decay", 0.5f }, { "delayMix", 0.6f }, { "delayFeedback", 0.8f },
                                    { "delayTimeLeft", 0.15f }, { "delayTimeRight", 0.2f }, { "reverbLevel", 0.7f },
                                    { "reverbDecay", 0.9f }, { "reverbSize", 1.0f } });
    auto wetArp = wet;
    wetArp.push_back ({ "arpState", 1.0f });
    wetArp.push_back ({ "arpSyncRate", 9.0f });

    const struct
    {
        const char* name;
        const HostSettings& settings;
        Phrase keys;
        bool pedalDown;
    } cases[] = {
        { "a key pressed twice", wet, { on (0, 48), on (2400, 48) }, false },
        { "sustain pedal down", wet, { pedal (0, true), on (100, 48), off (4800, 48) }, true },
        { "arpeggio", wetArp, { on (0, 48), on (2400, 55) }, false },
        { "arpeggio, sustain pedal down", wetArp, { pedal (0, true), on (100, 48), on (2400, 55) }, true },
    };

    constexpr int64_t nextNote = 43200; // 0.9 s

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto played = play (c.settings, join (c.keys, { controller (panicTime, 120), on (nextNote, 60),
                                                              off (nextNote + 2400, 60) }));
        const auto& p = *played.processor;

        ASSERT_GT (peak (played.out, static_cast<size_t> (panicTime - 4800), static_cast<size_t> (panicTime)), 0.05);
        EXPECT_LT (peak (played.out, static_cast<size_t> (panicTime), static_cast<size_t> (nextNote)), 1.0e-5);

        // The instrument plays on: the next note sounds, and the pedal still counts as down.
        EXPECT_GT (peak (played.out, static_cast<size_t> (nextNote), static_cast<size_t> (nextNote + 4800)), 0.01);
        EXPECT_EQ (p.voice->sustainHold, c.pedalDown);
        EXPECT_TRUE (p.heldNotes.empty());
    }
}

TEST (ChannelMode, ResetAllControllersReturnsWheelPressureAndPedalToRest)
{
    const HostSettings pressureOpensTheFilter = steadySaw ({ { "env1decay", 0.05f }, { "PRESSUREAMOUNT", 1.0f },
                                                             { "vcfcutoff", 0.3f } });
    const Phrase moved { { 0, juce::MidiMessage::pitchWheel (1, 0) }, { 0, juce::MidiMessage::channelPressureChange (1, 127) },
                         pedal (0, true), on (100, 48), off (4800, 48) };
    const Phrase atRest { { panicTime, juce::MidiMessage::pitchWheel (1, 8192) },
                          { panicTime, juce::MidiMessage::channelPressureChange (1, 0) }, pedal (panicTime, false) };

    const auto rested = play (pressureOpensTheFilter, join (moved, atRest));
    const auto stuck = play (pressureOpensTheFilter, moved);
    ASSERT_GT (largestDifference (rested.out, stuck.out), 0.01);

    const auto reset = play (pressureOpensTheFilter, join (moved, { controller (panicTime, 121) }));
    EXPECT_LT (largestDifference (reset.out, rested.out), 1.0e-6);
    EXPECT_FALSE (reset.processor->sustainPedalDown);
    EXPECT_FALSE (reset.processor->arpeggiator.sustainOn);
    EXPECT_NEAR (reset.processor->voice->pitchWheelPosition, 0.0f, 1.0e-4f);
    EXPECT_EQ (reset.processor->voice->channelPressure.load(), 0.0f);
}

TEST (ChannelMode, AfterAllSoundOffTheEffectsSoundAgainWithoutTheOldTails)
{
    // Long echoes and reverb behind loud notes, then a panic; a note after it sounds through
    // delay and reverb as it would had the loud notes never been played.
    const HostSettings wet = steadySaw ({ { "env1decay", 0.3f }, { "delayMix", 0.6f }, { "delayFeedback", 0.8f },
                                          { "delayTimeLeft", 0.15f }, { "delayTimeRight", 0.2f }, { "reverbLevel", 0.7f },
                                          { "reverbDecay", 0.9f }, { "reverbSize", 1.0f } });
    constexpr int64_t nextNote = 24000; // 0.2 s after the panic
    const Phrase after { controller (panicTime, 120), on (nextNote, 60), off (nextNote + 4800, 60) };

    const auto played = play (wet, join ({ on (0, 48), off (9600, 48), on (9600, 55) }, after));
    const auto fresh = play (wet, after);
    const auto from = static_cast<size_t> (nextNote);

    ASSERT_GT (peak (fresh.out, from), 0.01);
    // Echoes of the loud notes would differ by tens of percent; the note itself starts a little
    // differently after other notes (the voice's smoothing carries on), and so do its echoes.
    EXPECT_LT (largestDifference (played.out, fresh.out, from), 0.03 * peak (fresh.out, from));
    EXPECT_LT (peak (played.out, static_cast<size_t> (panicTime), from), 1.0e-5);
}

TEST (ChannelMode, ANoteRightAfterAllSoundOffSoundsThroughDelayAndReverb)
{
    // Loud notes fill the delay and the reverb, then a panic; a short note 10 ms after it gets its
    // echoes and its tail as the same note does in an instrument that played nothing before, and
    // nothing of the loud notes comes back, while the lines are still being emptied.
    const struct
    {
        const char* name;
        HostSettings settings;
    } effects[] = {
        { "delay", steadySaw ({ { "env1decay", 0.3f }, { "delayMix", 0.6f }, { "delayFeedback", 0.8f },
                                { "delayTimeLeft", 0.06f }, { "delayTimeRight", 0.06f } }) },
        { "reverb", steadySaw ({ { "env1decay", 0.3f }, { "reverbLevel", 0.7f }, { "reverbDecay", 0.9f },
                                 { "reverbSize", 1.0f } }) },
    };

    for (const double rate : { 44100.0, 48000.0, 192000.0 })
    {
        const auto at = [rate] (double seconds) { return static_cast<int64_t> (seconds * rate); };
        const int64_t panic = at (0.3), note = at (0.31), noteEnd = at (0.35), length = at (0.6);
        const Phrase loud { on (0, 48), off (at (0.1), 48), on (at (0.1), 55) };
        const Phrase after { on (note, 60), off (noteEnd, 60) };

        for (const auto& e : effects)
        {
            SCOPED_TRACE (std::string (e.name) + " at " + std::to_string (rate) + " Hz");
            auto played = makeSettledProcessor (e.settings, rate);
            const auto out = renderPhrase (*played, join (join (loud, { controller (panic, 120) }), after), blockSize, length);
            auto fresh = makeSettledProcessor (e.settings, rate);
            const auto reference = renderPhrase (*fresh, after, blockSize, length);

            // The echoes and the tail: from 10 ms after the note (the first echo 60 ms after its
            // start, while the lines are still being emptied) to the end.
            const auto tail = static_cast<size_t> (at (0.36));
            ASSERT_GT (rms (reference, tail), 1.0e-3);
            EXPECT_NEAR (20.0 * std::log10 (rms (out, tail) / rms (reference, tail)), 0.0, 0.5);
            EXPECT_LT (peak (out, static_cast<size_t> (panic), static_cast<size_t> (note)), 1.0e-5);
            // The note itself starts a little differently after other notes (the voice's smoothing
            // carries on: up to 3 % of its peak at 44.1 kHz), and so do its echoes; the loud notes'
            // echoes or tail would differ by more than the note's peak.
            EXPECT_LT (largestDifference (out, reference, static_cast<size_t> (panic)), 0.05 * peak (reference));
        }
    }
}
