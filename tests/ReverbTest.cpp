/*
 * Checks the stereo reverb and its delay bank: where the first echo lands, how long tails last,
 * the level, prepare, release and the damping corners, plus two kinds of emptying, whole or in
 * slices. Checks also that the bank matches a term-by-term reference and survives non-finite
 * values. The helpers build a reverb from a Settings value, create impulse, noise and sine inputs,
 * and run them through the reverb, keeping only what it adds. NaiveBank repeats the bank's
 * arithmetic with plain loops so that ReverbBank can be compared with it sample by sample.
 */
#include "engine/ReverbBank.h"
#include "engine/StereoReverb.h"

#include "AudioMeasure.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <complex>
#include <limits>
#include <numbers>
#include <random>
#include <vector>

namespace
{
    using vym::test::Signal;

    // Zero defaults except a level of 1, so `{}` gives size 0, damping 0, decay 0 at full level.
    struct Settings
    {
        float size = 0.0f;
        float damping = 0.0f;
        float decay = 0.0f;
        float level = 1.0f;
    };

    // prepare comes before the setters here; PrepareEmptiesTheTails shows that settings given
    // afterwards also survive a later prepare.
    std::unique_ptr<StereoReverb> makeReverb (float sampleRate, const Settings& s)
    {
        auto reverb = std::make_unique<StereoReverb>();
        reverb->prepare (sampleRate);
        reverb->setSize (s.size);
        reverb->setDamping (s.damping);
        reverb->setDecay (s.decay);
        reverb->setLevel (s.level);
        return reverb;
    }

    struct Wet
    {
        Signal left, right;
    };

    /** What the reverb adds to each channel. */
    Wet run (StereoReverb& reverb, const Signal& inLeft, const Signal& inRight)
    {
        // Both outputs take their length from inLeft, so inRight must be at least as long.
        // Subtracting each input from the processed sample removes the dry part and leaves the
        // reverb's contribution.
        Wet wet { Signal (inLeft.size()), Signal (inLeft.size()) };

        for (size_t i = 0; i < inLeft.size(); ++i)
        {
            double left = inLeft[i], right = inRight[i];
            reverb.processSample (left, right);
            wet.left[i] = left - inLeft[i];
            wet.right[i] = right - inRight[i];
        }

        return wet;
    }

    Signal impulse (size_t length)
    {
        // length must be at least 1, since sample 0 is written.
        Signal x (length, 0.0);
        x[0] = 1.0;
        return x;
    }

    // Gaussian samples with standard deviation 0.3 fill only the first burst samples, so burst
    // must not exceed length. A given seed always yields the same sequence, which lets two reverbs
    // be filled identically.
    Signal noise (size_t length, size_t burst, unsigned seed)
    {
        std::mt19937 random (seed);
        std::normal_distribution<double> gauss (0.0, 0.3);
        Signal x (length, 0.0);

        for (size_t i = 0; i < burst; ++i)
            x[i] = gauss (random);

        return x;
    }

    Signal sine (size_t length, double frequency, double sampleRate, double amplitude)
    {
        Signal x (length);

        for (size_t i = 0; i < length; ++i)
            x[i] = amplitude * std::sin (2.0 * std::numbers::pi * frequency * static_cast<double> (i) / sampleRate);

        return x;
    }

    size_t peakIndex (const Signal& x)
    {
        // Ties keep the earlier index; an empty signal returns 0.
        size_t best = 0;

        for (size_t i = 1; i < x.size(); ++i)
            if (std::abs (x[i]) > std::abs (x[best]))
                best = i;

        return best;
    }

    double maxAbs (const Signal& x, size_t begin, size_t end)
    {
        double peak = 0.0;

        // The end is clipped to the signal length; an empty range gives 0.
        for (size_t i = begin; i < std::min (end, x.size()); ++i)
            peak = std::max (peak, std::abs (x[i]));

        return peak;
    }

