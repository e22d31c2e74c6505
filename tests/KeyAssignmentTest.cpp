// Key assignment and note entry through the processor: which note sounds, when
// the voice is released, the pitch a note glides from, the sustain pedal, the test note
// and the channel filter.

#include "AudioMeasure.h"
#include "PhraseRender.h"

#include "core/ParameterIDs.h"
#include "core/WyxAudioProcessor.h"

#include <gtest/gtest.h>

namespace
{
    // At 48 kHz, 96 samples are 2 ms, 57600 samples are 1.2 s and 96000 samples are 2 s. Those
    // spans are the sample counts used further down.
    constexpr double rate = 48000.0;
    constexpr int block = 256;

    // Each test gets a freshly built processor constructed with false. The channel-filter test
    // builds its own with true.
    struct KeyAssignment : testing::Test
    {
        // The rate and block size are set before any note or block reaches the processor.
        void SetUp() override { processor.prepareToPlay (rate, block); }

        SimpleVoice& keys() { return *processor.simpleVoice; }
        // Reads -1 when no note sounds, as the release checks below rely on.
        int sounding() { return keys().soundingNote.pitch; }
        // Presses and releases go straight into the processor's note entry rather than through a
        // MIDI buffer, so their effect can be checked without rendering a block.
        void on (int note) { processor.noteOn (note, 100, 1, 0); }
        void off (int note) { processor.noteOff (note, 0); }

        // Takes a plain value in the parameter's own range, maps it to 0..1 through that
        // parameter's conversion, and sets it with host notification. For example, vco1mix 0.0
        // becomes whatever normalized value the parameter's range gives 0.
        void setHost (const juce::String& id, float plain)
        {
            auto* p = processor.parameters.getParameter (id);
            p->setValueNotifyingHost (p->convertTo0to1 (plain));
        }

        // Renders blocks one at a time into a single buffer, placing block b at sample b*block.
        // For example, 40 blocks give 10240 samples, about 213 ms.
        juce::AudioBuffer<float> render (int blocks, const juce::MidiBuffer& midi = {})
        {
            juce::AudioBuffer<float> out (2, block * blocks);
            for (int b = 0; b < blocks; ++b)
            {
                juce::AudioBuffer<float> one (2, block);
                // The MIDI is fed only to the first block, so its events are not played again in
                // later blocks.
                juce::MidiBuffer events = b == 0 ? midi : juce::MidiBuffer {};
                processor.processBlock (one, events);
                for (int ch = 0; ch < 2; ++ch)
                    out.copyFrom (ch, b * block, one, ch, 0, block);
            }
            return out;
        }

        // Copies one channel's samples into a Signal for the measuring helpers.
        static vym::test::Signal channel (const juce::AudioBuffer<float>& b, int ch = 0)
        {
            return vym::test::Signal (b.getReadPointer (ch), b.getReadPointer (ch) + b.getNumSamples());
        }

        WyxAudioProcessor processor { false };
    };
}

TEST_F (KeyAssignment, PriorityDecidesTheSoundingNote)
{
    struct Case
    {
        int priority;
        std::vector<int> presses;
        int expected;
    };

    // Latest keeps the last press (64). Lowest follows a lower later key (57). Highest ignores a
    // later lower key (62 under 64). Pressing the same key twice under highest still sounds 60.
    const Case cases[] = {
        { SimpleVoice::latest, { 60, 64 }, 64 },
        { SimpleVoice::lowest, { 60, 64 }, 60 },
        { SimpleVoice::lowest, { 60, 64, 57 }, 57 },
        { SimpleVoice::highest, { 60, 64, 62 }, 64 },
        { SimpleVoice::highest, { 60, 60 }, 60 },
    };

    for (const auto& c : cases)
    {
        // Clearing between cases stops keys held in one case from deciding the next.
        keys().allNotesOff();
        keys().notePriority = c.priority;
        for (int note : c.presses)
            on (note);
        EXPECT_EQ (sounding(), c.expected) << "priority " << c.priority;
    }
}

