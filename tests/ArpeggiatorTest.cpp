// The arpeggiator played through the processor: step timing against the sample clock and
// the host transport, the play orders, octaves, third and fifth, the states and sequences.

#include "ArpRig.h"
#include "LearntControllers.h"
#include "PersistenceTestSupport.h"
#include "PhraseRender.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <optional>
#include <set>
#include <string_view>

using vym::test::ArpRig;

namespace
{
    constexpr int eighthAt120 = 12000;   // "1/8" at 48000 Hz and 120 BPM

    void holdChord (ArpRig& rig, std::initializer_list<int> notes)
    {
        for (int note : notes)
            rig.key (note);
    }
}

TEST (Arpeggiator, StepSpacingAndSwingFollowTheFreeClock)
{
    struct Case { float swing; std::vector<int64_t> gaps; };
    const Case cases[] {
        { 0.0f, { 12000, 12000, 12000 } },
        { 1.0f, { 18000, 6000, 18000 } },
        { 0.5f, { 15000, 9000, 15000 } },
    };

    for (const auto& c : cases)
    {
        ArpRig rig;
        rig.set ("arpSyncRate", 6.0f);
        rig.set ("arpSwing", c.swing);
        rig.set ("arpState", 1.0f);
        rig.run (1);
        ASSERT_EQ (rig.p.arpeggiator.stepLength, eighthAt120);

        const auto pressed = rig.now;
        holdChord (rig, { 60, 64 });
        rig.run (4 * eighthAt120);

        ASSERT_GE (rig.fired.size(), 4u) << "swing " << c.swing;
        EXPECT_EQ (rig.fired[0].sample, pressed) << "the first key sounds at once";
        const auto gaps = rig.spacing();
        EXPECT_EQ (std::vector<int64_t> (gaps.begin(), gaps.begin() + 3), c.gaps) << "swing " << c.swing;
    }
}

TEST (Arpeggiator, HostLockedClockStartsOnTheGridAndStopsWithTheTransport)
{
    for (int64_t start : { int64_t { 0 }, int64_t { 1000 } })
    {
        ArpRig rig;
        rig.set ("arpSyncRate", 6.0f);
        rig.set ("arpState", 1.0f);
        rig.playHost (start);

        if (start != 0)
            rig.run (1);

        const auto hostAtKey = rig.hostTime;
        const auto nowAtKey = rig.now;
        rig.key (60);
        rig.run (3 * eighthAt120);

        ASSERT_GE (rig.fired.size(), 2u);
        // The next grid point at or after the key; one sample after it unless the count starts at 0.
        const int64_t grid = (hostAtKey + eighthAt120 - 1) / eighthAt120 * eighthAt120;
        EXPECT_EQ (rig.fired[0].sample - nowAtKey, grid - hostAtKey + (grid == 0 ? 0 : 1)) << "start " << start;
        EXPECT_EQ (rig.spacing()[0], eighthAt120);
    }
}

TEST (Arpeggiator, ATempoChangeThatShortensTheStepKeepsTheHostClockRunning)
{
    ArpRig rig;
    rig.set ("arpSyncRate", 6.0f);
    rig.set ("arpState", 1.0f);
    rig.playHost (0);
    const auto start = rig.now;
    rig.key (60);
    rig.run (eighthAt120 - 10);
    const auto change = rig.now;
    rig.head.info.setBpm (240.0);
    rig.run (3 * eighthAt120);

    // The counter beyond the new, shorter step wraps at once: the next step comes before the
    // old one was due, and from there on every step is a "1/8" at 240 BPM.
    ASSERT_GE (rig.fired.size(), 6u);
    EXPECT_EQ (rig.fired[0].sample, start);
    EXPECT_GT (rig.fired[1].sample, change);
    EXPECT_LE (rig.fired[1].sample, start + eighthAt120);
    const auto gaps = rig.spacing();
    EXPECT_EQ (std::vector<int64_t> (gaps.begin() + 1, gaps.end()), std::vector<int64_t> (gaps.size() - 1, eighthAt120 / 2));
}

TEST (Arpeggiator, PlayOrders)
{
    struct Case { int mode; std::vector<int> keys; std::vector<int> order; };
    const Case cases[] {
        { 0, { 64, 60, 67 }, { 64, 60, 67, 64 } },
        { 1, { 64, 60, 67 }, { 60, 64, 67, 60 } },
        { 2, { 64, 60, 67 }, { 67, 64, 60, 67 } },
        { 3, { 60, 64, 67 }, { 60, 64, 67, 64, 60 } },
        { 4, { 60, 64, 67 }, { 60, 64, 67, 67, 64, 60, 60 } },
        { 3, { 60 }, { 60, 60, 60 } },
        { 4, { 60 }, { 60, 60, 60 } },
        { 6, { 64, 60, 67 }, { 64, 60, 67, 64 } },   // an empty sequence plays the keys as "Play"
    };

    for (const auto& c : cases)
    {
        ArpRig rig;
        rig.set ("arpSyncRate", 9.0f);
        rig.set ("arpMode", static_cast<float> (c.mode));
        rig.set ("arpState", 2.0f);
        rig.run (1);

        // Keys in one block; the order starts from the first step after the chord is complete.
        for (int k : c.keys)
            rig.key (k);
        rig.run (1);
        rig.fired.clear();
        rig.p.arpeggiator.stepIndex = 0;
        rig.run (static_cast<int64_t> (c.order.size()) * 6000);

        EXPECT_EQ (rig.pitches(), c.order) << "mode " << c.mode << " keys " << c.keys.size();
    }
}

TEST (Arpeggiator, RandomModePlaysEveryHeldNoteOncePerCycleInAFreshOrderForEachChord)
{
    constexpr int step = 1500;  // "1/64" at 120 BPM
    const std::vector<int> chord { 64, 60, 67, 62, 65 };
    ArpRig rig;
    rig.set ("arpSyncRate", 13.0f);
    rig.set ("arpMode", 5.0f);
    rig.set ("arpState", 2.0f);
    rig.run (1);
    std::set<std::vector<int>> orders;

    for (int chordIndex = 0; chordIndex < 12; ++chordIndex)
    {
        // In Hold the first key after all were up starts a new pattern.
        for (int note : chord)
            rig.key (note, false);
        rig.run (1);
        for (int note : chord)
            rig.key (note);
        rig.fired.clear();
        rig.run (2 * static_cast<int64_t> (chord.size()) * step);

        auto heard = rig.pitches();
        ASSERT_GE (heard.size(), 2 * chord.size()) << "chord " << chordIndex;
        heard.resize (2 * chord.size());
        const std::vector<int> cycle (heard.begin(), heard.begin() + 5);
        EXPECT_EQ (std::vector<int> (heard.begin() + 5, heard.end()), cycle) << "the cycle repeats";
        EXPECT_TRUE (std::is_permutation (cycle.begin(), cycle.end(), chord.begin())) << "chord " << chordIndex;

        // The same order heard from another step is the same order.
        auto order = cycle;
        std::rotate (order.begin(), std::min_element (order.begin(), order.end()), order.end());
        orders.insert (order);
    }

    EXPECT_GE (orders.size(), 4u) << "every chord is shuffled afresh";
}

TEST (Arpeggiator, OctavesThirdAndFifthTransposeEveryStep)
{
    struct Case { float octaves; bool third; bool fifth; std::vector<int> order; };
    const Case cases[] {
        { 2.0f, false, false, { 60, 64, 67, 72, 76, 79, 84, 88, 91, 60 } },
        { -2.0f, false, false, { 60, 64, 67, 48, 52, 55, 36, 40, 43, 60 } },
        { 0.0f, true, false, { 64, 68, 71, 64 } },
        { 0.0f, true, true, { 67, 71, 74, 67 } },   // the fifth turns the third off
    };

    for (const auto& c : cases)
    {
        ArpRig rig;
        rig.set ("arpSyncRate", 9.0f);
        rig.set ("arpMode", 1.0f);
        rig.set ("arpOctaves", c.octaves);
        rig.set ("arpThird", c.third ? 1.0f : 0.0f);
        rig.run (1);
        rig.set ("arpFifth", c.fifth ? 1.0f : 0.0f);
        rig.set ("arpState", 2.0f);
        rig.run (1);
        holdChord (rig, { 60, 64, 67 });
        rig.run (1);
        rig.fired.clear();
        rig.p.arpeggiator.stepIndex = 0;
        rig.p.arpeggiator.octaveIndex = 0;
        rig.run (static_cast<int64_t> (c.order.size()) * 6000);
        EXPECT_EQ (rig.pitches(), c.order) << "octaves " << c.octaves;

        if (c.third && c.fifth)
        {
            rig.p.deliverSwitchChanges();
            EXPECT_EQ (rig.p.parameters.getRawParameterValue ("arpThird")->load(), 0.0f);
            EXPECT_FALSE (rig.p.arpeggiator.thirdOn);
        }
    }
}

TEST (Arpeggiator, NotesBeyondTheMidiRangeAreSkippedNotSent)
{
    ArpRig rig;
    rig.set ("arpSyncRate", 9.0f);
    rig.set ("arpOctaves", 3.0f);
    rig.set ("arpFifth", 1.0f);
    rig.set ("arpState", 2.0f);
    rig.run (1);
    rig.key (110);
    std::vector<int> heard;

    for (int step = 0; step < 5; ++step)
    {
        rig.run (6000);
        heard.push_back (rig.p.voice->currentNote);
    }

    EXPECT_EQ (rig.pitches(), (std::vector<int> { 117, 129, 141, 153, 117 }));
    EXPECT_EQ (heard, (std::vector<int> { 117, -1, -1, -1, 117 })) << "an unplayable step is silent";
}

TEST (Arpeggiator, RestsReleaseAndTiesHoldInASequence)
{
    ArpRig rig;
    juce::XmlElement notes ("arpSeq1Notes");
    const int steps[][2] { { 0, 0 }, { 3, 0 }, { -1, 1 }, { -2, 2 }, { 7, 0 } };

    for (const auto& s : steps)
    {
        auto* n = notes.createNewChildElement ("note");
        n->setAttribute ("pitch", s[0]);
        n->setAttribute ("velocity", 100);
        n->setAttribute ("channel", 1);
        n->setAttribute ("type", s[1]);
    }

    rig.set ("arpSyncRate", 9.0f);
    rig.set ("arpState", 2.0f);
    rig.run (1);
    rig.p.sequenceStore.loadSequences (0, notes);
    rig.run (1);
    EXPECT_EQ (rig.p.arpeggiator.mode, 0) << "loading a sequence leaves the mode MODE shows";
    rig.set ("arpMode", 6.0f);
    rig.run (1);

    rig.key (60);
    std::vector<int> heard;   // the voice's note after each step, -1 when released

    for (int step = 0; step < 5; ++step)
    {
        rig.run (6000);
        heard.push_back (rig.p.voice->currentNote);
    }

    EXPECT_EQ (heard, (std::vector<int> { 60, 63, -1, -1, 67 }));
}

