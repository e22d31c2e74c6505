// The factory bank as a user gets it: every patch loads, plays a short phrase that suits it,
// and sounds like itself rather than like the initialise patch; stepped through with one phrase,
// the patches play at one loudness (the drums at one of their own), as the bank tool's loudness
// table says, and none peaks near full scale; the tag list names exactly the patches that are
// there.

#include "AudioMeasure.h"
#include "FactoryData.h"
#include "FactoryLoudness.h"
#include "FactoryPhrase.h"
#include "engine/Rand15.h"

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

constexpr double sampleRate = phraseSampleRate;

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
double stereoWidth (const PhraseRender& r)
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

/** The loudness table that the bank tool wrote: the target of each group and each patch's figures. */
struct LoudnessTable
{
    struct Row
    {
        juce::String group;
        double loudness = 0.0; // LUFS
        double peak = 0.0;     // dBTP
    };

    std::map<juce::String, double> targets;
    std::map<juce::String, Row> patches;
};

/** How far a measurement may differ from the table (LU, dB). A render repeats exactly (its
    randomness is seeded), so the figures move only when the sound does: a change of the engine
    moves single peaks more than the loudness. */
constexpr double loudnessAgreement = 1.0;
constexpr double peakAgreement = 1.5;

#if VYM_TESTS_SANITIZED
constexpr bool sanitizedBuild = true;
#else
constexpr bool sanitizedBuild = false;
#endif

LoudnessTable readLoudnessTable()
{
    LoudnessTable table;
    juce::StringArray lines;
    lines.addLines (juce::File (VYM_FACTORY_LOUDNESS_TABLE).loadFileAsString());

    for (const auto& line : lines)
    {
        if (line.isEmpty() || line.startsWith ("#"))
            continue;

        juce::StringArray fields;
        fields.addTokens (line, ",", "");

        if (fields.size() == 3 && fields[0] == "target")
            table.targets[fields[1]] = fields[2].getDoubleValue();
        else if (fields.size() == 4)
            table.patches[fields[0]] = { fields[1], fields[2].getDoubleValue(), fields[3].getDoubleValue() };
        else
            ADD_FAILURE() << "unreadable line of the loudness table: " << line;
    }

    return table;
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
    std::map<Phrase, PhraseRender> reference;

    for (const auto& file : bankFiles())
    {
        const auto name = file.getFileNameWithoutExtension();
        SCOPED_TRACE (name.toStdString());

        const auto sound = renderPhrase (file, std::nullopt, tags.count (name) > 0 ? tags.at (name) : juce::String());

        if (reference.count (sound.phrase) == 0)
            reference.emplace (sound.phrase, renderPhrase (initialise, sound.phrase));

        const auto& plain = reference.at (sound.phrase);

        EXPECT_TRUE (sound.loaded);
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

TEST (FactoryBank, ALoudnessMeasureRepeatsExactlyWhateverRanBeforeIt)
{
    // Patches of noise, and of random steps: what a render draws is the same every time.
    const InstalledFactory factory;
    ASSERT_TRUE (factory.installed);
    const auto folder = InstalledFactory::patchesFolder().getChildFile ("Alpha Patches");

    for (const auto* name : { "29 Tin Hats", "31 Robot Chatter" })
    {
        SCOPED_TRACE (name);
        const auto patch = folder.getChildFile (juce::String (name) + ".xml");
        ASSERT_TRUE (patch.existsAsFile());
        const auto first = measureLoudness (patch);

        // What other tests leave behind in the process: the shared generator drawn on.
        for (int i = 0; i < 1000; ++i)
            Rand15::shared().next();

        const auto again = measureLoudness (patch);
        EXPECT_EQ (again.integrated, first.integrated) << "LUFS";
        EXPECT_EQ (again.truePeak, first.truePeak) << "dBTP";
    }
}

TEST (FactoryBank, PatchesPlayAtTheLoudnessOfTheirGroupAsTheLoudnessTableSays)
{
    const InstalledFactory factory;
    ASSERT_TRUE (factory.installed);
    const auto table = readLoudnessTable();
    ASSERT_EQ (table.targets.count ("melodic"), 1u);
    ASSERT_EQ (table.targets.count ("drums"), 1u);
    const auto tags = readTagList();
    std::set<juce::String> shipped;
    int patchNumber = 0;

    for (const auto& file : bankFiles())
    {
        const auto name = file.getFileNameWithoutExtension();
        SCOPED_TRACE (name.toStdString());
        shipped.insert (name);

        const auto row = table.patches.find (name);
        ASSERT_NE (row, table.patches.end()) << "not in the loudness table";
        const bool drums = tags.count (name) > 0 && tags.at (name).startsWith ("Drums,");
        EXPECT_EQ (row->second.group, drums ? "drums" : "melodic");

        // The sanitizer build plays every eighth patch: the same code at an eighth of the time.
        if (sanitizedBuild && (patchNumber++ % 8) != 0)
            continue;

        const auto heard = measureLoudness (file);
        EXPECT_TRUE (heard.loaded);
        EXPECT_TRUE (heard.finite);

        // The table holds the shipped patch's figures.
        EXPECT_NEAR (heard.integrated, row->second.loudness, loudnessAgreement) << "LUFS against the table";
        EXPECT_NEAR (heard.truePeak, row->second.peak, peakAgreement) << "dBTP against the table";

        // The bank plays at one loudness: each group at its own, and no peak reaches -1 dBTP.
        EXPECT_NEAR (heard.integrated, table.targets.at (row->second.group), drums ? 3.0 : 2.0)
            << "LUFS against the " << row->second.group << " target";
        EXPECT_LT (heard.truePeak, -1.0) << "true peak in dBTP";
    }

    std::set<juce::String> listed;

    for (const auto& [name, row] : table.patches)
        listed.insert (name);

    EXPECT_EQ (listed, shipped);
}

} // namespace vym::test
