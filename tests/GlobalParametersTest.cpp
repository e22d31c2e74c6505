// Global engine parameters: the first block applies every default, modes reach
// the key assignment, the arpeggiator switches exclude each other at once and the
// host hears of it from the message thread, the effect lock leaves the host's changes to the effects, synced
// delay lengths.

#include "ArpRig.h"
#include "LearntControllers.h"

#include "core/ParameterIDs.h"
#include "core/WyxAudioProcessor.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <utility>
#include <vector>

namespace
{
    struct GlobalParameters : testing::Test
    {
        void SetUp() override
        {
            processor.prepareToPlay (48000.0, 256);
            runBlock();
        }

        void runBlock()
        {
            juce::AudioBuffer<float> buffer (2, 256);
            juce::MidiBuffer midi;
            processor.processBlock (buffer, midi);
        }

        void setHost (const juce::String& id, float plain)
        {
            auto* p = processor.parameters.getParameter (id);
            p->setValueNotifyingHost (p->convertTo0to1 (plain));
        }

        float hostValue (const juce::String& id)
        {
            auto* p = processor.parameters.getParameter (id);
            return p->convertFrom0to1 (p->getValue());
        }

        WyxAudioProcessor processor { false };
    };

    /** The host's side of the processor: the parameter changes it is told of. */
    struct HostListener : juce::AudioProcessorListener
    {
        explicit HostListener (std::function<void (int, float)> f) : heard (std::move (f)) {}
        void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float value) override { heard (index, value); }
        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
        std::function<void (int, float)> heard;
    };

    struct GlobalParametersLocked : GlobalParameters, testing::WithParamInterface<bool> {};
}

TEST_F (GlobalParameters, FirstBlockAppliesDefaultsAndModesReachTheKeyAssignment)
{
    EXPECT_EQ (processor.simpleVoice->notePriority, 1);
    EXPECT_EQ (processor.simpleVoice->keyMode, 0);
    EXPECT_FLOAT_EQ (processor.delayFeedbackValue, 0.5f);
    EXPECT_FLOAT_EQ (processor.reverb.getDecay(), 0.4f);

    // The delay time, a smoothed parameter, takes the host's value at once before the sound starts.
    EXPECT_FLOAT_EQ (processor.delayTimeLeft, 0.7f);

    setHost (ParameterIDs::assignmentMode, 2.0f);
    setHost (ParameterIDs::controlMode, 1.0f);
    runBlock();
    EXPECT_EQ (processor.simpleVoice->notePriority, 2);
    EXPECT_EQ (processor.arpeggiator.notePriority, 2);
    EXPECT_EQ (processor.simpleVoice->keyMode, 1);
    EXPECT_TRUE (processor.voice->legatoMode);
}

TEST_F (GlobalParameters, ArpThirdAndFifthExcludeEachOtherAtOnceAndTheHostIsToldFromTheMessageThread)
{
    processor.editorOpen = true;
    std::vector<std::pair<int, float>> told;
    HostListener host { [&told] (int index, float value) { told.emplace_back (index, value); } };
    const int thirdIndex = processor.parameters.getParameter (ParameterIDs::arpThird)->getParameterIndex();
    setHost (ParameterIDs::arpThird, 1.0f);
    runBlock();
    EXPECT_TRUE (processor.arpeggiator.thirdOn);

    setHost (ParameterIDs::arpFifth, 1.0f);
    processor.addListener (&host);
    runBlock();
    EXPECT_TRUE (processor.arpeggiator.fifthOn);
    EXPECT_FALSE (processor.arpeggiator.thirdOn);
    EXPECT_EQ (processor.thirdButtonFifo.getNumItems(), 1);

    // The parameter reads off at once, as the host's automation and a saved state see it; the
    // host is told from the message thread, not from the audio callback.
    EXPECT_EQ (hostValue (ParameterIDs::arpThird), 0.0f);
    EXPECT_TRUE (told.empty());
    processor.deliverSwitchChanges();
    EXPECT_EQ (told, (std::vector<std::pair<int, float>> { { thirdIndex, 0.0f } }));
    runBlock();
    EXPECT_TRUE (processor.arpeggiator.fifthOn);
    EXPECT_FALSE (processor.arpeggiator.thirdOn);
    processor.removeListener (&host);
}

