// The processor's real-time frame: parameter queue, play head, buses and output.

#include "core/ParameterIDs.h"
#include "core/WyxAudioProcessor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
    /** A play head whose fields a test sets; fields left empty are "not provided". */
    struct FakePlayHead : juce::AudioPlayHead
    {
        juce::Optional<PositionInfo> getPosition() const override { return info; }
        PositionInfo info;
    };

    constexpr double testRate = 48000.0;
    constexpr int blockSize = 256;

    struct AudioCallback : testing::Test
    {
        void SetUp() override
        {
            processor.setRateAndBufferSizeDetails (testRate, blockSize);
            processor.prepareToPlay (testRate, blockSize);
        }

        void runBlock (int channels = 2, int samples = blockSize)
        {
            buffer.setSize (channels, samples, false, false, true);
            processor.processBlock (buffer, midi);
        }

        void setHostValue (const juce::String& id, float plain)
        {
            auto* p = processor.parameters.getParameter (id);
            p->setValueNotifyingHost (p->convertTo0to1 (plain));
        }

        WyxAudioProcessor processor { false };
        juce::AudioBuffer<float> buffer;
        juce::MidiBuffer midi;
    };
}

TEST_F (AudioCallback, WithoutPlayHeadRunsAtDefaultTempoStopped)
{
    runBlock();
    EXPECT_EQ (processor.hostBpm, 120.0);
    EXPECT_EQ (processor.hostPpqPosition, 0.0);
    EXPECT_FALSE (processor.hostWasPlaying);
    EXPECT_EQ (processor.hostSamplePosition, 0);
}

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

    // A host that gives a position but no tempo: the defaults apply field by field.
    head.info.setBpm (juce::nullopt);
    runBlock();
    EXPECT_EQ (processor.hostBpm, 120.0);
    processor.setPlayHead (nullptr);
}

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

    head.info.setIsPlaying (false);
    runBlock();
    EXPECT_FALSE (processor.hostWasPlaying);
    EXPECT_EQ (processor.hostSamplePosition, 0);
    processor.setPlayHead (nullptr);
}

TEST_F (AudioCallback, AcceptsMonoAndStereoOnly)
{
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

TEST_F (AudioCallback, OutputIsQuietFiniteAndMonoSumsBothSides)
{
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, 0.8f), 10);
    midi.addEvent (juce::MidiMessage::pitchWheel (1, 12000), 20);
    midi.addEvent (juce::MidiMessage::channelPressureChange (1, 90), 30);
    midi.addEvent (juce::MidiMessage::noteOff (1, 60), 200);
    runBlock (2);
    const float stereoLeft = buffer.getSample (0, blockSize - 1);

    WyxAudioProcessor mono { false };
    mono.prepareToPlay (testRate, blockSize);
    juce::AudioBuffer<float> monoBuffer (1, blockSize);
    mono.processBlock (monoBuffer, midi);

    for (const auto* b : { &buffer, &monoBuffer })
        for (int ch = 0; ch < b->getNumChannels(); ++ch)
            for (int i = 0; i < b->getNumSamples(); ++i)
            {
                ASSERT_TRUE (std::isfinite (b->getSample (ch, i)));
                ASSERT_LT (std::abs (b->getSample (ch, i)), 1.0e-6f);
            }

    EXPECT_FLOAT_EQ (monoBuffer.getSample (0, blockSize - 1), 2.0f * stereoLeft);
}

TEST_F (AudioCallback, ZeroChannelAndZeroSampleBuffersAreHandled)
{
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, 0.8f), 0);
    runBlock (0, blockSize);
    runBlock (2, 0);
    SUCCEED();
}

TEST_F (AudioCallback, MasterVolumeAppliesOnFirstBlockAndRampsTwoStepsPerBlock)
{
    processor.masterVolume = 0.0f;
    runBlock();
    EXPECT_FLOAT_EQ (processor.masterVolume, 0.5f);

    setHostValue (ParameterIDs::masterVolume, 1.0f);
    for (int block = 0; block < 23; ++block)
        runBlock();
    EXPECT_LT (processor.masterVolume, 1.0f);

    runBlock();
    EXPECT_NEAR (processor.masterVolume, 1.0f, 1.0e-5f);
    runBlock();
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
    EXPECT_EQ (chunk.getSize(), 0u);
}

TEST (Processor, NoteLampIsQueuedOnlyWhileAnEditorIsOpen)
{
    WyxAudioProcessor processor { false };
    processor.prepareToPlay (testRate, blockSize);
    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, 0.8f), 0);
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
    cutoff->setValueNotifyingHost (0.25f);
    juce::MemoryBlock chunk;
    source.getStateInformation (chunk);
    ASSERT_GT (chunk.getSize(), 9u);
    EXPECT_EQ (juce::String (static_cast<const char*> (chunk.getData()), 4), "VC2!");

    WyxAudioProcessor target { false };
    target.setStateInformation (chunk.getData(), static_cast<int> (chunk.getSize()));
    EXPECT_FLOAT_EQ (target.parameters.getParameter (ParameterIDs::vcfcutoff)->getValue(), 0.25f);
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
        return (processor.noise->getRingIndex() - reader.noiseReadIndex + NoiseSource::ringSize) % NoiseSource::ringSize;
    };
    const auto before = distance();
    const auto writerBefore = processor.noise->getRingIndex();

    runBlock();
    EXPECT_EQ (processor.noise->getRingIndex(), writerBefore);

    midi.addEvent (juce::MidiMessage::noteOn (1, 60, 0.8f), 0);
    runBlock();
    midi.clear();
    EXPECT_EQ (processor.noise->getRingIndex(), (writerBefore + blockSize) % NoiseSource::ringSize);
    EXPECT_EQ (distance(), before);

    midi.addEvent (juce::MidiMessage::noteOff (1, 60), 0);

    for (int block = 0; block < 400 && ! processor.voice->isReleased(); ++block)
    {
        runBlock();
        midi.clear();
    }

    ASSERT_TRUE (processor.voice->isReleased());
    const auto writerResting = processor.noise->getRingIndex();
    runBlock();
    EXPECT_EQ (processor.noise->getRingIndex(), writerResting);
    EXPECT_EQ (distance(), before);
}
