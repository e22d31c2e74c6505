// One move, one change. A learnt controller moves the engine at its own sample; the message
// thread then tells the host and the editor, and the engine, which holds the value already,
// takes nothing from that. A parameter set to the value it holds (host automation repeating
// itself) changes nothing either: no reset, no restarted glide, no random draw.
//
// The message thread runs here as in a host, where it tells of a move some 20 ms to 50 ms
// later in the sound: 50 ms after each controller it is given time for its relay (a 20 ms
// timer) to run, between two blocks.

#include "LearntControllers.h"
#include "PhraseRender.h"

#include "core/DataFolders.h"
#include "engine/NoiseSource.h"
#include "engine/WaveShapeBank.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>
#include <string>

namespace
{
    using namespace vym::test;

    constexpr int blockSize = 256;
    constexpr int relayWaitMs = 60; // three turns of the relay's timer
    constexpr int64_t relayLatency = 2400;

    struct HostChange
    {
        int64_t time; // a multiple of the block size: made between two blocks
        const char* id;
        float plain;
    };

    /** The left channel in blocks of blockSize. Host changes are made before the block at their
        time; when relay is set, the message thread runs after the block that ends relayLatency
        after a controller. */
    Signal render (WyxAudioProcessor& p, const Phrase& phrase, const std::vector<HostChange>& changes, int64_t length,
                   bool relay = true, int64_t latency = relayLatency, const std::function<void (int64_t)>& atBlock = {})
    {
        Signal out;
        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;
        size_t next = 0;

        for (int64_t start = 0; start < length; start += blockSize)
        {
            for (const auto& change : changes)
                if (change.time == start)
                {
                    auto* parameter = p.parameters.getParameter (change.id);
                    parameter->setValueNotifyingHost (parameter->convertTo0to1 (change.plain));
                }

            midi.clear();

            for (; next < phrase.size() && phrase[next].time < start + blockSize; ++next)
                midi.addEvent (phrase[next].message, static_cast<int> (phrase[next].time - start));

            if (atBlock)
                atBlock (start);

            p.processBlock (buffer, midi);
            out.insert (out.end(), buffer.getReadPointer (0), buffer.getReadPointer (0) + blockSize);

            const auto relayDue = [start, latency] (const TimedEvent& e) {
                return e.message.isController() && e.time + latency >= start && e.time + latency < start + blockSize;
            };

            if (relay && std::any_of (phrase.begin(), phrase.end(), relayDue))
                juce::MessageManager::getInstance()->runDispatchLoopUntil (relayWaitMs);
        }

        return out;
    }

    TimedEvent on (int64_t t, int key) { return { t, juce::MidiMessage::noteOn (1, key, static_cast<juce::uint8> (100)) }; }
    TimedEvent cc (int64_t t, int number, int value) { return { t, juce::MidiMessage::controllerEvent (1, number, value) }; }

    Phrase join (Phrase a, const Phrase& b)
    {
        a.insert (a.end(), b.begin(), b.end());
        return a;
    }

    double seconds (double s) { return s * 48000.0; }
    int64_t at (double s) { return static_cast<int64_t> (seconds (s)) / blockSize * blockSize; }

    // ARP STATE's controller values: 0 .. 127 spread over Off, On, Hold, DAW Start.
    constexpr int arpStateController = 20;
    constexpr int arpOnValue = 43;
    constexpr int arpHoldValue = 85;
    constexpr int arpOffValue = 0;

    const HostSettings arpeggio = steadySaw ({ { "env1decay", 0.05f }, { "arpSyncRate", 11.0f }, { "arpMode", 0.0f } });
    const Phrase chord { on (0, 48), on (100, 52), on (200, 55) };

    /** The arpeggio a settled processor plays: its sound, and the pitch of each step with the
        start of the block that sounded it. */
    struct Arpeggio
    {
        Signal out;
        std::vector<std::pair<int64_t, int>> steps;

        std::set<int> pitchesBetween (int64_t from, int64_t to) const
        {
            std::set<int> pitches;

            for (const auto& [time, pitch] : steps)
                if (time >= from && time < to)
                    pitches.insert (pitch);

            return pitches;
        }
    };

