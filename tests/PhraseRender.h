#pragma once

/*
    A phrase of MIDI events at absolute sample times, played through a processor in blocks
    of a chosen size as a host plays it, and processors that play alike: each one is built
    and settled the same way, so two renders differ only by what the test changes.
*/

#include "AudioMeasure.h"

#include "core/WyxAudioProcessor.h"
#include "engine/Rand15.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace vym::test
{

struct TimedEvent
{
    int64_t time;
    juce::MidiMessage message;
};

using Phrase = std::vector<TimedEvent>;
using HostSettings = std::vector<std::pair<const char*, float>>;

/** The sound of VCO3's saw, the oscillator without drift (the others drift with the noise, whose
    seed differs from one processor to the next), and the further settings after it. */
inline HostSettings steadySaw (const HostSettings& more = {})
{
    HostSettings settings { { "vco1mix", 0.5f }, { "vco2mix", 0.5f }, { "VCO3MX", 0.0f }, { "VCO3WAVEOUT", 0.0f },
                            { "vymOnly", 1.0f } };
    settings.insert (settings.end(), more.begin(), more.end());
    return settings;
}

/** A processor at the given rate with the host parameters set to the given plain values and
    every ramp settled (by blocks without channels, which render nothing). The shared random
    generator is seeded before construction and before playing, so that processors made alike
    play alike. */
inline std::unique_ptr<WyxAudioProcessor> makeSettledProcessor (const HostSettings& settings, double rate = 48000.0)
{
    constexpr int settleBlockSize = 256;
    constexpr int settleBlocks = 60; // longer than any parameter ramp

    Rand15::shared().seed (91);
    auto p = std::make_unique<WyxAudioProcessor> (false);
    p->setRateAndBufferSizeDetails (rate, settleBlockSize);
    p->prepareToPlay (rate, settleBlockSize);

    for (const auto& [id, plain] : settings)
    {
        auto* parameter = p->parameters.getParameter (id);
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (plain));
    }

    juce::AudioBuffer<float> noChannels (0, settleBlockSize);
    juce::MidiBuffer none;

    for (int block = 0; block < settleBlocks; ++block)
        p->processBlock (noChannels, none);

    Rand15::shared().seed (92);
    return p;
}

/** The left channel of length samples, rendered in blocks of blockSize (the last one shorter
    when it does not fit); each event goes into the block that holds its time. */
inline Signal renderPhrase (WyxAudioProcessor& p, Phrase phrase, int blockSize, int64_t length)
{
    std::stable_sort (phrase.begin(), phrase.end(), [] (const auto& a, const auto& b) { return a.time < b.time; });

    Signal out;
    out.reserve (static_cast<size_t> (length));
    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    size_t next = 0;

    for (int64_t start = 0; start < length; start += blockSize)
    {
        const auto samples = static_cast<int> (std::min<int64_t> (blockSize, length - start));
        buffer.setSize (2, samples, false, false, true);
        midi.clear();

        for (; next < phrase.size() && phrase[next].time < start + samples; ++next)
            midi.addEvent (phrase[next].message, static_cast<int> (phrase[next].time - start));

        p.processBlock (buffer, midi);
        out.insert (out.end(), buffer.getReadPointer (0), buffer.getReadPointer (0) + samples);
    }

    return out;
}

/** A fresh settled processor playing the phrase. */
inline Signal renderFresh (const HostSettings& settings, const Phrase& phrase, int blockSize, int64_t length)
{
    auto p = makeSettledProcessor (settings);
    return renderPhrase (*p, phrase, blockSize, length);
}

/** Largest sample difference over [begin, end). */
inline double largestDifference (const Signal& a, const Signal& b, size_t begin = 0, size_t end = static_cast<size_t> (-1))
{
    end = std::min ({ end, a.size(), b.size() });
    double largest = 0.0;

    for (size_t i = begin; i < end; ++i)
        largest = std::max (largest, std::abs (a[i] - b[i]));

    return largest;
}

/** Largest magnitude over [begin, end). */
inline double peak (const Signal& x, size_t begin = 0, size_t end = static_cast<size_t> (-1))
{
    end = std::min (end, x.size());
    double largest = 0.0;

    for (size_t i = begin; i < end; ++i)
        largest = std::max (largest, std::abs (x[i]));

    return largest;
}

} // namespace vym::test
