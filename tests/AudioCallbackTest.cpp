// The processor's real-time frame: parameter queue, play head, buses and output.

#include "core/ParameterIDs.h"
#include "core/WyxAudioProcessor.h"
#include "engine/Rand15.h"

#include "AudioMeasure.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <utility>
#include <vector>

namespace
{
    /** A play head whose fields a test sets; fields left empty are "not provided", and without
        answers no position at all is. */
    struct FakePlayHead : juce::AudioPlayHead
    {
        juce::Optional<PositionInfo> getPosition() const override
        {
            return answers ? juce::makeOptional (info) : juce::nullopt;
        }

        PositionInfo info;
        bool answers = true;
    };

    // Every fixture and helper prepares at this rate and block size, and several expectations are
    // derived from them: the 4800 + 256 sample count, the 32-sample control tick and the 48-sample
    // onset window (1 ms).
    constexpr double testRate = 48000.0;
    constexpr int blockSize = 256;

    // Fixture holding one processor prepared at testRate and blockSize, plus a buffer and a MIDI
    // buffer that are reused for every block. runBlock leaves midi as it is, so a test clears it
    // itself once an event has been sent.
    struct AudioCallback : testing::Test
    {
        void SetUp() override
        {
            // Both calls take the same rate and size, so the processor's stored details agree with
            // what prepareToPlay received.
            processor.setRateAndBufferSizeDetails (testRate, blockSize);
            processor.prepareToPlay (testRate, blockSize);
        }

        void runBlock (int channels = 2, int samples = blockSize)
        {
            // Keeps no content, clears nothing and reuses memory where it can. Channels or samples
            // may be 0, which the empty-block test uses.
            buffer.setSize (channels, samples, false, false, true);
            processor.processBlock (buffer, midi);
        }

        void setHostValue (const juce::String& id, float plain)
        {
            auto* p = processor.parameters.getParameter (id);
            // The plain value is mapped into the parameter's normalised 0..1 range and set as a
            // host change, notifying the parameter's listeners.
            p->setValueNotifyingHost (p->convertTo0to1 (plain));
        }

        // Built with false. The Processor test shows that true adds a "bpm" parameter (92 instead
        // of 91).
        WyxAudioProcessor processor { false };
        juce::AudioBuffer<float> buffer;
        juce::MidiBuffer midi;
    };
}

// With no play head ever set, one block leaves the defaults: 120 BPM, position 0, stopped and
// sample 0.
TEST_F (AudioCallback, WithoutPlayHeadRunsAtDefaultTempoStopped)
{
    runBlock();
    EXPECT_EQ (processor.hostBpm, 120.0);
    EXPECT_EQ (processor.hostPpqPosition, 0.0);
    EXPECT_FALSE (processor.hostWasPlaying);
    EXPECT_EQ (processor.hostSamplePosition, 0);
}

// The first block stores 90. Each of 0, a negative value, NaN and infinity is then offered in
// turn, and each must leave 90 in place.
TEST_F (AudioCallback, UnusableHostTempoKeepsTheLastValidOne)
{
    FakePlayHead head;
    processor.setPlayHead (&head);

    head.info.setBpm (90.0);
    runBlock();
    EXPECT_EQ (processor.hostBpm, 90.0);

    for (double bad : { 0.0, -30.0, std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity() })
    {
        head.info.setBpm (bad);
        runBlock();
        EXPECT_EQ (processor.hostBpm, 90.0) << "tempo " << bad;
    }

    // A host that gives a position without a tempo, or no position at all, leaves the tempo too.
    head.info.setBpm (juce::nullopt);
    runBlock();
    EXPECT_EQ (processor.hostBpm, 90.0) << "no tempo";
    head.answers = false;
    runBlock();
    EXPECT_EQ (processor.hostBpm, 90.0) << "no position";
    // Detached before head goes out of scope, so the fixture's processor is left holding no
    // pointer to the local.
    processor.setPlayHead (nullptr);
}

