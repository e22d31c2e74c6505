#pragma once

/*
    How loud a factory patch is as a musician stepping through the bank hears it: the patch is
    loaded into a fresh processor and plays the loudness phrase (C3 held for 2 s, then C2, C4, C5,
    C6, C2 and C6, all of it first at velocity 40 and then at 127), and the whole render is
    measured with the broadcast loudness measure of libebur128: integrated loudness (K-weighted,
    gated) in LUFS and the true peak in dBTP. The bank generator levels the bank by it and writes
    the figures into the loudness table; the bank test checks the shipped patches against that
    table.

    Each render starts from the same randomness: the engine's shared generator (the noise wave's
    table, the per-instance tolerances, the glides) and the noise source are seeded for it, so a
    patch gives the same figures every time, whatever ran before in the process.
*/

#include "FixedTempoPlayHead.h"
#include "core/WyxAudioProcessor.h"
#include "engine/NoiseSource.h"
#include "engine/Rand15.h"

#include <ebur128.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

namespace vym::test
{

constexpr double loudnessSampleRate = 48000.0;
constexpr int loudnessBlockSize = 256;
/** The seeds of every loudness render: the shared generator's, and the noise source's. */
constexpr uint32_t loudnessRandomSeed = 29;
constexpr uint32_t loudnessNoiseSeed = 1029;

/** One note of the loudness phrase, in seconds from the start of the render. */
struct PhraseNote
{
    int note;
    int velocity;
    double on;
    double off;
};

/** C3 held for 2 s, then six short notes across the keyboard; the whole once at velocity 40 and
    once at 127, with a tail after the last note for releases and effects. */
inline std::vector<PhraseNote> loudnessPhrase()
{
    constexpr double heldSeconds = 2.0;
    constexpr double stepSeconds = 0.5;
    constexpr double gateSeconds = 0.4;
    constexpr double passSeconds = 6.0;
    const int line[] { 36, 60, 72, 84, 36, 84 };
    std::vector<PhraseNote> notes;

    for (const int velocity : { 40, 127 })
    {
        const double start = velocity == 40 ? 0.0 : passSeconds;
        notes.push_back ({ 48, velocity, start, start + heldSeconds });

        for (int i = 0; i < 6; ++i)
        {
            const double on = start + heldSeconds + stepSeconds * (i + 0.5);
            notes.push_back ({ line[i], velocity, on, on + gateSeconds });
        }
    }

    return notes;
}

/** The length of the render: the phrase and 2 s of tail. */
inline double loudnessRenderSeconds()
{
    return loudnessPhrase().back().off + 2.0;
}

struct Loudness
{
    double integrated = -std::numeric_limits<double>::infinity(); // LUFS
    double truePeak = -std::numeric_limits<double>::infinity();   // dBTP, the louder channel
    bool loaded = false;
    bool finite = true;
};

namespace detail
{
    struct LoudnessMeter
    {
        LoudnessMeter() : state (ebur128_init (2, static_cast<unsigned long> (loudnessSampleRate), EBUR128_MODE_I | EBUR128_MODE_TRUE_PEAK)) {}
        ~LoudnessMeter() { ebur128_destroy (&state); }
        LoudnessMeter (const LoudnessMeter&) = delete;
        LoudnessMeter& operator= (const LoudnessMeter&) = delete;

        ebur128_state* state;
    };

    /** The block of the event's time: events start with a block, so that the phrase sounds the
        same however the processor places an event inside its block. */
    inline int blockOf (double seconds)
    {
        return static_cast<int> (std::lround (seconds * loudnessSampleRate / loudnessBlockSize));
    }

    inline void addPhraseEvents (juce::MidiBuffer& midi, int block)
    {
        for (const auto& n : loudnessPhrase())
        {
            if (blockOf (n.off) == block)
                midi.addEvent (juce::MidiMessage::noteOff (1, n.note), 0);

            if (blockOf (n.on) == block)
                midi.addEvent (juce::MidiMessage::noteOn (1, n.note, static_cast<juce::uint8> (n.velocity)), 0);
        }
    }
}

/** Loads the patch into a fresh processor at 120 BPM, plays the loudness phrase and measures it. */
inline Loudness measureLoudness (const juce::File& patch)
{
    // The processor draws its tolerances and, when it is the process's only one, its noise wave's
    // table from the shared generator as it is built.
    Rand15::shared().seed (loudnessRandomSeed);
    WyxAudioProcessor processor { false };
    processor.noise = std::make_unique<NoiseSource> (loudnessNoiseSeed);
    processor.voice->setNoiseReader (processor.noise->makeReader());
    FixedTempoPlayHead transport;
    Loudness result;
    result.loaded = processor.loadPatchFile (patch);

    processor.setPlayHead (&transport);
    processor.setRateAndBufferSizeDetails (loudnessSampleRate, loudnessBlockSize);
    processor.prepareToPlay (loudnessSampleRate, loudnessBlockSize);

    detail::LoudnessMeter meter;
    juce::AudioBuffer<float> buffer (2, loudnessBlockSize);
    std::vector<float> interleaved (2 * loudnessBlockSize);
    const int blocks = detail::blockOf (loudnessRenderSeconds());

    for (int block = 0; block < blocks; ++block)
    {
        juce::MidiBuffer midi;
        detail::addPhraseEvents (midi, block);
        buffer.clear();
        processor.processBlock (buffer, midi);

        for (int i = 0; i < loudnessBlockSize; ++i)
            for (int channel = 0; channel < 2; ++channel)
            {
                const float x = buffer.getSample (channel, i);
                result.finite = result.finite && std::isfinite (x);
                interleaved[static_cast<size_t> (2 * i + channel)] = std::isfinite (x) ? x : 0.0f;
            }

        ebur128_add_frames_float (meter.state, interleaved.data(), static_cast<size_t> (loudnessBlockSize));
    }

    processor.setPlayHead (nullptr);

    double integrated = 0.0;

    if (ebur128_loudness_global (meter.state, &integrated) == EBUR128_SUCCESS)
        result.integrated = integrated;

    for (unsigned int channel = 0; channel < 2; ++channel)
    {
        double peak = 0.0;

        if (ebur128_true_peak (meter.state, channel, &peak) == EBUR128_SUCCESS && peak > 0.0)
            result.truePeak = std::max (result.truePeak, 20.0 * std::log10 (peak));
    }

    return result;
}

} // namespace vym::test
