#pragma once

// The voice filter written out plainly from its formulas, with the constants as numbers of its
// own: one libm tangent per instance and sample, and its own pair of half-steps. The A/B tests
// compare the filter against it, so neither the cutoff law nor the step is taken from the class
// under test.

#include "engine/VoiceFilter.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace reference
{

/** Coefficients for the cutoff control c (0 ... 1), the resonance (0 ... 1) and the doubled rate. */
inline VoiceFilter::Coefficients voiceFilterCoefficients (double c, double resonance, double doubleSampleRate) noexcept
{
    // The cutoff is 40 + 21960 c^2 Hz, below 0.45 of the doubled rate. The damping constants are
    // single-precision numbers (0.45f, 21.55f), as the engine keeps them.
    const double frequency = std::min (40.0 + 21960.0 * c * c, 0.45 * doubleSampleRate);
    const double minimumDamping = static_cast<double> (0.45f);
    const double resonanceScale = static_cast<double> (21.55f);

    VoiceFilter::Coefficients result;
    result.g = std::tan (std::numbers::pi * frequency / doubleSampleRate);
    result.k = 1.0 / ((0.7 * c + 0.3) * resonance * resonanceScale + minimumDamping);
    result.h = 1.0 / (1.0 + (result.k + result.g) * result.g);
    return result;
}

/** One channel: a trapezoidal state-variable filter at the doubled rate, two half-steps per
    input sample, the first fed the mean of the previous and the current input. */
struct VoiceFilterChannel
{
    VoiceFilter::Outputs process (double input, const VoiceFilter::Coefficients& co) noexcept
    {
        halfStep ((input + previousInput) / 2.0, co);
        const auto outputs = halfStep (input, co);
        previousInput = input;
        return outputs;
    }

    VoiceFilter::Outputs halfStep (double x, const VoiceFilter::Coefficients& co) noexcept
    {
        VoiceFilter::Outputs out;
        out.highPass = (x - (co.k + co.g) * s1 - s2) * co.h;
        out.bandPass = co.g * out.highPass + s1;
        out.lowPass = co.g * out.bandPass + s2;
        s1 += 2.0 * co.g * out.highPass;
        s2 += 2.0 * co.g * out.bandPass;
        return out;
    }

    double s1 = 0.0, s2 = 0.0, previousInput = 0.0;
};

} // namespace reference
