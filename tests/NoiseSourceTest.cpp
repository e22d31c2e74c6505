/*
 * Exercises the engine's noise sources against statistical and exact references. Rand15 is checked
 * for its range, mean and reseeding; MersenneTwister is checked bit for bit against std::mt19937.
 * NoiseSource is checked for filled rings at construction, index wrapping, the reader's offsets,
 * seed determinism, polar-method white noise with deviation 0.1, and a pink slope of -3 dB per
 * octave. The two helpers build Welch spectra and octave band powers for that last check.
 */
#include "engine/MersenneTwister.h"
#include "engine/NoiseSource.h"
#include "engine/Rand15.h"

#include "AudioMeasure.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <memory>
#include <numbers>
#include <random>
#include <vector>

namespace
{
    constexpr int32_t ringSize = NoiseSource::ringSize;

    /** Averaged Hann-windowed power spectrum (Welch) of a signal. */
    std::vector<double> powerSpectrum (const std::vector<double>& signal, size_t segment)
    {
        // Keeps only the bins below Nyquist. Segments are summed, not divided by their count; the
        // tests compare only dB differences, so this constant factor cancels.
        std::vector<double> power (segment / 2, 0.0);
        std::vector<std::complex<double>> buffer (segment);

        // Segments overlap by half, and a trailing part shorter than a segment is dropped.
        // Example: 1<<20 samples with segment 8192 and hop 4096 give 255 segments. A signal
        // shorter than one segment leaves all power at zero.
        for (size_t start = 0; start + segment <= signal.size(); start += segment / 2)
        {
            for (size_t i = 0; i < segment; ++i)
            {
                // A periodic Hann window, dividing by segment rather than segment - 1.
                const double window = 0.5 - 0.5 * std::cos (2.0 * std::numbers::pi * i / segment);
                buffer[i] = signal[start + i] * window;
            }

            vym::test::fft (buffer);

            for (size_t k = 0; k < power.size(); ++k)
                power[k] += std::norm (buffer[k]);
        }

        return power;
    }

    /** Power in [low, high) Hz, in dB (arbitrary reference). */
    double bandPowerDb (const std::vector<double>& power, double binWidth, double low, double high)
    {
        double sum = 0.0;
        // Bins are selected by their lower edge k * binWidth. With binWidth 48000/8192 ≈ 5.86 Hz,
        // the band [50, 100) takes bins 9 through 17. A band holding no bin sums to zero, and
        // log10 of zero gives minus infinity.
        for (size_t k = 0; k < power.size(); ++k)
            if (k * binWidth >= low && k * binWidth < high)
                sum += power[k];

        return 10.0 * std::log10 (sum);
    }
}

TEST (Rand15, DrawsCoverZeroTo32767AndRepeatWithTheirSeed)
{
    for (const uint32_t seed : { 0u, 1u, 123456789u, 0xffffffffu })
    {
        Rand15 random (seed);
        // Starting lowest at the maximum and highest at zero lets the first draw set both.
        int32_t lowest = Rand15::maximum;
        int32_t highest = 0;
        double sum = 0.0;
        // 2^20 draws is 32 times the 32768 possible values, so both extremes are expected to
        // appear.
        constexpr int draws = 1 << 20;

        for (int i = 0; i < draws; ++i)
        {
            const int32_t value = random.next();
            ASSERT_GE (value, 0);
            ASSERT_LE (value, Rand15::maximum);
            lowest = std::min (lowest, value);
            highest = std::max (highest, value);
            sum += value;
        }

        EXPECT_EQ (lowest, 0) << seed;
        EXPECT_EQ (highest, Rand15::maximum) << seed;
        EXPECT_NEAR (sum / draws, Rand15::maximum / 2.0, 50.0) << seed;

        Rand15 again (seed);
        // Reseeding an existing generator must restart its stream exactly as a fresh instance
        // would.
        random.seed (seed);
        Rand15 other (seed + 1);
        int differences = 0;

        for (int i = 0; i < 1000; ++i)
        {
            const int32_t value = again.next();
            ASSERT_EQ (random.next(), value) << seed;
            differences += other.next() != value ? 1 : 0;
        }

        // A chance match between neighbouring seeds has odds of about one in 32768 per draw, so
        // almost all 1000 draws should differ.
        EXPECT_GT (differences, 900) << seed;
    }
}

