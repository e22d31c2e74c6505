// Control updates run on the audio's own clock: a render sounds the same however the host
// cuts it into blocks, and a change takes the same time at every sample rate (the pitch
// wheel's smoothing: VoiceModulationTest).
//
// Changes reach the instrument in two ways here. Learnt controllers and the other MIDI events
// act at their own sample, inside any block. A host parameter change (the patch load, an
// automated knob) arrives between two blocks, so every render needs a block edge at its time:
// the block that holds it is cut in two there, as a host that places automation at that sample
// cuts it, and the other blocks keep their sizes. Randomness is fixed: the shared generator is
// seeded and the noise source is a seeded one.

#include "LearntControllers.h"
#include "PhraseRender.h"

#include "engine/NoiseSource.h"
#include "engine/WaveShapeBank.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>

namespace
{
    using namespace vym::test;

    constexpr double referenceRate = 48000.0;
    constexpr int referenceBlock = 32;
    constexpr int rateBlock = 256;
    constexpr uint32_t noiseSeed = 4242;

    // A ramp of 48 steps: the first where the change arrives, one at each control tick after it,
    // a tick every 32 samples at 48 kHz. MASTER takes two steps a tick, and its gain reaches each
    // tick's value sample by sample until the next tick.
    constexpr double tickMs = 32.0 / 48.0;
    constexpr double rampMs = 47 * tickMs;
    constexpr double masterRampMs = 24 * tickMs;

    constexpr int cutoffController = 74;
    constexpr int portamentoController = 5;
    constexpr int masterController = 7;

    struct HostChange
    {
        int64_t time;
        std::function<void (WyxAudioProcessor&)> apply;
    };

    /** A processor whose randomness is the same every time it is made. */
    std::unique_ptr<WyxAudioProcessor> makeRepeatableProcessor (double rate, int blockSize)
    {
        Rand15::shared().seed (17);
        auto p = std::make_unique<WyxAudioProcessor> (false);
        p->noise = std::make_unique<NoiseSource> (noiseSeed);
        p->voice->setNoiseReader (p->noise->makeReader());
        p->setRateAndBufferSizeDetails (rate, blockSize);
        p->prepareToPlay (rate, blockSize);
        Rand15::shared().seed (18);
        return p;
    }

    /** The left channel, in blocks whose sizes repeat the given list; a block also ends where
        a host change is due, which is made between the two blocks. Events and changes are taken
        in time order, whatever order the lists give them in: an event listed after a later one
        would otherwise reach the block that holds the later one, at its start. */
    Signal renderInBlocks (WyxAudioProcessor& p, Phrase phrase, std::vector<HostChange> changes,
                           const std::vector<int>& sizes, int64_t length)
    {
        const auto earlier = [] (const auto& a, const auto& b) { return a.time < b.time; };
        std::stable_sort (phrase.begin(), phrase.end(), earlier);
        std::stable_sort (changes.begin(), changes.end(), earlier);

        Signal out;
        juce::AudioBuffer<float> buffer;
        juce::MidiBuffer midi;
        size_t nextEvent = 0, nextChange = 0, nextSize = 0;
        int64_t gridEnd = 0;

        for (int64_t start = 0; start < length;)
        {
            if (start >= gridEnd)
                gridEnd = start + sizes[nextSize++ % sizes.size()];

            for (; nextChange < changes.size() && changes[nextChange].time <= start; ++nextChange)
                changes[nextChange].apply (p);

            int64_t end = std::min (gridEnd, length);

            if (nextChange < changes.size())
                end = std::min (end, changes[nextChange].time);

            const auto samples = static_cast<int> (end - start);
            buffer.setSize (2, samples, false, false, true);
            midi.clear();

            for (; nextEvent < phrase.size() && phrase[nextEvent].time < end; ++nextEvent)
                midi.addEvent (phrase[nextEvent].message, static_cast<int> (phrase[nextEvent].time - start));

            p.processBlock (buffer, midi);
            out.insert (out.end(), buffer.getReadPointer (0), buffer.getReadPointer (0) + samples);
            start = end;
        }

        return out;
    }

    juce::MidiMessage controller (int number, int value) { return juce::MidiMessage::controllerEvent (1, number, value); }
    juce::MidiMessage on (int key) { return juce::MidiMessage::noteOn (1, key, static_cast<juce::uint8> (100)); }
    juce::MidiMessage off (int key) { return juce::MidiMessage::noteOff (1, key); }

    void setPlain (WyxAudioProcessor& p, const char* id, float plain)
    {
        auto* parameter = p.parameters.getParameter (id);
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (plain));
    }

    /** The time in ms from `from` to the last sample whose magnitude exceeds the share of the level before `from`. */
    double msUntilBelow (const Signal& x, int64_t from, double share, double rate)
    {
        const auto begin = static_cast<size_t> (from);
        const double bound = share * peak (x, begin - static_cast<size_t> (rate * 0.01), begin);
        size_t last = begin;

        for (size_t i = begin; i < x.size(); ++i)
            if (std::abs (x[i]) > bound)
                last = i;

        return static_cast<double> (last - begin) * 1000.0 / rate;
    }

    /** A held note whose VCO1 saw alone sounds, dry. */
    const HostSettings vco1Alone { { "vco1mix", 0.0f }, { "vco2mix", 0.5f }, { "VCO3MX", 0.5f }, { "vymOnly", 1.0f },
                                   { "delayMix", 0.0f }, { "reverbLevel", 0.0f } };
}

