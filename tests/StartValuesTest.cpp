// What a host sets before the sound starts (a project's values, a restored state) sounds from
// the first sample of the first block after prepareToPlay: a note at that sample starts as the
// same note does later on, with no ramp or smoother moving in from the defaults.

#include "PhraseRender.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace
{
    using namespace vym::test;

    constexpr double rate = 48000.0;
    constexpr int blockSize = 256;
    constexpr int64_t secondNote = 48000;
    constexpr size_t window = 480; // 10 ms
    constexpr double floorDb = -100.0;

    enum class Way { hostBeforePrepare, hostBeforeFirstBlock, restoredState };

    void setHostValues (WyxAudioProcessor& p, const HostSettings& settings)
    {
        for (const auto& [id, plain] : settings)
        {
            auto* parameter = p.parameters.getParameter (id);
            parameter->setValueNotifyingHost (parameter->convertTo0to1 (plain));
        }
    }

    /** A host state that holds the settings, written by another instance. */
    juce::MemoryBlock stateWith (const HostSettings& settings)
    {
        WyxAudioProcessor source (false);
        setHostValues (source, settings);
        juce::MemoryBlock chunk;
        source.getStateInformation (chunk);
        return chunk;
    }

    /** The same note at the first sample and a second later, the settings made the given way. */
    Signal renderFromStart (const HostSettings& settings, Way way)
    {
        const auto state = way == Way::restoredState ? stateWith (settings) : juce::MemoryBlock();
        Rand15::shared().seed (91);
        WyxAudioProcessor p (false);

        if (way == Way::hostBeforePrepare)
            setHostValues (p, settings);

        p.setRateAndBufferSizeDetails (rate, blockSize);
        p.prepareToPlay (rate, blockSize);

        if (way == Way::hostBeforeFirstBlock)
            setHostValues (p, settings);
        else if (way == Way::restoredState)
            p.setStateInformation (state.getData(), static_cast<int> (state.getSize()));

        const auto on = juce::MidiMessage::noteOn (1, 69, static_cast<juce::uint8> (100));
        const auto off = juce::MidiMessage::noteOff (1, 69);
        return renderPhrase (p, { { 0, on }, { 12000, off }, { secondNote, on } }, blockSize, secondNote + 3 * window);
    }

    double levelDb (const Signal& x, size_t begin)
    {
        return std::max (floorDb, 20.0 * std::log10 (rms (x, begin, begin + window) + 1.0e-30));
    }
}

TEST (StartValues, FirstNoteSoundsAsTheSameNoteLater)
{
    const struct
    {
        const char* id;
        float plain;
        bool silent;
    } cases[] = {
        { "masterVolume", 0.0f, true },
        { "vymOnly", 0.0f, true },
        { "vcfcutoff", 0.3f, false },
    };
    const struct
    {
        Way way;
        const char* name;
    } ways[] = {
        { Way::hostBeforePrepare, "set before prepareToPlay" },
        { Way::hostBeforeFirstBlock, "set between prepareToPlay and the first block" },
        { Way::restoredState, "restored with the host state" },
    };

    for (const auto& c : cases)
    {
        for (const auto& w : ways)
        {
            SCOPED_TRACE (std::string (c.id) + " " + w.name);
            const auto x = renderFromStart (steadySaw ({ { "delayMix", 0.0f }, { "reverbLevel", 0.0f }, { c.id, c.plain } }), w.way);
            ASSERT_LT (levelDb (x, secondNote - window), -90.0) << "the first note has ended before the second";
            EXPECT_EQ (levelDb (x, secondNote + window) > -60.0, ! c.silent) << "the value holds for the second note";

            for (size_t start = 0; start < 3 * window; start += window)
                EXPECT_NEAR (levelDb (x, start), levelDb (x, secondNote + start), 1.0) << "at " << start / 48 << " ms";
        }
    }
}