// The host starts playing at sample 4800, ppq 0.5. The test then sends one block without position
// and one block with the host stopped.
TEST_F (AudioCallback, TransportStartFollowsHostPositionAndStopResetsIt)
{
    FakePlayHead head;
    processor.setPlayHead (&head);
    head.info.setIsPlaying (true);
    head.info.setTimeInSamples (4800);
    head.info.setPpqPosition (0.5);

    runBlock();
    EXPECT_TRUE (processor.hostWasPlaying);
    EXPECT_EQ (processor.hostSamplePosition, 4800);
    EXPECT_EQ (processor.hostPpqPosition, 0.5);

    // A block without time information: the transport plays on, its count running on.
    head.answers = false;
    runBlock();
    EXPECT_TRUE (processor.hostWasPlaying);
    // Without a position the count moves on by one block: 4800 + 256 = 5056. The ppq position
    // stays at 0.5.
    EXPECT_EQ (processor.hostSamplePosition, 4800 + blockSize);
    EXPECT_EQ (processor.hostPpqPosition, 0.5);
    head.answers = true;

    head.info.setIsPlaying (false);
    runBlock();
    EXPECT_FALSE (processor.hostWasPlaying);
    // A stopped transport puts the sample position back to 0, not just the playing flag.
    EXPECT_EQ (processor.hostSamplePosition, 0);
    processor.setPlayHead (nullptr);
}

TEST_F (AudioCallback, AcceptsMonoAndStereoOnly)
{
    // Builds a layout with this single output bus and no input buses, so only the output set
    // decides the answer.
    const auto layoutWith = [] (const juce::AudioChannelSet& set) {
        juce::AudioProcessor::BusesLayout layout;
        layout.outputBuses.add (set);
        return layout;
    };

    EXPECT_TRUE (processor.isBusesLayoutSupported (layoutWith (juce::AudioChannelSet::mono())));
    EXPECT_TRUE (processor.isBusesLayoutSupported (layoutWith (juce::AudioChannelSet::stereo())));
    EXPECT_FALSE (processor.isBusesLayoutSupported (layoutWith (juce::AudioChannelSet::create5point1())));
    EXPECT_FALSE (processor.isBusesLayoutSupported (layoutWith (juce::AudioChannelSet::disabled())));
}

namespace
{
    constexpr float chainMaster = 0.8f;
    constexpr int chainBlocks = 40;  // about 0.2 s: the echoes and the reverb join the note
    constexpr int settleBlocks = 60; // longer than any parameter ramp

    /** A processor playing a loud saw through delay and reverb at master volume 0.8, with every
        ramp settled by blocks without channels (which render nothing). The saw is VCO3's, which
        has no drift; the shared random generator is seeded before construction and before
        playing, so that processors made alike play alike. */
    std::unique_ptr<WyxAudioProcessor> makeChainProcessor()
    {
        // Seeding here comes before the processor's construction, which the doc comment above
        // requires for processors made alike to play alike.
        Rand15::shared().seed (91);
        auto p = std::make_unique<WyxAudioProcessor> (false);
        p->setRateAndBufferSizeDetails (testRate, blockSize);
        p->prepareToPlay (testRate, blockSize);

        // Plain values, converted per parameter below. The two differing delay times give the left
        // and right channels different echoes, which the reference test checks.
        const std::pair<const char*, float> settings[] = {
            { "vco1mix", 0.5f }, { "vco2mix", 0.5f }, { "VCO3MX", 0.0f }, { "VCO3WAVEOUT", 0.0f },
            { "vymOnly", 1.0f }, { "vcfcutoff", 0.8f }, { "vcfresonance", 0.5f },
            { "delayMix", 0.6f }, { "delayFeedback", 0.5f }, { "delaySyncToggle", 0.0f },
            { "delayTimeLeft", 0.013f }, { "delayTimeRight", 0.029f },
            { "reverbSize", 1.0f }, { "reverbDecay", 0.6f }, { "reverbLevel", 0.5f }, { "masterVolume", chainMaster },
        };

        for (const auto& [id, plain] : settings)
        {
            auto* parameter = p->parameters.getParameter (id);
            parameter->setValueNotifyingHost (parameter->convertTo0to1 (plain));
        }

        juce::AudioBuffer<float> noChannels (0, blockSize);
        juce::MidiBuffer none;

        // 60 blocks × 256 = 15360 samples, 0.32 s at 48 kHz.
        for (int block = 0; block < settleBlocks; ++block)
            p->processBlock (noChannels, none);

        Rand15::shared().seed (92);
        return p;
    }

