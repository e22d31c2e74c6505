#include "VoiceFilter.h"

#include <emmintrin.h>
#include <sleef.h>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace
{
    constexpr double dampingSlope = 0.7;
    constexpr double dampingBase = 0.3;

    /** The argument of the pre-warp tangent: pi times the limited cutoff over the doubled rate. */
    double prewarpAngle (double c, double doubleSampleRate) noexcept
    {
        const double frequency = std::min (VoiceFilter::cutoffFrequency (c), doubleSampleRate * VoiceFilter::maximumCutoffRatio);
        return std::numbers::pi * frequency / doubleSampleRate;
    }

    VoiceFilter::Coefficients coefficientsFor (double c, double resonance, double g) noexcept
    {
        VoiceFilter::Coefficients result;
        result.g = g;
        result.k = 1.0 / ((dampingSlope * c + dampingBase) * resonance * static_cast<double> (VoiceFilter::resonanceScale)
                          + static_cast<double> (VoiceFilter::minimumDamping));
        result.h = 1.0 / (1.0 + (result.k + result.g) * result.g);
        return result;
    }
}

void VoiceFilter::StereoCoefficients::compute() noexcept
{
    const auto [cLeft, cRight, resonance, rate] = inputs;
    alignas (16) double g[2] { prewarpAngle (cLeft, rate), prewarpAngle (cRight, rate) };
    _mm_store_pd (g, Sleef_tand2_u10 (_mm_load_pd (g)));

    left = coefficientsFor (cLeft, resonance, g[0]);
    right = coefficientsFor (cRight, resonance, g[1]);
}

VoiceFilter::Outputs VoiceFilter::process (double input, const Coefficients& co) noexcept
{
    const double g = co.g;
    const double kg = co.k + g;

    // First half-step, between the previous and the current input.
    const double halfway = (input + previousInput) * 0.5;
    double hp = (halfway - kg * state1 - state2) * co.h;
    double bp = g * hp + state1;
    state1 = state1 + 2.0 * g * hp;
    state2 = state2 + 2.0 * g * bp;

    // Second half-step, on the current input.
    hp = (input - kg * state1 - state2) * co.h;
    bp = hp * g + state1;
    const double lp = bp * g + state2;
    previousInput = input;
    state1 = state1 + 2.0 * g * hp;
    state2 = state2 + 2.0 * g * bp;

    return { hp, bp, lp };
}