    //==========================================================================
    /** The bank's processing written out term by term: the 64-term matrix sum and the line
        reads as plain formulas, as a reference for the optimised ReverbBank. */
    class NaiveBank
    {
    public:
        explicit NaiveBank (float rate) : sampleRate (rate)
        {
            // The longest delay is one second in samples, and each ring holds two more slots than
            // that.
            maxDelay = static_cast<int> (rate);
            capacity = maxDelay + 2;

            for (auto& line : lines)
                line.assign (static_cast<size_t> (capacity), 0.0f);

            // Hz times radians gives radians per sample, so exp (-f * radians) is the pole of a
            // one-pole filter with its corner at f Hz.
            radians = static_cast<float> (2.0 * std::numbers::pi / static_cast<double> (rate));
        }

        double process (double x, float size, float g, float m, float damping, float offset)
        {
            // Size scales the base times linearly: 0 gives 1x, 1 gives 10x. There is no clamp
            // here.
            const float c = 1.0f + 9.0f * size;
            std::array<float, 8> in {};

            for (int k = 0; k < 8; ++k)
            {
                float sum = 0.0f;

                for (int j = 0; j < 8; ++j)
                    sum += (std::popcount (static_cast<unsigned> (k & j)) % 2 == 0 ? 1.0f : -1.0f) * feedback[j];

                in[k] = static_cast<float> (x + static_cast<double> (g * sum));
            }

            std::array<float, 8> out {};

            for (int k = 0; k < 8; ++k)
                out[k] = read (k, in[k], c * ReverbBank::baseTimes[k] + (k % 2 == 0 ? 1.0f : -1.0f) * (offset + m));

            // Positive damping a raises the high-pass corner to 20 + 1980 a² Hz (a = 1 gives 2000
            // Hz). Negative damping sets b = 1 + d, and the low-pass corner becomes 20 + 19980 b²
            // Hz (d = -0.5 gives b = 0.5 and 5015 Hz). With d = 0 the corners are 20 Hz and 20000
            // Hz.
            const float d = std::clamp (damping, -1.0f, 1.0f);
            const float a = std::max (0.0f, d);
            const float f1 = a * 1980.0f * a + 20.0f;
            const float c1 = 1.0f - std::exp (-f1 * radians);
            low1 = low1 + (out[0] - low1) * c1;
            // The input minus its low-passed part is the high-pass output.
            const float v = out[0] - low1;
            const float b = std::min (1.0f, d + 1.0f);
            const float f2 = b * 19980.0f * b + 20.0f;
            const float c2 = 1.0f - std::exp (-f2 * radians);
            low2 = low2 + (v - low2) * c2;
            out[0] = low2;

            feedback = out;
            return static_cast<double> (0.35f * out[0]);
        }

    private:
        // Writes before reading, so a delay that rounds to 0 samples returns the input just
        // written (r = writeIndex, f = 0, result y0). The delay is clamped to [0, maxDelay]
        // samples and the read point is wrapped once. The four neighbours are taken modulo
        // capacity and joined with a cubic. For example, writeIndex 5 and n = 2.25 give r = 2.75,
        // i = 2 and f = 0.75, between slots 2 and 3.
        float read (int k, float input, float t)
        {
            auto& line = lines[static_cast<size_t> (k)];
            line[static_cast<size_t> (writeIndex[k])] = input;
            float n = t * sampleRate;
            n = n < 0.0f ? 0.0f : std::min (n, static_cast<float> (maxDelay));
            float r = static_cast<float> (writeIndex[k]) - n;
            if (r < 0.0f)
                r += static_cast<float> (capacity);
            const int i = static_cast<int> (r);
            const float f = r - static_cast<float> (i);
            const auto at = [&] (int index) { return line[static_cast<size_t> ((index + capacity) % capacity)]; };
            const float ym1 = at (i - 1), y0 = at (i), y1 = at (i + 1), y2 = at (i + 2);
            const float c1 = 0.5f * (y1 - ym1);
            const float c2 = ym1 - 2.5f * y0 + 2.0f * y1 - 0.5f * y2;
            const float c3 = 0.5f * (y2 - ym1) + 1.5f * (y0 - y1);
            writeIndex[k] = (writeIndex[k] + 1) % capacity;
            // Horner form of the cubic; f = 0 returns y0 exactly.
            return ((c3 * f + c2) * f + c1) * f + y0;
        }