TEST (NoiseSource, RingsAreFullAfterConstructionAndAllIndexesWrap)
{
    NoiseSource source (1234u);
    EXPECT_EQ (source.getRingIndex(), 0);

    for (int32_t i = 0; i < ringSize; ++i)
    {
        ASSERT_NE (source.getWhiteRing()[i], 0.0) << i;
        ASSERT_NE (source.getPinkRing()[i], 0.0) << i;
    }

    // generateNoise returns the index it moves to, so ringSize - 1 calls climb from 1 and the next
    // call wraps to 0.
    for (int32_t i = 1; i < ringSize; ++i)
        ASSERT_EQ (source.generateNoise(), i);

    EXPECT_EQ (source.generateNoise(), 0);

    auto reader = source.makeReader();
    EXPECT_EQ (reader.noiseReadIndex, 23);
    EXPECT_EQ (reader.vco1DriftIndex, 5289);
    EXPECT_EQ (reader.vco2DriftIndex, 27750);
    EXPECT_EQ (reader.pink(), source.getPinkRing()[23]);
    EXPECT_EQ (reader.white(), source.getWhiteRing()[23]);

    // Advances until the read index sits on the last slot; one more advance wraps it to 0.
    for (int i = 0; i < ringSize - 23 - 1; ++i)
        reader.advance();

    EXPECT_EQ (reader.noiseReadIndex, ringSize - 1);
    reader.advance();
    EXPECT_EQ (reader.noiseReadIndex, 0);
    // The drift indexes move in step with the read index, so after ringSize - 23 advances each
    // stands 23 below its start, modulo ringSize. Both drift readers draw from the pink ring.
    EXPECT_EQ (reader.vco1DriftIndex, 5289 - 23);
    EXPECT_EQ (reader.vco2DriftIndex, 27750 - 23);
    EXPECT_EQ (reader.vco1Drift(), source.getPinkRing()[5289 - 23]);
    EXPECT_EQ (reader.vco2Drift(), source.getPinkRing()[27750 - 23]);
}

TEST (NoiseSource, SameSeedGivesTheSameStreamOthersDiffer)
{
    NoiseSource first (42u);
    NoiseSource second (42u);
    NoiseSource other (43u);
    // The default constructor seeds from the clock.
    NoiseSource fromClock;

    int differences = 0;
    for (int32_t i = 0; i < ringSize; ++i)
    {
        ASSERT_EQ (first.getWhiteRing()[i], second.getWhiteRing()[i]);
        ASSERT_EQ (first.getPinkRing()[i], second.getPinkRing()[i]);
        differences += other.getWhiteRing()[i] != first.getWhiteRing()[i] ? 1 : 0;
    }

    // Neighbouring seeds must differ in every white sample, not merely in most.
    EXPECT_EQ (differences, ringSize);

    // Instances seeded from the clock at different times differ.
    NoiseSource laterFromClock;
    EXPECT_NE (fromClock.getWhiteRing()[0], laterFromClock.getWhiteRing()[0]);
}

TEST (MersenneTwister, GivesTheStandardGeneratorsStreamToTheBit)
{
    // Several refills of the state, from the default seed, the extremes and an ordinary one.
    for (uint32_t seed : { 5489u, 0u, 1u, 0xffffffffu, 20261213u })
    {
        SCOPED_TRACE (seed);
        std::mt19937 reference (seed);
        MersenneTwister generator (seed);
        int differing = 0;

        // 5 * 624 + 7 draws cross the 624-word state refill five times and end partway into the
        // sixth block.
        for (int i = 0; i < 5 * 624 + 7; ++i)
            differing += generator() != reference() ? 1 : 0;

        EXPECT_EQ (differing, 0);
    }
}

