#pragma once

#include "MersenneTwister.h"

#include <array>
#include <cstdint>
#include <memory>

/**
    The voice's read positions in the noise rings: one for the noise path (pink)
    and the LFO's noise wave (white), and one in the pink ring for the drift of
    each main oscillator. The voice reads them while rendering a sample and calls
    advance() once per rendered sample; the rings themselves stay owned by the
    NoiseSource.
*/
struct NoiseReader
{
    static constexpr int32_t initialNoiseIndex = 23;
    static constexpr int32_t initialVco1DriftIndex = 5289;
    static constexpr int32_t initialVco2DriftIndex = 27750;

    double white() const noexcept { return whiteRing[noiseReadIndex]; }
    double pink() const noexcept { return pinkRing[noiseReadIndex]; }
    double vco1Drift() const noexcept { return pinkRing[vco1DriftIndex]; }
    double vco2Drift() const noexcept { return pinkRing[vco2DriftIndex]; }

    /** Moves every position one slot on, from the last slot back to 0. */
    void advance() noexcept
    {
        noiseReadIndex = nextSlot (noiseReadIndex);
        vco1DriftIndex = nextSlot (vco1DriftIndex);
        vco2DriftIndex = nextSlot (vco2DriftIndex);
    }

    /** The slot after index in a ring of ringSize slots (NoiseSource::ringSize). */
    static int32_t nextSlot (int32_t index) noexcept { return index == ringSize - 1 ? 0 : index + 1; }

    static constexpr int32_t ringSize = 48000;

    const double* whiteRing = nullptr;
    const double* pinkRing = nullptr;
    int32_t noiseReadIndex = 0;
    int32_t vco1DriftIndex = 0;
    int32_t vco2DriftIndex = 0;
};

/**
    Gaussian white noise (standard deviation 0.1) and its pink-filtered copy, one
    sample of each per call of generateNoise(), written into two rings of 48000
    doubles that the voice reads at positions of its own (NoiseReader).

    The white noise comes from a Mersenne twister through the polar method; the
    pink noise is the white noise through a sum of six one-pole low-passes and a
    one-sample delay term (a -3 dB per octave slope), without output gain.

    The constructor allocates the rings and fills them (48000 calls), so they are
    full from the start; generateNoise() allocates nothing and takes no lock.
*/
class NoiseSource
{
public:
    static constexpr int32_t ringSize = NoiseReader::ringSize;
    static constexpr double mean = 0.0;
    static constexpr double standardDeviation = 0.1;

    /** Seeds from the system clock (in 100 ns ticks), so every instance has its own stream. */
    NoiseSource();

    /** A fixed seed: the same seed always gives the same stream. */
    explicit NoiseSource (uint32_t seed);

    /** The low 32 bits of the system clock counted in 100 ns ticks. */
    static uint32_t clockSeed() noexcept;

    /** Computes one white and one pink sample, writes them into the rings and returns the next slot. */
    int32_t generateNoise() noexcept;

    const double* getWhiteRing() const noexcept { return whiteRing.get(); }
    const double* getPinkRing() const noexcept { return pinkRing.get(); }
    int32_t getRingIndex() const noexcept { return ringIndex; }
    double getWhiteSample() const noexcept { return whiteSample; }
    double getPinkSample() const noexcept { return pinkSample; }

    /** The voice's read positions over these rings, at their starting places. */
    NoiseReader makeReader() const noexcept;

private:
    static constexpr int32_t pinkPoleCount = 6;

    double nextUniform() noexcept;
    double nextGaussian() noexcept;
    double filterPink (double white) noexcept;

    double whiteSample = 0.0;
    std::array<double, pinkPoleCount + 1> pinkFilterState {};
    double pinkSample = 0.0;
    MersenneTwister generator;
    bool hasSpare = false;
    double spare = 0.0;
    std::unique_ptr<double[]> pinkRing;
    std::unique_ptr<double[]> whiteRing;
    int32_t ringIndex = 0;
};
