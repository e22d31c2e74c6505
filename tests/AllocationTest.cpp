// The audio callback allocates nothing: the processor is played with everything a host and a
// keyboard send while the test's thread counts its allocations.

#include "AllocationCounter.h"

#include "core/WyxAudioProcessor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <random>
#include <vector>


namespace
{
    // Every processor in the file is prepared at this rate and block size, and MovingTransport
    // moves its time by blockSize per block.
    constexpr double rate = 48000.0;
    constexpr int blockSize = 128;

    /** A running host transport that moves its tempo, stops now and then and jumps back. */
    struct MovingTransport : juce::AudioPlayHead
    {
        // Hands the processor a copy of info, so what it reads is the state left by the last
        // advance.
        juce::Optional<PositionInfo> getPosition() const override { return info; }

        // Called once per block with the block index. Block 30 gives 97.5 BPM (30 % 50 is not
        // under 25), block 65 stops the transport (65 % 70 is 65), block 90 jumps back to time 0,
        // and time 48000 gives ppq 2.0.
        void advance (int block)
        {
            info.setBpm (block % 50 < 25 ? 120.0 : 97.5);
            info.setIsPlaying (block % 70 < 60);
            // Dereferences the optional time, which SetUp gives a value before the first advance;
            // block 0 takes the 0 branch in any case.
            const int64_t time = block % 90 == 0 ? 0 : *info.getTimeInSamples() + blockSize;
            info.setTimeInSamples (time);
            info.setPpqPosition (static_cast<double> (time) / rate * 2.0);
        }

        PositionInfo info;
    };

    // Each test gets its own processor at 48 kHz with 128-sample blocks, the moving transport as
    // its play head and an editor reported open.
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

        // Members are destroyed in reverse order, transport before processor, so the play head
        // pointer is cleared before the transport goes.
        void TearDown() override { processor.setPlayHead (nullptr); }

        /** Plays one block and returns the allocator calls it made. */
        int64_t play (int block, juce::MidiBuffer& midi)
        {
            // The transport moves outside the counting scope, so only what processBlock does on
            // this thread is counted.
            transport.advance (block);
            const vym::test::ScopedAllocationCount allocations;
            processor.processBlock (buffer, midi);
            return static_cast<int64_t> (allocations.count());
        }

        // Takes a value in the parameter's own units and converts it to the 0 to 1 range the host
        // call expects; id must name a parameter of the tree.
        void setPlain (const char* id, float plain)
        {
            auto* p = processor.parameters.getParameter (id);
            p->setValueNotifyingHost (p->convertTo0to1 (plain));
        }

        /** A few keys, controllers, bends and pressures at random offsets. */
        void addPlaying (juce::MidiBuffer& midi)
        {
            // kind picks one of ten outcomes: three note-ons, two note-offs, and one each of pitch
            // wheel, channel pressure, sustain pedal, another controller and key pressure.
            std::uniform_int_distribution<int> value (0, 127), offset (0, blockSize - 1), kind (0, 9);

            for (int event = 0; event < 6; ++event)
            {
                // v serves as velocity or value; 1 + v % 127 keeps a note-on's velocity within 1
                // to 127, so none arrives with velocity 0 (v of 127 gives 1).
                const auto v = static_cast<juce::uint8> (value (random));
                const int at = offset (random);

                switch (kind (random))
                {
                    case 0: case 1: case 2: midi.addEvent (juce::MidiMessage::noteOn (1, value (random), static_cast<juce::uint8> (1 + v % 127)), at); break;
                    case 3: case 4:         midi.addEvent (juce::MidiMessage::noteOff (1, value (random)), at); break;
                    // value * 128 + v covers the whole 14-bit wheel range, from 0 up to 127 * 128
                    // + 127 = 16383.
                    case 5:                 midi.addEvent (juce::MidiMessage::pitchWheel (1, value (random) * 128 + v), at); break;
                    case 6:                 midi.addEvent (juce::MidiMessage::channelPressureChange (1, v), at); break;
                    // Controller 64 is the sustain pedal in MIDI, so the pedal goes down and up at
                    // random.
                    case 7:                 midi.addEvent (juce::MidiMessage::controllerEvent (1, 64, v), at); break;
                    // The % 120 keeps the number below the channel mode messages, 120 to 127.
                    case 8:                 midi.addEvent (juce::MidiMessage::controllerEvent (1, value (random) % 120, v), at); break;
                    default:                midi.addEvent (juce::MidiMessage::aftertouchChange (1, value (random), v), at); break;
                }
            }
        }

