#include "LowCutFilter.h"

#include "SampleGuard.h"

#include <cmath>

void LowCutFilter::setSampleRate (double sampleRate) noexcept
{
    if (sampleRate > 0.0 && std::isfinite (sampleRate))
        coefficient = static_cast<float> (static_cast<double> (frequency) / sampleRate);
}

double LowCutFilter::processSample (double input) noexcept
{
    // The rounding to single precision at each step is part of its sound.
    low = low + coefficient * band;
    const double high = SampleGuard::clean (input) - static_cast<double> (low) - static_cast<double> (damping * band);
    band = static_cast<float> (static_cast<double> (coefficient) * high + static_cast<double> (band));
    return high;
}