TEST (Arpeggiator, StateTransitions)
{
    ArpRig rig;
    rig.set ("arpSyncRate", 9.0f);
    rig.set ("arpState", 1.0f);
    rig.run (1);
    holdChord (rig, { 60, 64 });
    rig.run (12000);
    ASSERT_TRUE (rig.p.arpeggiator.running);

    // On to Hold keeps the pattern; releasing keys in Hold changes nothing.
    rig.set ("arpState", 2.0f);
    rig.run (1);
    EXPECT_TRUE (rig.p.arpeggiator.running);
    rig.key (60, false);
    rig.key (64, false);
    rig.run (6000);
    EXPECT_EQ (rig.p.arpeggiator.heldSteps.size(), 2);
    EXPECT_TRUE (rig.p.arpeggiator.running);

    // A new key after all were up replaces the pattern; the same key twice is held once.
    rig.key (67);
    rig.key (67);
    rig.run (1);
    EXPECT_EQ (rig.p.arpeggiator.heldSteps.size(), 1);
    EXPECT_EQ (rig.p.arpeggiator.heldSteps[0].pitch, 67);

    // Hold back to On plays on with the key that is down; letting it go stops and empties.
    rig.set ("arpState", 1.0f);
    rig.run (1);
    EXPECT_TRUE (rig.p.arpeggiator.running);
    ASSERT_EQ (rig.p.arpeggiator.heldSteps.size(), 1);
    EXPECT_EQ (rig.p.arpeggiator.heldSteps[0].pitch, 67);
    rig.key (67, false);
    rig.key (67, false);
    rig.run (1);
    EXPECT_FALSE (rig.p.arpeggiator.running);
    EXPECT_TRUE (rig.p.arpeggiator.heldSteps.empty());
    EXPECT_TRUE (rig.p.heldNotes.empty());

    // On: all keys up stops and empties.
    rig.key (60);
    rig.run (100);
    rig.key (60, false);
    rig.run (1);
    EXPECT_FALSE (rig.p.arpeggiator.running);
    EXPECT_TRUE (rig.p.arpeggiator.playSteps.empty());
}

TEST (Arpeggiator, DawStartPlaysLatchedNotesWithTheTransport)
{
    ArpRig rig;
    rig.set ("arpSyncRate", 6.0f);
    rig.set ("arpMode", 1.0f);
    rig.set ("arpState", 3.0f);
    rig.run (1);
    EXPECT_EQ (rig.p.arpeggiator.state, 3);

    holdChord (rig, { 60, 64 });
    rig.run (10);
    rig.key (60, false);
    rig.key (64, false);
    rig.run (1);
    EXPECT_FALSE (rig.p.arpeggiator.running) << "all keys up with the host stopped";
    EXPECT_EQ (rig.p.arpeggiator.heldSteps.size(), 2) << "the notes stay latched";

    rig.fired.clear();
    rig.playHost (0);
    rig.run (2 * eighthAt120);
    ASSERT_EQ (rig.pitches(), (std::vector<int> { 60, 64 })) << "the pattern starts from its first step";
    EXPECT_EQ (rig.fired[0].sample, rig.fired[1].sample - eighthAt120);

    rig.stopHost();
    rig.run (1);
    const auto count = rig.fired.size();
    rig.run (2 * eighthAt120);
    EXPECT_EQ (rig.fired.size(), count) << "stopping the host stops the pattern";
    EXPECT_EQ (rig.p.simpleVoice->getNumHeld(), 0);
}

TEST (Arpeggiator, UnusableTempoAndDivisionKeepAUsableStep)
{
    ZDJuce_Arpeggiator arp;
    arp.setSampleRate (48000.0);

    for (double tempo : { 0.0, -5.0, std::numeric_limits<double>::quiet_NaN() })
    {
        arp.setTempo (tempo);
        arp.setStepLength (6.0f);
        EXPECT_EQ (arp.stepLength, eighthAt120) << "tempo " << tempo;
    }

    arp.setStepLength (40.0f);
    EXPECT_EQ (arp.stepLength, 24000) << "an unknown division counts as a quarter note";
}

TEST (Arpeggiator, AResetEndsTheStepSoundingWithTheLockOnOrOff)
{
    // ARP LOCK keeps the arpeggiator's settings across patch loads; a step that nothing plays any
    // more ends whether it is on or not.
    for (bool locked : { false, true })
    {
        ArpRig rig;
        rig.p.parameters.state.getOrCreateChildWithName ("LOCKS", nullptr).setProperty ("arpLock", locked, nullptr);
        rig.p.deliverArpReports();
        rig.set ("arpState", 2.0f);
        rig.run (1);
        rig.key (60);
        rig.run (10);
        ASSERT_EQ (rig.p.voice->currentNote, 60);

        rig.p.arpeggiator.setState (0.0f);   // from Hold to Off: a full reset
        rig.run (1);
        EXPECT_EQ (rig.p.voice->currentNote, -1) << "locked " << locked;
    }
}

TEST (Arpeggiator, AStepSoundsWhereTheClockFiresNotAtTheKeysBlockOffset)
{
    ArpRig rig;
    rig.set ("arpSyncRate", 9.0f);
    rig.set ("arpState", 2.0f);
    rig.run (1);

    juce::AudioBuffer<float> buffer (2, 256);
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, static_cast<juce::uint8> (100)), 200);
    rig.p.processBlock (buffer, midi);
    midi.clear();

    for (int block = 0; block < 60; ++block)
        rig.p.processBlock (buffer, midi);

    ASSERT_GE (rig.fired.size(), 3u);
    EXPECT_EQ (rig.p.arpeggiator.heldSteps[0].offset, 0) << "the key is taken at its own sample";
    EXPECT_EQ (rig.p.arpeggiator.currentNote.offset, 0) << "the voice starts the step at once";
}

namespace
{
    void pedal (ArpRig& rig, bool down)
    {
        rig.pending.addEvent (juce::MidiMessage::controllerEvent (1, 64, down ? 127 : 0), 0);
    }

    /** RMS of the rig's output over the given samples counted back from now. */
    double recentLevel (const ArpRig& rig, int64_t samples)
    {
        return vym::test::rms (rig.output, rig.output.size() - static_cast<size_t> (samples));
    }
}

TEST (Arpeggiator, TheSustainPedalKeepsThePatternGoingAfterTheKeysAndStopsItWhenItGoesUp)
{
    ArpRig rig;
    rig.set ("vco1mix", 0.0f);
    rig.set ("arpSyncRate", 9.0f);
    rig.set ("arpState", 1.0f);
    rig.run (1);

    pedal (rig, true);
    holdChord (rig, { 60, 64 });
    rig.run (2 * 6000);
    rig.key (60, false);
    rig.key (64, false);
    rig.run (1);
    const auto atKeysUp = rig.fired.size();
    rig.run (3 * 6000);
    EXPECT_EQ (rig.fired.size(), atKeysUp + 3) << "the pattern goes on while the pedal is down";
    const double playing = recentLevel (rig, 6000);
    EXPECT_GT (playing, 1.0e-3);

    pedal (rig, false);
    rig.run (1);
    const auto atPedalUp = rig.fired.size();
    rig.run (3 * 6000);
    EXPECT_EQ (rig.fired.size(), atPedalUp) << "no step after the pedal went up";
    EXPECT_FALSE (rig.p.arpeggiator.running);
    EXPECT_LT (recentLevel (rig, 6000), 0.01 * playing) << "the voice is released";
}

TEST (Arpeggiator, ReleasingTheSoundingKeyEndsItsNoteAtTheNextStepThatPlays)
{
    ArpRig rig;
    rig.set ("vco1mix", 0.0f);
    rig.set ("arpSyncRate", 9.0f);
    rig.set ("arpMode", 1.0f);
    rig.set ("arpState", 1.0f);
    rig.run (1);
    holdChord (rig, { 60, 64 });

    // On to a step that sounds 60, then a quarter into it.
    for (int i = 0; i < 4 && (rig.fired.empty() || rig.fired.back().pitch != 60); ++i)
        rig.run (6000);
    ASSERT_EQ (rig.fired.back().pitch, 60);
    const auto stepStart = rig.fired.back().sample;
    rig.run (stepStart + 1500 - rig.now);
    const double before = recentLevel (rig, 1000);

    rig.key (60, false);
    rig.run (4000);
    EXPECT_EQ (rig.p.simpleVoice->getNumHeld(), 1) << "the key assignment still holds the note";
    EXPECT_GT (recentLevel (rig, 1000), 0.5 * before);

    // The released note sounds on until the next step that plays, which plays the other key.
    const auto steps = rig.fired.size();
    int64_t waited = 0;

    while (rig.fired.size() == steps && waited < 3 * 6000)
    {
        ASSERT_EQ (rig.p.voice->currentNote, 60) << waited << " samples after the release";
        rig.run (1);
        ++waited;
    }

    ASSERT_GT (rig.fired.size(), steps);
    EXPECT_EQ ((rig.fired.back().sample - stepStart) % 6000, 0) << "on the step grid";
    EXPECT_EQ (rig.fired.back().pitch, 64);
    EXPECT_EQ (rig.p.voice->currentNote, 64);
    rig.run (2 * 6000);
    EXPECT_EQ (rig.pitches().back(), 64);
    EXPECT_EQ (rig.p.simpleVoice->getNumHeld(), 1);
}

TEST (Arpeggiator, AfterTheHostJumpsBackTheStepsKeepTheClocksOwnCount)
{
    struct Case
    {
        int64_t playFrom;  // host position when the key goes down
        int64_t playFor;   // samples until the host jumps back
        int64_t jumpTo;
    };

    // Before and after the clock has locked to the host's grid; back to the start and off the grid.
    const Case cases[] = { { 1000, 4000, 0 }, { 1000, 4000, 700 }, { 0, 30000, 6000 }, { 0, 30000, 0 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "from " << c.playFrom << ", jump after " << c.playFor << " to " << c.jumpTo);
        ArpRig rig;
        rig.set ("arpSyncRate", 6.0f);
        rig.set ("arpState", 1.0f);
        rig.playHost (c.playFrom);
        rig.key (60);
        const auto start = rig.now;
        rig.run (c.playFor);
        rig.hostTime = c.jumpTo;
        rig.run (3 * eighthAt120);

        // The steps stand on the grid of the count that started with the transport, as if
        // the host had never jumped: one sample after each grid point, or on it from 0.
        ASSERT_GE (rig.fired.size(), 3u);
        const int64_t lag = c.playFrom == 0 ? 0 : 1;

        for (const auto& step : rig.fired)
            EXPECT_EQ ((step.sample - start + c.playFrom - lag) % eighthAt120, 0) << "step at " << step.sample - start;

        EXPECT_EQ (rig.spacing(), std::vector<int64_t> (rig.fired.size() - 1, eighthAt120));

        // From its grid point on, the count follows the host's position again.
        EXPECT_EQ (rig.p.hostSamplePosition, rig.hostTime - 1);
    }
}

