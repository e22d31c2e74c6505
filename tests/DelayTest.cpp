#include "engine/ModulatedDelayLine.h"

#include "AudioMeasure.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <limits>
#include <random>
#include <vector>

namespace
{
    using vym::test::Signal;

    constexpr double glideSeconds = 0.125; // 6000 samples at 48 kHz
    constexpr double lowPassGain = 0.8; // 1 - the feedback low-pass coefficient 0.2

    /** A line set up as the processor sets up its two lines, at the given rate, wet only. */
    std::unique_ptr<ModulatedDelayLine> makeLine (double sampleRate, int32_t delay)
    {
        auto line = std::make_unique<ModulatedDelayLine>();
        line->highPassOn = true;
        line->setHighPass (0.0f);
        line->setFilter (0.2);
        line->interpolate = true;
        line->jumpOnChange = false;
        line->setSampleRate (sampleRate);
        line->setFeedback (0.0);
        line->setWetGain (1.0f);
        line->setDelayTime (delay);
        return line;
    }

    /** Wet output for the input. */
    Signal run (ModulatedDelayLine& line, const Signal& input)
    {
        Signal wet (input.size(), 0.0);

        for (size_t i = 0; i < input.size(); ++i)
            line.processSample (input[i], wet[i]);

        return wet;
    }

    Signal silence (size_t length) { return Signal (length, 0.0); }

    Signal impulse (size_t length, size_t at = 0)
    {
        Signal x (length, 0.0);
        x[at] = 1.0;
        return x;
    }

    /** Lets a running glide end. */
    void settle (ModulatedDelayLine& line)
    {
        run (line, silence (static_cast<size_t> (std::ceil (glideSeconds * line.getSampleRate())) + 1));
    }

    /** Index of the largest magnitude. */
    size_t peakIndex (const Signal& x)
    {
        size_t best = 0;

        for (size_t i = 1; i < x.size(); ++i)
            if (std::abs (x[i]) > std::abs (x[best]))
                best = i;

        return best;
    }
}

//==============================================================================
TEST (DelayTest, EchoArrivesAtTheRequestedDelayWithinItsLimits)
{
    // The limits are times, the same at every rate: 10 ms and 6 s.
    struct Case
    {
        double sampleRate;
        int32_t request;
        size_t expected;
    };

    const Case cases[] = {
        { 48000.0, 12000, 12000 },
        { 48000.0, 100, 480 },          // 10 ms minimum
        { 44100.0, 100, 441 },
        { 44100.0, 11025, 11025 },      // 0.25 s
        { 48000.0, 287999, 287999 },
        { 48000.0, 300000, 288000 },    // 6 s
        { 44100.0, 300000, 264600 },
        { 96000.0, 575000, 575000 },
        { 96000.0, 600000, 576000 },
        { 192000.0, 192000, 192000 },   // 1 s at the highest rate
        { 192000.0, 1000, 1920 },
        { 192000.0, 1100000, 1100000 },
        { 192000.0, std::numeric_limits<int32_t>::max(), 1152000 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.sampleRate << " Hz, request " << c.request);
        auto line = makeLine (c.sampleRate, c.request);
        settle (*line);

        EXPECT_DOUBLE_EQ (line->getDelaySamples(), static_cast<double> (c.expected));
        const auto wet = run (*line, impulse (c.expected + 100));
        EXPECT_EQ (vym::test::firstNonZero (wet), c.expected);
        EXPECT_NEAR (wet[c.expected], lowPassGain, 1.0e-12);
        EXPECT_NEAR (wet[c.expected + 1], lowPassGain * 0.2, 1.0e-12);
    }
}

