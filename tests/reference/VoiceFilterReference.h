#pragma once

// The voice filter's coefficients as first written, one libm tangent per instance
// and sample; the reference the A/B tests compare the filter against.

#include "engine/VoiceFilter.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace reference
{

inline VoiceFilter::Coefficients voiceFilterCoefficients (double c, double resonance, double doubleSampleRate) noexcept
{
    constexpr double dampingSlope = 0.7;
    constexpr double dampingBase = 0.3;

    const double frequency = std::min (VoiceFilter::cutoffFrequency (c), doubleSampleRate * VoiceFilter::maximumCutoffRatio);

    VoiceFilter::Coefficients result;
    result.g = std::tan (std::numbers::pi * frequency / doubleSampleRate);
    result.k = 1.0 / ((dampingSlope * c + dampingBase) * resonance * static_cast<double> (VoiceFilter::resonanceScale)
                      + static_cast<double> (VoiceFilter::minimumDamping));
    result.h = 1.0 / (1.0 + (result.k + result.g) * result.g);
    return result;
}

} // namespace reference
