// The voice filter against its plain reference (its own constants and step): the coefficients
// of both instances come from one vector tangent and are kept while their inputs hold; the
// rendered output must stay within 1e-6 of the reference's peak (below -120 dB). And the corner
// frequency as a listener measures it.

#include "engine/VoiceFilter.h"
#include "reference/VoiceFilterReference.h"

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <random>
#include <string>
#include <utility>

namespace
{
    /** Render difference allowed, relative to the reference's peak. */
    constexpr double renderBound = 1.0e-6;
    /** Coefficient difference allowed (relative): a few units in the last place. */
    constexpr double coefficientBound = 1.0e-14;
    constexpr int samplesPerCase = 24000;
    /** Controls hold for this many samples at a time, so kept coefficients are used too. */
    constexpr int holdSamples = 500;

    struct Case
    {
        double sampleRate;
        double firstResonance;
        double secondResonance;
    };

    double relativeDifference (double value, double reference)
    {
        return std::abs (value - reference) / std::max (std::abs (reference), 1.0e-300);
    }

    /** Sweeps and held stretches of the cutoff control, 0 ... 1 and a little beyond the ends. */
    double cutoffControl (int n, double offset)
    {
        const int segment = n / holdSamples;
        const int at = segment % 3 == 0 ? segment * holdSamples : n; // every third stretch holds
        return std::clamp (0.5 + 0.55 * std::sin (2.0 * std::numbers::pi * at / 7919.0 + offset), 0.0, 1.0);
    }
}

TEST (VoiceFilter, RendersAsTheReferenceWithinTheBound)
{
    const Case cases[] = {
        { 44100.0, 0.0, 1.0 }, { 48000.0, 0.5, 0.9 }, { 96000.0, 1.0, 0.2 }, { 192000.0, 0.3, 0.0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.sampleRate);
        std::mt19937 generator (17);
        std::normal_distribution<double> white (0.0, 0.3);
        const double doubleRate = 2.0 * c.sampleRate;

        reference::VoiceFilterChannel referenceLeft, referenceRight;
        VoiceFilter left, right;
        VoiceFilter::StereoCoefficients coefficients;
        double peak = 0.0, largestDifference = 0.0, largestCoefficientDifference = 0.0;

        for (int n = 0; n < samplesPerCase; ++n)
        {
            const double input = white (generator) + (n % 200 < 100 ? 0.5 : -0.5);
            const double resonance = n < samplesPerCase / 2 ? c.firstResonance : c.secondResonance;
            const double cLeft = cutoffControl (n, 0.0);
            const double cRight = cutoffControl (n, 0.01);

            const auto expectedLeft = reference::voiceFilterCoefficients (cLeft, resonance, doubleRate);
            const auto expectedRight = reference::voiceFilterCoefficients (cRight, resonance, doubleRate);
            coefficients.update (cLeft, cRight, resonance, doubleRate);

            for (const auto& [value, expected] : { std::pair { coefficients.left, expectedLeft }, std::pair { coefficients.right, expectedRight } })
                largestCoefficientDifference = std::max ({ largestCoefficientDifference, relativeDifference (value.g, expected.g),
                                                           relativeDifference (value.k, expected.k), relativeDifference (value.h, expected.h) });

            const auto outputs = { std::pair { left.process (input, coefficients.left), referenceLeft.process (input, expectedLeft) },
                                   std::pair { right.process (input, coefficients.right), referenceRight.process (input, expectedRight) } };

            for (const auto& [o, r] : outputs)
            {
                peak = std::max ({ peak, std::abs (r.lowPass), std::abs (r.bandPass), std::abs (r.highPass) });
                largestDifference = std::max ({ largestDifference, std::abs (o.lowPass - r.lowPass),
                                                std::abs (o.bandPass - r.bandPass), std::abs (o.highPass - r.highPass) });
            }
        }

        RecordProperty ("relativeDifference" + std::to_string (static_cast<int> (c.sampleRate)),
                        juce::String (largestDifference / peak, 3, true).toStdString());
        ASSERT_GT (peak, 0.1);
        EXPECT_LE (largestCoefficientDifference, coefficientBound);
        EXPECT_LE (largestDifference, renderBound * peak);
    }
}