TEST (DelayTest, GlideArrivesExactlyAtTheNewDelay)
{
    struct Case
    {
        int32_t from;
        std::vector<int32_t> steps; // delays set one after another, 200 samples apart
    };

    std::vector<int32_t> knobTurn; // a slow turn from 12000 down to 9000 in steps of 100
    for (int32_t d = 11900; d >= 9000; d -= 100)
        knobTurn.push_back (d);

    std::vector<int32_t> knobTurnUp; // and back up, faster than a glide
    for (int32_t d = 9050; d <= 12000; d += 50)
        knobTurnUp.push_back (d);

    const Case cases[] = {
        { 12000, { 9000 } },       // shorter: the head runs at 1.5
        { 9000, { 12000 } },       // longer: the head runs at 0.5
        { 12000, { 6001 } },       // just inside the glide range
        { 24000, { 24500, 24000, 23000 } },
        { 12000, knobTurn },
        { 9000, knobTurnUp },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "from " << c.from << " to " << c.steps.back());
        auto line = makeLine (48000.0, c.from);
        settle (*line);

        for (const auto d : c.steps)
        {
            line->setDelayTime (d);
            EXPECT_TRUE (line->isGliding());
            run (*line, silence (200));
        }

        settle (*line);
        EXPECT_FALSE (line->isGliding());

        const auto target = static_cast<size_t> (c.steps.back());
        const auto wet = run (*line, impulse (target + 100));
        EXPECT_EQ (vym::test::firstNonZero (wet), target);
        EXPECT_NEAR (wet[target], lowPassGain, 1.0e-9);
    }
}

TEST (DelayTest, GlideMovesTheHeadAtOnePlusShiftOverGlideLength)
{
    // An impulse written 5000 samples before the delay goes from 12000 to 9000 would come out
    // 7000 samples after the change at the old delay, 4000 after it at the new one. The head
    // runs at 1 + 3000 / 6000 and meets it 14000 / 3 samples after the change.
    auto line = makeLine (48000.0, 12000);
    settle (*line);
    run (*line, impulse (5000));
    line->setDelayTime (9000);

    const auto wet = run (*line, silence (8000));
    EXPECT_NEAR (static_cast<double> (peakIndex (wet)), 14000.0 / 3.0, 1.5);
}

TEST (DelayTest, GlideTakesTheSameTimeAtEveryRate)
{
    for (const double rate : { 44100.0, 48000.0, 96000.0, 192000.0 })
    {
        SCOPED_TRACE (testing::Message() << rate << " Hz");
        const auto delay = static_cast<int32_t> (0.3 * rate);
        auto line = makeLine (rate, delay);
        settle (*line);
        line->setDelayTime (delay - static_cast<int32_t> (0.01 * rate));
        ASSERT_TRUE (line->isGliding());

        size_t samples = 0;

        for (; line->isGliding() && samples < static_cast<size_t> (rate); ++samples)
            run (*line, silence (1));

        EXPECT_NEAR (static_cast<double> (samples) / rate, glideSeconds, 1.0 / rate);
    }
}

TEST (DelayTest, LargeChangesAndJumpOnChangeMoveTheHeadAtOnce)
{
    struct Case
    {
        int32_t from;
        int32_t to;
        bool jumpOnChange;
    };

    const Case cases[] = {
        { 12000, 4000, false },  // 8000 samples: beyond the glide
        { 12000, 6000, false },  // exactly the glide length
        { 4000, 12000, false },
        { 12000, 11000, true },  // the construction default jumps always
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.from << " -> " << c.to);
        auto line = makeLine (48000.0, c.from);
        settle (*line);
        line->jumpOnChange = c.jumpOnChange;
        line->setDelayTime (c.to);
        EXPECT_FALSE (line->isGliding());

        const auto wet = run (*line, impulse (static_cast<size_t> (c.to) + 100));
        EXPECT_EQ (vym::test::firstNonZero (wet), static_cast<size_t> (c.to));
    }
}

