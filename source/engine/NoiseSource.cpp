/*
 * Draws Gaussian white noise and a pink-filtered copy of it, one sample per call, into two rings
 * of ringSize values. Pairs of 32-bit words from the Mersenne twister make uniform doubles, and
 * the polar method turns pairs of those into deviates, which are scaled by standardDeviation and
 * shifted by mean. filterPink sums six one-pole low-passes, a direct path and a one-sample delayed
 * path. Readers made by makeReader point at the same rings.
 */
#include "NoiseSource.h"

#include <chrono>
#include <cmath>

namespace
{
    // Pink filter: poles and input gains of the six low-passes, the gain of the
    // direct path and of the one-sample delayed path.
    constexpr std::array<double, 6> pinkPoles { 0.99886, 0.99332, 0.969, 0.8665, 0.55, -0.7616 };
    constexpr std::array<double, 6> pinkGains { 0.0555179, 0.0750759, 0.153852, 0.3104856, 0.5329522, -0.016898 };
    constexpr double pinkDirectGain = 0.5362;
    constexpr double pinkDelayedGain = 0.115926;

    constexpr double twoPow32 = 4294967296.0;
    constexpr double twoPow64 = 18446744073709551616.0;

    using HundredNanoseconds = std::chrono::duration<int64_t, std::ratio<1, 10'000'000>>;
}

NoiseSource::NoiseSource() : NoiseSource (clockSeed()) {}

NoiseSource::NoiseSource (uint32_t seed)
    : generator (seed),
      pinkRing (std::make_unique<double[]> (ringSize)),
      whiteRing (std::make_unique<double[]> (ringSize))
{
    // Fills every position of both rings before any reader can be made.
    for (int32_t i = 0; i < ringSize; ++i)
        generateNoise();
}

uint32_t NoiseSource::clockSeed() noexcept
{
    // The clock in 100 ns ticks, truncated to its low 32 bits, seeds the generator.
    const auto ticks = std::chrono::duration_cast<HundredNanoseconds> (
        std::chrono::system_clock::now().time_since_epoch());
    return static_cast<uint32_t> (ticks.count());
}

int32_t NoiseSource::generateNoise() noexcept
{
    whiteSample = nextGaussian() * standardDeviation + mean;
    pinkSample = filterPink (whiteSample);

    whiteRing[static_cast<std::size_t> (ringIndex)] = whiteSample;
    pinkRing[static_cast<std::size_t> (ringIndex)] = pinkSample;

    if (++ringIndex == ringSize)
        ringIndex = 0;

    // The position the next sample will be written to; 0 after a wrap.
    return ringIndex;
}

NoiseReader NoiseSource::makeReader() const noexcept
{
    NoiseReader reader;
    // The reader holds the rings' raw pointers, not ownership, so it is valid only while this
    // source lives.
    reader.whiteRing = whiteRing.get();
    reader.pinkRing = pinkRing.get();
    reader.noiseReadIndex = NoiseReader::initialNoiseIndex;
    reader.vco1DriftIndex = NoiseReader::initialVco1DriftIndex;
    reader.vco2DriftIndex = NoiseReader::initialVco2DriftIndex;
    return reader;
}

double NoiseSource::nextUniform() noexcept
{
    // 64 random bits from two draws, low word first; [0, 1) even where the sum rounds up.
    const double low = generator();
    const double high = generator();
    const double value = (low + high * twoPow32) / twoPow64;
    return value < 1.0 ? value : std::nextafter (1.0, 0.0);
}

double NoiseSource::nextGaussian() noexcept
{
    // Marsaglia's polar method: the first deviate of a pair comes from u, the spare from v.
    if (hasSpare)
    {
        hasSpare = false;
        return spare;
    }

    double u = 0.0;
    double v = 0.0;
    double s = 0.0;

    do
    {
        u = 2.0 * nextUniform() - 1.0;
        v = 2.0 * nextUniform() - 1.0;
        s = u * u + v * v;
    } while (! (s > 0.0 && s < 1.0) || u == 0.0 || v == 0.0);

    // For example, s = 0.5 gives sqrt(2.773) ≈ 1.665.
    const double factor = std::sqrt (-2.0 * std::log (s) / s);
    spare = factor * v;
    hasSpare = true;
    return factor * u;
}

double NoiseSource::filterPink (double white) noexcept
{
    auto& b = pinkFilterState;

    for (size_t i = 0; i < pinkPoles.size(); ++i)
        b[i] = pinkPoles[i] * b[i] + pinkGains[i] * white;

    // b[6] still holds the previous white sample times the delayed gain, which is added here
    // before it is replaced.
    const double pink = b[0] + b[1] + b[2] + b[3] + b[4] + b[5] + b[6] + pinkDirectGain * white;
    b[6] = pinkDelayedGain * white;
    return pink;
}