TEST (VoiceFilter, CoefficientsFollowEveryInput)
{
    // Each input alone changes what the kept coefficients must be.
    struct Inputs { double cLeft, cRight, resonance, rate; };
    const Inputs steps[] = {
        { 0.5, 0.5, 0.5, 96000.0 }, { 0.6, 0.5, 0.5, 96000.0 }, { 0.6, 0.4, 0.5, 96000.0 },
        { 0.6, 0.4, 0.9, 96000.0 }, { 0.6, 0.4, 0.9, 88200.0 }, { 0.6, 0.4, 0.9, 88200.0 },
    };

    VoiceFilter::StereoCoefficients coefficients;

    for (const auto& s : steps)
    {
        coefficients.update (s.cLeft, s.cRight, s.resonance, s.rate);
        const auto left = reference::voiceFilterCoefficients (s.cLeft, s.resonance, s.rate);
        const auto right = reference::voiceFilterCoefficients (s.cRight, s.resonance, s.rate);
        EXPECT_NEAR (coefficients.left.g, left.g, coefficientBound * left.g);
        EXPECT_NEAR (coefficients.right.g, right.g, coefficientBound * right.g);
        EXPECT_EQ (coefficients.left.k, left.k);
        EXPECT_EQ (coefficients.right.k, right.k);
    }
}

namespace
{
    /** The high-pass and low-pass amplitudes of a steady sine through one instance (in the same
        arbitrary unit), after the filter has settled. */
    std::pair<double, double> highAndLowPassAmplitudes (double c, double frequency, double rate)
    {
        VoiceFilter filter;
        VoiceFilter::StereoCoefficients coefficients;
        coefficients.update (c, c, 0.0, 2.0 * rate);

        const double w = 2.0 * std::numbers::pi * frequency / rate;
        const int settle = static_cast<int> (0.02 * rate);
        const int length = static_cast<int> (std::round (100.0 * rate / frequency)); // 100 periods
        double highSin = 0.0, highCos = 0.0, lowSin = 0.0, lowCos = 0.0;

        for (int n = 0; n < settle + length; ++n)
        {
            const auto out = filter.process (std::sin (w * n), coefficients.left);

            if (n >= settle)
            {
                highSin += out.highPass * std::sin (w * n);
                highCos += out.highPass * std::cos (w * n);
                lowSin += out.lowPass * std::sin (w * n);
                lowCos += out.lowPass * std::cos (w * n);
            }
        }

        return { std::hypot (highSin, highCos), std::hypot (lowSin, lowCos) };
    }
}

TEST (VoiceFilter, CornerFrequencyIsFortyPlus21960TimesTheControlSquared)
{
    // The corner is where the high-pass and low-pass outputs are equally loud. Measured at
    // 192 kHz, where the doubled rate leaves the response below 11 kHz undisturbed.
    constexpr double rate = 192000.0;
    const struct { double c, corner; } cases[] = { { 0.25, 1412.5 }, { 0.5, 5530.0 }, { 0.7, 10800.4 } };

    for (const auto& [c, corner] : cases)
    {
        double low = corner / 2.0, high = corner * 2.0;

        for (int step = 0; step < 30; ++step)
        {
            const double middle = std::sqrt (low * high);
            const auto [highPass, lowPass] = highAndLowPassAmplitudes (c, middle, rate);
            (highPass < lowPass ? low : high) = middle;
        }

        const double measured = std::sqrt (low * high);
        RecordProperty ("corner" + std::to_string (static_cast<int> (c * 100)), juce::String (measured, 1).toStdString());
        EXPECT_NEAR (measured, corner, 0.01 * corner) << "c = " << c;
    }
}