// Under latest, releasing 64 falls back to the still-held 60 without releasing the voice. Only the
// last release clears the sounding step to a default ArpStep and empties the held list.
TEST_F (KeyAssignment, LatestReturnsToHeldKeyAndReleasesWithTheLast)
{
    keys().notePriority = SimpleVoice::latest;
    on (60);
    on (64);
    off (64);
    EXPECT_EQ (sounding(), 60);
    EXPECT_FALSE (processor.voice->isReleased());

    off (60);
    EXPECT_EQ (keys().soundingNote, ArpStep {});
    EXPECT_EQ (keys().getNumHeld(), 0);
}

// A key pressed twice is counted twice, so the first release leaves it sounding. The special
// numbers behave differently: -2 leaves one key held, while -1 empties the list.
TEST_F (KeyAssignment, SameKeyTwiceNeedsTwoReleasesAndSpecialNotesOff)
{
    keys().notePriority = SimpleVoice::highest;
    on (60);
    on (60);
    off (60);
    EXPECT_EQ (sounding(), 60);
    off (60);
    EXPECT_EQ (sounding(), -1);

    on (62);
    keys().noteOff (-2, 0);
    EXPECT_EQ (keys().getNumHeld(), 1);
    keys().noteOff (-1, 0);
    EXPECT_EQ (keys().getNumHeld(), 0);
}

TEST_F (KeyAssignment, HeldListsStayBoundedWhenMoreKeysArriveThanTheyHold)
{
    // Keys through the processor's note entry, which keeps its own list besides the key assignment's.
    const auto* storage = processor.heldNotes.data();

    // i % 128 keeps every press a valid MIDI note while exceeding the capacity by 20.
    for (int i = 0; i < SimpleVoice::heldCapacity + 20; ++i)
        on (i % 128);

    EXPECT_EQ (processor.heldNotes.size(), static_cast<size_t> (SimpleVoice::heldCapacity));
    EXPECT_EQ (processor.heldNotes.data(), storage) << "the list never grows its storage";
    EXPECT_EQ (keys().getNumHeld(), SimpleVoice::heldCapacity);
}

// Wheel 0 maps to position -1 and a two-semitone drop, ratio 2^(-2/12). 16383 gives two semitones
// up. Pressure follows a squared curve: 64 gives (64/127)^2 ≈ 0.254, and 127 gives exactly 1.
TEST_F (KeyAssignment, PitchWheelAndPressureReachTheVoice)
{
    keys().setPitchWheel (0);
    EXPECT_FLOAT_EQ (processor.voice->pitchWheelPosition, -1.0f);
    EXPECT_NEAR (processor.voice->pitchWheelRatio, std::pow (2.0, -2.0 / 12.0), 1.0e-6);

    keys().setPitchWheel (16383);
    EXPECT_NEAR (processor.voice->pitchWheelRatio, std::pow (2.0, 2.0 / 12.0), 1.0e-6);

    keys().setChannelPressure (64);
    EXPECT_NEAR (processor.voice->channelPressure.load(), (64.0 / 127.0) * (64.0 / 127.0), 1.0e-6);
    keys().setChannelPressure (127);
    EXPECT_EQ (processor.voice->channelPressure.load(), 1.0f);
}

TEST_F (KeyAssignment, SustainPedalHoldsTheNoteUntilItGoesUp)
{
    // One block is rendered after setting vco1mix so the change has passed through processBlock
    // before any note.
    setHost (ParameterIDs::vco1mix, 0.0f);
    render (1);
    processor.setSustainPedal (true);
    on (60);
    off (60);
    // With the pedal down, the key release does not end the note. Raising the pedal then releases
    // it.
    EXPECT_NE (processor.voice->currentNote, -1);

    processor.setSustainPedal (false);
    EXPECT_EQ (processor.voice->currentNote, -1);

    // A key still down when the pedal goes up sounds on.
    on (62);
    // Cycling the pedal while 62 is still down leaves 62 sounding.
    processor.setSustainPedal (true);
    processor.setSustainPedal (false);
    EXPECT_EQ (processor.voice->currentNote, 62);
}

