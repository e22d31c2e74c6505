// The engine at rest: a released note, and the effects after it, stop being computed once what
// they could still add lies below the bound of silence (1e-6 of full scale, the bound within
// which two renders are the same sound), without cutting anything that can still be heard.

#include "VoiceRig.h"

#include "core/WyxAudioProcessor.h"
#include "engine/NoiseSource.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

using namespace vym::test;

namespace
{
    constexpr double bound = 1.0e-6;
}

TEST (Resting, AReleasedNoteRestsOnceItCanNoLongerBeHeardWithoutCuttingItsTail)
{
    struct Case
    {
        const char* name;
        std::function<void (VoiceRig&)> setUp;
        int noteOff = 57; // -1: all notes off, the fast release
    };

    const Case cases[] = {
        { "ramp, short release", [] (VoiceRig& rig) { solo (rig, Source::vco1); rig.set (rig.voice->env1DecayParam, 0.3f); } },
        { "ramp, long release", [] (VoiceRig& rig) { solo (rig, Source::vco1); rig.set (rig.voice->env1DecayParam, 1.2f); } },
        { "filter ringing above full scale",
          [] (VoiceRig& rig) {
              solo (rig, Source::vco1);
              rig.set (rig.voice->filterCutoffParam, cutoffKnobFor (230.0));
              rig.set (rig.voice->filterResonanceParam, 1.0f);
              rig.set (rig.voice->env1DecayParam, 0.5f);
          } },
        { "all notes off", [] (VoiceRig& rig) { solo (rig, Source::vco2); rig.set (rig.voice->env1DecayParam, 1.0f); }, -1 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        VoiceRig rested, computed;
        computed.rests = false;

        for (auto* rig : { &rested, &computed })
        {
            c.setUp (*rig);
            rig->voice->noteOn (57, 100, 0);
            rig->render (0.3);
            rig->voice->noteOff (c.noteOff, 0);
        }

        // Sample by sample until the computed voice is idle.
        double largestDifference = 0.0, peak = 0.0;
        size_t lastHeard = 0;
        std::optional<size_t> restStart;
        size_t i = 0;

        for (; i < rested.samples (60.0) && ! computed.voice->isReleased(); ++i)
        {
            const double a = rested.renderSamples (1)[0];
            const double b = computed.renderSamples (1)[0];
            largestDifference = std::max (largestDifference, std::abs (a - b));
            peak = std::max (peak, std::abs (b));
            lastHeard = std::abs (b) >= bound ? i : lastHeard;

            if (! restStart && rested.voice->isResting())
                restStart = i;

            ASSERT_EQ (rested.voice->isReleased(), computed.voice->isReleased()) << "at " << i / rested.rate << " s";
        }

        EXPECT_TRUE (computed.voice->isReleased());
        EXPECT_LE (largestDifference, bound) << "the rested tail against the computed one, peak " << peak;
        ASSERT_TRUE (restStart.has_value());
        EXPECT_GE (*restStart, lastHeard);
        EXPECT_LT (static_cast<double> (*restStart - lastHeard) / rested.rate, 0.3) << "seconds from the last audible sample to the rest";
        EXPECT_LT (*restStart, i) << "the voice rests before it goes idle";
    }
}

TEST (Resting, AfterANoteTheOutputFallsToExactSilenceAndTheVoiceStopsSoonAfterItCanNoLongerBeHeard)
{
    constexpr double rate = 48000.0;
    constexpr int blockSize = 256;

    struct Case
    {
        const char* name;
        std::vector<std::pair<const char*, float>> settings; // on top of the start-up patch
        double seconds;
        bool voiceHeard; // the voice alone is heard: it rests soon after the output falls below the bound
    };

    const Case cases[] = {
        { "start-up patch", {}, 30.0, false },
        { "start-up patch, delay and reverb silent", { { "delayMix", 0.0f }, { "reverbLevel", 0.0f } }, 20.0, true },
        { "long delay and reverb", { { "delayFeedback", 0.6f }, { "reverbLevel", 0.5f }, { "reverbDecay", 0.6f } }, 40.0, false },
    };
    const auto startUpPatch = juce::File (VYM_FACTORY_DIR).getChildFile ("Patches/Patches/Alpha Patches/01 Big Saws.xml");

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        WyxAudioProcessor processor { false };
        processor.setRateAndBufferSizeDetails (rate, blockSize);
        processor.prepareToPlay (rate, blockSize);
        ASSERT_TRUE (processor.loadPatchFile (startUpPatch));

        for (const auto& [id, value] : c.settings)
        {
            auto* parameter = processor.parameters.getParameter (id);
            parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
        }

        juce::AudioBuffer<float> buffer (2, blockSize);
        const auto blocks = static_cast<int> (c.seconds * rate / blockSize);
        const int noteOffBlock = static_cast<int> (0.5 * rate / blockSize);
        int lastHeardBlock = 0, lastNonZeroBlock = 0, lastVoiceBlock = 0;

        for (int block = 0; block < blocks; ++block)
        {
            juce::MidiBuffer midi;

            if (block == 0)
                midi.addEvent (juce::MidiMessage::noteOn (1, 48, static_cast<juce::uint8> (100)), 0);
            else if (block == noteOffBlock)
                midi.addEvent (juce::MidiMessage::noteOff (1, 48), 0);

            // The noise writer moves only while the voice is computed.
            const auto writer = processor.noise->getRingIndex();
            buffer.clear();
            processor.processBlock (buffer, midi);
            lastVoiceBlock = processor.noise->getRingIndex() != writer ? block : lastVoiceBlock;

            for (int channel = 0; channel < 2; ++channel)
                for (int i = 0; i < blockSize; ++i)
                {
                    const float x = buffer.getSample (channel, i);
                    lastHeardBlock = std::abs (x) >= bound ? block : lastHeardBlock;
                    lastNonZeroBlock = x != 0.0f ? block : lastNonZeroBlock;
                }
        }

        const auto seconds = [] (int block) { return block * blockSize / rate; };
        ASSERT_LT (seconds (lastHeardBlock), c.seconds - 2.0) << "the tail should have ended";
        EXPECT_LT (seconds (lastNonZeroBlock - lastHeardBlock), 1.0) << "from below the bound to exact silence, s";

        // The voice reaches the output at about a fifth (fixed gain, saturator, master volume) and
        // its release of 1.8 s falls 20 dB in 1 s.
        if (c.voiceHeard)
        {
            EXPECT_LT (seconds (lastVoiceBlock - lastHeardBlock), 1.5) << "from below the bound to the voice's rest, s";
        }
    }
}

