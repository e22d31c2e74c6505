// Notes as a host plays them: every event acts at its own sample, so a note sounds the same
// whatever block size the host renders with, also when its note-on and note-off fall into
// one block, and events inside a block keep their order.

#include "PhraseRender.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace
{
    using namespace vym::test;

    constexpr double rate = 48000.0;
    constexpr int referenceBlock = 32;
    constexpr int64_t samplesPerMs = 48;
    constexpr double onsetLevel = 1.0e-3;  // -60 dBFS
    constexpr double departure = 1.0e-5;   // -100 dBFS
    constexpr double floorDb = -120.0;

    /** A saw with a short release, dry: what the note does is all that is heard. */
    const HostSettings dry = steadySaw ({ { "env1decay", 0.02f }, { "delayMix", 0.0f }, { "reverbLevel", 0.0f } });

    Phrase note (int64_t on, int64_t off)
    {
        return { { on, juce::MidiMessage::noteOn (1, 48, static_cast<juce::uint8> (127)) },
                 { off, juce::MidiMessage::noteOff (1, 48) } };
    }

    /** First sample at or after from whose magnitude reaches the onset level; the size when none does. */
    size_t onset (const Signal& x, size_t from)
    {
        for (size_t i = from; i < x.size(); ++i)
            if (std::abs (x[i]) >= onsetLevel)
                return i;

        return x.size();
    }

    /** First sample at or after from where two renders part. */
    size_t parting (const Signal& a, const Signal& b, size_t from)
    {
        for (size_t i = from; i < std::min (a.size(), b.size()); ++i)
            if (std::abs (a[i] - b[i]) > departure)
                return i;

        return a.size();
    }

    double peakDb (const Signal& x) { return std::max (floorDb, 20.0 * std::log10 (peak (x) + 1.0e-30)); }
}

TEST (NoteTiming, ShortNotesSoundTheSameAtEveryBlockSize)
{
    // Both starts lie one block apart from a multiple of every block size: 40 samples into a
    // block and 40 before its end, so that a note ends in its own block or in a later one.
    const int64_t starts[] = { 8192 + 40, 8192 - 40 };
    const int lengthsMs[] = { 1, 2, 5, 12, 20, 50 };
    const int blockSizes[] = { 64, 128, 256, 512, 1024, 2048, 4096 };
    const int64_t length = 8192 + 4096 + 50 * samplesPerMs;

    for (const auto start : starts)
    {
        const auto held = renderFresh (dry, note (start, length), referenceBlock, length);
        ASSERT_LT (onset (held, start), static_cast<size_t> (start + 3 * samplesPerMs)) << "the held note sounds";

        for (const int ms : lengthsMs)
        {
            const int64_t end = start + ms * samplesPerMs;
            const auto reference = renderFresh (dry, note (start, end), referenceBlock, length);
            const auto referenceOnset = onset (reference, static_cast<size_t> (start));

            // The release starts with the note-off, not before it.
            const auto released = parting (reference, held, static_cast<size_t> (start));
            EXPECT_GE (released, static_cast<size_t> (end)) << ms << " ms";
            EXPECT_LE (released, static_cast<size_t> (end + samplesPerMs)) << ms << " ms";

            for (const int blockSize : blockSizes)
            {
                SCOPED_TRACE (std::to_string (ms) + " ms from " + std::to_string (start) + ", blocks of "
                              + std::to_string (blockSize) + (start / blockSize == end / blockSize ? ", one block" : ""));
                const auto x = renderFresh (dry, note (start, end), blockSize, length);

                EXPECT_NEAR (static_cast<double> (onset (x, static_cast<size_t> (start))),
                             static_cast<double> (referenceOnset), 1.0);
                const auto releaseStart = static_cast<double> (parting (x, held, static_cast<size_t> (start)));
                EXPECT_NEAR (releaseStart, static_cast<double> (end), static_cast<double> (samplesPerMs));
                EXPECT_NEAR (peakDb (x), peakDb (reference), 0.5);
            }
        }
    }
}

TEST (NoteTiming, EventsInsideOneBlockKeepTheirOrder)
{
    const auto on = [] (int64_t t, int key) {
        return TimedEvent { t, juce::MidiMessage::noteOn (1, key, static_cast<juce::uint8> (110)) };
    };
    const auto off = [] (int64_t t, int key) { return TimedEvent { t, juce::MidiMessage::noteOff (1, key) }; };
    constexpr int64_t t = 8192 + 100;  // every event below lies in the block [8192, 12288) of 4096
    constexpr int64_t length = 3 * 8192;

    const struct
    {
        const char* name;
        HostSettings settings;
        Phrase phrase;
    } cases[] = {
        { "one key on, off and on again", dry, { on (t, 48), off (t + 600, 48), on (t + 1200, 48), off (t + 3000, 48) } },
        { "legato with portamento, back to the held key",
          steadySaw ({ { "controlMode", 1.0f }, { "portamentoGlobal", 0.05f }, { "env1decay", 0.02f } }),
          { on (t, 48), on (t + 500, 55), off (t + 1500, 55), off (t + 3500, 48) } },
        { "lowest key sounds, the higher one returns",
          steadySaw ({ { "assignmentMode", 0.0f }, { "env1decay", 0.02f } }),
          { on (t, 60), on (t + 400, 55), off (t + 1400, 55), off (t + 2600, 60) } },
        { "arpeggio started and stopped inside the block",
          steadySaw ({ { "arpState", 1.0f }, { "arpMode", 1.0f }, { "arpSyncRate", 13.0f }, { "env1decay", 0.02f } }),
          { on (t, 48), on (t + 200, 55), off (t + 2500, 48), off (t + 3200, 55) } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto reference = renderFresh (c.settings, c.phrase, referenceBlock, length);
        const auto oneBlock = renderFresh (c.settings, c.phrase, 4096, length);

        ASSERT_GT (peak (reference, static_cast<size_t> (t), static_cast<size_t> (t + 600)), 0.01) << "it sounds";
        EXPECT_LT (largestDifference (oneBlock, reference), 1.0e-6);
    }
}