        WyxAudioProcessor processor { false };
        MovingTransport transport;
        juce::AudioBuffer<float> buffer { 2, blockSize };
        // A fixed seed makes every run send the same events.
        std::mt19937 random { 20261213 };
    };
}

TEST_F (AudioThreadAllocations, NotesControllersBendAndPressureInEveryArpeggiatorStateAllocateNothing)
{
    // Summed over all blocks, so an allocation in any single block fails the check at the end.
    int64_t calls = 0;

    for (int block = 0; block < 2400; ++block)
    {
        // Every arpeggiator state and mode, Mono and Legato, all three priorities.
        if (block % 100 == 0)
        {
            // Each setting follows from the block index: at block 700, arpState is 3, arpMode 1,
            // arpOctaves -3, controlMode 1 and assignmentMode 2.
            setPlain ("arpState", static_cast<float> ((block / 100) % 4));
            setPlain ("arpMode", static_cast<float> ((block / 400) % 8));
            setPlain ("arpOctaves", static_cast<float> ((block / 100) % 7 - 3));
            setPlain ("controlMode", static_cast<float> ((block / 200) % 2));
            setPlain ("assignmentMode", static_cast<float> ((block / 300) % 3));
        }

        // Built and filled before play opens its counter, so filling the buffer is not counted.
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

    // Block 0 sets every parameter to 0, block 10 to 1, block 20 to 0 again; all other blocks draw
    // uniform values.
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
        // The SysEx body grows by one byte per block, from 1 byte at block 0 to 200 at block 199,
        // and its offset walks through the block.
        std::vector<juce::uint8> sysex (static_cast<size_t> (1 + block % 300), 0x11);
        midi.addEvent (juce::MidiMessage::createSysExMessage (sysex.data(), static_cast<int> (sysex.size())), block % blockSize);
        // Clock, song position and start sit at the fixed offsets 3, 5 and 7 in every block.
        midi.addEvent (juce::MidiMessage::midiClock(), 3);
        midi.addEvent (juce::MidiMessage::songPositionPointer (block), 5);
        midi.addEvent (juce::MidiMessage::midiStart(), 7);

        // Every 20th block starts a note that is never released, so a note sounds while the system
        // messages arrive.
        if (block % 20 == 0)
            midi.addEvent (juce::MidiMessage::noteOn (1, 60 + block % 12, static_cast<juce::uint8> (100)), 9);

        calls += play (block, midi);
    }

    EXPECT_EQ (calls, 0);
}

//==============================================================================
// The states the editor and the keyboard put the engine in, one per case: each is driven
// through the audio callback without an allocation, and each case checks that the callback
// did what the state asks, so that a state that is skipped cannot pass for one that is free.
namespace
{
    /** A learnable control of an open editor, as the controller map sees it. */
    struct LearnTarget final : MidiLearnControl
    {
        // Always names the cutoff parameter as its learn target; showLearntController only records
        // the number it is given.
        juce::String getLearnParameterID() const override { return "vcfcutoff"; }
        void showLearntController (int number) override { shown = number; }
        bool isLearnTargetMarked() const override { return true; }
        void setLearnTargetMarked (bool) override {}

        // Stays -1 until a controller number is shown.
        int shown = -1;
    };

    /** A processor of its own, played block by block; counts allocations and keeps the output peak. */
    struct StateRig
    {
        StateRig()
        {
            processor.setRateAndBufferSizeDetails (rate, blockSize);
            processor.prepareToPlay (rate, blockSize);
            processor.editorOpen = true;
            // VCO1's saw: without its start-up patch the instrument stands at the layout's
            // defaults, which are silent.
            parameter ("vco1mix").setValueNotifyingHost (0.0f);
            juce::MidiBuffer none;
            play (none);   // the parameters' first values
            // The counters are reset after that block, so its allocations and its output count for
            // no case.
            allocations = 0;
            peak = 0.0f;
        }

        void play (juce::MidiBuffer& midi)
        {
            // Cleared each block so the peak measures only what this block wrote.
            buffer.clear();
            {
                // The counter's scope closes before the magnitude is read, so the measuring is not
                // counted.
                const vym::test::ScopedAllocationCount counter;
                processor.processBlock (buffer, midi);
                allocations += static_cast<int64_t> (counter.count());
            }
            // getMagnitude over the whole block gives the largest absolute sample across both
            // channels.
            lastPeak = buffer.getMagnitude (0, blockSize);
            peak = std::max (peak, lastPeak);
        }

