/*
 * Computes the left and right filter coefficients from the cutoff controls, resonance and doubled
 * rate, taking both pre-warp tangents from one two-lane vector call.
 */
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
        // The limit keeps the angle below 0.45 pi, clear of the tangent's pole. At a doubled rate
        // of 44100 Hz, c = 1 asks for 22000 Hz but gets 19845 Hz.
        const double frequency = std::min (VoiceFilter::cutoffFrequency (c), doubleSampleRate * VoiceFilter::maximumCutoffRatio);
        return std::numbers::pi * frequency / doubleSampleRate;
    }

    VoiceFilter::Coefficients coefficientsFor (double c, double resonance, double g) noexcept
    {
        VoiceFilter::Coefficients result;
        result.g = g;
        // Damping falls further with resonance at high cutoff. With resonance 1, c = 1 gives k = 1
        // / 22 and c = 0 gives 1 / 6.915; resonance 0 gives 1 / 0.45.
        result.k = 1.0 / ((dampingSlope * c + dampingBase) * resonance * static_cast<double> (VoiceFilter::resonanceScale)
                          + static_cast<double> (VoiceFilter::minimumDamping));
        result.h = 1.0 / (1.0 + (result.k + result.g) * result.g);
        return result;
    }
}

void VoiceFilter::StereoCoefficients::compute() noexcept
{
    const auto [cLeft, cRight, resonance, rate] = inputs;
    // The array is 16-byte aligned because _mm_load_pd and _mm_store_pd need that alignment.
    alignas (16) double g[2] { prewarpAngle (cLeft, rate), prewarpAngle (cRight, rate) };
    _mm_store_pd (g, Sleef_tand2_u10 (_mm_load_pd (g)));

    left = coefficientsFor (cLeft, resonance, g[0]);
    right = coefficientsFor (cRight, resonance, g[1]);
}