TEST (ControlClock, RenderIsTheSameAtEveryBlockSize)
{
    const auto bank = WaveShapeBank::shared(); // built once, before the seeded draws
    const LearntControllers learnt ({ { "vcfcutoff", cutoffController }, { "portamentoGlobal", portamentoController },
                                      { "masterVolume", masterController } });
    const auto patch = juce::File (VYM_FACTORY_DIR).getChildFile ("Patches/Patches/Alpha Patches/10 Pressure Voice.xml");
    ASSERT_TRUE (patch.existsAsFile());

    // The patch is loaded while the start-up sound's ramps settle, its first note follows
    // within its own ramps; a knob is automated later on.
    const std::vector<HostChange> changes {
        { 2000, [&patch] (WyxAudioProcessor& p) { ASSERT_TRUE (p.loadPatchFile (patch)); } },
        { 14003, [] (WyxAudioProcessor& p) { setPlain (p, "vco2mix", 0.9f); } },
    };
    const Phrase phrase {
        { 2600, on (48) },
        { 5001, controller (cutoffController, 30) },
        { 6000, juce::MidiMessage::pitchWheel (1, 12000) },
        { 7000, juce::MidiMessage::channelPressureChange (1, 90) },
        { 8017, controller (portamentoController, 40) },
        { 9000, on (55) },
        { 11000, controller (cutoffController, 110) },
        { 11000, juce::MidiMessage::channelPressureChange (1, 20) },
        { 12000, off (55) },
        { 13000, juce::MidiMessage::pitchWheel (1, 8192) },
        { 15010, controller (masterController, 50) },
        { 18000, off (48) },
    };
    constexpr int64_t length = 26000;

    const auto render = [&] (const std::vector<int>& sizes) {
        auto p = makeRepeatableProcessor (referenceRate, 4096);
        return renderInBlocks (*p, phrase, changes, sizes, length);
    };

    const auto reference = render ({ referenceBlock });
    ASSERT_GT (peak (reference, 2600, 18000), 0.01) << "it sounds";
    ASSERT_EQ (largestDifference (reference, render ({ referenceBlock })), 0.0) << "the randomness is fixed";

    const std::vector<std::vector<int>> blockSizes { { 1 }, { 17 }, { 32 }, { 64 }, { 256 }, { 1000 }, { 4096 },
                                                     { 17, 256, 1, 4096, 333, 5, 1000 } };

    for (const auto& sizes : blockSizes)
    {
        SCOPED_TRACE ("blocks of " + std::to_string (sizes.front()) + (sizes.size() > 1 ? " and more" : ""));
        EXPECT_LT (largestDifference (render (sizes), reference), 1.0e-6);
    }
}

TEST (ControlClock, RampTakesTheSameTimeAtEveryRate)
{
    const struct
    {
        const char* id;
        float silentValue;
        double ms;
    } cases[] = {
        { "masterVolume", 0.0f, masterRampMs },
        { "vco1mix", 0.5f, rampMs },
    };

    for (const double rate : { 44100.0, 48000.0, 96000.0, 192000.0 })
    {
        for (const auto& c : cases)
        {
            SCOPED_TRACE (std::string (c.id) + " at " + std::to_string (static_cast<int> (rate)) + " Hz");
            auto p = makeSettledProcessor (vco1Alone, rate);
            const int64_t change = std::llround (0.2 * rate / rateBlock) * rateBlock;
            const std::vector<HostChange> changes { { change, [&c] (WyxAudioProcessor& q) { setPlain (q, c.id, c.silentValue); } } };
            const auto x = renderInBlocks (*p, { { 0, on (60) } }, changes, { rateBlock }, change + static_cast<int64_t> (0.3 * rate));

            ASSERT_GT (peak (x, static_cast<size_t> (change) - 1000, static_cast<size_t> (change)), 0.05) << "it sounds";
            EXPECT_NEAR (msUntilBelow (x, change, 1.0e-3, rate), c.ms, 1.0);
        }
    }
}

TEST (ControlClock, MasterFadeMovesTheGainEverySample)
{
    // MASTER from 0.5 to 0 takes 24 ticks; the output's gain moves between the tick values in even
    // steps, so that no tick leaves a step in it (which would put sidebands at the tick rate
    // around the note).
    const auto settings = steadySaw ({ { "delayMix", 0.0f }, { "reverbLevel", 0.0f } });

    for (const double rate : { 44100.0, 96000.0 })
    {
        SCOPED_TRACE (std::to_string (static_cast<int> (rate)) + " Hz");
        const int64_t change = std::llround (0.1 * rate / rateBlock) * rateBlock;
        const int64_t length = change + static_cast<int64_t> (0.03 * rate);
        const Phrase note { { 0, on (60) } };
        auto steady = makeSettledProcessor (settings, rate);
        auto faded = makeSettledProcessor (settings, rate);
        const auto reference = renderInBlocks (*steady, note, {}, { rateBlock }, length);
        const auto x = renderInBlocks (*faded, note, { { change, [] (WyxAudioProcessor& p) { setPlain (p, "masterVolume", 0.0f); } } },
                                       { rateBlock }, length);

        // The gain of each sample where the reference is loud enough to divide by.
        const auto gain = [&] (size_t i) { return 0.5 * x[i] / reference[i]; };
        const auto measurable = [&] (size_t i) { return std::abs (reference[i]) > 0.02; };
        double largestStep = 0.0;

        for (auto i = static_cast<size_t> (change) + 1; i < x.size(); ++i)
            if (measurable (i) && measurable (i - 1))
                largestStep = std::max (largestStep, std::abs (gain (i) - gain (i - 1)));

        const double evenStep = 0.5 / (24.0 * 32.0 * rate / 48000.0);
        EXPECT_GT (largestStep, 0.5 * evenStep) << "the gain moves";
        EXPECT_LT (largestStep, 1.5 * evenStep);
        EXPECT_EQ (peak (x, x.size() - 100), 0.0) << "the fade has ended";
    }
}