TEST (Arpeggiator, HoldGoesOnPlayingNewChordsAfterAThousandReLatches)
{
    // Each re-latch drops the sounding step without a note-off; the key assignment must not
    // fill up with such records and start refusing the arpeggio's notes.
    ArpRig rig;
    rig.set ("arpState", 2.0f);
    rig.run (1);

    for (int chord = 0; chord < 1000; ++chord)
    {
        const int root = 40 + chord % 24;
        holdChord (rig, { root, root + 4, root + 7 });
        rig.run (2);
        ASSERT_EQ (rig.p.voice->currentNote, rig.p.arpeggiator.currentNote.pitch) << "chord " << chord;
        rig.key (root, false);
        rig.key (root + 4, false);
        rig.key (root + 7, false);
        rig.run (1);
    }

    EXPECT_LE (rig.p.simpleVoice->getNumHeld(), SimpleVoice::heldCapacity);
    EXPECT_TRUE (rig.p.heldNotes.empty());
}

TEST (Arpeggiator, SequenceInHoldFollowsTheLatestKeyWithoutEnd)
{
    ArpRig rig;
    juce::XmlElement notes ("arpSeq1Notes");
    auto* n = notes.createNewChildElement ("note");
    n->setAttribute ("pitch", 0);
    n->setAttribute ("velocity", 100);
    n->setAttribute ("channel", 1);
    n->setAttribute ("type", 0);

    rig.set ("arpState", 2.0f);
    rig.set ("arpMode", 6.0f);
    rig.run (1);
    rig.p.sequenceStore.loadSequences (0, notes);
    rig.run (1);
    ASSERT_TRUE (rig.p.arpeggiator.sequenceMode);

    // In Hold the note-offs never reach the held steps: 300 keys pass through them.
    for (int press = 0; press < 300; ++press)
    {
        const int key = 36 + (press * 7) % 48;
        rig.key (key);
        rig.key (key, false);
        rig.run (1);
        ASSERT_EQ (rig.p.arpeggiator.startNote, key) << "press " << press;
    }
}

TEST (Arpeggiator, SwitchedOnItTakesUpTheHeldKeysAndSwitchedOffItHandsThemBack)
{
    for (const float state : { 1.0f, 2.0f })
    {
        SCOPED_TRACE (testing::Message() << "state " << state);
        ArpRig rig;
        rig.set ("vco1mix", 0.0f);
        rig.set ("arpSyncRate", 9.0f);
        rig.run (1);
        holdChord (rig, { 60, 64 });
        rig.run (6000);
        ASSERT_EQ (rig.p.voice->currentNote, 64);
        const double held = recentLevel (rig, 3000);

        // On with the keys down: the pattern plays them at once, the sound goes on.
        rig.set ("arpState", state);
        rig.run (4 * 6000);
        EXPECT_TRUE (rig.p.arpeggiator.running);
        const auto pitches = rig.pitches();
        EXPECT_EQ (std::set<int> (pitches.begin(), pitches.end()), (std::set<int> { 60, 64 }));
        EXPECT_GE (rig.fired.size(), 4u);
        EXPECT_GT (recentLevel (rig, 3000), 0.3 * held);

        // Off with the keys down: the latest key sounds as if pressed now, and goes with its release.
        rig.set ("arpState", 0.0f);
        rig.run (6000);
        const auto firedWhenOff = rig.fired.size();
        EXPECT_EQ (rig.p.voice->currentNote, 64);
        EXPECT_GT (recentLevel (rig, 3000), 0.3 * held);

        rig.key (64, false);
        rig.run (100);
        EXPECT_EQ (rig.p.voice->currentNote, 60) << "back to the key still down";
        rig.key (60, false);
        rig.run (6000);
        EXPECT_EQ (rig.p.voice->currentNote, -1);
        EXPECT_EQ (rig.fired.size(), firedWhenOff);
        EXPECT_TRUE (rig.p.heldNotes.empty());
    }
}

TEST (Arpeggiator, KeysTakenUpWhenSwitchedOnFollowTheSustainPedal)
{
    ArpRig rig;
    rig.set ("vco1mix", 0.0f);
    rig.set ("arpSyncRate", 9.0f);
    rig.run (1);
    pedal (rig, true);
    rig.key (60);
    rig.run (100);
    rig.set ("arpState", 1.0f);
    rig.run (6000);
    ASSERT_TRUE (rig.p.arpeggiator.running);

    // The key goes up under the pedal: the pattern goes on until the pedal is lifted.
    rig.key (60, false);
    rig.run (2 * 6000);
    EXPECT_TRUE (rig.p.arpeggiator.running);
    pedal (rig, false);
    rig.run (1);
    EXPECT_FALSE (rig.p.arpeggiator.running);
}

namespace
{
    constexpr int sixteenthAt120 = 6000;   // "1/16" at 48000 Hz and 120 BPM
    constexpr int arpStateController = 20;

    /** ARP STATE's controller values: 0 .. 127 spread over Off, On, Hold and DAW Start. */
    int arpStateControllerValue (int state) { return std::array { 0, 43, 85, 127 }[static_cast<size_t> (state)]; }

    /** A rig playing VCO3's saw alone, whose pitch the zero crossings measure, with the
        arpeggio in steps of 1/16 in the given mode and state. */
    void setUpSteadyArpeggio (ArpRig& rig, int mode, int state)
    {
        for (const auto& [id, plain] : vym::test::steadySaw())
            rig.set (id, plain);

        rig.set ("arpSyncRate", 9.0f);
        rig.set ("arpMode", static_cast<float> (mode));
        rig.set ("arpState", static_cast<float> (state));
        rig.run (4800);
        rig.fired.clear();
    }

    /** The note heard in the middle of each step fired from the given one on, measured from
        the output (MIDI note numbers with fractions; 0 where nothing sounds). */
    std::vector<double> heardSteps (const ArpRig& rig, size_t firstStep = 0)
    {
        std::vector<double> notes;

        for (size_t i = firstStep; i < rig.fired.size(); ++i)
        {
            const auto begin = static_cast<size_t> (rig.fired[i].sample + sixteenthAt120 / 4);
            const auto end = begin + sixteenthAt120 / 2;

            if (end > rig.output.size())
                break;

            notes.push_back (vym::test::noteHeard (rig.output, begin, end, ArpRig::rate, 1.0e-3));
        }

        return notes;
    }

    /** Each heard note within a fifth of a semitone of the expected one. */
    void expectNotes (const std::vector<double>& heard, const std::vector<int>& expected)
    {
        ASSERT_GE (heard.size(), expected.size()) << "steps heard";

        for (size_t i = 0; i < expected.size(); ++i)
            EXPECT_NEAR (heard[i], expected[i], 0.2) << "step " << i;
    }
}

TEST (Arpeggiator, ASwitchOfStateKeepsTheKeysThatAreDownWhicheverWayTheValueCame)
{
    const vym::test::LearntControllers learnt ({ { "arpState", arpStateController } });
    constexpr int on = 1, hold = 2, dawStart = 3;

    // C3 E3 G3 held in Up; the state switched four and a half steps in, in one jump by the host's value or
    // the learnt controller, or through Hold as the knob goes. A stopped host may keep DAW START
    // waiting: its transport starts two steps after the switch, and the keys play from the first.
    enum class Way { hostValue, controller, throughHold };
    const struct
    {
        int from, to;
        bool hostPlays, hostStartsLater;
    } cases[] = {
        { dawStart, on, false, false },
        { dawStart, on, true, false },
        { on, dawStart, true, false },
        { on, dawStart, false, true },
    };

    for (const auto& c : cases)
    {
        std::vector<std::vector<int>> stepsByWay;

        for (const auto way : { Way::hostValue, Way::controller, Way::throughHold })
        {
            SCOPED_TRACE (testing::Message() << "from " << c.from << " to " << c.to << (c.hostPlays ? ", host playing" : ", host stopped")
                                             << ", way " << static_cast<int> (way));
            ArpRig rig;
            setUpSteadyArpeggio (rig, 1, c.from);

            if (c.hostPlays)
                rig.playHost (0);

            holdChord (rig, { 48, 52, 55 });
            rig.run (4 * sixteenthAt120 + sixteenthAt120 / 2);   // the switch halfway through a step
            ASSERT_GE (rig.fired.size(), 3u) << "the arpeggio plays before the switch";
            const auto before = rig.fired.size();

            if (way == Way::controller)
                rig.pending.addEvent (juce::MidiMessage::controllerEvent (1, arpStateController, arpStateControllerValue (c.to)), 0);
            else if (way == Way::throughHold)
            {
                rig.set ("arpState", static_cast<float> (hold));
                rig.run (1);
            }

            if (way != Way::controller)
                rig.set ("arpState", static_cast<float> (c.to));

            const std::vector<int> up { 48, 52, 55 };
            auto from = before;
            size_t next = 0;

            if (c.hostStartsLater)
            {
                rig.run (8 * sixteenthAt120 - rig.now);
                EXPECT_EQ (rig.fired.size(), before) << "waiting for the transport";
                from = rig.fired.size();
                rig.playHost (0);
            }
            else
            {
                // The next step after the switch is the one after the last played: Up goes on.
                const auto last = rig.pitches()[before - 1];
                next = static_cast<size_t> (std::find (up.begin(), up.end(), last) - up.begin()) + 1;
            }

            rig.run (14 * sixteenthAt120 - rig.now);   // to the same end on every way
            ASSERT_EQ (rig.p.arpeggiator.state, c.to);
            std::vector<int> expected;

            for (size_t i = 0; i < 5; ++i)
                expected.push_back (up[(next + i) % up.size()]);

            expectNotes (heardSteps (rig, from), expected);
            stepsByWay.push_back (rig.pitches());
        }

        EXPECT_EQ (stepsByWay[0], stepsByWay[2]) << "one jump plays as the way through Hold";
        EXPECT_EQ (stepsByWay[1], stepsByWay[2]) << "the controller plays as the way through Hold";
    }
}

