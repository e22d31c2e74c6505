/*
 * Checks the oversampled saturator and the low-cut filter by running whole signals through a fresh
 * instance of each and measuring what comes out. The saturator follows tanh of 0.6 times the
 * input: it settles on that value for steady input, passes quiet sines with a gain of 0.6, and
 * leaves far less aliasing than the same curve without oversampling. The filter's gains are
 * checked around its low corner, as is the removal of a constant offset at several rates. A single
 * non-finite or huge sample must not leave either stage stuck.
 */
#include "engine/LowCutFilter.h"
#include "engine/OversampledSaturator.h"

#include "AudioMeasure.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

namespace
{
    using vym::test::Signal;

    constexpr double rate = 48000.0;

    Signal sine (size_t length, double frequency, double amplitude)
    {
        Signal x (length);

        for (size_t i = 0; i < length; ++i)
            x[i] = amplitude * std::sin (2.0 * std::numbers::pi * frequency * static_cast<double> (i) / rate);

        return x;
    }

    // Each call builds a new saturator, so no state carries over from one signal or test to the
    // next.
    Signal saturate (const Signal& input)
    {
        OversampledSaturator saturator;
        Signal out = input;

        for (auto& x : out)
            saturator.processSample (x);

        return out;
    }

    Signal lowCut (const Signal& input, double sampleRate = rate)
    {
        // The rate is set before the first sample, so the filter runs at the rate the test asks
        // for.
        LowCutFilter filter;
        filter.setSampleRate (sampleRate);
        Signal out (input.size());

        for (size_t i = 0; i < input.size(); ++i)
            out[i] = filter.processSample (input[i]);

        return out;
    }

    /** Power of everything but the tone at frequency, relative to the tone's, in dB, over the
        samples from begin on (which must hold whole periods). */
    double residualDb (const Signal& x, double frequency, size_t begin)
    {
        // The correlations with sin and cos, times 2/n, give the tone's two amplitudes exactly
        // when the range holds whole periods. Removing that fitted tone leaves the residual, and
        // the tone's power is half its squared amplitude. For 10 kHz at 48 kHz a period is 4.8
        // samples, so 48000 - 4800 = 43200 samples hold 9000 whole periods.
        const double w = 2.0 * std::numbers::pi * frequency / rate;
        double s = 0.0, c = 0.0;

        for (size_t i = begin; i < x.size(); ++i)
        {
            s += x[i] * std::sin (w * static_cast<double> (i));
            c += x[i] * std::cos (w * static_cast<double> (i));
        }

        const double n = static_cast<double> (x.size() - begin);
        s *= 2.0 / n;
        c *= 2.0 / n;
        double residual = 0.0;

        for (size_t i = begin; i < x.size(); ++i)
        {
            const double r = x[i] - s * std::sin (w * static_cast<double> (i)) - c * std::cos (w * static_cast<double> (i));
            residual += r * r;
        }

        return 10.0 * std::log10 ((residual / n) / (0.5 * (s * s + c * c)));
    }
}

//==============================================================================
TEST (SaturatorTest, SteadyInputSettlesOnTanhOfSixTenths)
{
    struct Case
    {
        double input;
        double expected;
    };

    const Case cases[] = {
        { 1.0, 0.53705 }, { 0.1, 0.05993 }, { -1.0, -0.53705 }, { 4.0, std::tanh (2.4) }, { 0.0, 0.0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.input);
        // The signals are 4800 samples (0.1 s) long, so the last sample shows the settled value.
        // For example, an input of 1 gives tanh(0.6) = 0.53705.
        const auto out = saturate (Signal (4800, c.input));
        EXPECT_NEAR (out.back(), c.expected, 1.0e-5);
    }

    // Silence stays exact silence.
    EXPECT_EQ (vym::test::firstNonZero (saturate (Signal (4800, 0.0))), 4800u);
}