        float sampleRate;
        int maxDelay = 0, capacity = 0;
        std::array<std::vector<float>, 8> lines;
        std::array<int, 8> writeIndex {};
        std::array<float, 8> feedback {};
        float radians = 0.0f, low1 = 0.0f, low2 = 0.0f;
    };
}

//==============================================================================
TEST (ReverbTest, FirstEchoComesAfterPreDelayAndShortestLine)
{
    // Size 0: line 0 is 7 ms, 0.5 ms shorter on the left and longer on the right, after the
    // 10 ms pre-delay. Decay 0: nothing else follows but the damping filter's own tail.
    for (const float rate : { 44100.0f, 48000.0f, 96000.0f, 192000.0f })
    {
        SCOPED_TRACE (rate);
        auto reverb = makeReverb (rate, {});
        // 100 ms covers the 16.5 ms echo and the check from 25 ms on.
        const auto length = static_cast<size_t> (0.1f * rate);
        const Signal zero (length, 0.0);

        const auto fromLeft = run (*reverb, impulse (length), zero);
        // A second, fresh reverb is used so the left run's tail cannot leak into the right-impulse
        // result.
        const auto fromRight = run (*makeReverb (rate, {}), zero, impulse (length));

        // The sweep adds at most 0.5 ms; near the start of its cycle it is a few samples.
        const double tolerance = 0.0001 * rate + 2.0;
        // 10 ms + 7 ms - 0.5 ms = 16.5 ms on the left (792 samples at 48000 Hz) and 17.5 ms on the
        // right (840 samples).
        EXPECT_NEAR (static_cast<double> (peakIndex (fromLeft.left)), 0.0165 * rate, tolerance);
        EXPECT_NEAR (static_cast<double> (peakIndex (fromRight.right)), 0.0175 * rate, tolerance);
        EXPECT_NEAR (static_cast<double> (vym::test::firstNonZero (fromLeft.left)), 0.0165 * rate, tolerance);

        // The channels do not cross, and the echo stands alone.
        EXPECT_EQ (vym::test::firstNonZero (fromLeft.right), length);
        EXPECT_EQ (vym::test::firstNonZero (fromRight.left), length);
        const double peak = std::abs (fromLeft.left[peakIndex (fromLeft.left)]);
        EXPECT_GT (peak, 0.1);
        EXPECT_LE (peak, 0.35);
        // From 25 ms on, the output must stay under 1% of the echo's peak.
        EXPECT_LT (maxAbs (fromLeft.left, static_cast<size_t> (0.025f * rate), length), 0.01 * peak);
    }
}

TEST (ReverbTest, LongestTailDecaysOverSeconds)
{
    constexpr float rate = 48000.0f;
    constexpr size_t second = 48000;

    for (const float damping : { -1.0f, 0.0f, 1.0f })
    {
        for (const float size : { 0.0f, 2.0f })
        {
            SCOPED_TRACE (testing::Message() << "size " << size << ", damping " << damping);
            // Decay and level at 1. A 200 ms noise burst per channel, with different seeds, is
            // followed by almost 12 s of silence.
            auto reverb = makeReverb (rate, { size, damping, 1.0f, 1.0f });
            const auto wet = run (*reverb, noise (12 * second, second / 5, 1), noise (12 * second, second / 5, 2));

            for (const auto* channel : { &wet.left, &wet.right })
            {
                // Twelve seconds in 2 s windows give six levels. Each window must be quieter than
                // the one before, and the second must still carry sound.
                const auto levels = vym::test::windowedRms (*channel, 2 * second);
                ASSERT_EQ (levels.size(), 6u);

                for (size_t k = 1; k < levels.size(); ++k)
                {
                    EXPECT_TRUE (std::isfinite (levels[k]));
                    EXPECT_LT (levels[k], levels[k - 1]) << "window " << k;
                }

                EXPECT_GT (levels[1], 0.0);
            }
        }
    }
}