TEST (Arpeggiator, SwitchedOnFromOffToDawStartTheHeldKeysPlayAsTheKnobsWayPlaysThem)
{
    // C3 E3 G3 held with the arpeggio off and the host stopped; STATE set to DAW START in one jump
    // (host value or learnt controller) or the knob's way through ON and HOLD. Every way waits for
    // the transport and then plays the keys from the first step.
    const vym::test::LearntControllers learnt ({ { "arpState", arpStateController } });
    constexpr int off = 0, on = 1, hold = 2, dawStart = 3;
    enum class Way { hostValue, controller, knob };
    std::vector<std::vector<int>> stepsByWay;

    for (const auto way : { Way::hostValue, Way::controller, Way::knob })
    {
        SCOPED_TRACE (testing::Message() << "way " << static_cast<int> (way));
        ArpRig rig;
        setUpSteadyArpeggio (rig, 1, off);
        holdChord (rig, { 48, 52, 55 });
        rig.run (2 * sixteenthAt120);

        if (way == Way::knob)
        {
            for (const int state : { on, hold })
            {
                rig.set ("arpState", static_cast<float> (state));
                rig.run (1);
            }
        }

        if (way == Way::controller)
            rig.pending.addEvent (juce::MidiMessage::controllerEvent (1, arpStateController, arpStateControllerValue (dawStart)), 0);
        else
            rig.set ("arpState", static_cast<float> (dawStart));

        rig.run (4 * sixteenthAt120);
        const auto waited = rig.fired.size();
        EXPECT_LE (waited, 1u) << "a stopped host keeps DAW START waiting";

        rig.playHost (0);
        rig.run (4 * sixteenthAt120);
        ASSERT_EQ (rig.p.arpeggiator.state, dawStart);
        ASSERT_GE (rig.fired.size(), waited + 3) << "the held keys play with the transport";
        expectNotes (heardSteps (rig, waited), { 48, 52, 55 });
        auto steps = rig.pitches();   // from the transport's start on; the knob sounds ON's first step on its way
        steps.erase (steps.begin(), steps.begin() + static_cast<std::ptrdiff_t> (waited));
        stepsByWay.push_back (steps);
    }

    EXPECT_EQ (stepsByWay[0], stepsByWay[2]) << "one jump plays as the knob's way";
    EXPECT_EQ (stepsByWay[1], stepsByWay[2]) << "the controller plays as the knob's way";
}

TEST (Arpeggiator, APatternStartsOnItsFirstStepHoweverManyKeysArriveAtItsFirstSample)
{
    // C3 E3 G3 pressed in that order, at one sample or 5 ms apart, with the host stopped or playing.
    const struct
    {
        int mode;
        int64_t gap;
        bool hostPlays;
    } cases[] = {
        { 1, 0, false }, { 0, 0, false }, { 1, 240, false }, { 0, 240, false }, { 1, 0, true }, { 0, 0, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "mode " << c.mode << ", keys " << c.gap << " samples apart"
                                         << (c.hostPlays ? ", host playing" : ", host stopped"));
        ArpRig rig;
        setUpSteadyArpeggio (rig, c.mode, 1);

        if (c.hostPlays)
            rig.playHost (0);

        for (int key : { 48, 52, 55 })
        {
            rig.key (key);

            if (c.gap > 0)
                rig.run (c.gap);
        }

        rig.run (4 * sixteenthAt120);
        expectNotes (heardSteps (rig), { 48, 52, 55, 48 });
    }
}

namespace
{
    constexpr int thirdController = 21;
    constexpr int fifthController = 22;

    struct SwitchMove
    {
        int64_t time;
        const char* id;
        bool on;
    };

    enum class SwitchWay { hostAutomation, learntController };

    /** What a bounce of C3 E3 G3 held in Up, 1/16, with the host playing, gave: its sound (the
        left channel), and afterwards the switches as the host reads them and as the engine plays. */
    struct SwitchBounce
    {
        vym::test::Signal out;
        std::array<float, 2> shown;   // THIRD, FIFTH
        std::array<bool, 2> played;
    };

    /** Renders in blocks of blockSize; a host move ends the block before it, so that the host sets
        its value between two blocks, a controller moves at its own sample. After the blocks that
        relayAfter names, the message thread takes its turn; after the bounce it takes one more. */
    SwitchBounce bounceSwitches (SwitchWay way, const std::vector<SwitchMove>& moves, int blockSize,
                                 const std::function<void (WyxAudioProcessor&, int)>& relayAfter, int64_t length)
    {
        auto p = vym::test::makeSettledProcessor (vym::test::steadySaw ({ { "arpState", 1.0f }, { "arpMode", 1.0f },
                                                                          { "arpSyncRate", 9.0f } }));
        vym::test::FakeTransport head;
        head.info.setBpm (120.0);
        head.info.setIsPlaying (true);
        p->setPlayHead (&head);

        SwitchBounce bounce;
        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;
        int block = 0;

        for (int64_t start = 0; start < length; ++block)
        {
            int64_t end = std::min (start + blockSize, length);

            for (const auto& move : moves)
            {
                if (way == SwitchWay::hostAutomation && move.time == start)
                {
                    auto* parameter = p->parameters.getParameter (move.id);
                    parameter->setValueNotifyingHost (move.on ? 1.0f : 0.0f);
                }

                if (way == SwitchWay::hostAutomation && move.time > start && move.time < end)
                    end = move.time;
            }

            midi.clear();

            if (start == 0)
                for (int key : { 48, 52, 55 })
                    midi.addEvent (juce::MidiMessage::noteOn (1, key, static_cast<juce::uint8> (100)), 0);

            for (const auto& move : moves)
                if (way == SwitchWay::learntController && move.time >= start && move.time < end)
                    midi.addEvent (juce::MidiMessage::controllerEvent (1, std::string_view (move.id) == "arpThird" ? thirdController : fifthController,
                                                                       move.on ? 127 : 0),
                                   static_cast<int> (move.time - start));

            const auto samples = static_cast<int> (end - start);
            buffer.setSize (2, samples, false, false, true);
            head.info.setTimeInSamples (start);
            p->processBlock (buffer, midi);
            bounce.out.insert (bounce.out.end(), buffer.getReadPointer (0), buffer.getReadPointer (0) + samples);
            relayAfter (*p, block);
            start = end;
        }

        p->deliverSwitchChanges();
        p->setPlayHead (nullptr);

        for (size_t i = 0; i < 2; ++i)
            bounce.shown[i] = p->parameters.getParameter (i == 0 ? "arpThird" : "arpFifth")->getValue();

        bounce.played = { p->arpeggiator.thirdOn, p->arpeggiator.fifthOn };
        return bounce;
    }
}

TEST (Arpeggiator, ThirdAndFifthActAtTheirSampleInEveryBounceWheneverTheMessageThreadRuns)
{
    const vym::test::LearntControllers learnt ({ { "arpThird", thirdController }, { "arpFifth", fifthController } });

    // FIFTH on at 0.5 s, THIRD on at 1.0 s, FIFTH on at 1.5 s, THIRD off at 2.0 s, each a little
    // before a step: the step at the switch's time carries it.
    constexpr int64_t early = 37;
    const std::vector<SwitchMove> moves { { 4 * sixteenthAt120 - early, "arpFifth", true },
                                          { 8 * sixteenthAt120 - early, "arpThird", true },
                                          { 12 * sixteenthAt120 - early, "arpFifth", true },
                                          { 16 * sixteenthAt120 - early, "arpThird", false } };
    constexpr int steps = 20;
    constexpr std::array chord { 48, 52, 55 };
    const auto interval = [] (int step) { return step < 4 ? 0 : step < 8 ? 7 : step < 12 ? 4 : 7; };

    // The message thread's relay between the blocks of a bounce that runs faster than real time:
    // never, after each block, after every seventh, after blocks drawn at random, or its own timer
    // given time now and then; in blocks of 512 samples and of others.
    using Relay = std::function<void (WyxAudioProcessor&, int)>;
    const auto deliver = [] (WyxAudioProcessor& p) { p.deliverSwitchChanges(); };
    Rand15 draw (7u);
    const struct
    {
        const char* name;
        int blockSize;
        Relay relay;
    } renders[] = {
        { "never", 512, [] (WyxAudioProcessor&, int) {} },
        { "after each block", 512, [&] (WyxAudioProcessor& p, int) { deliver (p); } },
        { "after every seventh block", 512, [&] (WyxAudioProcessor& p, int b) { if (b % 7 == 6) deliver (p); } },
        { "at random", 512, [&] (WyxAudioProcessor& p, int) { if (draw.next() % 5 == 0) deliver (p); } },
        { "its timer now and then", 512,
          [] (WyxAudioProcessor&, int b) { if (b % 40 == 20) juce::MessageManager::getInstance()->runDispatchLoopUntil (30); } },
        { "after each block of 300", 300, [&] (WyxAudioProcessor& p, int) { deliver (p); } },
        { "never, blocks of 1024", 1024, [] (WyxAudioProcessor&, int) {} },
    };

    for (const auto way : { SwitchWay::hostAutomation, SwitchWay::learntController })
    {
        std::optional<vym::test::Signal> first;

        for (const auto& r : renders)
        {
            SCOPED_TRACE (testing::Message() << (way == SwitchWay::hostAutomation ? "host automation" : "learnt controllers")
                                             << ", message thread " << r.name);
            const auto bounce = bounceSwitches (way, moves, r.blockSize, r.relay, steps * sixteenthAt120);

            for (int step = 1; step < steps; ++step)
            {
                const auto begin = static_cast<size_t> (step * sixteenthAt120 + sixteenthAt120 / 4);
                const vym::test::Signal window (bounce.out.begin() + static_cast<std::ptrdiff_t> (begin),
                                                bounce.out.begin() + static_cast<std::ptrdiff_t> (begin + sixteenthAt120 / 2));
                const double note = 69.0 + 12.0 * std::log2 (vym::test::crossingFrequency (window, ArpRig::rate) / 440.0);
                const int expected = chord[static_cast<size_t> (step % 3)] + interval (step);
                EXPECT_NEAR (note, expected, 0.2) << "step " << step;
            }

            if (! first)
                first = bounce.out;
            else
                EXPECT_EQ (vym::test::largestDifference (*first, bounce.out), 0.0) << "every bounce is the same";

            EXPECT_EQ (bounce.shown, (std::array { 0.0f, 1.0f })) << "the host shows THIRD off, FIFTH on";
            EXPECT_EQ (bounce.played, (std::array { false, true })) << "as they are heard";
        }
    }
}