TEST (SaturatorTest, QuietSinesPassWithGainSixTenths)
{
    for (const double frequency : { 100.0, 1000.0, 10000.0, 15000.0 })
    {
        SCOPED_TRACE (frequency);
        // At an amplitude of 0.01, tanh(0.6x) is nearly linear, so only the 0.6 gain remains; it
        // is measured over the second half, from sample 24000.
        const auto out = saturate (sine (48000, frequency, 0.01));
        const double gain = vym::test::toneAmplitude (out, frequency, rate, 24000) / 0.01;
        EXPECT_NEAR (gain, 0.6, 0.6 * 0.01); // the two filters' ripple
    }
}

TEST (SaturatorTest, LoudHighSineAliasesFarLessThanPlainTanh)
{
    // A 10 kHz sine has no odd harmonic below 24 kHz: everything but the tone is aliasing.
    for (const double amplitude : { 1.0, 4.0 })
    {
        SCOPED_TRACE (amplitude);
        const auto input = sine (48000, 10000.0, amplitude);
        Signal plain = input;

        for (auto& x : plain)
            x = std::tanh (0.6 * x); // the same curve, without oversampling

        const double plainDb = residualDb (plain, 10000.0, 4800);
        const double oversampledDb = residualDb (saturate (input), 10000.0, 4800);
        // The plain curve must alias clearly (above -40 dB), so that being 20 dB below it shows
        // that oversampling does something.
        EXPECT_GT (plainDb, -40.0);
        EXPECT_LT (oversampledDb, plainDb - 20.0);
    }
}

TEST (SaturatorTest, LowCutGainsAndOffset)
{
    struct Case
    {
        double frequency;
        double gain;
        double tolerance;
    };

    // The corner lies near 60 / (2 pi) = 9.5 Hz.
    const Case cases[] = { { 60.0, 0.994, 0.002 }, { 10.0, 0.65, 0.01 }, { 5.0, 0.25, 0.01 }, { 1000.0, 1.0, 0.002 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.frequency);
        // Four seconds of sine, measured from the second second on, so the filter's start-up has
        // died away even at 5 Hz.
        const auto out = lowCut (sine (4 * 48000, c.frequency, 0.5));
        EXPECT_NEAR (vym::test::toneAmplitude (out, c.frequency, rate, 2 * 48000) / 0.5, c.gain, c.tolerance);
    }

    // A constant offset is removed entirely, at every rate.
    for (const double sampleRate : { 44100.0, 48000.0, 192000.0 })
    {
        SCOPED_TRACE (sampleRate);
        const auto out = lowCut (Signal (static_cast<size_t> (5.0 * sampleRate), 0.7), sampleRate);
        EXPECT_NEAR (out.back(), 0.0, 1.0e-6);
    }
}

TEST (SaturatorTest, NonFiniteInputDoesNotPoisonEitherStage)
{
    constexpr double inf = std::numeric_limits<double>::infinity();
    const double faults[] = { std::numeric_limits<double>::quiet_NaN(), inf, -inf, std::numeric_limits<double>::max(),
                              -1.0e300 };

    const auto clean = sine (2 * 48000, 440.0, 0.5);
    // 72000 samples, so the level is measured over the last half second: 220 whole periods of 440
    // Hz, well after the fault at sample 100.
    constexpr size_t settled = 3 * 48000 / 2;
    const double saturatedLevel = vym::test::toneAmplitude (saturate (clean), 440.0, rate, settled);
    const double cutLevel = vym::test::toneAmplitude (lowCut (clean), 440.0, rate, settled);

    for (const double fault : faults)
    {
        SCOPED_TRACE (fault);
        auto input = clean;
        input[100] = fault;

        const auto saturated = saturate (input);
        const auto cut = lowCut (input);

        for (size_t i = 0; i < input.size(); ++i)
        {
            // ASSERT stops at the first bad sample, so one fault reports one sample and not
            // thousands.
            ASSERT_TRUE (std::isfinite (saturated[i])) << "sample " << i;
            ASSERT_TRUE (std::isfinite (cut[i])) << "sample " << i;
        }

        // Both have recovered: the sine comes through as without the fault.
        EXPECT_NEAR (vym::test::toneAmplitude (saturated, 440.0, rate, settled), saturatedLevel, 1.0e-4);
        EXPECT_NEAR (vym::test::toneAmplitude (cut, 440.0, rate, settled), cutLevel, 1.0e-4);
    }
}