TEST (Resting, ATailKeptQuietByTheLevelIsThereWhenTheLevelComesUp)
{
    // VYM at 0 or very low through the note and half its tail, then turned up to its default.
    constexpr double turnUpTime = 1.0;
    constexpr double window = 0.05;

    for (const float level : { 0.0f, 1.0e-4f })
    {
        SCOPED_TRACE (testing::Message() << "level " << level);
        VoiceRig rested, computed;
        computed.rests = false;

        for (auto* rig : { &rested, &computed })
        {
            solo (*rig, Source::vco1);
            rig->set (rig->voice->env1DecayParam, 0.3f);
            rig->set (rig->voice->vymOnlyVolumeParam, level);
            rig->voice->noteOn (57, 100, 0);
            rig->render (0.3);
            rig->voice->noteOff (57, 0);
            rig->render (turnUpTime);
            rig->set (rig->voice->vymOnlyVolumeParam, 0.5f);
        }

        // The tail after the turn-up, window by window, as long as the computed one is above the bound.
        int windows = 0;

        for (size_t i = 0; i < 40; ++i)
        {
            const double heard = rms (rested.render (window));
            const double expected = rms (computed.render (window));

            if (expected < 10.0 * bound)
                break;

            EXPECT_NEAR (20.0 * std::log10 (heard / expected), 0.0, 0.5) << "at " << turnUpTime + i * window << " s";
            ++windows;
        }

        EXPECT_GT (windows, 5) << "the tail is heard after the turn-up";
    }
}