TEST (Arpeggiator, APatternStartsOnItsFirstStepAfterEveryWayItStopped)
{
    // C3 E3 G3 played for four steps and stopped (the keys let go, the keys let go under the
    // pedal and then the pedal, All Notes Off), with the host stopped; then D3 F3 A3 at one sample.
    enum class Stop { keysUp, pedalUp, allNotesOff };
    constexpr int play = 0, up = 1, down = 2, upDown = 3, upAndDown = 4;
    const struct
    {
        int mode, octaves;
        Stop stop;
        std::vector<int> first;
    } cases[] = {
        { up, 0, Stop::pedalUp, { 50, 53, 57, 50 } },        { down, 0, Stop::pedalUp, { 57, 53, 50, 57 } },
        { upDown, 0, Stop::pedalUp, { 50, 53, 57, 53 } },    { upAndDown, 0, Stop::pedalUp, { 50, 53, 57, 57 } },
        { play, 0, Stop::pedalUp, { 50, 53, 57, 50 } },      { up, 1, Stop::pedalUp, { 50, 53, 57, 62 } },
        { up, 1, Stop::keysUp, { 50, 53, 57, 62 } },         { up, 0, Stop::allNotesOff, { 50, 53, 57, 50 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "mode " << c.mode << ", octaves " << c.octaves << ", stopped by way "
                                         << static_cast<int> (c.stop));
        ArpRig rig;
        setUpSteadyArpeggio (rig, c.mode, 1);
        rig.set ("arpOctaves", static_cast<float> (c.octaves));

        if (c.stop == Stop::pedalUp)
            pedal (rig, true);

        holdChord (rig, { 48, 52, 55 });
        rig.run (4 * sixteenthAt120 - 100);   // into the second octave when there is one

        if (c.stop == Stop::allNotesOff)
            rig.pending.addEvent (juce::MidiMessage::allNotesOff (1), 0);
        else
            for (int key : { 48, 52, 55 })
                rig.key (key, false);

        rig.run (sixteenthAt120);

        if (c.stop == Stop::pedalUp)
        {
            ASSERT_TRUE (rig.p.arpeggiator.running) << "the pedal holds the pattern";
            pedal (rig, false);
            rig.run (sixteenthAt120);
        }

        ASSERT_FALSE (rig.p.arpeggiator.running);
        const auto from = rig.fired.size();
        holdChord (rig, { 50, 53, 57 });
        rig.run (5 * sixteenthAt120);
        expectNotes (heardSteps (rig, from), c.first);
    }
}

using vym::test::onsetsBetween;

TEST (Arpeggiator, AStartOfTheTransportRestartsThePatternOnAFirstStepThatSounds)
{
    // One key or C3 E3 G3 held with the host stopped, in a plucky sound (ENV1 without sustain),
    // 1/16. Half a step after the pattern's first note sounded, the host starts at 0; four steps
    // later it stops, and once the pattern has come round to its first note again, it starts
    // again the same way. Each start plays the pattern from its first step, every step an onset.
    constexpr int on = 1, hold = 2, dawStart = 3;
    constexpr int up = 1, down = 2, upDown = 3;
    const struct
    {
        int state, mode;
        std::vector<int> keys, order;
    } cases[] = {
        { on, up, { 48 }, { 48, 48, 48, 48 } },
        { hold, up, { 48 }, { 48, 48, 48, 48 } },
        { dawStart, up, { 48 }, { 48, 48, 48, 48 } },
        { on, up, { 48, 52, 55 }, { 48, 52, 55, 48 } },
        { hold, down, { 48, 52, 55 }, { 55, 52, 48, 55 } },
        { dawStart, upDown, { 48, 52, 55 }, { 48, 52, 55, 52 } },
    };
    constexpr int64_t step = sixteenthAt120, tolerance = 480;   // 10 ms

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "state " << c.state << ", mode " << c.mode << ", " << c.keys.size() << " keys");
        ArpRig rig;
        rig.set ("env1sustain", 0.0f);
        rig.set ("env1decay", 0.03f);
        setUpSteadyArpeggio (rig, c.mode, c.state);

        for (int key : c.keys)
            rig.key (key);

        rig.run (step / 8);
        const double floor = 0.25 * recentLevel (rig, step / 8);

        for (int start = 1; start <= 2; ++start)
        {
            SCOPED_TRACE (testing::Message() << "start " << start);
            const auto before = rig.fired.size();

            for (int64_t waited = 0; rig.fired.size() < before + 2 || rig.fired.back().pitch != c.order.front(); ++waited)
            {
                ASSERT_LT (waited, 8 * step) << "the free pattern comes round to its first note";
                rig.run (1);
            }

            rig.run (step / 2);
            const auto startedAt = rig.now;
            const auto from = rig.fired.size();
            rig.playHost (0);
            rig.run (4 * step);
            rig.stopHost();

            const auto heard = onsetsBetween (rig.output, startedAt - step / 4, rig.now - step / 4, floor);
            EXPECT_EQ (heard.size(), 4u) << "an onset for every step";

            for (size_t i = 0; i < std::min<size_t> (heard.size(), 4); ++i)
                EXPECT_NEAR (static_cast<double> (heard[i] - startedAt), static_cast<double> (i) * step, tolerance) << "step " << i;

            expectNotes (heardSteps (rig, from), c.order);
        }
    }
}

TEST (Arpeggiator, AStepOfTheNoteThatWasSoundingSoundsAfterTheLatchOrTheOctavesStartAgain)
{
    // Two more ways the pattern starts again while a step sounds: in HOLD the key that was let go
    // pressed again, and OCTAVES back to 0 from 1. Half a step after C3 sounded, the change; the
    // steps after it are C3 again, each an onset.
    constexpr int on = 1, hold = 2, up = 1;
    const struct
    {
        const char* name;
        int state;
        float octaves;
        std::function<void (ArpRig&)> change;
    } cases[] = {
        { "HOLD, the key pressed again", hold, 0.0f, [] (ArpRig& r) { r.key (48, false); r.run (64); r.key (48); } },
        { "OCTAVES back to 0", on, 1.0f, [] (ArpRig& r) { r.set ("arpOctaves", 0.0f); } },
    };
    constexpr int64_t step = sixteenthAt120, tolerance = 480;   // 10 ms

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        ArpRig rig;
        rig.set ("env1sustain", 0.0f);
        rig.set ("env1decay", 0.03f);
        rig.set ("arpOctaves", c.octaves);
        setUpSteadyArpeggio (rig, up, c.state);
        rig.key (48);
        rig.run (step / 8);
        const double floor = 0.25 * recentLevel (rig, step / 8);

        for (int64_t waited = 0; rig.fired.size() < 2 || rig.fired.back().pitch != 48; ++waited)
        {
            ASSERT_LT (waited, 8 * step) << "the pattern comes round to C3";
            rig.run (1);
        }

        rig.run (step / 2);
        const auto changedAt = rig.now;
        const auto from = rig.fired.size();
        c.change (rig);
        rig.run (5 * step);

        const auto heard = onsetsBetween (rig.output, changedAt, changedAt + 4 * step - step / 4, floor);
        EXPECT_EQ (heard.size(), 4u) << "an onset for every step";

        for (size_t i = 1; i < heard.size(); ++i)
            EXPECT_NEAR (static_cast<double> (heard[i] - heard.front()), static_cast<double> (i) * step, tolerance) << "step " << i;

        expectNotes (heardSteps (rig, from), { 48, 48, 48, 48 });
    }
}

namespace
{
    using vym::test::HostSettings;
    using Steps = std::vector<std::pair<int64_t, int>>;

    // The arpeggio every case starts from: On, in steps of 1/32, Up.
    const HostSettings lockBase { { "arpState", 1.0f }, { "arpSyncRate", 11.0f }, { "arpMode", 1.0f } };

    enum class LockWay { restoredBeforePrepare, restoredAfterPrepare, hostAutomation };

    void setPlainValues (WyxAudioProcessor& p, const HostSettings& settings)
    {
        for (const auto& [id, plain] : settings)
        {
            auto* parameter = p.parameters.getParameter (id);
            parameter->setValueNotifyingHost (parameter->convertTo0to1 (plain));
        }
    }

    void setArpLock (WyxAudioProcessor& p, bool locked)
    {
        p.parameters.state.getOrCreateChildWithName ("LOCKS", nullptr).setProperty ("arpLock", locked, nullptr);
        p.deliverArpReports(); // the message thread's turn
    }

    /** A project saved by another instance with the given values and ARP LOCK. */
    juce::MemoryBlock savedWithArpLock (const HostSettings& settings, bool locked)
    {
        WyxAudioProcessor source (false);
        setPlainValues (source, settings);
        source.parameters.state.getOrCreateChildWithName ("LOCKS", nullptr).setProperty ("arpLock", locked, nullptr);
        juce::MemoryBlock chunk;
        source.getStateInformation (chunk);
        return chunk;
    }

    /** The steps (block start, pitch) of C3 E3 G3 held for eight steps and let go for eight, once
        the values reached the processor the given way with ARP LOCK on or off. */
    Steps arpeggioAfter (LockWay way, const HostSettings& settings, bool locked)
    {
        constexpr int blockSize = 16;
        constexpr int64_t step = 3000; // "1/32" at 120 BPM
        WyxAudioProcessor p (false);
        const auto prepare = [&p] {
            p.setRateAndBufferSizeDetails (ArpRig::rate, blockSize);
            p.prepareToPlay (ArpRig::rate, blockSize);
        };
        const auto restore = [&p, state = savedWithArpLock (settings, locked)] {
            p.setStateInformation (state.getData(), static_cast<int> (state.getSize()));
            p.deliverArpReports();
        };

        switch (way)
        {
            case LockWay::restoredBeforePrepare: restore(); prepare(); break;
            case LockWay::restoredAfterPrepare:  prepare(); restore(); break;
            case LockWay::hostAutomation:        prepare(); setArpLock (p, locked); setPlainValues (p, settings); break;
        }

        EXPECT_EQ (p.arpLock.load(), locked);
        Steps steps;
        int64_t now = 0;
        p.arpeggiator.setStepCallback ([&] (bool on) {
            if (on)
                steps.emplace_back (now, p.arpeggiator.currentNote.pitch);
        });

        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;

        for (; now < 16 * step; now += blockSize)
        {
            midi.clear();

            for (int key : { 48, 52, 55 })
            {
                if (now == 0)
                    midi.addEvent (juce::MidiMessage::noteOn (1, key, static_cast<juce::uint8> (100)), 0);
                else if (now == 8 * step)
                    midi.addEvent (juce::MidiMessage::noteOff (1, key), 0);
            }

            p.processBlock (buffer, midi);
        }

        return steps;
    }
}

TEST (Arpeggiator, WithArpLockOnTheArpeggioFollowsEveryValueItHolds)
{
    // Each value the lock covers, moved away from the start; the lock keeps patch loads and learnt
    // controllers off these values, but what is restored or automated is heard as it is unlocked.
    const HostSettings moved[] {
        { { "arpState", 2.0f } },   { { "arpSyncRate", 9.0f } }, { { "arpMode", 2.0f } }, { { "arpOctaves", 1.0f } },
        { { "arpThird", 1.0f } },   { { "arpFifth", 1.0f } },    { { "arpSwing", 1.0f } },
    };
    const std::pair<LockWay, const char*> ways[] {
        { LockWay::restoredBeforePrepare, "restored before prepareToPlay" },
        { LockWay::restoredAfterPrepare, "restored after prepareToPlay" },
        { LockWay::hostAutomation, "host automation" },
    };

    for (const auto& [way, wayName] : ways)
    {
        const auto base = arpeggioAfter (way, lockBase, false);
        ASSERT_GE (base.size(), 8u) << wayName;

        for (const auto& value : moved)
        {
            SCOPED_TRACE (testing::Message() << wayName << ", " << value[0].first << " " << value[0].second);
            auto settings = lockBase;
            settings.insert (settings.end(), value.begin(), value.end());
            const auto unlocked = arpeggioAfter (way, settings, false);
            ASSERT_NE (unlocked, base) << "the value changes the arpeggio";
            EXPECT_EQ (arpeggioAfter (way, settings, true), unlocked) << "with ARP LOCK on as without it";
        }
    }
}

