// The factory bank as a user gets it: every patch loads, plays a short phrase that suits it,
// and sounds like itself rather than like the initialise patch; the tag list names exactly
// the patches that are there.

#include "AudioMeasure.h"
#include "FactoryData.h"

#include "core/WyxAudioProcessor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <optional>
#include <numbers>
#include <map>
#include <set>

namespace vym::test
{
namespace
{

constexpr double sampleRate = 48000.0;
constexpr int blockSize = 256;
constexpr int renderBlocks = 200;  // about 1.07 s
constexpr int releaseBlock = 160;  // keys up after about 0.85 s

enum class Phrase { line, chord, arpeggio };

struct Transport : juce::AudioPlayHead
{
    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        info.setBpm (120.0);
        return info;
    }
};

struct Render
{
    Phrase phrase = Phrase::line;
    Signal left, right, mono;
    int arpSteps = 0;
    bool finite = true;
};

/** The MIDI of one block: a held chord (pads and arpeggios) or a line of short notes with rising
    velocity and pressure (everything else). */
void addPhrase (juce::MidiBuffer& midi, Phrase phrase, int block)
{
    if (phrase != Phrase::line)
    {
        const int chord[] { 48, 55, 60, 63 };

        for (const int note : chord)
        {
            if (block == 0)
                midi.addEvent (juce::MidiMessage::noteOn (1, note, static_cast<juce::uint8> (100)), 0);
            else if (block == releaseBlock)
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
bool held (const juce::String& tagText)
{
    return tagText.contains ("Pad,") || tagText.contains ("Swell,") || tagText.contains ("Ambient,");
}

float plainValue (WyxAudioProcessor& processor, const char* id)
{
    auto* parameter = processor.parameters.getParameter (id);
    return parameter->convertFrom0to1 (parameter->getValue());
}

/** Loads a patch and plays it: the given phrase, or else the one that suits the patch (its own
    arpeggiator running when the patch starts it, a chord for held sounds, otherwise a line). */
Render render (const juce::File& patch, std::optional<Phrase> phrase, const juce::String& tagText = {})
{
    WyxAudioProcessor processor { false };
    Transport transport;
    Render result;
    EXPECT_TRUE (processor.loadPatchFile (patch));

    if (phrase.has_value())
        result.phrase = *phrase;
    else if (plainValue (processor, "arpState") != 0.0f)
        result.phrase = Phrase::arpeggio;
    else if (held (tagText))
        result.phrase = Phrase::chord;

    processor.setPlayHead (&transport);
    processor.setRateAndBufferSizeDetails (sampleRate, blockSize);
    processor.prepareToPlay (sampleRate, blockSize);
    processor.arpeggiator.setStepCallback ([&result] (bool on) { result.arpSteps += on ? 1 : 0; });

    juce::AudioBuffer<float> buffer (2, blockSize);

    for (int block = 0; block < renderBlocks; ++block)
    {
        juce::MidiBuffer midi;
        addPhrase (midi, result.phrase, block);
        buffer.clear();
        processor.processBlock (buffer, midi);

        for (int i = 0; i < blockSize; ++i)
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

double peak (const Render& r)
{
    double p = 0.0;

    for (const auto* x : { &r.left, &r.right })
        for (const double v : *x)
            p = std::max (p, std::abs (v));

    return p;
}

/** Spectral centroid in Hz of the magnitude spectrum summed over Hann-windowed frames. */
double spectralCentroid (const Signal& x)
{
    constexpr size_t frame = 4096;
    std::vector<double> magnitude (frame / 2, 0.0);

    for (size_t begin = 0; begin + frame <= x.size(); begin += frame / 2)
    {
        std::vector<std::complex<double>> bins (frame);

        for (size_t i = 0; i < frame; ++i)
            bins[i] = x[begin + i] * (0.5 - 0.5 * std::cos (2.0 * std::numbers::pi * static_cast<double> (i) / frame));

        vym::test::fft (bins);

        for (size_t k = 0; k < frame / 2; ++k)
            magnitude[k] += std::abs (bins[k]);
    }

    double weighted = 0.0, total = 1.0e-12;

    for (size_t k = 0; k < frame / 2; ++k)
    {
        weighted += magnitude[k] * static_cast<double> (k) * sampleRate / frame;
        total += magnitude[k];
    }

    return weighted / total;
}

/** Level of the side signal against the mid signal: 0 for a mono sound. */
double stereoWidth (const Render& r)
{
    Signal side (r.left.size());

    for (size_t i = 0; i < side.size(); ++i)
        side[i] = 0.5 * (r.left[i] - r.right[i]);

    return rms (side) / std::max (rms (r.mono), 1.0e-9);
}

/** Mean distance in dB of two level envelopes (10 ms windows, floor -80 dB). */
double envelopeDistance (const Signal& a, const Signal& b)
{
    const auto ea = windowedRms (a, 480), eb = windowedRms (b, 480);
    const auto dB = [] (double v) { return 20.0 * std::log10 (std::max (v, 1.0e-4)); };
    double sum = 0.0;

    for (size_t i = 0; i < ea.size(); ++i)
        sum += std::abs (dB (ea[i]) - dB (eb[i]));

    return sum / static_cast<double> (ea.size());
}

std::map<juce::String, juce::String> readTagList()
{
    std::map<juce::String, juce::String> tags;
    juce::StringArray lines;
    lines.addLines (InstalledFactory::patchesFolder().getChildFile (".factory.txt").loadFileAsString());
    lines.removeEmptyStrings();

    for (const auto& line : lines)
    {
        const auto name = line.upToFirstOccurrenceOf (",", false, false);
        EXPECT_TRUE (tags.emplace (name, line.fromFirstOccurrenceOf (",", false, false)).second) << "twice: " << name;
    }

    return tags;
}

juce::Array<juce::File> bankFiles()
{
    auto files = InstalledFactory::patchesFolder().getChildFile ("Alpha Patches").findChildFiles (juce::File::findFiles, false, "*.xml");
    files.sort();
    return files;
}

} // namespace

TEST (FactoryBank, TagListNamesExactlyThePatchesInTheFolder)
{
    const InstalledFactory factory;
    ASSERT_TRUE (factory.installed);

    std::set<juce::String> inFolder { "Initialise" };

    for (const auto& file : bankFiles())
        inFolder.insert (file.getFileNameWithoutExtension());

    std::set<juce::String> listed;

    for (const auto& [name, tags] : readTagList())
    {
        listed.insert (name);
        EXPECT_TRUE (tags.endsWith (",") && tags.length() > 1) << name << " has no tags";
    }

    EXPECT_EQ (listed, inFolder);
    EXPECT_GE (bankFiles().size(), 32);
}

TEST (FactoryBank, EveryPatchLoadsAndSoundsLikeItself)
{
    const InstalledFactory factory;
    ASSERT_TRUE (factory.installed);
    const auto tags = readTagList();
    const auto initialise = InstalledFactory::patchesFolder().getChildFile ("Initialise.xml");
    std::map<Phrase, Render> reference;

    for (const auto& file : bankFiles())
    {
        const auto name = file.getFileNameWithoutExtension();
        SCOPED_TRACE (name.toStdString());

        const auto sound = render (file, std::nullopt, tags.count (name) > 0 ? tags.at (name) : juce::String());

        if (reference.count (sound.phrase) == 0)
            reference.emplace (sound.phrase, render (initialise, sound.phrase));

        const auto& plain = reference.at (sound.phrase);

        EXPECT_TRUE (sound.finite);
        EXPECT_LT (peak (sound), 1.0);
        EXPECT_GT (rms (sound.mono), 3.0e-3);

        if (sound.phrase == Phrase::arpeggio)
        {
            EXPECT_GE (sound.arpSteps, 4);
        }

        const double centroidChange = std::abs (std::log (spectralCentroid (sound.mono) / spectralCentroid (plain.mono)));
        const double envelopeChange = envelopeDistance (sound.mono, plain.mono);
        const double widthChange = std::abs (stereoWidth (sound) - stereoWidth (plain));
        EXPECT_TRUE (centroidChange > 0.15 || envelopeChange > 3.0 || widthChange > 0.1)
            << "centroid change " << centroidChange << ", envelope change " << envelopeChange << " dB, width change " << widthChange;
    }
}

} // namespace vym::test