TEST_F (KeyAssignment, NoteStartsAtItsOffsetAndTestNoteRunsOnTheAudioThread)
{
    setHost (ParameterIDs::vco1mix, 0.0f);
    render (2);

    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 69, 0.8f), 100);
    const auto withOffset = channel (render (1, midi));
    // The first sample above 1e-5 counts as the onset. It must lie at or after the event's offset
    // of 100 samples and before 196, where the 1 ms envelope wait is 48 samples.
    const auto audible = std::find_if (withOffset.begin(), withOffset.end(), [] (double x) { return std::abs (x) > 1.0e-5; });
    const auto onset = static_cast<size_t> (audible - withOffset.begin());
    EXPECT_GE (onset, 100u);
    EXPECT_LT (onset, 100u + 96u); // the envelope waits 1 ms, then rises

    processor.noteOff (69, 0);
    // Forty blocks, about 213 ms, let the released note's tail pass before the test note.
    render (40);

    // The test note is queued and only starts with the next block.
    processor.playTestNote (1.0f);
    // playTestNote only queues: nothing sounds until the next processBlock, which starts note 60.
    // Stopping it likewise takes effect one block later.
    EXPECT_EQ (sounding(), -1);
    render (1);
    EXPECT_EQ (sounding(), 60);
    processor.playTestNote (0.0f);
    render (1);
    EXPECT_EQ (sounding(), -1);
}

TEST_F (KeyAssignment, StandaloneChannelFilterDropsOtherChannels)
{
    WyxAudioProcessor standalone { true };
    standalone.prepareToPlay (rate, block);
    // Value 3 is stored as 2 once a block has run, and the changing flag is cleared in that same
    // block.
    standalone.setMidiChannel (3); // channel 2
    juce::AudioBuffer<float> buffer (2, block);
    juce::MidiBuffer none;
    standalone.processBlock (buffer, none);
    EXPECT_EQ (standalone.midiChannel.load(), 2);
    EXPECT_FALSE (standalone.midiChannelChanging.load());

    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, 0.8f), 0);
    standalone.processBlock (buffer, midi);
    // A note on channel 1 is dropped by the filter, while the same kind of event on channel 2
    // sounds.
    EXPECT_EQ (standalone.simpleVoice->soundingNote.pitch, -1);

    juce::MidiBuffer onChannel2;
    onChannel2.addEvent (juce::MidiMessage::noteOn (2, 62, 0.8f), 0);
    standalone.processBlock (buffer, onChannel2);
    EXPECT_EQ (standalone.simpleVoice->soundingNote.pitch, 62);
}

//==============================================================================
// The pitch a note glides from: the last note that sounded, never a note-off's number.
namespace
{
    using vym::test::HostSettings;
    using vym::test::Phrase;
    using vym::test::TimedEvent;

    constexpr int64_t secondNote = 57600;   // 1.2 s, after the first note's tail has ended
    constexpr int64_t phraseLength = 96000; // 2 s

    // Events are placed at sample times on channel 1, with key-ons at velocity 100.
    TimedEvent keyOn (int64_t t, int key) { return { t, juce::MidiMessage::noteOn (1, key, static_cast<juce::uint8> (100)) }; }
    TimedEvent keyOff (int64_t t, int key) { return { t, juce::MidiMessage::noteOff (1, key) }; }
    TimedEvent cc (int64_t t, int number, int value = 0) { return { t, juce::MidiMessage::controllerEvent (1, number, value) }; }

    // All runs use a short env1 decay and a half-second global glide on the steady saw settings.
    // The arpeggio variant also turns on arpState with sync rate 9.
    HostSettings gliding (bool arpeggio)
    {
        HostSettings more { { "env1decay", 0.05f }, { "portamentoGlobal", 0.5f } };

        if (arpeggio)
        {
            more.push_back ({ "arpState", 1.0f });
            more.push_back ({ "arpSyncRate", 9.0f });
        }

        return vym::test::steadySaw (more);
    }