    juce::MidiBuffer chainMidi (int block)
    {
        juce::MidiBuffer midi;

        // Note 45 at full velocity starts at block 0. Its note-off comes at block 20, sample 5120,
        // so the second half carries the release and the echoes.
        if (block == 0)
            midi.addEvent (juce::MidiMessage::noteOn (1, 45, static_cast<juce::uint8> (127)), 0);
        else if (block == chainBlocks / 2)
            midi.addEvent (juce::MidiMessage::noteOff (1, 45), 0);

        return midi;
    }

    /** The processor's output for the phrase, channel by channel. */
    std::vector<vym::test::Signal> renderChain (int channels)
    {
        // Each call builds a fresh processor with the same seeds and settings, so this output and
        // referenceChain start from the same state.
        auto p = makeChainProcessor();
        std::vector<vym::test::Signal> out (static_cast<size_t> (channels));
        // The buffer is reused without clearing, and each block's 256 samples per channel are
        // appended to that channel's signal.
        juce::AudioBuffer<float> buffer (channels, blockSize);

        for (int block = 0; block < chainBlocks; ++block)
        {
            auto midi = chainMidi (block);
            p->processBlock (buffer, midi);

            for (int ch = 0; ch < channels; ++ch)
                out[static_cast<size_t> (ch)].insert (out[static_cast<size_t> (ch)].end(), buffer.getReadPointer (ch),
                                                      buffer.getReadPointer (ch) + blockSize);
        }

        return out;
    }

    /** The same phrase through the processor's own stages, taken one by one in the order of
        the chain: voice, gain 0.4, delay, reverb, low-cut, saturator, master volume. */
    std::vector<vym::test::Signal> referenceChain()
    {
        auto p = makeChainProcessor();
        std::vector<vym::test::Signal> out (2);
        juce::AudioBuffer<float> noChannels (0, blockSize);

        for (int block = 0; block < chainBlocks; ++block)
        {
            auto midi = chainMidi (block);
            // With no channels, the block delivers its MIDI and parameters but writes no audio.
            // The loop below then renders the block's samples by hand.
            p->processBlock (noChannels, midi);
            // Denormals are flushed to zero while the hand-run stages process this block.
            const juce::ScopedNoDenormals noDenormals;

            for (int i = 0; i < blockSize; ++i)
            {
                p->noise->generateNoise();
                // Both channels start from WyxAudioProcessor::chainFloor rather than 0, and a
                // released voice leaves them at that value.
                double left = WyxAudioProcessor::chainFloor, right = WyxAudioProcessor::chainFloor;

                if (! p->engineObjects.front()->isReleased())
                    p->engineObjects.front()->process (&left, &right);

                // The fixed gain of 0.4 from the test's name, applied before the delay.
                left *= 0.4;
                right *= 0.4;
                p->delayLeft.processSample (left, left);
                p->delayRight.processSample (right, right);
                // The reverb works on both channels together in place. The low-cut filters that
                // follow return their result per channel.
                p->reverb.processSample (left, right);
                left = p->lowCutLeft.processSample (left);
                right = p->lowCutRight.processSample (right);
                p->saturator.processSample (left, right);
                // Master volume is applied last, after the saturator, by plain multiplication.
                out[0].push_back (left * chainMaster);
                out[1].push_back (right * chainMaster);
            }
        }

        return out;
    }

    // Only the shorter length is compared. The result is 0 if either signal is empty.
    double largestDifference (const vym::test::Signal& a, const vym::test::Signal& b)
    {
        double largest = 0.0;

        for (size_t i = 0; i < std::min (a.size(), b.size()); ++i)
            largest = std::max (largest, std::abs (a[i] - b[i]));

        return largest;
    }
}

// The stereo render must match the hand-run chain within 1e-6 per channel. The mono render must
// match the sample-wise sum of the two reference channels.
TEST (OutputChain, StagesRunInOrderWithFixedGainAndMasterVolumeOnTheOutput)
{
    const auto reference = referenceChain();
    const auto stereo = renderChain (2);
    const auto mono = renderChain (1);

    // The phrase is loud enough for the saturator to bend it and long enough for echoes.
    ASSERT_GT (vym::test::rms (reference[0]), 0.05);
    // A peak above 0.25 shows the phrase is loud enough for the saturator to act.
    ASSERT_GT (*std::max_element (reference[0].begin(), reference[0].end()), 0.25);
    ASSERT_GT (largestDifference (reference[0], reference[1]), 0.05) << "the two delay times differ";

    EXPECT_LT (largestDifference (stereo[0], reference[0]), 1.0e-6);
    EXPECT_LT (largestDifference (stereo[1], reference[1]), 1.0e-6);

    vym::test::Signal sum (reference[0].size());
    for (size_t i = 0; i < sum.size(); ++i)
        sum[i] = reference[0][i] + reference[1][i];

    ASSERT_EQ (mono.size(), 1u);
    // The tolerance is twice the stereo one, since the mono sample is compared with a sum of two
    // channels.
    EXPECT_LT (largestDifference (mono[0], sum), 2.0e-6) << "a mono output receives left + right";
}