        /** Plays blocks, each with the MIDI the case gives it. */
        void play (int blocks, const std::function<void (juce::MidiBuffer&, int)>& midiOfBlock)
        {
            for (int block = 0; block < blocks; ++block)
            {
                juce::MidiBuffer midi;

                // An empty function gives blocks with no MIDI.
                if (midiOfBlock)
                    midiOfBlock (midi, block);

                play (midi);
            }
        }

        juce::RangedAudioParameter& parameter (const char* id) { return *processor.parameters.getParameter (id); }

        WyxAudioProcessor processor { false };
        juce::AudioBuffer<float> buffer { 2, blockSize };
        int64_t allocations = 0;
        // peak is the largest since construction; lastPeak belongs to the latest block alone.
        float peak = 0.0f;
        float lastPeak = 0.0f;
    };

    void noteOnAndOff (juce::MidiBuffer& midi, int block)
    {
        // Note on at sample 10 and off at 90 of the same block, its pitch cycling from 60 to 71
        // with the block index.
        midi.addEvent (juce::MidiMessage::noteOn (1, 60 + block % 12, static_cast<juce::uint8> (100)), 10);
        midi.addEvent (juce::MidiMessage::noteOff (1, 60 + block % 12), 90);
    }

    bool pumpUntil (const std::function<bool()>& done)
    {
        // Runs the message loop in slices of up to 5 ms, at most 200 times, until done is true,
        // and returns done's last answer.
        for (int i = 0; i < 200 && ! done(); ++i)
            juce::MessageManager::getInstance()->runDispatchLoopUntil (5);

        return done();
    }
}