TEST_F (GlobalParameters, ArpThirdAndFifthInOneBlockLeaveTheThirdOn)
{
    // Both switched on before one block (a restored state, automation): the third's callback
    // runs first and forces the fifth off, which the fifth's own callback cannot undo.
    setHost (ParameterIDs::arpThird, 1.0f);
    setHost (ParameterIDs::arpFifth, 1.0f);
    runBlock();
    EXPECT_TRUE (processor.arpeggiator.thirdOn);
    EXPECT_FALSE (processor.arpeggiator.fifthOn);

    processor.deliverSwitchChanges();
    runBlock();
    EXPECT_EQ (hostValue (ParameterIDs::arpThird), 1.0f);
    EXPECT_EQ (hostValue (ParameterIDs::arpFifth), 0.0f);
    EXPECT_TRUE (processor.arpeggiator.thirdOn);
    EXPECT_FALSE (processor.arpeggiator.fifthOn);

    // Afterwards the fifth can be switched on again, which turns the third off.
    setHost (ParameterIDs::arpFifth, 1.0f);
    runBlock();
    processor.deliverSwitchChanges();
    runBlock();
    EXPECT_FALSE (processor.arpeggiator.thirdOn);
    EXPECT_TRUE (processor.arpeggiator.fifthOn);
}

TEST (GlobalParameterNews, AValueTheHostSetsWhileTheMessageThreadTellsOfAnotherIsHeardAndShown)
{
    // FIFTH goes off in the engine (THIRD switched on, or its learnt controller at 0); the host
    // switches FIFTH on again while the message thread tells it of the switch-off: its change
    // lands between the relay's reading of the value and the engine's hearing of the news (a host
    // thread's write, or the host's answer to the news).
    constexpr int fifthController = 22;
    const vym::test::LearntControllers learnt ({ { "arpFifth", fifthController } });

    for (const bool byController : { false, true })
    {
        SCOPED_TRACE (byController ? "the learnt controller" : "THIRD");
        WyxAudioProcessor processor (false);
        processor.prepareToPlay (48000.0, 256);
        auto* fifth = processor.parameters.getParameter (ParameterIDs::arpFifth);
        const auto block = [&processor] (juce::MidiBuffer midi) {
            juce::AudioBuffer<float> buffer (2, 256);
            processor.processBlock (buffer, midi);
        };

        fifth->setValueNotifyingHost (1.0f);
        block ({});
        juce::MidiBuffer off;

        if (byController)
            off.addEvent (juce::MidiMessage::controllerEvent (1, fifthController, 0), 100);
        else
            processor.parameters.getParameter (ParameterIDs::arpThird)->setValueNotifyingHost (1.0f);

        block (off);
        ASSERT_FALSE (processor.arpeggiator.fifthOn);

        struct HostWrite : juce::AudioProcessorParameter::Listener
        {
            explicit HostWrite (juce::AudioProcessorParameter& p) : parameter (p) {}
            void parameterValueChanged (int, float value) override
            {
                if (value == 0.0f && ! written)
                {
                    written = true;
                    parameter.setValueNotifyingHost (1.0f);
                }
            }
            void parameterGestureChanged (int, bool) override {}
            juce::AudioProcessorParameter& parameter;
            bool written = false;
        } hostWrite { *fifth };

        std::vector<float> told;
        HostListener host { [&told, fifth] (int index, float value) {
            if (index == fifth->getParameterIndex())
                told.push_back (value);
        } };

        fifth->addListener (&hostWrite);   // told before the engine's own listener
        processor.addListener (&host);
        processor.deliverSwitchChanges();
        processor.removeListener (&host);
        fifth->removeListener (&hostWrite);
        ASSERT_TRUE (hostWrite.written);

        block ({});
        EXPECT_TRUE (processor.arpeggiator.fifthOn) << "the host's change is heard";
        EXPECT_FALSE (processor.arpeggiator.thirdOn);
        EXPECT_EQ (fifth->getValue(), 1.0f);
        ASSERT_FALSE (told.empty());
        EXPECT_EQ (told.back(), 1.0f) << "the host's last word is the value heard";
    }
}

TEST_F (GlobalParameters, EffectLockLetsTheHostsChangesBeHeard)
{
    // The lock holds back patch loads only: what the host or an automation lane sets while it is
    // on is heard, so the effects sound as the panel reads with the lock on and after it.
    const juce::String ids[] = { ParameterIDs::delayFeedback, ParameterIDs::delayMix, ParameterIDs::delayHpf,
                                 ParameterIDs::reverbSize, ParameterIDs::reverbDamping, ParameterIDs::reverbDecay,
                                 ParameterIDs::reverbLevel, ParameterIDs::delayTimeLeft };
    const auto engineValues = [this] {
        return std::vector<float> { processor.delayFeedbackValue, processor.delayMixValue, processor.delayHighpassValue,
                                    processor.reverb.getSize(), processor.reverb.getDamping(), processor.reverb.getDecay(),
                                    processor.reverb.getLevel(), processor.delayTimeLeft };
    };

    processor.setFxLock (true);
    for (const auto& id : ids)
        setHost (id, 0.3f);
    for (int i = 0; i < 60; ++i)
        runBlock();

    const auto locked = engineValues();
    for (size_t i = 0; i < std::size (ids); ++i)
        EXPECT_FLOAT_EQ (locked[i], 0.3f) << ids[i];

    processor.setFxLock (false);
    runBlock();
    EXPECT_EQ (engineValues(), locked) << "releasing the lock leaves what is heard";
}