// With vco1mix at 0, a note sent in a block with no channels is taken. A block with zero samples
// then stays empty, and the first full block starts the note from its beginning.
TEST_F (AudioCallback, BlocksWithoutChannelsOrSamplesTakeMidiAndParametersButRenderNothing)
{
    setHostValue (ParameterIDs::vco1mix, 0.0f);
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, 0.8f), 0);
    runBlock (0, blockSize);
    // The note is recorded even though nothing was rendered.
    EXPECT_EQ (processor.simpleVoice->soundingNote.pitch, 60);

    midi.clear();
    runBlock (2, 0);
    EXPECT_EQ (buffer.getNumSamples(), 0);

    // The note taken without channels starts with the first block that has them.
    runBlock (2, blockSize);
    const vym::test::Signal left (buffer.getReadPointer (0), buffer.getReadPointer (0) + blockSize);
    // Samples 128 to 255 of the first rendered block must carry sound.
    EXPECT_GT (vym::test::rms (left, blockSize / 2), 1.0e-3);
    // The first 48 samples, 1 ms at 48 kHz, stay almost silent, because the envelope begins in
    // this block and not in the channel-less one.
    EXPECT_LT (vym::test::rms (left, 0, 48), 1.0e-4) << "the envelope starts only now";
}

// masterVolume is forced to 0 before the first block. After that block it holds the parameter's
// value, 0.5, at once rather than ramping toward it.
TEST_F (AudioCallback, MasterVolumeAppliesOnFirstBlockAndRampsTwoStepsPerControlTick)
{
    processor.masterVolume = 0.0f;
    runBlock();
    EXPECT_FLOAT_EQ (processor.masterVolume, 0.5f);

    // Blocks of one control tick each (32 samples at 48 kHz): the change acts at the first
    // one's start, every further tick takes two steps of the 48.
    constexpr int tick = 32;
    setHostValue (ParameterIDs::masterVolume, 1.0f);
    // 23 blocks × 2 steps = 46 of the 48 steps, so the volume is still short of 1.
    for (int block = 0; block < 23; ++block)
        runBlock (2, tick);
    EXPECT_LT (processor.masterVolume, 1.0f);

    // The 24th block completes 48 steps. The stepped float lands within 1e-5 of the target.
    runBlock (2, tick);
    EXPECT_NEAR (processor.masterVolume, 1.0f, 1.0e-5f);
    runBlock (2, tick);
    // One further block leaves it at exactly 1.
    EXPECT_EQ (processor.masterVolume, 1.0f);
}

TEST (Processor, FrameworkAnswersAndStandaloneSeam)
{
    WyxAudioProcessor plugin { false };
    EXPECT_EQ (plugin.getName(), "VYM");
    EXPECT_EQ (plugin.getNumPrograms(), 1);
    EXPECT_EQ (plugin.getProgramName (5), "");
    EXPECT_TRUE (plugin.acceptsMidi());
    EXPECT_FALSE (plugin.producesMidi());
    EXPECT_EQ (plugin.getTailLengthSeconds(), 0.0);
    // 91 parameters for the plugin. The standalone build below has 92, the extra one being "bpm".
    EXPECT_EQ (plugin.getParameters().size(), 91);
    EXPECT_TRUE (plugin.awaitingHostState);
    EXPECT_EQ (plugin.noteLampFifo.getNumItems(), 0);
    EXPECT_EQ (plugin.getTotalNumOutputChannels(), 2);
    EXPECT_EQ (plugin.getTotalNumInputChannels(), 0);

    WyxAudioProcessor standalone { true };
    EXPECT_EQ (standalone.getParameters().size(), 92);
    EXPECT_NE (standalone.parameters.getParameter ("bpm"), nullptr);

    juce::MemoryBlock chunk;
    standalone.getStateInformation (chunk);
    // The standalone processor saves an empty state.
    EXPECT_EQ (chunk.getSize(), 0u);
}