TEST (DelayTest, FeedbackIsInvertedAndDecays)
{
    // Every pass scales the echo by -feedback: its sum is (-feedback)^(k-1) (the loop filters
    // have unity gain at 0 Hz) while the low-pass spreads it, so its peak shrinks.
    constexpr size_t delay = 1000;

    for (const double feedback : { 0.5, 0.97, 2.0 }) // 2 is clamped to 0.97
    {
        SCOPED_TRACE (feedback);
        const double perPass = -std::min (feedback, 0.97);
        auto line = makeLine (48000.0, delay);
        line->setFeedback (feedback);
        settle (*line);
        const auto wet = run (*line, impulse (20 * delay));
        double previousPeak = 2.0;

        for (size_t k = 1; k < 20; ++k)
        {
            double sum = 0.0, peak = 0.0;

            for (size_t i = k * delay - 10; i < (k + 1) * delay - 10; ++i)
            {
                sum += wet[i];
                peak = std::max (peak, std::abs (wet[i]));
            }

            EXPECT_NEAR (sum, std::pow (perPass, static_cast<double> (k - 1)), 1.0e-6) << "echo " << k;
            EXPECT_GT (wet[k * delay] * std::pow (perPass, static_cast<double> (k - 1)), 0.0) << "echo " << k;
            EXPECT_LT (peak, previousPeak) << "echo " << k;
            previousPeak = peak;
        }
    }
}

TEST (DelayTest, HighPassInTheLoopRemovesOffset)
{
    struct Case
    {
        float highPass;
        double settledWet; // wet output for a constant input of 1
    };

    const Case cases[] = { { 0.0f, 1.0 }, { 0.5f, 0.0 }, { 1.0f, 0.0 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.highPass);
        auto line = makeLine (48000.0, 480);
        line->setHighPass (c.highPass);
        settle (*line);
        const auto wet = run (*line, Signal (48000, 1.0));
        EXPECT_NEAR (wet.back(), c.settledWet, 1.0e-9);
    }
}

TEST (DelayTest, MixZeroIsDryOnlyWhileTheRingKeepsRecording)
{
    auto line = makeLine (48000.0, 12000);
    settle (*line);
    line->setWetGain (0.0f);

    std::mt19937 random (7);
    std::normal_distribution<double> noise (0.0, 0.3);
    Signal input (11000);
    for (auto& x : input)
        x = noise (random);

    for (const auto x : input)
    {
        double out = x;
        line->processSample (x, out);
        ASSERT_EQ (out, x);
    }

    // Turned up again, the echo of what was played at mix 0 comes out.
    line->setWetGain (1.0f);
    const auto wet = run (*line, silence (1100));
    EXPECT_NEAR (wet[1000], lowPassGain * input[0], 1.0e-12);
    EXPECT_GT (vym::test::rms (wet, 1000, 1100), 0.1);
}

TEST (DelayTest, SyncedAndFreeLengthsInSamples)
{
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    constexpr double inf = std::numeric_limits<double>::infinity();

    struct Case
    {
        float rateIndex;
        double bpm;
        double sampleRate;
        int32_t expected;
    };

    const Case cases[] = {
        { 8.0f, 120.0, 48000.0, 24000 },   // a quarter note
        { 0.0f, 120.0, 48000.0, 3000 },    // a thirty-second
        { 1.0f, 120.0, 48000.0, 4000 },    // a sixteenth triplet
        { 13.0f, 120.0, 48000.0, 96000 },  // a whole note
        { 8.9f, 120.0, 48000.0, 24000 },   // the index is truncated
        { 13.0f, 20.0, 192000.0, 2304000 }, // beyond the longest delay: the line holds it there
        { 8.0f, 1.0e-300, 48000.0, std::numeric_limits<int32_t>::max() },
        { 14.0f, 120.0, 48000.0, 0 },      // no such rate
        { -1.0f, 120.0, 48000.0, 0 },
        { std::numeric_limits<float>::quiet_NaN(), 120.0, 48000.0, 0 },
        { 8.0f, 0.0, 48000.0, 0 },         // no tempo yet
        { 8.0f, -120.0, 48000.0, 0 },
        { 8.0f, nan, 48000.0, 0 },
        { 8.0f, inf, 48000.0, 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "index " << c.rateIndex << ", " << c.bpm << " BPM");
        const float length = ModulatedDelayLine::syncedDelayLength (c.rateIndex, c.bpm, c.sampleRate);
        EXPECT_EQ (ModulatedDelayLine::toDelaySamples (length), c.expected);
    }

    EXPECT_EQ (ModulatedDelayLine::toDelaySamples (static_cast<float> (0.25 * 44100.0)), 11025);
    EXPECT_EQ (ModulatedDelayLine::toDelaySamples (-3.0), 0);
    EXPECT_EQ (ModulatedDelayLine::toDelaySamples (nan), 0);
    EXPECT_EQ (ModulatedDelayLine::toDelaySamples (inf), std::numeric_limits<int32_t>::max());
}