TEST (NoiseSource, WhiteNoiseFollowsThePolarMethodPairOrder)
{
    // Reference for the first pair: two 64-bit uniforms per coordinate, u first.
    constexpr uint32_t seed = 5489u;
    std::mt19937 reference (seed);
    const auto uniform = [&reference]
    {
        // Each uniform combines two 32-bit draws, low word first. Dividing by 2^64 maps the result
        // into [0, 1].
        const double low = reference();
        const double high = reference();
        return (low + high * 4294967296.0) / 18446744073709551616.0;
    };

    double u = 0.0, v = 0.0, s = 0.0;
    do
    {
        u = 2.0 * uniform() - 1.0;
        v = 2.0 * uniform() - 1.0;
        s = u * u + v * v;
    } while (! (s > 0.0 && s < 1.0));

    // Polar-method factor: the first two ring entries must be u and v times this factor, scaled to
    // a deviation of 0.1.
    const double factor = std::sqrt (-2.0 * std::log (s) / s);

    NoiseSource source (seed);
    EXPECT_DOUBLE_EQ (source.getWhiteRing()[0], factor * u * 0.1);
    EXPECT_DOUBLE_EQ (source.getWhiteRing()[1], factor * v * 0.1);
}

TEST (NoiseSource, WhiteNoiseIsGaussianWithDeviationPointOne)
{
    NoiseSource source (2024u);
    constexpr int samples = 10 * ringSize;
    double sum = 0.0;
    double squares = 0.0;
    int withinOneSigma = 0;

    for (int i = 0; i < samples; ++i)
    {
        source.generateNoise();
        const double white = source.getWhiteSample();
        sum += white;
        squares += white * white;
        withinOneSigma += std::abs (white) < 0.1 ? 1 : 0;
    }

    const double mean = sum / samples;
    const double deviation = std::sqrt (squares / samples - mean * mean);
    EXPECT_NEAR (mean, 0.0, 6.0e-4);
    EXPECT_NEAR (deviation, 0.1, 0.001);
    // About 68.27 % of a Gaussian lies within one standard deviation of its mean.
    EXPECT_NEAR (static_cast<double> (withinOneSigma) / samples, 0.6827, 0.004);
}

TEST (NoiseSource, PinkNoiseFallsThreeDecibelsPerOctave)
{
    constexpr double rate = 48000.0;
    constexpr size_t segment = 8192;
    constexpr int samples = 1 << 20;

    NoiseSource source (77u);
    std::vector<double> white (samples);
    std::vector<double> pink (samples);

    for (int i = 0; i < samples; ++i)
    {
        source.generateNoise();
        white[static_cast<size_t> (i)] = source.getWhiteSample();
        pink[static_cast<size_t> (i)] = source.getPinkSample();
    }

    const auto whitePower = powerSpectrum (white, segment);
    const auto pinkPower = powerSpectrum (pink, segment);
    // 48000 / 8192 gives about 5.86 Hz per bin.
    const double binWidth = rate / segment;

    // Octave bands: white noise gains 3 dB per octave band; the pink filter's own response,
    // pink relative to its white input, falls 3 dB per octave.
    double previousPink = 0.0;
    double previousWhite = 0.0;

    // Eight octave bands, with lower edges from 50 up to 6400 Hz. The first band only sets the
    // previous values for the comparison.
    for (double low = 50.0; low < 12800.0; low *= 2.0)
    {
        const double pinkDb = bandPowerDb (pinkPower, binWidth, low, 2.0 * low);
        const double whiteDb = bandPowerDb (whitePower, binWidth, low, 2.0 * low);

        if (low > 50.0)
        {
            EXPECT_NEAR (whiteDb - previousWhite, 3.01, 0.5) << "white octave from " << low << " Hz";
            // Subtracting the white band from the pink one cancels the white input's own random
            // fluctuation, which allows the tighter tolerance.
            EXPECT_NEAR ((pinkDb - whiteDb) - (previousPink - previousWhite), -3.01, 0.25)
                << "pink octave from " << low << " Hz";
        }

        previousPink = pinkDb;
        previousWhite = whiteDb;
    }
}