    Arpeggio playArpeggio (const Phrase& phrase, const std::vector<HostChange>& changes, int64_t length)
    {
        auto p = makeSettledProcessor (arpeggio);
        Arpeggio heard;
        int64_t blockStart = 0;
        p->arpeggiator.setStepCallback ([&] (bool sounding) {
            if (sounding)
                heard.steps.emplace_back (blockStart, p->arpeggiator.currentNote.pitch);
        });

        heard.out = render (*p, phrase, changes, length, true, relayLatency, [&] (int64_t start) { blockStart = start; });
        return heard;
    }
}

TEST (ControllerOnce, AnArpeggioSwitchedOnPlaysItsKeysAlsoWhenTheValueComesAgain)
{
    const LearntControllers learnt ({ { "arpState", arpStateController } });

    // Keys C3 E3 G3 held; the arpeggiator switched on a tenth of a second in; a fourth key at 0.8 s.
    const struct
    {
        const char* name;
        Phrase moves;
        std::vector<HostChange> changes;
    } cases[] = {
        { "learnt controller, On", { cc (at (0.1), arpStateController, arpOnValue) }, {} },
        { "learnt controller, Hold", { cc (at (0.1), arpStateController, arpHoldValue) }, {} },
        { "learnt controller, On sent twice",
          { cc (at (0.1), arpStateController, arpOnValue), cc (at (0.4) + 77, arpStateController, arpOnValue) }, {} },
        { "host, On and On again", {}, { { at (0.1), "arpState", 1.0f }, { at (0.4), "arpState", 1.0f } } },
        { "host, Hold and Hold again", {}, { { at (0.1), "arpState", 2.0f }, { at (0.4), "arpState", 2.0f } } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto heard = playArpeggio (join (join (chord, c.moves), { on (at (0.8), 60) }), c.changes, at (1.6));
        const auto& out = heard.out;

        EXPECT_EQ (heard.pitchesBetween (at (0.5), at (0.8)), (std::set<int> { 48, 52, 55 })) << "the arpeggio plays the held keys";
        EXPECT_EQ (heard.pitchesBetween (at (1.0), at (1.6)), (std::set<int> { 48, 52, 55, 60 })) << "and the new key with them";
        EXPECT_GT (rms (out, static_cast<size_t> (at (1.4)), out.size()), 1.0e-3) << "it sounds to the end";
    }
}

TEST (ControllerOnce, SwitchingBetweenOnAndHoldPlaysTheKeysThatAreDown)
{
    const LearntControllers learnt ({ { "arpState", arpStateController } });

    // C3 E3 G3 held; the arpeggiator switched to its first state at 0.1 s and to its second at
    // 0.5 s, by the host (the knob does the same) or by the learnt controller; in the last case
    // G3 goes up while HOLD latches it.
    const struct
    {
        const char* name;
        Phrase moves;
        std::vector<HostChange> changes;
        std::set<int> pitches;
    } cases[] = {
        { "host, Hold to On", {}, { { at (0.1), "arpState", 2.0f }, { at (0.5), "arpState", 1.0f } }, { 48, 52, 55 } },
        { "learnt controller, Hold to On",
          { cc (at (0.1), arpStateController, arpHoldValue), cc (at (0.5) + 57, arpStateController, arpOnValue) }, {},
          { 48, 52, 55 } },
        { "host, On to Hold", {}, { { at (0.1), "arpState", 1.0f }, { at (0.5), "arpState", 2.0f } }, { 48, 52, 55 } },
        { "host, Hold to On with G3 let go", { { at (0.3), juce::MidiMessage::noteOff (1, 55) } },
          { { at (0.1), "arpState", 2.0f }, { at (0.5), "arpState", 1.0f } }, { 48, 52 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto heard = playArpeggio (join (chord, c.moves), c.changes, at (1.6));
        const auto& out = heard.out;
        EXPECT_EQ (heard.pitchesBetween (at (0.7), at (1.6)), c.pitches) << "the keys that are down play on";

        const auto before = rms (out, static_cast<size_t> (at (0.2)), static_cast<size_t> (at (0.5)));
        const auto later = rms (out, static_cast<size_t> (at (1.2)), out.size());
        ASSERT_GT (before, 1.0e-3) << "the arpeggio sounds before the switch";
        EXPECT_NEAR (20.0 * std::log10 (later / before), 0.0, 3.0) << "and as loud after it";
    }
}

TEST (ControllerOnce, AnArpeggioSwitchedOffByAControllerGivesItsKeysBack)
{
    const LearntControllers learnt ({ { "arpState", arpStateController } });

    // The same keys held with the arpeggiator off all along, and switched on and off by the controller.
    auto plain = makeSettledProcessor (arpeggio);
    const auto held = render (*plain, chord, {}, at (1.2));

    auto p = makeSettledProcessor (arpeggio);
    const auto switched = render (*p, join (chord, { cc (at (0.1), arpStateController, arpOnValue),
                                                     cc (at (0.5) + 33, arpStateController, arpOffValue) }),
                                  {}, at (1.2));

    const auto from = static_cast<size_t> (at (0.9));
    const double heldLevel = rms (held, from, held.size());
    ASSERT_GT (heldLevel, 1.0e-3) << "the held note sounds";
    EXPECT_NEAR (20.0 * std::log10 (rms (switched, from, switched.size()) / heldLevel), 0.0, 3.0)
        << "the keys that are down sound as they did before the arpeggiator took them";
}

TEST (ControllerOnce, TheMessageThreadsRelayChangesNothingInTheSound)
{
    // A gliding patch played legato with a learnt glide knob nudged four times a second; the
    // noise source and the shared generator seeded, so that two renders alike are the same. The
    // relay of each move to the host and the editor must leave the sound as it is without it
    // (a glide set again would restart and draw its random length anew).
    const struct
    {
        const char* id;
        std::vector<int> values;
    } cases[] = {
        { "portamentoGlobal", { 70, 72, 69, 71, 70, 72, 69 } },
        { "portamentoVCO2", { 90, 92, 89, 91, 90, 92, 89 } },
    };
    constexpr int controller = 21;
    const auto patch = juce::File (VYM_FACTORY_DIR).getChildFile ("Patches/Patches/Alpha Patches/07 Gliding Reed.xml");
    ASSERT_TRUE (patch.existsAsFile());
    const auto bank = WaveShapeBank::shared(); // built once, before the seeded draws

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.id);
        const LearntControllers learnt ({ { c.id, controller } });
        Phrase phrase { on (0, 48), on (at (0.4), 55), on (at (0.8), 50), on (at (1.2), 57), on (at (1.6), 53) };

        for (size_t i = 0; i < c.values.size(); ++i)
            phrase.push_back (cc (at (0.25 * static_cast<double> (i + 1)) + 101, controller, c.values[i]));

        const auto play = [&] (bool relay) {
            auto p = makeSettledProcessor ({});
            EXPECT_TRUE (p->loadPatchFile (patch));
            p->noise = std::make_unique<NoiseSource> (4242u);
            p->voice->setNoiseReader (p->noise->makeReader());
            Rand15::shared().seed (93);
            return render (*p, phrase, {}, at (2.0), relay);
        };

        const auto quiet = play (false);
        ASSERT_GT (rms (quiet), 1.0e-3) << "it sounds";
        ASSERT_EQ (largestDifference (quiet, play (false)), 0.0) << "the randomness is fixed";
        EXPECT_EQ (largestDifference (quiet, play (true)), 0.0);
    }
}

TEST (ControllerOnce, ALearntSwitchActsAtItsOwnSampleAtEveryBlockSize)
{
    // The octave switch moved to +1 by a controller at an odd sample, a note at the same sample:
    // the note starts an octave up from its first sample, whatever blocks the host plays.
    constexpr int octaveController = 22;
    constexpr int octaveUpValue = 96; // of Octave's five positions -2 ... +2
    constexpr int64_t noteTime = 4801;
    constexpr int64_t length = noteTime + 2400;
    const LearntControllers learnt ({ { "octaveSelect", octaveController } });
    const auto settings = steadySaw ({ { "octaveSelect", 2.0f } });
    const auto upBefore = steadySaw ({ { "octaveSelect", 3.0f } });

    const auto reference = renderFresh (upBefore, { on (noteTime, 48) }, 1, length);
    const Signal note (reference.begin() + noteTime, reference.end());
    const auto c3 = 440.0 * std::pow (2.0, (48 - 69) / 12.0);
    ASSERT_NEAR (crossingFrequency (note, 48000.0) / (2.0 * c3), 1.0, 0.01) << "the reference is an octave up";

    for (const int size : { 1, 2, 7, 32, 33, 256, 1000, 4096 })
    {
        SCOPED_TRACE ("blocks of " + std::to_string (size));
        const auto out = renderFresh (settings, { cc (noteTime, octaveController, octaveUpValue), on (noteTime, 48) }, size, length);
        EXPECT_LT (largestDifference (out, reference), 1.0e-6);
    }
}
