#pragma once

/*
    The phrase a factory patch is heard with: the patch is loaded into a fresh processor and
    played for about a second at 120 BPM, either its own arpeggiator on a held chord, a held
    chord for pads and washes, or a line of short notes with rising velocity and pressure.
    The bank test judges by it that each patch sounds like itself; their loudness is measured
    with a phrase of its own (FactoryLoudness.h).
*/

#include "AudioMeasure.h"
#include "FixedTempoPlayHead.h"

#include "core/WyxAudioProcessor.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace vym::test
{

constexpr double phraseSampleRate = 48000.0;
constexpr int phraseBlockSize = 256;
constexpr int phraseBlocks = 200;        // about 1.07 s
constexpr int phraseReleaseBlock = 160;  // keys up after about 0.85 s

enum class Phrase { line, chord, arpeggio };

struct PhraseRender
{
    Phrase phrase = Phrase::line;
    Signal left, right, mono;
    int arpSteps = 0;
    bool loaded = false;
    bool finite = true;
};

/** The MIDI of one block: a held chord (pads and arpeggios) or a line of short notes with rising
    velocity and pressure (everything else). */
inline void addPhrase (juce::MidiBuffer& midi, Phrase phrase, int block)
{
    if (phrase != Phrase::line)
    {
        const int chord[] { 48, 55, 60, 63 };

        for (const int note : chord)
        {
            if (block == 0)
                midi.addEvent (juce::MidiMessage::noteOn (1, note, static_cast<juce::uint8> (100)), 0);
            else if (block == phraseReleaseBlock)
                midi.addEvent (juce::MidiMessage::noteOff (1, note), 0);
        }

        return;
    }

    constexpr int noteBlocks = 27;  // about 0.14 s a note
    const int line[] { 48, 55, 51, 60, 58, 53 };
    const int index = block / noteBlocks;

    if (block % noteBlocks != 0 || index > 6)
        return;

    if (index > 0)
        midi.addEvent (juce::MidiMessage::noteOff (1, line[index - 1]), 0);

    if (index < 6)
    {
        midi.addEvent (juce::MidiMessage::noteOn (1, line[index], static_cast<juce::uint8> (50 + 14 * index)), 0);
        midi.addEvent (juce::MidiMessage::channelPressureChange (1, 20 * index), 1);
    }
}

/** Pads, swells and washes are heard on a held chord; the rest on a line of short notes. */
inline bool isHeldSound (const juce::String& tagText)
{
    return tagText.contains ("Pad,") || tagText.contains ("Swell,") || tagText.contains ("Ambient,");
}

/** Loads a patch and plays it: the given phrase, or else the one that suits the patch (its own
    arpeggiator running when the patch starts it, a chord for held sounds, otherwise a line). */
inline PhraseRender renderPhrase (const juce::File& patch, std::optional<Phrase> phrase, const juce::String& tagText = {})
{
    WyxAudioProcessor processor { false };
    FixedTempoPlayHead transport;
    PhraseRender result;
    result.loaded = processor.loadPatchFile (patch);

    auto* arpState = processor.parameters.getParameter ("arpState");

    if (phrase.has_value())
        result.phrase = *phrase;
    else if (arpState->convertFrom0to1 (arpState->getValue()) != 0.0f)
        result.phrase = Phrase::arpeggio;
    else if (isHeldSound (tagText))
        result.phrase = Phrase::chord;

    processor.setPlayHead (&transport);
    processor.setRateAndBufferSizeDetails (phraseSampleRate, phraseBlockSize);
    processor.prepareToPlay (phraseSampleRate, phraseBlockSize);
    processor.arpeggiator.setStepCallback ([&result] (bool on) { result.arpSteps += on ? 1 : 0; });

    juce::AudioBuffer<float> buffer (2, phraseBlockSize);

    for (int block = 0; block < phraseBlocks; ++block)
    {
        juce::MidiBuffer midi;
        addPhrase (midi, result.phrase, block);
        buffer.clear();
        processor.processBlock (buffer, midi);

        for (int i = 0; i < phraseBlockSize; ++i)
        {
            const double l = buffer.getSample (0, i), r = buffer.getSample (1, i);
            result.finite = result.finite && std::isfinite (l) && std::isfinite (r);
            result.left.push_back (l);
            result.right.push_back (r);
            result.mono.push_back (0.5 * (l + r));
        }
    }

    processor.arpeggiator.setStepCallback (nullptr);
    processor.setPlayHead (nullptr);
    return result;
}

/** The largest magnitude on either channel. */
inline double peak (const PhraseRender& r)
{
    double p = 0.0;

    for (const auto* x : { &r.left, &r.right })
        for (const double v : *x)
            p = std::max (p, std::abs (v));

    return p;
}

} // namespace vym::test