namespace
{
    // Every way the arpeggiator leaves the step it sounds behind, in each state, with ARP LOCK off
    // and on: C3 E3 G3 held in Up, 1/16, a plucky sound that keeps a little sustain, so that a
    // step left sounding is heard as a drone and every step that sounds as an onset.
    enum class Column { on, hold, dawStartPlaying, dawStartStopped };
    enum class After { silent, patternPlays };
    using Outcomes = std::array<After, 4>;   // by column

    constexpr Outcomes asWhenTheKeysGoUp { After::silent, After::patternPlays, After::patternPlays, After::silent };
    constexpr Outcomes silentInEveryState { After::silent, After::silent, After::silent, After::silent };
    constexpr std::array<const char*, 4> columnNames { "ON", "HOLD", "DAW START, host playing", "DAW START, host stopped" };
    constexpr int laterKey = 50;   // D3
    constexpr int64_t stepLength = sixteenthAt120, onsetTolerance = 480;   // 10 ms
    constexpr double silenceBelowPlayingDb = 60.0;
    constexpr float pluckSustain = 0.5f, pluckDecay = 0.01f;

    int stateOf (Column column) { return std::array { 1, 2, 3, 3 }[static_cast<size_t> (column)]; }

    double levelDb (const ArpRig& rig, int64_t begin, int64_t end)
    {
        const auto level = vym::test::rms (rig.output, static_cast<size_t> (begin), static_cast<size_t> (end));
        return 20.0 * std::log10 (level + 1.0e-30);
    }

    /** The note heard in the 60 ms from a quarter step after the sample on (0 where nothing sounds). */
    double noteHeardAfter (const ArpRig& rig, int64_t sample)
    {
        const auto begin = static_cast<size_t> (sample + stepLength / 4);
        return vym::test::noteHeard (rig.output, begin, begin + static_cast<size_t> (stepLength / 2), ArpRig::rate, 1.0e-4);
    }

    struct LeavingPath
    {
        const char* name;
        std::function<void (ArpRig&, Column, bool locked)> whileHeld;   // then the keys go up
        std::function<void (ArpRig&, Column, bool locked)> afterKeysUp;
        Outcomes outcome;
        std::optional<Outcomes> outcomeWhenLocked {};   // where ARP LOCK changes what follows
    };

    /** The rig's sound with STATE OFF, as another instance saves it. */
    HostSettings soundWithStateOff()
    {
        return vym::test::steadySaw ({ { "env1sustain", pluckSustain }, { "env1decay", pluckDecay }, { "arpSyncRate", 9.0f },
                                       { "arpMode", 1.0f }, { "arpState", 0.0f } });
    }

    void loadPatchWithStateOff (ArpRig& rig)
    {
        const juce::TemporaryFile patch (".xml");
        WyxAudioProcessor source (false);
        setPlainValues (source, soundWithStateOff());
        ASSERT_TRUE (source.savePatchFile (patch.getFile()));
        ASSERT_TRUE (rig.p.loadPatchFile (patch.getFile()));
    }

    void nothing (ArpRig&, Column, bool) {}

    const std::vector<LeavingPath>& leavingPaths()
    {
        static const std::vector<LeavingPath> paths {
            { "the keys let go", nothing, nothing, asWhenTheKeysGoUp },
            { "the keys let go under the pedal, then the pedal", [] (ArpRig& r, Column, bool) { pedal (r, true); },
              [] (ArpRig& r, Column, bool) { r.run (stepLength); pedal (r, false); },
              { After::silent, After::silent, After::patternPlays, After::silent } },
            { "All Notes Off", [] (ArpRig& r, Column, bool) { r.pending.addEvent (juce::MidiMessage::allNotesOff (1), 0); }, nothing,
              silentInEveryState },
            { "All Sound Off", [] (ArpRig& r, Column, bool) { r.pending.addEvent (juce::MidiMessage::allSoundOff (1), 0); }, nothing,
              silentInEveryState },
            { "STATE to OFF", nothing, [] (ArpRig& r, Column, bool) { r.set ("arpState", 0.0f); }, silentInEveryState },
            { "STATE to the next (ON to HOLD, HOLD to DAW START, DAW START to HOLD)", nothing,
              [] (ArpRig& r, Column c, bool) { r.set ("arpState", std::array { 2.0f, 3.0f, 2.0f, 2.0f }[static_cast<size_t> (c)]); },
              { After::silent, After::silent, After::patternPlays, After::patternPlays } },
            { "the transport started, or stopped where it plays", nothing,
              [] (ArpRig& r, Column c, bool) {
                  if (c == Column::dawStartPlaying)
                      r.stopHost();
                  else
                      r.playHost (0);
              },
              { After::silent, After::patternPlays, After::silent, After::patternPlays } },
            { "MODE to Down", [] (ArpRig& r, Column, bool) { r.set ("arpMode", 2.0f); }, nothing, asWhenTheKeysGoUp },
            { "OCTAVES to 1 and back to 0",
              [] (ArpRig& r, Column, bool) { r.set ("arpOctaves", 1.0f); r.run (stepLength + stepLength / 2); r.set ("arpOctaves", 0.0f); },
              nothing, asWhenTheKeysGoUp },
            { "3RD on", [] (ArpRig& r, Column, bool) { r.set ("arpThird", 1.0f); }, nothing, asWhenTheKeysGoUp },
            { "a sequence loaded while Sequence 1 plays",
              [] (ArpRig& r, Column, bool) {
                  r.set ("arpMode", 6.0f);
                  r.run (stepLength + stepLength / 2);
                  r.p.sequenceStore.loadSequences (0, vym::test::notesElement ("arpSeq0", { { 0, 90, 1, 0, 0 }, { 7, 90, 1, 0, 0 } }));
              },
              nothing, asWhenTheKeysGoUp },
            { "a project with STATE OFF restored", nothing,
              [] (ArpRig& r, Column, bool locked) {
                  const auto project = savedWithArpLock (soundWithStateOff(), locked);
                  r.p.setStateInformation (project.getData(), static_cast<int> (project.getSize()));
                  r.p.deliverArpReports();
              },
              silentInEveryState },
            { "a patch with STATE OFF loaded (ARP LOCK keeps the state)", nothing,
              [] (ArpRig& r, Column, bool) { loadPatchWithStateOff (r); }, silentInEveryState, asWhenTheKeysGoUp },
            { "REC pressed while the pattern plays a third up (no key's pitch)",
              [] (ArpRig& r, Column, bool) {
                  r.set ("arpThird", 1.0f);
                  r.run (stepLength + stepLength / 2);
                  r.p.selectArpSequence (0, 1, true, false);
              },
              nothing, silentInEveryState },
            { "REC pressed, the keys let go and D4 recorded, REC again",
              [] (ArpRig& r, Column, bool) { r.p.selectArpSequence (0, 1, true, false); },
              [] (ArpRig& r, Column, bool) {
                  r.key (62);
                  r.run (stepLength / 2);
                  r.key (62, false);
                  r.run (stepLength / 4);
                  r.p.selectArpSequence (0, 0, true, false);
                  r.run (stepLength / 4);
                  r.p.deliverArpReports();   // the message thread stores the recording
              },
              asWhenTheKeysGoUp },
        };
        return paths;
    }

    /** One case of the table below: the keys played, the path taken, then what is heard. */
    void playLeavingPath (const LeavingPath& path, const std::vector<int>& keys, bool locked, Column column)
    {
        ArpRig rig;
        rig.blockSize = 64;
        rig.set ("env1sustain", pluckSustain);
        rig.set ("env1decay", pluckDecay);
        setArpLock (rig.p, locked);
        setUpSteadyArpeggio (rig, 1, stateOf (column));

        if (column == Column::dawStartPlaying)
            rig.playHost (0);

        for (int key : keys)
            rig.key (key);

        rig.run (stepLength / 8);
        const double floor = 0.25 * recentLevel (rig, stepLength / 8);
        rig.run (2 * stepLength + stepLength / 2 - stepLength / 8);
        const double playingDb = levelDb (rig, rig.now - 2 * stepLength, rig.now);

        path.whileHeld (rig, column, locked);
        rig.run (stepLength / 4);

        for (int key : keys)
            rig.key (key, false);

        rig.run (stepLength / 4);
        path.afterKeysUp (rig, column, locked);

        // What is heard once any release has ended.
        rig.run (stepLength);
        const auto from = rig.now;
        const auto firedBefore = rig.fired.size();
        rig.run (4 * stepLength);

        const auto& outcome = locked && path.outcomeWhenLocked ? *path.outcomeWhenLocked : path.outcome;

        if (outcome[static_cast<size_t> (column)] == After::silent)
        {
            EXPECT_LT (levelDb (rig, from, rig.now), playingDb - silenceBelowPlayingDb) << "silent with no key down";
        }
        else
        {
            const auto onsets = onsetsBetween (rig.output, from - stepLength / 4, rig.now, floor);
            ASSERT_GE (rig.fired.size() - firedBefore, 3u) << "the latched pattern plays";

            for (size_t i = firedBefore; i + 1 < rig.fired.size(); ++i)
            {
                const auto at = rig.fired[i].sample;
                const bool heard = std::any_of (onsets.begin(), onsets.end(), [at] (int64_t t) { return std::abs (t - at) <= onsetTolerance; });
                EXPECT_TRUE (heard) << "an onset for the step at " << at;
                EXPECT_NEAR (noteHeardAfter (rig, at), rig.fired[i].pitch, 0.2) << "the step at " << at;
            }
        }

        // D3 pressed: heard from its first step, the first the arpeggiator fires after
        // it, or at once where the keys play the voice (OFF, a recording).
        const auto pressedAt = rig.now;
        const auto firedAtPress = rig.fired.size();
        rig.key (laterKey);
        rig.run (2 * stepLength);
        const bool stepped = rig.fired.size() > firedAtPress;
        const auto firstAt = stepped ? rig.fired[firedAtPress].sample : pressedAt;
        const auto onsets = onsetsBetween (rig.output, pressedAt, rig.now, floor);
        ASSERT_FALSE (onsets.empty()) << "D3 sounds";
        EXPECT_NEAR (static_cast<double> (onsets.front() - firstAt), 0.0, onsetTolerance) << "D3's first step";
        EXPECT_NEAR (noteHeardAfter (rig, onsets.front()), stepped ? rig.fired[firedAtPress].pitch : laterKey, 0.2)
            << "D3's first step";

        // D3 let go.
        rig.key (laterKey, false);
        rig.run (stepLength);
        const bool hostPlays = rig.head.info.getIsPlaying();
        const auto state = rig.p.arpeggiator.state;
        const bool latches = ! rig.p.arpeggiator.isRecording()
                             && (state == ZDJuce_Arpeggiator::hold || (state == ZDJuce_Arpeggiator::dawStart && hostPlays));
        const auto releasedFrom = rig.now;
        rig.run (3 * stepLength);

        if (latches)
            EXPECT_GT (levelDb (rig, releasedFrom, rig.now), playingDb - 20.0) << "D3 latched plays on";
        else
            EXPECT_LT (levelDb (rig, releasedFrom, rig.now), playingDb - silenceBelowPlayingDb) << "silent once D3 is let go";
    }
}