TEST_F (GlobalParameters, SyncedDelayLengthsFollowTheTempo)
{
    processor.hostBpm = 120.0;
    struct Case { float index; float samples; };
    for (const auto c : { Case { 8.0f, 24000.0f }, Case { 0.0f, 3000.0f }, Case { 13.0f, 96000.0f }, Case { 14.0f, 0.0f },
                          Case { -1.0f, 0.0f } })
        EXPECT_FLOAT_EQ (processor.getSyncedDelaySamples (c.index), c.samples) << c.index;

    for (double bad : { 0.0, -60.0, std::numeric_limits<double>::quiet_NaN() })
    {
        processor.hostBpm = bad;
        EXPECT_EQ (processor.getSyncedDelaySamples (8.0f), 0.0f);
    }
}

TEST_F (GlobalParameters, ArpStepLengthFollowsDivisionAndTempo)
{
    // 48 kHz, 120 BPM: "1/8" is a quarter of a second.
    EXPECT_EQ (processor.arpeggiator.stepLength, 12000);
    setHost (ParameterIDs::arpSyncRate, 3.0f);
    runBlock();
    EXPECT_EQ (processor.arpeggiator.stepLength, 24000);

    processor.arpeggiator.setTempo (0.0);
    processor.arpeggiator.setStepLength (99.0f);
    EXPECT_GE (processor.arpeggiator.stepLength, 1);
}

/** The delay times as the sync toggle, the free and synced times, the host's tempo and the
    sample rate set them; the effect lock changes none of it. */
TEST_P (GlobalParametersLocked, DelayTimesFollowTheSyncToggleTheHostTempoAndTheSampleRate)
{
    processor.setFxLock (GetParam());
    vym::test::FakeTransport head;
    head.info.setBpm (120.0);
    processor.setPlayHead (&head);
    setHost (ParameterIDs::delayTimeLeft, 0.25f);
    setHost (ParameterIDs::delayTimeRight, 0.5f);
    setHost (ParameterIDs::delaySyncTimeLeft, 8.0f);   // a quarter note
    setHost (ParameterIDs::delaySyncTimeRight, 5.0f);  // an eighth note
    for (int i = 0; i < 30; ++i)
        runBlock();

    const auto prepare = [this] (double rate) {
        processor.setRateAndBufferSizeDetails (rate, 256);
        processor.prepareToPlay (rate, 256);
    };

    struct Step
    {
        const char* what;
        std::function<void()> action;
        double left, right;  // delay in samples afterwards
    };

    const Step steps[] = {
        { "free times", [] {}, 12000, 24000 },
        { "sync on", [&] { setHost (ParameterIDs::delaySyncToggle, 1.0f); }, 24000, 12000 },
        { "host tempo 60", [&] { head.info.setBpm (60.0); }, 48000, 24000 },
        { "prepare at 44100", [&] { prepare (44100.0); }, 44100, 22050 },
        { "sync off", [&] { setHost (ParameterIDs::delaySyncToggle, 0.0f); }, 11025, 22050 },
        { "a tempo change leaves free times", [&] { head.info.setBpm (150.0); }, 11025, 22050 },
        { "prepare at 96000", [&] { prepare (96000.0); }, 24000, 48000 },
        { "sync on at 150", [&] { setHost (ParameterIDs::delaySyncToggle, 1.0f); }, 38400, 19200 },
    };

    for (const auto& step : steps)
    {
        step.action();
        runBlock();
        EXPECT_DOUBLE_EQ (processor.delayLeft.getDelaySamples(), step.left) << step.what;
        EXPECT_DOUBLE_EQ (processor.delayRight.getDelaySamples(), step.right) << step.what;
    }

    processor.setPlayHead (nullptr);
}

INSTANTIATE_TEST_SUITE_P (EffectLock, GlobalParametersLocked, ::testing::Values (false, true),
                          [] (const auto& info) { return info.param ? "On" : "Off"; });