TEST (DelayTest, NonFiniteInputAndExtremeSettingsDoNotPoisonTheLine)
{
    struct Setting
    {
        double feedback;
        double filter;
        float highPass;
    };

    const Setting settings[] = {
        { 0.97, 0.2, 0.0f },
        { 0.97, 0.0, 1.0f },
        { 5.0, -1.0, -3.0f },  // clamped
        { 0.97, 2.0, 3.0f },
    };

    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    constexpr double inf = std::numeric_limits<double>::infinity();
    const double faults[] = { nan, inf, -inf, std::numeric_limits<double>::max(), -1.0e300 };
    constexpr int second = 48000;

    for (const auto& s : settings)
    {
        SCOPED_TRACE (testing::Message() << s.feedback << ", " << s.filter << ", " << s.highPass);
        auto line = makeLine (48000.0, 4000);
        line->setFeedback (s.feedback);
        line->setFilter (s.filter);
        line->setHighPass (s.highPass);
        // Non-finite settings are ignored.
        line->setFeedback (nan);
        line->setFilter (nan);
        line->setHighPass (std::numeric_limits<float>::infinity());
        line->setWetGain (std::numeric_limits<float>::quiet_NaN());

        std::mt19937 random (3);
        std::normal_distribution<double> noise (0.0, 0.5);
        Signal wet (24 * second, 0.0);

        for (int i = 0; i < 24 * second; ++i)
        {
            // Four seconds of noise with a fault now and then, then silence; the delay time
            // moves all along, so the head keeps gliding between sample positions.
            double x = 0.0;

            if (i < 4 * second)
                x = i % 20011 == 5 ? faults[static_cast<size_t> (i / 20011) % std::size (faults)] : noise (random);

            if (i % 64 == 0)
                line->setDelayTime (4000 + static_cast<int32_t> (300.0 * std::sin (i * 1.0e-4)));

            line->processSample (x, wet[static_cast<size_t> (i)]);
            ASSERT_TRUE (std::isfinite (wet[static_cast<size_t> (i)])) << "sample " << i;
        }

        // The tail dies away.
        const double early = vym::test::rms (wet, 5 * second, 6 * second);
        EXPECT_LE (vym::test::rms (wet, 23 * second), 0.01 * early);
    }
}

TEST (DelayTest, EmptyingInSlicesLeavesNoEcho)
{
    // A long delay with strong feedback full of echoes of noise, emptied a few hundred values at a time.
    auto line = makeLine (48000.0, 100000);
    line->setFeedback (0.9);
    Signal noise (200000);
    uint32_t seed = 7;

    for (auto& x : noise)
        x = static_cast<double> ((seed = seed * 1664525u + 1013904223u) >> 8) / 16777216.0 - 0.5;

    run (*line, noise);
    line->beginClear();
    int slices = 0;

    for (bool empty = false; ! empty; ++slices)
    {
        size_t budget = 2048;
        empty = line->clearSlice (budget);
    }

    EXPECT_EQ (slices, static_cast<int> (static_cast<size_t> (line->getRingLength()) * sizeof (double) / 2048));
    EXPECT_EQ (vym::test::firstNonZero (run (*line, silence (300000))), 300000u);
}