    /** VCO3's frequency over [from, to) seconds of the render. */
    double frequencyBetween (const vym::test::Signal& out, double from, double to)
    {
        // For example, [1.23, 1.33) s covers samples 59040 to 63840.
        const vym::test::Signal part (out.begin() + static_cast<std::ptrdiff_t> (from * rate),
                                      out.begin() + static_cast<std::ptrdiff_t> (to * rate));
        return vym::test::crossingFrequency (part, rate);
    }

    /** How far (in semitones) the start of the note at secondNote lies from where it settles. */
    double startOffsetOfTheSecondNote (const HostSettings& settings, const Phrase& phrase)
    {
        // The start window begins 30 ms after the second note at 1.2 s, and the settled window
        // lies late in the 2 s render. The result is 12·log2(start/settled): a start frequency
        // twice the settled one gives 12 semitones.
        auto p = vym::test::makeSettledProcessor (settings);
        const auto out = vym::test::renderPhrase (*p, phrase, block, phraseLength);
        const double start = frequencyBetween (out, 1.23, 1.33);
        const double settled = frequencyBetween (out, 1.8, 1.95);
        return 12.0 * std::log2 (start / settled);
    }
}

// Every extra event falls in the first note's tail. Sample 10080 is 0.21 s, 10 ms after the
// key-off at 9600. Controller 123 is All Notes Off, 121 is Reset All Controllers, and 64 at 127
// then 0 is a 10 ms sustain tap. Key 72 is a note-off for a key never pressed.
TEST (NotePitch, ReleasingWhatIsReleasedChangesNothingAndTheNextNoteGlidesFromTheLastThatSounded)
{
    // C3 up at 0.2 s; 10 ms into its tail something releases again; C3 again at 1.2 s, after the tail
    // has ended, with a glide of half a second: it glides from C3 to C3, that is, not at all.
    const struct
    {
        const char* name;
        bool arpeggio;
        Phrase again;
    } cases[] = {
        { "All Notes Off after the key went up", true, { cc (10080, 123) } },
        { "All Notes Off twice", true, { cc (9000, 123), cc (10080, 123) } },
        { "Reset All Controllers in the tail", true, { cc (10080, 121) } },
        { "a pedal tap in the tail", true, { cc (10080, 64, 127), cc (10560, 64, 0) } },
        { "a stray note-off in the tail", true, { keyOff (10080, 72) } },
        { "a stray note-off, arpeggiator off", false, { keyOff (10080, 72) } },
        { "a pedal tap, arpeggiator off", false, { cc (10080, 64, 127), cc (10560, 64, 0) } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Each case's events are appended after the three base events, so the phrase is not in
        // time order.
        Phrase phrase { keyOn (0, 48), keyOff (9600, 48), keyOn (secondNote, 48) };
        phrase.insert (phrase.end(), c.again.begin(), c.again.end());
        EXPECT_NEAR (startOffsetOfTheSecondNote (gliding (c.arpeggio), phrase), 0.0, 0.1);
    }
}

TEST (NotePitch, TheFirstNoteAfterTheInstrumentIsMadeOrResetStartsAtItsOwnPitch)
{
    const struct
    {
        const char* name;
        Phrase before;
    } cases[] = {
        { "a new instrument", {} },
        { "after All Sound Off", { keyOn (0, 72), keyOff (9600, 72), cc (10080, 120) } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        Phrase phrase = c.before;
        phrase.push_back (keyOn (secondNote, 48));
        EXPECT_NEAR (startOffsetOfTheSecondNote (gliding (false), phrase), 0.0, 0.1);
    }

    // A note that sounded is where the next one glides from.
    const double fromC5 = startOffsetOfTheSecondNote (gliding (false), { keyOn (0, 72), keyOff (9600, 72), keyOn (secondNote, 48) });
    // Starting two octaves below a note that did sound, the glide is still more than 3 semitones
    // above its target 30 ms in.
    EXPECT_GT (fromC5, 3.0);
}
