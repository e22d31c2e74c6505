/*
 * Derives the frequency coefficient from the sample rate; an invalid rate keeps the previous
 * coefficient.
 */
#include "LowCutFilter.h"

#include <cmath>

void LowCutFilter::setSampleRate (double sampleRate) noexcept
{
    if (sampleRate > 0.0 && std::isfinite (sampleRate))
        coefficient = static_cast<float> (static_cast<double> (frequency) / sampleRate);
}