TEST (Processor, NoteLampIsQueuedOnlyWhileAnEditorIsOpen)
{
    WyxAudioProcessor processor { false };
    processor.prepareToPlay (testRate, blockSize);
    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, 0.8f), 0);
    // The note is queued only while editorOpen is set. The second block reuses the same note-on
    // with the editor marked open.
    processor.processBlock (buffer, midi);
    EXPECT_EQ (processor.noteLampFifo.getNumItems(), 0);

    processor.editorOpen = true;
    processor.processBlock (buffer, midi);
    EXPECT_EQ (processor.noteLampFifo.getNumItems(), 1);
}

TEST (Processor, ParameterValuesSurviveStateSaveAndRestore)
{
    WyxAudioProcessor source { false };
    auto* cutoff = source.parameters.getParameter (ParameterIDs::vcfcutoff);
    // 0.25 is a normalised value, and the check below reads it back with getValue, which is
    // normalised too.
    cutoff->setValueNotifyingHost (0.25f);
    juce::MemoryBlock chunk;
    source.getStateInformation (chunk);
    ASSERT_GT (chunk.getSize(), 9u);
    // The saved chunk must begin with the four bytes "VC2!".
    EXPECT_EQ (juce::String (static_cast<const char*> (chunk.getData()), 4), "VC2!");

    WyxAudioProcessor target { false };
    target.setStateInformation (chunk.getData(), static_cast<int> (chunk.getSize()));
    EXPECT_FLOAT_EQ (target.parameters.getParameter (ParameterIDs::vcfcutoff)->getValue(), 0.25f);
    // A restore clears awaitingHostState and raises presetChanged.
    EXPECT_FALSE (target.awaitingHostState);
    EXPECT_TRUE (target.presetChanged.load());

    // Bytes that are no state change nothing but the flags.
    const char junk[] = "not a state";
    target.setStateInformation (junk, sizeof (junk));
    EXPECT_FLOAT_EQ (target.parameters.getParameter (ParameterIDs::vcfcutoff)->getValue(), 0.25f);
}

TEST_F (AudioCallback, NoiseRingsMoveOnlyWhileTheVoiceRendersThem)
{
    // The voice reads the rings at fixed distances behind the writer; the writer rests
    // while the voice is released, so the voice hears one unbroken noise stream.
    const auto distance = [this] {
        const auto& reader = processor.voice->noise;
        // Adding ringSize before % keeps the distance non-negative when the writer has wrapped
        // past the ring's end and the reader has not.
        return (processor.noise->getRingIndex() - reader.noiseReadIndex + NoiseSource::ringSize) % NoiseSource::ringSize;
    };
    const auto before = distance();
    const auto writerBefore = processor.noise->getRingIndex();

    runBlock();
    // No note, so one block leaves the writer where it was.
    EXPECT_EQ (processor.noise->getRingIndex(), writerBefore);

    midi.addEvent (juce::MidiMessage::noteOn (1, 60, 0.8f), 0);
    runBlock();
    midi.clear();
    // One sounding block moves the writer 256 places, wrapping at ringSize. The unchanged distance
    // shows the reader moved by the same amount.
    EXPECT_EQ (processor.noise->getRingIndex(), (writerBefore + blockSize) % NoiseSource::ringSize);
    EXPECT_EQ (distance(), before);

    midi.addEvent (juce::MidiMessage::noteOff (1, 60), 0);

    // At most 400 blocks, 102400 samples (about 2.1 s), are given for the release to end. The
    // note-off is sent only in the first of them.
    for (int block = 0; block < 400 && ! processor.voice->isReleased(); ++block)
    {
        runBlock();
        midi.clear();
    }

    ASSERT_TRUE (processor.voice->isReleased());
    const auto writerResting = processor.noise->getRingIndex();
    runBlock();
    // Once the voice is released, a block leaves the writer still, and the distance is still the
    // one measured at the start.
    EXPECT_EQ (processor.noise->getRingIndex(), writerResting);
    EXPECT_EQ (distance(), before);
}