TEST (ReverbTest, LevelZeroAddsNothingWhileTheNetworksRun)
{
    auto reverb = makeReverb (48000.0f, { 1.0f, 0.0f, 0.7f, 0.0f });
    const auto input = noise (4800, 4800, 5);

    for (size_t i = 0; i < input.size(); ++i)
    {
        // Negating the right input makes the channels differ, so any crossing would show.
        double left = input[i], right = -input[i];
        reverb->processSample (left, right);
        // Exact equality: level 0 must leave the dry signal bit for bit, even though the tail
        // keeps filling.
        ASSERT_EQ (left, input[i]);
        ASSERT_EQ (right, -input[i]);
    }

    // Raising the level over silence reveals the tail built up while the level was 0.
    reverb->setLevel (1.0f);
    const Signal zero (9600, 0.0);
    const auto wet = run (*reverb, zero, zero);
    EXPECT_GT (vym::test::rms (wet.left), 1.0e-3);
    EXPECT_GT (vym::test::rms (wet.right), 1.0e-3);
}

TEST (ReverbTest, PrepareEmptiesTheTails)
{
    auto reverb = makeReverb (48000.0f, { 2.0f, 0.0f, 1.0f, 1.0f });
    // Half a second of noise fills the longest tail before prepare.
    run (*reverb, noise (24000, 24000, 9), noise (24000, 24000, 10));

    for (const float rate : { 48000.0f, 96000.0f })
    {
        SCOPED_TRACE (rate);
        // The second pass prepares a reverb that has just been prepared and has run one second of
        // silence.
        reverb->prepare (rate);
        const auto length = static_cast<size_t> (rate);
        const Signal zero (length, 0.0);
        const auto wet = run (*reverb, zero, zero);
        EXPECT_EQ (vym::test::firstNonZero (wet.left), length);
        EXPECT_EQ (vym::test::firstNonZero (wet.right), length);
    }

    // The settings survive prepare; the echo follows the new rate.
    reverb->setDecay (0.0f);
    reverb->setSize (0.0f);
    const auto wet = run (*reverb, impulse (9600), Signal (9600, 0.0));
    // The sweep runs on through prepare: up to 0.5 ms either way.
    EXPECT_NEAR (static_cast<double> (peakIndex (wet.left)), 0.0165 * 96000.0, 0.0005 * 96000.0 + 2.0);
}

