#pragma once

#include "SampleGuard.h"

/**
    The fixed low-cut of one output channel: the high-pass output of a Chamberlin state-variable
    filter with damping 1.6 whose frequency coefficient is 60 / sample rate, used directly (no
    2 sin(pi Fc / Fs) mapping), which puts the corner near 60 / (2 pi) = 9.5 Hz. It removes a
    constant offset entirely. The states are single precision; only All Sound Off clears them.

    No setting besides the sample rate, no allocation. Input samples pass SampleGuard.
*/
class LowCutFilter
{
public:
    static constexpr float frequency = 60.0f;
    static constexpr float damping = 1.6f;
    /** The rate of the processor's tree until the host prepares it. */
    static constexpr double initialSampleRate = 44100.0;

    LowCutFilter() noexcept { setSampleRate (initialSampleRate); }

    /** sampleRate in Hz (> 0). */
    void setSampleRate (double sampleRate) noexcept;

    /** Empties both states. */
    void clear() noexcept
    {
        low = 0.0f;
        band = 0.0f;
    }

    /** Returns the high-pass output for one input sample. */
    double processSample (double input) noexcept
    {
        // The rounding to single precision at each step is part of its sound.
        low = low + coefficient * band;
        const double high = SampleGuard::clean (input) - static_cast<double> (low) - static_cast<double> (damping * band);
        band = static_cast<float> (static_cast<double> (coefficient) * high + static_cast<double> (band));
        return high;
    }

private:
    float coefficient = 0.0f;
    float low = 0.0f;
    float band = 0.0f;
};
