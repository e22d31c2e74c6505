#pragma once

#include <cmath>
#include <cstdint>

/**
    Band-limiting corrections of the voice's oscillators.

    A naive ramp 2t - 1 jumps by 2 once per cycle; subtracting the two-sample
    polynomial step residual around the jump removes most of its aliasing.
    Phases t run from 0 to 1 and dt is the phase step per sample (frequency /
    sample rate).
*/
namespace PolyBlep
{
    /** The two-sample polynomial step residual for phase t and step dt. */
    inline double residual (double t, double dt) noexcept
    {
        if (t < dt)
        {
            const double x = t / dt;
            return 2.0 * x - x * x - 1.0;
        }

        if (t > 1.0 - dt)
        {
            const double x = (t - 1.0) / dt;
            return x * x + 2.0 * x + 1.0;
        }

        return 0.0;
    }

    /** A phase that has been stretched beyond 1, folded back into (0, 1] with the whole cycles it lost. */
    struct FoldedPhase
    {
        double phase = 0.0;
        int64_t wholeCycles = 0;
    };

    /** Takes whole cycles off a phase until it is at most 1 (a phase of exactly 1 stays 1). */
    inline FoldedPhase foldPhase (double phase) noexcept
    {
        if (! (phase > 1.0))
            return { phase, 0 };

        const double cycles = std::ceil (phase) - 1.0;
        return { phase - cycles, static_cast<int64_t> (cycles) };
    }

    /**
        Correction of a ramp whose phase is restarted by a master oscillator (hard sync).

        folded: the slave's phase and the cycles it ran through in this master cycle;
        ratio = wholeRatio + fraction is the slave-to-master frequency ratio, dt the
        slave's phase step. The last slave cycle before the master restarts is only
        `fraction` long, so the jump at its end has that height.
    */
    inline double syncResidual (FoldedPhase folded, int64_t wholeRatio, double fraction, double dt) noexcept
    {
        if (! (dt > 0.0))
            return 0.0;

        const double p = folded.phase;

        if (p < dt)
        {
            const double x = p / dt;
            const double b = 2.0 * x - x * x - 1.0;
            return folded.wholeCycles == 0 ? b * fraction : b;
        }

        double d = (wholeRatio > 0 && folded.wholeCycles != wholeRatio) ? 1.0 : fraction;

        if (d - dt < 0.0)
            d = dt;

        if (p > d - dt)
        {
            const double x = (p - d) / dt;
            return (x * x + 2.0 * x + 1.0) * d;
        }

        return 0.0;
    }
} // namespace PolyBlep