TEST (ReverbTest, DampingMovesTheCornersOfLineZero)
{
    // Decay 0 leaves one pass through line 0 and its damping: a one-pole high-pass at
    // 20 + 1980 a^2 Hz (a = positive damping) followed by a one-pole low-pass at
    // 20 + 19980 b^2 Hz (b = 1 + negative damping). The measured gain of a steady sine is
    // compared with the response of those two poles.
    constexpr double rate = 48000.0;

    const auto onePoleLowPass = [] (double corner, double frequency)
    {
        // Coefficient as in NaiveBank. y += c (x - y) has the response c / (1 - (1 - c) z⁻¹),
        // taken here on the unit circle at w.
        const double c = 1.0 - std::exp (-2.0 * std::numbers::pi * corner / rate);
        const double w = 2.0 * std::numbers::pi * frequency / rate;
        return c / std::abs (std::complex<double> (1.0) - (1.0 - c) * std::polar (1.0, -w));
    };

    const auto onePoleHighPass = [] (double corner, double frequency)
    {
        // High-pass as input minus low-pass: 1 - c / (1 - (1 - c) z⁻¹) reduces to (1 - c)(1 - z⁻¹)
        // / (1 - (1 - c) z⁻¹).
        const double c = 1.0 - std::exp (-2.0 * std::numbers::pi * corner / rate);
        const double w = 2.0 * std::numbers::pi * frequency / rate;
        const auto z = std::polar (1.0, -w);
        return std::abs ((1.0 - c) * (std::complex<double> (1.0) - z) / (std::complex<double> (1.0) - (1.0 - c) * z));
    };

    struct Case
    {
        float damping;
        double frequency;
        double highCorner;
        double lowCorner;
    };

    // Corners come from the formulas: -0.5 gives 5015 Hz, 0.5 gives 515 Hz, 1 gives 2000 Hz and -1
    // gives 20 Hz. Several frequencies sit on a corner.
    const Case cases[] = {
        { 0.0f, 1000.0, 20.0, 20000.0 },
        { -0.5f, 5015.0, 20.0, 5015.0 },
        { -0.5f, 1000.0, 20.0, 5015.0 },
        { -1.0f, 1000.0, 20.0, 20.0 },
        { 0.5f, 515.0, 515.0, 20000.0 },
        { 0.5f, 5000.0, 515.0, 20000.0 },
        { 1.0f, 200.0, 2000.0, 20000.0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "damping " << c.damping << " at " << c.frequency << " Hz");
        auto reverb = makeReverb (static_cast<float> (rate), { 0.0f, c.damping, 0.0f, 1.0f });
        const size_t length = 48000;
        const auto input = sine (length, c.frequency, rate, 0.5);
        const auto wet = run (*reverb, input, Signal (length, 0.0));

        // The sweep of the line length bends the phase, so the level is taken as RMS.
        const double gain = vym::test::rms (wet.left, length / 2) * std::sqrt (2.0) / 0.5 / ReverbBank::outputGain;
        const double expected = onePoleHighPass (c.highCorner, c.frequency) * onePoleLowPass (c.lowCorner, c.frequency);
        // 2% relative, plus 1e-4 absolute for very small gains such as damping -1 at 1000 Hz.
        EXPECT_NEAR (gain, expected, 0.02 * expected + 1.0e-4);
    }
}

TEST (ReverbTest, HadamardTransformMatchesTheFullSum)
{
    std::mt19937 random (11);
    std::uniform_real_distribution<float> values (-1.0f, 1.0f);

    for (int trial = 0; trial < 100; ++trial)
    {
        std::array<float, 8> v {};
        for (auto& x : v)
            x = values (random);

        auto fast = v;
        // The result must equal the full unnormalised sum, so the transform applies no scaling.
        ReverbBank::hadamardTransform (fast);

        for (int k = 0; k < 8; ++k)
        {
            double sum = 0.0;
            for (int j = 0; j < 8; ++j)
                sum += (std::popcount (static_cast<unsigned> (k & j)) % 2 == 0 ? 1.0 : -1.0) * v[static_cast<size_t> (j)];

            EXPECT_NEAR (fast[static_cast<size_t> (k)], sum, 1.0e-5);
        }
    }
}

TEST (ReverbTest, BankMatchesItsTermByTermReference)
{
    constexpr float rate = 48000.0f;
    ReverbBank bank;
    bank.prepare (rate);
    NaiveBank reference (rate);

    const auto input = noise (3 * 48000, 24000, 21);
    double peak = 0.0, largestDifference = 0.0;

    for (size_t i = 0; i < input.size(); ++i)
    {
        // Settings move during the run: size, decay gain, the sweep and the damping.
        const float t = static_cast<float> (i) / rate;
        const float size = 0.8f + 0.2f * std::sin (t);
        const float decayGain = 0.34f;
        const float modulation = 0.0005f * std::sin (3.1f * t);
        const float damping = i < input.size() / 2 ? -0.6f : 0.4f;

        const double fast = bank.processSample (input[i], size, decayGain, modulation, damping, -0.0005f);
        const double naive = reference.process (input[i], size, decayGain, modulation, damping, -0.0005f);
        peak = std::max (peak, std::abs (naive));
        largestDifference = std::max (largestDifference, std::abs (fast - naive));
    }

    // The peak bound keeps a silent pair from passing. The difference is measured relative to the
    // reference's largest output.
    EXPECT_GT (peak, 0.05);
    EXPECT_LT (largestDifference, 1.0e-5 * peak);
}

