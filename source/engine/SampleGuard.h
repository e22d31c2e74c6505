#pragma once

#include <algorithm>
#include <cmath>

/**
    Entry guard of the effect units: a sample that is not finite counts as silence, and a finite
    one is held within +-1e6 (120 dB above full scale), so that no upstream fault can leave a
    non-finite value in an effect's state or overflow its single-precision parts. Musical signals
    never come near the limit and pass unchanged.
*/
namespace SampleGuard
{
    inline constexpr double maximumMagnitude = 1.0e6;

    inline double clean (double sample) noexcept
    {
        return std::isfinite (sample) ? std::clamp (sample, -maximumMagnitude, maximumMagnitude) : 0.0;
    }
}