TEST (Arpeggiator, NoStepSoundsOnThatNoKeyAndNoLatchedPatternPlaysWhateverLeavesIt)
{
    // Each way, in each state, ARP LOCK off and on: afterwards, with no key down and nothing
    // latched, the voice is silent; with a pattern latched, every step it fires sounds (an onset
    // within 10 ms) at its pitch; D3 pressed then sounds from its first step, and once let go
    // the voice is silent again unless HOLD or DAW START with the host playing latches it.
   #if VYM_TESTS_SANITIZED
    const std::array locks { true };
    const std::array<std::vector<int>, 1> keySets { std::vector { 48 } };
   #else
    const std::array locks { false, true };
    const std::array<std::vector<int>, 2> keySets { std::vector { 48 }, std::vector { 48, 52, 55 } };
   #endif

    for (const auto& path : leavingPaths())
    {
        for (const auto& keys : keySets)
        {
            for (const bool locked : locks)
            {
                for (const auto column : { Column::on, Column::hold, Column::dawStartPlaying, Column::dawStartStopped })
                {
                    SCOPED_TRACE (testing::Message() << path.name << ", " << columnNames[static_cast<size_t> (column)]
                                                     << (locked ? ", ARP LOCK on, " : ", ARP LOCK off, ") << keys.size() << " key(s)");
                    playLeavingPath (path, keys, locked, column);
                }
            }
        }
    }
}

namespace
{
    // The five-step sequence of the tables below, on its start note: 0, +3, +7, +12, +10.
    const std::vector<int> fiveSteps { 0, 3, 7, 12, 10 };
    constexpr int lowest = 0, latest = 1, highest = 2;   // KEY ASSIGNMENT
    constexpr int sequenceOne = 6, randomOrder = 5;

    void loadFiveStepSequence (ArpRig& rig)
    {
        rig.p.sequenceStore.loadSequences (0, vym::test::notesElement ("arpSeq0", { { 0, 100, 1, 0, 0 }, { 3, 100, 1, 0, 0 },
                                                                                   { 7, 100, 1, 0, 0 }, { 12, 100, 1, 0, 0 },
                                                                                   { 10, 100, 1, 0, 0 } }));
        rig.run (1);
    }

    /** A rig in the steady sound, in steps of 1/16, with the five-step sequence loaded, in blocks of 64. */
    void setUpTableRig (ArpRig& rig, int mode, int state, int assignment = latest)
    {
        rig.blockSize = 64;
        rig.set ("assignmentMode", static_cast<float> (assignment));
        loadFiveStepSequence (rig);
        setUpSteadyArpeggio (rig, mode, state);
    }

    int pickOf (const std::vector<int>& keys, int assignment)
    {
        if (assignment == latest)
            return keys.back();

        return assignment == lowest ? *std::min_element (keys.begin(), keys.end()) : *std::max_element (keys.begin(), keys.end());
    }

    /** The first five steps of the mode played on the keys (pressed in that order); none for Random. */
    std::vector<int> firstFiveSteps (int mode, const std::vector<int>& keys, int assignment)
    {
        if (mode == sequenceOne)
        {
            std::vector<int> steps;
            for (int step : fiveSteps)
                steps.push_back (pickOf (keys, assignment) + step);
            return steps;
        }

        auto up = keys;
        std::sort (up.begin(), up.end());
        const std::vector<int> down (up.rbegin(), up.rend());
        std::vector<int> cycle;

        switch (mode)
        {
            case 0: cycle = keys; break;
            case 1: cycle = up; break;
            case 2: cycle = down; break;
            case 3: cycle = up; cycle.insert (cycle.end(), down.begin() + 1, down.end() - 1); break;
            case 4: cycle = up; cycle.insert (cycle.end(), down.begin(), down.end()); break;
            default: return {};
        }

        std::vector<int> steps;
        for (size_t i = 0; i < 5; ++i)
            steps.push_back (cycle[i % cycle.size()]);
        return steps;
    }

    /** Each heard note within a fifth of a semitone of one of the keys. */
    void expectOnlyKeys (const std::vector<double>& heard, const std::vector<int>& keys, size_t atLeast)
    {
        ASSERT_GE (heard.size(), atLeast) << "steps heard";

        for (size_t i = 0; i < heard.size(); ++i)
        {
            const bool isKey = std::any_of (keys.begin(), keys.end(), [&] (int k) { return std::abs (heard[i] - k) < 0.2; });
            EXPECT_TRUE (isKey) << "step " << i << " heard at " << heard[i] << ", not a key of the last set";
        }
    }

    /** One case: a first set of keys played and let go, then a second pressed and held; the steps
        follow the second set, and so does MODE switched to Up afterwards. */
    void playTwoSets (int mode, Column column, int assignment)
    {
        const std::vector<int> firstSet { 55, 43, 62 }, secondSet { 48, 53, 50 };
        ArpRig rig;
        setUpTableRig (rig, mode, stateOf (column), assignment);

        if (column == Column::dawStartPlaying)
            rig.playHost (0);

        for (int key : firstSet)
            rig.key (key);

        rig.run (2 * stepLength + stepLength / 2);

        for (int key : firstSet)
            rig.key (key, false);

        rig.run (stepLength);

        auto from = rig.fired.size();
        for (int key : secondSet)
            rig.key (key);

        rig.run (6 * stepLength);
        const auto heard = heardSteps (rig, from);
        const auto expected = firstFiveSteps (mode, secondSet, assignment);

        if (expected.empty())
            expectOnlyKeys (heard, secondSet, 5);
        else
            expectNotes (heard, expected);

        // The keys the arpeggiator holds are the second set's alone: Up plays them and no other
        // (over a cycle as long as both sets would make).
        from = rig.fired.size();
        rig.set ("arpMode", 1.0f);
        rig.run (7 * stepLength);
        expectOnlyKeys (heardSteps (rig, from), secondSet, 6);
    }
}

TEST (Arpeggiator, TheStepsFollowTheLastSetOfKeysInEveryModeStateAndKeyAssignment)
{
    // G3 G2 D4 played and let go, then C3 F3 D3 pressed and held, in the sequence mode (the
    // sequence on the key that KEY ASSIGNMENT picks) and the modes of the keys; in HOLD and
    // DAW START the second set replaces the first as it does in ON.
   #if VYM_TESTS_SANITIZED
    const std::array modes { sequenceOne, 1 };
    const std::array assignments { highest };
   #else
    const std::array modes { sequenceOne, 0, 1, 2, 3, 4, randomOrder };
    const std::array assignments { latest, highest, lowest };
   #endif

    for (const int mode : modes)
        for (const int assignment : assignments)
            for (const auto column : { Column::on, Column::hold, Column::dawStartPlaying, Column::dawStartStopped })
            {
                SCOPED_TRACE (testing::Message() << "mode " << mode << ", KEY ASSIGNMENT " << assignment << ", "
                                                 << columnNames[static_cast<size_t> (column)]);
                playTwoSets (mode, column, assignment);
            }
}

namespace
{
    enum class PanicWay { allNotesOff, allSoundOff };
    enum class AfterPanic { keyPressed, transportStartedAgain };

    /** One case: C3 E3 G3 played and let go (under the pedal or not) while the host plays, then
        the panic (and the pedal lifted), also during a step recording of Sequence 2 that a patch
        change then ends: silence; then D3 pressed, or the transport stopped and started again,
        plays from the first step what there is to play. */
    void playPanic (PanicWay way, bool withPedal, bool duringRecording, int mode, int state, AfterPanic then)
    {
        ArpRig rig;
        setUpTableRig (rig, mode, state);
        rig.playHost (0);

        if (withPedal)
            pedal (rig, true);

        for (int key : { 48, 52, 55 })
            rig.key (key);

        rig.run (2 * stepLength + stepLength / 2);
        const double playingDb = levelDb (rig, rig.now - 2 * stepLength, rig.now);

        for (int key : { 48, 52, 55 })
            rig.key (key, false);

        rig.run (stepLength);

        if (duringRecording)
        {
            rig.p.selectArpSequence (1, 1, true, false);
            rig.run (stepLength);
        }

        rig.pending.addEvent (way == PanicWay::allNotesOff ? juce::MidiMessage::allNotesOff (1) : juce::MidiMessage::allSoundOff (1), 0);
        const auto firedAtPanic = rig.fired.size();

        if (withPedal)
        {
            rig.run (2 * stepLength);

            if (way == PanicWay::allNotesOff && ! duringRecording)
            {
                EXPECT_GE (rig.fired.size(), firedAtPanic + 2) << "the pedal keeps the arpeggio going";
            }

            pedal (rig, false);
        }

        if (duringRecording)
        {
            rig.run (stepLength);
            rig.p.updateArpSequenceChoice();
        }

        // What is heard once the release of the voice has ended.
        rig.run (3 * stepLength);
        const auto silentFrom = rig.now;
        const auto firedBefore = rig.fired.size();
        rig.run (4 * stepLength);
        EXPECT_LT (levelDb (rig, silentFrom, rig.now), playingDb - silenceBelowPlayingDb) << "silent after the panic";
        EXPECT_EQ (rig.fired.size(), firedBefore) << "no step after the panic";

        const auto from = rig.fired.size();
        std::vector<int> expected;

        if (then == AfterPanic::keyPressed)
        {
            rig.key (laterKey);
            expected = mode == sequenceOne ? firstFiveSteps (mode, { laterKey }, latest) : std::vector<int> (5, laterKey);
        }
        else
        {
            rig.stopHost();
            rig.run (stepLength);
            rig.playHost (0);

            // A sequence in DAW START plays on its start note, the key it last followed (G3).
            if (mode == sequenceOne && state == ZDJuce_Arpeggiator::dawStart)
                expected = firstFiveSteps (mode, { 55 }, latest);
        }

        const auto startedAt = rig.now;
        rig.run (6 * stepLength);

        if (expected.empty())
        {
            EXPECT_LT (levelDb (rig, startedAt, rig.now), playingDb - silenceBelowPlayingDb) << "nothing to play";
            EXPECT_EQ (rig.fired.size(), from) << "nothing to play";
        }
        else
        {
            ASSERT_GT (rig.fired.size(), from);
            EXPECT_LE (rig.fired[from].sample - startedAt, stepLength + rig.blockSize) << "the first step at the next step of the grid";
            expectNotes (heardSteps (rig, from), expected);
        }
    }
}