TEST (ReverbTest, NonFiniteInputAndExtremeSettingsDoNotPoisonTheTails)
{
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    constexpr double inf = std::numeric_limits<double>::infinity();
    constexpr float floatNan = std::numeric_limits<float>::quiet_NaN();

    // The last two rows hold values outside the ranges, on both sides.
    const Settings settings[] = {
        { 2.0f, 0.0f, 1.0f, 1.0f },
        { 0.0f, 1.0f, 1.0f, 1.0f },
        { 100.0f, -5.0f, 7.0f, 50.0f },  // clamped to the ranges
        { -3.0f, 5.0f, -1.0f, -1.0f },
    };

    for (const auto& s : settings)
    {
        SCOPED_TRACE (testing::Message() << s.size << ", " << s.damping << ", " << s.decay << ", " << s.level);
        auto reverb = makeReverb (48000.0f, s);
        // Non-finite settings arrive after valid ones.
        reverb->setSize (floatNan);
        reverb->setDecay (std::numeric_limits<float>::infinity());
        reverb->setDamping (floatNan);
        reverb->setLevel (floatNan);

        auto left = noise (96000, 96000, 4);
        auto right = noise (96000, 96000, 6);
        // Single bad samples: NaN, ±infinity, the largest double and a huge negative value.
        left[1000] = nan;
        right[1000] = inf;
        left[2000] = -inf;
        right[3000] = std::numeric_limits<double>::max();
        left[4000] = -1.0e300;

        for (size_t i = 0; i < left.size(); ++i)
        {
            double l = left[i], r = right[i];
            reverb->processSample (l, r);

            // Only samples whose own input was finite must come out finite.
            if (std::isfinite (left[i]))
            {
                ASSERT_TRUE (std::isfinite (l)) << "sample " << i;
            }

            if (std::isfinite (right[i]))
            {
                ASSERT_TRUE (std::isfinite (r)) << "sample " << i;
            }
        }

        // After a second of silence, both channels must be finite, so nothing non-finite can
        // linger in the feedback.
        const Signal zero (48000, 0.0);
        const auto wet = run (*reverb, zero, zero);
        for (size_t i = 0; i < wet.left.size(); ++i)
            ASSERT_TRUE (std::isfinite (wet.left[i]) && std::isfinite (wet.right[i])) << "sample " << i;
    }
}

TEST (ReverbTest, ReleasedReverbLeavesTheSignalAlone)
{
    auto reverb = makeReverb (48000.0f, { 1.0f, 0.0f, 1.0f, 1.0f });
    reverb->release();
    double left = 0.25, right = -0.5;
    reverb->processSample (left, right);
    // Exact equality: after release the samples pass through unchanged.
    EXPECT_EQ (left, 0.25);
    EXPECT_EQ (right, -0.5);

    // prepare after release brings the reverb back to life.
    reverb->prepare (48000.0f);
    const auto wet = run (*reverb, impulse (9600), Signal (9600, 0.0));
    EXPECT_GT (vym::test::rms (wet.left), 0.0);
}