TEST (DelayTest, FromTheSampleAfterEmptyingBeginsTheLinePlaysAsAnEmptyOne)
{
    // Echoes of noise fill a quarter-second line with strong feedback. From the sample after the
    // emptying begins, a burst goes through it exactly as through a line emptied at once, while
    // its ring is zeroed a few values a sample, or not at all (then the write head's first round
    // leaves nothing old). Nothing of the noise may sound, not even faintly.
    struct Case
    {
        double sampleRate;
        size_t bytesPerSample;
    };

    const Case cases[] = { { 44100.0, 64 }, { 48000.0, 64 }, { 192000.0, 64 }, { 48000.0, 0 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.sampleRate << " Hz, " << c.bytesPerSample << " bytes a sample");
        const auto delay = ModulatedDelayLine::toDelaySamples (0.25 * c.sampleRate);
        auto used = makeLine (c.sampleRate, delay);
        auto emptied = makeLine (c.sampleRate, delay);
        used->setFeedback (0.9);
        emptied->setFeedback (0.9);

        const auto ringLength = static_cast<size_t> (used->getRingLength());
        Signal noise (ringLength);
        std::mt19937 random (5);
        std::normal_distribution<double> gauss (0.0, 0.3);
        std::generate (noise.begin(), noise.end(), [&] { return gauss (random); });
        run (*used, noise);
        run (*emptied, noise);
        used->beginClear();
        emptied->clear();

        // 40 ms of noise, 10 ms after the emptying began, and its echoes past the write head's first round.
        Signal burst (ringLength + 2 * static_cast<size_t> (delay), 0.0);
        const auto start = static_cast<size_t> (0.01 * c.sampleRate);
        std::copy_n (noise.begin(), static_cast<size_t> (0.04 * c.sampleRate), burst.begin() + static_cast<std::ptrdiff_t> (start));

        const auto expected = run (*emptied, burst);
        Signal wet (burst.size(), 0.0);

        for (size_t i = 0; i < burst.size(); ++i)
        {
            used->processSample (burst[i], wet[i]);
            size_t budget = c.bytesPerSample;
            used->clearSlice (budget);
        }

        ASSERT_GT (vym::test::rms (expected, start + static_cast<size_t> (delay)), 1.0e-3);
        const auto differs = std::mismatch (wet.begin(), wet.end(), expected.begin());
        EXPECT_EQ (differs.first - wet.begin(), std::ssize (wet));
    }
}

TEST (DelayTest, PreparedAtALowerRateAfterLongPlayingTheLinePlaysAsAFreshOne)
{
    // A line plays at a high rate until its write head stands far into its ring (at 192 kHz beyond
    // 2^20 samples, twice the ring at 44.1 and 48 kHz), and is then prepared at a lower rate, which
    // gives it a shorter ring. From there on it plays noise exactly as a line prepared at that
    // rate from the start: its heads were brought into the new ring.
    struct Case
    {
        double firstRate;
        size_t samples;
        double rate;
    };

    const Case cases[] = {
        { 192000.0, 1200000, 48000.0 },
        { 192000.0, 1100000, 44100.0 },
        { 96000.0, 700000, 48000.0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.samples << " samples at " << c.firstRate << " Hz, then " << c.rate << " Hz");
        auto line = makeLine (c.firstRate, ModulatedDelayLine::toDelaySamples (0.25 * c.firstRate));
        run (*line, silence (c.samples));

        const auto delay = ModulatedDelayLine::toDelaySamples (0.25 * c.rate);
        line->setSampleRate (c.rate);
        line->jumpOnChange = true; // as the processor places its lines after a prepare
        line->setDelayTime (delay);
        line->jumpOnChange = false;
        auto fresh = makeLine (c.rate, delay);

        Signal noise (2 * static_cast<size_t> (delay));
        std::mt19937 random (11);
        std::normal_distribution<double> gauss (0.0, 0.3);
        std::generate (noise.begin(), noise.end(), [&] { return gauss (random); });

        const auto expected = run (*fresh, noise);
        const auto wet = run (*line, noise);
        ASSERT_GT (vym::test::rms (expected, static_cast<size_t> (delay)), 0.1);
        const auto differs = std::mismatch (wet.begin(), wet.end(), expected.begin());
        EXPECT_EQ (differs.first - wet.begin(), std::ssize (wet)) << "the first sample that differs";
    }
}
