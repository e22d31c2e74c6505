#include "VoiceFilter.h"

#include <algorithm>
#include <cmath>
#include <numbers>

VoiceFilter::Coefficients VoiceFilter::makeCoefficients (double c, double resonance, double doubleSampleRate) noexcept
{
    constexpr double dampingSlope = 0.7;
    constexpr double dampingBase = 0.3;

    const double frequency = std::min (cutoffFrequency (c), doubleSampleRate * maximumCutoffRatio);

    Coefficients result;
    result.g = std::tan (std::numbers::pi * frequency / doubleSampleRate);
    result.k = 1.0 / ((dampingSlope * c + dampingBase) * resonance * static_cast<double> (resonanceScale)
                      + static_cast<double> (minimumDamping));
    result.h = 1.0 / (1.0 + (result.k + result.g) * result.g);
    return result;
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