TEST (ReverbTest, EmptyingInSlicesLeavesNoTail)
{
    for (const float rate : { 48000.0f, 192000.0f })
    {
        SCOPED_TRACE (rate);
        auto reverb = makeReverb (rate, { 2.0f, 0.0f, 1.0f, 1.0f });
        run (*reverb, noise (24000, 24000, 9), noise (24000, 24000, 10));
        reverb->beginClear();
        int slices = 0;

        for (bool empty = false; ! empty; ++slices)
        {
            // Each call gets a fresh 2048-byte budget, since clearSlice takes it by reference.
            // Slicing ends when clearSlice returns true.
            size_t budget = 2048;
            empty = reverb->clearSlice (budget);
        }

        // Two banks of eight rings of a second, and the two pre-delays of a second, in floats.
        EXPECT_GT (slices, static_cast<int> (18.0f * rate * sizeof (float) / 2048.0f));
        const auto length = static_cast<size_t> (2.0f * rate);
        const Signal zero (length, 0.0);
        const auto wet = run (*reverb, zero, zero);
        EXPECT_EQ (vym::test::firstNonZero (wet.left), length);
        EXPECT_EQ (vym::test::firstNonZero (wet.right), length);
    }
}

TEST (ReverbTest, FromTheSampleAfterEmptyingBeginsTheReverbPlaysAsAnEmptyOne)
{
    // The longest tail full of noise. From the sample after the emptying begins, a burst goes
    // through the reverb exactly as through one emptied at once, while its rings are zeroed a few
    // values a sample, or not at all (then the write heads' first round leaves nothing old).
    // Nothing of the noise may sound, not even faintly.
    struct Case
    {
        float sampleRate;
        size_t bytesPerSample;
    };

    const Case cases[] = { { 44100.0f, 256 }, { 48000.0f, 256 }, { 192000.0f, 256 }, { 48000.0f, 0 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.sampleRate << " Hz, " << c.bytesPerSample << " bytes a sample");
        const auto second = static_cast<size_t> (c.sampleRate);
        // Same settings and seeds, so both reverbs hold identical tails before one is emptied in
        // slices and the other at once.
        auto used = makeReverb (c.sampleRate, { 2.0f, 0.0f, 1.0f, 1.0f });
        auto emptied = makeReverb (c.sampleRate, { 2.0f, 0.0f, 1.0f, 1.0f });
        run (*used, noise (second, second, 9), noise (second, second, 10));
        run (*emptied, noise (second, second, 9), noise (second, second, 10));
        used->beginClear();
        emptied->clear();

        // 40 ms of noise, 10 ms after the emptying began, and its tail past the write heads' first round.
        const auto length = second + second / 2;
        // 10 ms of zeros, then 40 ms of noise, cut to 1.5 s.
        const auto burst = [&] (unsigned seed) {
            auto x = noise (length, second / 25, seed);
            x.insert (x.begin(), second / 100, 0.0);
            x.resize (length);
            return x;
        };
        const auto burstLeft = burst (11);
        const auto burstRight = burst (12);

        // The reverb emptied at once gives the expected output.
        const auto expected = run (*emptied, burstLeft, burstRight);
        Wet wet { Signal (length), Signal (length) };

        for (size_t i = 0; i < length; ++i)
        {
            double left = burstLeft[i], right = burstRight[i];
            used->processSample (left, right);
            wet.left[i] = left - burstLeft[i];
            wet.right[i] = right - burstRight[i];
            // One slice of the budget after each sample; a budget of 0 zeroes nothing.
            size_t budget = c.bytesPerSample;
            used->clearSlice (budget);
        }

        // Ensures the expected output is not silent, so a match cannot pass trivially.
        ASSERT_GT (vym::test::rms (expected.left, second / 10), 1.0e-3);
        const auto differsLeft = std::mismatch (wet.left.begin(), wet.left.end(), expected.left.begin());
        const auto differsRight = std::mismatch (wet.right.begin(), wet.right.end(), expected.right.begin());
        // std::mismatch reaching the end means every sample equals the expected one exactly.
        EXPECT_EQ (differsLeft.first - wet.left.begin(), std::ssize (wet.left));
        EXPECT_EQ (differsRight.first - wet.right.begin(), std::ssize (wet.right));
    }
}