TEST (Arpeggiator, AfterAPanicNothingPlaysUntilAKeyOrTheTransportsStartInEveryStateAndMode)
{
    // All Notes Off and All Sound Off, the keys let go before them under the sustain pedal or
    // not, in each state while the host plays, in every mode (the sanitized build: Up and the
    // sequence mode).
   #if VYM_TESTS_SANITIZED
    const std::array states { 3 };
    const std::array pedals { true };
    const std::array recordings { true };
    const std::array modes { 1, sequenceOne };
   #else
    const std::array states { 1, 2, 3 };
    const std::array pedals { false, true };
    const std::array recordings { false, true };
    const std::array modes { 0, 1, 2, 3, 4, randomOrder, sequenceOne };
   #endif

    for (const auto way : { PanicWay::allNotesOff, PanicWay::allSoundOff })
        for (const bool withPedal : pedals)
            for (const bool duringRecording : recordings)
                for (const int state : states)
                    for (const int mode : modes)
                        for (const auto then : { AfterPanic::keyPressed, AfterPanic::transportStartedAgain })
                        {
                            SCOPED_TRACE (testing::Message() << (way == PanicWay::allNotesOff ? "All Notes Off" : "All Sound Off")
                                                             << (withPedal ? " after the keys let go under the pedal" : "")
                                                             << (duringRecording ? " during a step recording" : "") << ", state "
                                                             << state << ", mode " << mode
                                                             << (then == AfterPanic::keyPressed ? ", then D3" : ", then the transport again"));
                            playPanic (way, withPedal, duringRecording, mode, state, then);
                        }
}

namespace
{
    constexpr int64_t levelWindow = 960;   // 20 ms: more than two periods of the lowest note played

    /** The RMS of each 20 ms of the output in [begin, end), in dB relative to the given level. */
    std::vector<double> windowsDbAgainst (const ArpRig& rig, int64_t begin, int64_t end, double reference)
    {
        constexpr int64_t window = levelWindow;
        std::vector<double> levels;

        for (auto at = begin; at + window <= end; at += window)
            levels.push_back (20.0 * std::log10 ((vym::test::rms (rig.output, static_cast<size_t> (at), static_cast<size_t> (at + window)) + 1.0e-30)
                                                 / reference));
        return levels;
    }

    /** Every 20 ms of [begin, end) within 3 dB of the level of the 20 ms before begin: no gap and
        no new attack. */
    void expectSteadyLevel (const ArpRig& rig, int64_t begin, int64_t end)
    {
        constexpr double toleranceDb = 3.0;
        const double before = vym::test::rms (rig.output, static_cast<size_t> (begin - levelWindow), static_cast<size_t> (begin));
        ASSERT_GT (before, 1.0e-3) << "the step sounds before";
        const auto levels = windowsDbAgainst (rig, begin, end, before);

        for (size_t i = 0; i < levels.size(); ++i)
            EXPECT_NEAR (levels[i], 0.0, toleranceDb) << "the 20 ms from " << static_cast<int64_t> (i) * levelWindow << " samples on";
    }
}

TEST (Arpeggiator, AStartOfTheTransportInALegatoPatchNeitherBreaksNorStartsAgainTheStepSounding)
{
    // LEGATO, a sound that falls to half after its attack: an envelope started again is heard
    // as a new attack, a voice let go as a gap. One key or C3 E3 G3 in Up, 1/16, the host stopped;
    // half a step after a step sounded the host starts, on the step grid or off it. The step
    // sounding sounds on until the first step of the transport, which comes on the grid.
    constexpr int64_t step = sixteenthAt120;
    const struct
    {
        std::vector<int> keys;
        int64_t start;
    } cases[] = { { { 48 }, 0 }, { { 48 }, 2500 }, { { 48, 52, 55 }, 0 }, { { 48, 52, 55 }, 2500 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.keys.size() << " key(s), the host starting at " << c.start);
        ArpRig rig;
        rig.set ("controlMode", 1.0f);
        rig.set ("env1sustain", pluckSustain);
        rig.set ("env1decay", pluckDecay);
        setUpSteadyArpeggio (rig, 1, 1);

        for (int key : c.keys)
            rig.key (key);

        rig.run (3 * step + step / 2);
        const auto startedAt = rig.now;
        const auto from = rig.fired.size();
        rig.playHost (c.start);
        rig.run (2 * step);

        ASSERT_GT (rig.fired.size(), from);
        const int64_t grid = (c.start + step - 1) / step * step;
        const auto firstAt = rig.fired[from].sample;
        EXPECT_EQ (firstAt - startedAt, grid - c.start + (c.start == 0 ? 0 : 1)) << "the first step on the grid";
        EXPECT_EQ (rig.fired[from].pitch, c.keys.front()) << "the pattern's first step";
        expectSteadyLevel (rig, startedAt, firstAt + step / 2);
    }
}

TEST (Arpeggiator, AtTheLastKeyUpInDawStartWhileTheHostPlaysTheStepSoundingSoundsOnUntilTheNextStep)
{
    // DAW START, RATE 1/4, a sustained sound, the host playing from 0: the keys go up a third into
    // the second step. That step sounds on to the next step of the grid, which plays the pattern's
    // first step again, as a latched pattern goes on.
    constexpr int64_t quarter = 2 * eighthAt120;
    const struct
    {
        int mode;
        std::vector<int> keys;
        std::vector<int> after;   // the steps from the key-up on
    } cases[] = {
        { 1, { 48 }, { 48, 48, 48 } },
        { 1, { 48, 52, 55 }, { 52, 48, 52 } },
        { sequenceOne, { 50 }, { 53, 50, 53 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "mode " << c.mode << ", " << c.keys.size() << " key(s)");
        ArpRig rig;
        rig.blockSize = 16;
        loadFiveStepSequence (rig);
        setUpSteadyArpeggio (rig, c.mode, 3);
        rig.set ("arpSyncRate", 3.0f);
        rig.run (16);
        rig.playHost (0);
        const auto hostStart = rig.now;

        for (int key : c.keys)
            rig.key (key);

        rig.run (quarter + quarter / 3);
        const auto from = rig.fired.size() - 1;
        const auto keysUpAt = rig.now;

        for (int key : c.keys)
            rig.key (key, false);

        rig.run (2 * quarter);
        ASSERT_GE (rig.fired.size(), from + 3);
        const auto nextAt = rig.fired[from + 1].sample;
        EXPECT_EQ ((nextAt - hostStart) % quarter, 0) << "the next step on the grid";

        for (size_t i = 0; i < c.after.size(); ++i)
            EXPECT_EQ (rig.fired[from + i].pitch, c.after[i]) << "step " << i << " from the key-up";

        expectSteadyLevel (rig, keysUpAt, nextAt);
    }
}

TEST (Arpeggiator, AKeyLetGoInItsOwnStepLeavesNothingPendingWhenEveryKeyGoesUpBeforeTheNextStep)
{
    // ON, Up, 1/16, C3 and E3: C3 let go a quarter into its own step (its note ends at the next
    // step), then before that step every key goes up another way. Nothing of C3 stays pending: C3
    // pressed again with G3 sounds its whole step, also when G3 is let go during it.
    constexpr int64_t step = sixteenthAt120;
    const struct
    {
        const char* name;
        std::function<void (ArpRig&)> allUp;
    } cases[] = {
        { "E3 let go under the pedal, then the pedal", [] (ArpRig& r) { pedal (r, true); r.key (52, false); r.run (64); pedal (r, false); } },
        { "All Notes Off", [] (ArpRig& r) { r.pending.addEvent (juce::MidiMessage::allNotesOff (1), 0); } },
        { "STATE OFF and ON again, E3 let go meanwhile",
          [] (ArpRig& r) { r.set ("arpState", 0.0f); r.run (64); r.key (52, false); r.run (64); r.set ("arpState", 1.0f); } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        ArpRig rig;
        setUpSteadyArpeggio (rig, 1, 1);
        holdChord (rig, { 48, 52 });

        for (int64_t waited = 0; rig.fired.empty() || rig.fired.back().pitch != 48 || rig.now - rig.fired.back().sample < step / 4; ++waited)
        {
            ASSERT_LT (waited, 4 * step) << "C3 sounds";
            rig.run (1);
        }

        rig.key (48, false);
        rig.run (64);
        ASSERT_EQ (rig.p.voice->currentNote, 48) << "C3 sounds on to the end of its step";
        c.allUp (rig);
        rig.run (64);
        EXPECT_EQ (rig.p.arpeggiator.pendingNoteOff.pitch, -1) << "nothing pending";
        rig.run (2 * step);
        EXPECT_EQ (rig.p.simpleVoice->getNumHeld(), 0) << "the key assignment keeps no key";

        const auto from = rig.fired.size();
        holdChord (rig, { 48, 55 });
        rig.run (step / 4);
        ASSERT_GT (rig.fired.size(), from);
        ASSERT_EQ (rig.fired[from].pitch, 48);
        const auto stepStart = rig.fired[from].sample;
        rig.key (55, false);

        while (rig.now < stepStart + step - 1)
        {
            rig.run (1);
            ASSERT_EQ (rig.p.voice->currentNote, 48) << rig.now - stepStart << " samples into C3's step";
        }

        expectSteadyLevel (rig, stepStart + step / 4, stepStart + step - 1);
    }
}

TEST (Arpeggiator, AStraightSwitchBetweenAnyTwoStatesPlaysWhatTheNewStatePlaysWithTheKeysDown)
{
    // C3 and E3 held in Up, the host playing or stopped, STATE switched straight from one state
    // to any other. The new state plays as it plays with those keys down: ON and HOLD steps of C3
    // and E3 alone, DAW START those while the host plays, OFF and DAW START with the host stopped
    // no step. The keys let go: HOLD plays its latch on, DAW START too while the host plays, and
    // ON, OFF and a stopped DAW START fall silent.
    for (const bool hostPlays : { true, false })
        for (int from = 0; from < 4; ++from)
            for (int to = 0; to < 4; ++to)
            {
                if (from == to)
                    continue;

                SCOPED_TRACE (testing::Message() << "STATE " << from << " to " << to << (hostPlays ? ", the host playing" : ", the host stopped"));
                ArpRig rig;
                setUpSteadyArpeggio (rig, 1, from);
                if (hostPlays)
                    rig.playHost (0);
                rig.key (48);
                rig.key (52);
                rig.run (3 * stepLength);

                rig.set ("arpState", static_cast<float> (to));
                rig.run (stepLength);

                const auto expectSteps = [&rig] (bool play, const char* when) {
                    const auto first = rig.fired.size();
                    rig.run (4 * stepLength);

                    if (! play)
                    {
                        EXPECT_EQ (rig.fired.size(), first) << when << ": no step";
                        return;
                    }

                    EXPECT_GE (rig.fired.size(), first + 3) << when << ": the steps play";
                    for (size_t i = first; i < rig.fired.size(); ++i)
                        EXPECT_TRUE (rig.fired[i].pitch == 48 || rig.fired[i].pitch == 52) << when << ": step on " << rig.fired[i].pitch;
                };

                expectSteps (to == 1 || to == 2 || (to == 3 && hostPlays), "keys down");

                rig.key (48, false);
                rig.key (52, false);
                rig.run (2 * stepLength);
                const bool latched = to == 2 || (to == 3 && hostPlays);
                expectSteps (latched, "keys let go");

                if (! latched)
                {
                    EXPECT_LT (levelDb (rig, rig.now - 2 * stepLength, rig.now), -80.0) << "silent after the keys";
                }
            }
}