TEST (AudioThreadStates, EachStateIsHandledWithoutAllocating)
{
    // Each note takes eight blocks, so six notes take 48.
    constexpr int recordedNotes = 6;

    {
        SCOPED_TRACE ("learn mode: a controller is learnt, not applied");
        StateRig rig;
        LearnTarget control;
        auto& cutoff = rig.parameter ("vcfcutoff");
        rig.processor.setMidiLearnTarget (&cutoff, &control);
        rig.processor.midiCCHandler.assignLearnedController (22);   // bound before learn mode
        // Read before learn mode, so the check after the blocks shows that CC 22, bound to cutoff,
        // changed nothing while learning.
        const float before = cutoff.getValue();
        rig.processor.setMidiLearnMode (true);
        // Per block, CC 22 falls from 127, CC 23 rises by 5 and a note plays; the checks expect
        // cutoff unchanged and CC 23 learnt for it.
        rig.play (20, [] (juce::MidiBuffer& midi, int block) {
            midi.addEvent (juce::MidiMessage::controllerEvent (1, 22, 127 - block), 5);
            midi.addEvent (juce::MidiMessage::controllerEvent (1, 23, block * 5), 7);
            noteOnAndOff (midi, block);
        });

        EXPECT_EQ (rig.allocations, 0);
        EXPECT_EQ (cutoff.getValue(), before);
        // pumpUntil gives the learnt binding up to 200 message-loop runs to show up.
        EXPECT_TRUE (pumpUntil ([&] { return rig.processor.midiCCHandler.getControllerFor ("vcfcutoff") == 23; }));
        rig.processor.setMidiLearnMode (false);
        rig.processor.midiCCHandler.clearAllMappings();
    }
    {
        SCOPED_TRACE ("step recording: every played note is a step");
        StateRig rig;
        // Arms recording of sequence 0, the value 1 the sequence tests' rec also passes to switch
        // REC on.
        rig.processor.selectArpSequence (0, 1, false, false);
        rig.play (8 * recordedNotes, [] (juce::MidiBuffer& midi, int block) {
            // A note every eight blocks, released six blocks later at the same pitch: block 14
            // releases 60 + 8 % 12 = 68, the note block 8 played.
            if (block % 8 == 0)
                midi.addEvent (juce::MidiMessage::noteOn (1, 60 + block % 12, static_cast<juce::uint8> (100)), 10);
            else if (block % 8 == 6)
                midi.addEvent (juce::MidiMessage::noteOff (1, 60 + (block - 6) % 12), 10);
        });

        EXPECT_EQ (rig.allocations, 0);
        // Hands the recorded steps over to the store before its size is read.
        rig.processor.deliverArpReports();
        EXPECT_EQ (rig.processor.sequenceStore.getSteps (0).size(), static_cast<size_t> (recordedNotes));
        EXPECT_GT (rig.peak, 0.01f);   // heard as it is played
    }
    {
        SCOPED_TRACE ("the editor's test note sounds");
        StateRig rig;
        rig.processor.playTestNote (1.0f);
        rig.play (40, {});

        EXPECT_EQ (rig.allocations, 0);
        EXPECT_EQ (rig.processor.simpleVoice->soundingNote.pitch, 60);
        EXPECT_GT (rig.peak, 0.01f);
    }
    {
        SCOPED_TRACE ("a loaded sequence reaches the arpeggiator");
        StateRig rig;
        auto& mode = rig.parameter ("arpMode");
        // Set through the parameter, so the arpeggiator takes the mode within the blocks played.
        mode.setValueNotifyingHost (mode.convertTo0to1 (static_cast<float> (ZDJuce_Arpeggiator::sequence2)));
        // Index 1 is the second sequence slot, the one loadSequences (1, ...) fills.
        ArpSequence loaded (1);
        // Five steps with a rest and a tie among them; the snapshot must hold all five.
        const std::vector<ArpStep> steps { { 0, 100, 1, 0, ArpStep::note }, ArpSequence::restStep(),
                                           { 7, 90, 1, 0, ArpStep::note }, ArpSequence::tieStep(), { 12, 80, 1, 0, ArpStep::note } };
        loaded.setSteps (steps.data(), static_cast<int32_t> (steps.size()));
        rig.processor.sequenceStore.loadSequences (1, *loaded.toXml());
        rig.play (4, noteOnAndOff);

        EXPECT_EQ (rig.allocations, 0);
        ZDJuce_Arpeggiator::SequenceSnapshot snapshot;
        ASSERT_TRUE (rig.processor.arpeggiator.takeSequenceSnapshot (1, snapshot));
        EXPECT_EQ (snapshot.count, static_cast<int32_t> (steps.size()));
        EXPECT_EQ (rig.processor.arpeggiator.mode, ZDJuce_Arpeggiator::sequence2);
    }
    {
        SCOPED_TRACE ("a MIDI channel change is taken and silences the held note");
        StateRig rig;
        juce::MidiBuffer held;
        held.addEvent (juce::MidiMessage::noteOn (1, 64, static_cast<juce::uint8> (100)), 0);
        // One block starts the note at sample 0 and three empty ones let it sound, so lastPeak is
        // the held note's level.
        rig.play (held);
        rig.play (3, {});
        const float sounding = rig.lastPeak;
        ASSERT_GT (sounding, 0.01f);
        rig.processor.setMidiChannel (4);   // channel 3
        rig.play (4, {});

        EXPECT_EQ (rig.allocations, 0);
        EXPECT_EQ (rig.processor.midiChannel.load(), 3);
        // The changing flag is down again once the four blocks have run.
        EXPECT_FALSE (rig.processor.midiChannelChanging.load());
        EXPECT_TRUE (rig.processor.heldNotes.empty());
        EXPECT_LT (rig.lastPeak, 0.1f * sounding) << sounding;   // what is left is the effects' tail
    }
    {
        SCOPED_TRACE ("pitch bend moves the pitch");
        StateRig rig;
        rig.play (10, [] (juce::MidiBuffer& midi, int block) {
            if (block == 0)
                midi.addEvent (juce::MidiMessage::noteOn (1, 57, static_cast<juce::uint8> (100)), 0);
            // The full upward bend, 16383, is sent in every block after the note starts.
            midi.addEvent (juce::MidiMessage::pitchWheel (1, 16383), 20);
        });

        EXPECT_EQ (rig.allocations, 0);
        // Full bend over the default range of two semitones.
        EXPECT_NEAR (rig.processor.voice->pitchWheelRatio, std::pow (2.0, 2.0 / 12.0), 1.0e-3);
    }
    {
        SCOPED_TRACE ("channel pressure reaches the voice");
        StateRig rig;
        rig.play (10, [] (juce::MidiBuffer& midi, int block) {
            if (block == 0)
                midi.addEvent (juce::MidiMessage::noteOn (1, 57, static_cast<juce::uint8> (100)), 0);
            // Pressure 127, the top value, is expected to read as 1.0.
            midi.addEvent (juce::MidiMessage::channelPressureChange (1, 127), 20);
        });

        EXPECT_EQ (rig.allocations, 0);
        EXPECT_FLOAT_EQ (rig.processor.voice->channelPressure.load(), 1.0f);
    }
}
