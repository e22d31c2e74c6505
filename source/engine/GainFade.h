#pragma once

#include <algorithm>
#include <cstdint>

/**
    A gain the output is heard with, read once a sample: a new value is reached over a number of
    samples rather than at once, so that a change of the gain sounds as a short fade instead of a
    jump (which clicks). The last sample of a move lands on the new value exactly.

    Two shapes: moveTo() goes in even steps (a straight line); glideTo() leaves with the slope the
    gain has and arrives with none, never going beyond the new value (a monotone cubic), so that
    neither its ends nor a new value arriving during a move put a corner into the gain, whose
    sidebands would reach far above the tone it is heard with.

    Owned by the audio thread; allocates nothing.
*/
class GainFade
{
public:
    explicit GainFade (double initial = 0.0) noexcept : gain (initial), goal (initial) {}

    /** Moves from the current gain to target in `samples` even steps (at least one), from the next read on. */
    void moveTo (double target, int64_t samples) noexcept
    {
        begin (target, samples, { target - gain, 0.0, 0.0 });
    }

    /** Moves from the current gain to target in `samples` steps (at least one), from the next read
        on: starting with the slope of a running move, ending flat. */
    void glideTo (double target, int64_t samples) noexcept
    {
        // The start slope as a share of the straight line's: 0 ... 3 keeps the curve monotone.
        const double distance = target - gain;
        const double share = isMoving() && distance != 0.0
                                 ? std::clamp (lastStep * static_cast<double> (samples) / distance, 0.0, 3.0)
                                 : 0.0;
        begin (target, samples, { share * distance, (3.0 - 2.0 * share) * distance, (share - 2.0) * distance });
    }

    /** Stands at value from now on, ending a running move. */
    void jumpTo (double value) noexcept
    {
        gain = goal = value;
        steps = done = 0;
    }

    /** The gain of this sample: one step of a running move. */
    double next() noexcept
    {
        if (done == steps)
            return gain;

        if (++done == steps)
        {
            lastStep = goal - gain;
            gain = goal;
        }
        else
        {
            // The curve's value one sample on, from its differences (a cubic's third is constant).
            lastStep = differences.first;
            gain += differences.first;
            differences.first += differences.second;
            differences.second += differences.third;
        }

        return gain;
    }

    bool isMoving() const noexcept { return done < steps; }
    /** The gain last read. */
    double current() const noexcept { return gain; }
    /** Where the gain ends when the running move is over. */
    double target() const noexcept { return goal; }
    /** The louder end of the running move. */
    double louderEnd() const noexcept { return std::max (gain, goal); }

private:
    /** The curve of a move: the gain at x = samples read / steps is the gain it started from
        + c1 x + c2 x^2 + c3 x^3. */
    struct Curve
    {
        double c1 = 0.0, c2 = 0.0, c3 = 0.0;
    };

    /** The differences of the curve from one sample to the next, at the first sample of a move
        and sample by sample after: what is added to the gain, what is added to that, and so on. */
    struct Differences
    {
        double first = 0.0, second = 0.0, third = 0.0;
    };

    void begin (double target, int64_t samples, Curve curve) noexcept
    {
        goal = target;
        steps = std::max<int64_t> (samples, 1);
        done = 0;

        // With k samples read, the gain is the one it started from + b k + c k^2 + d k^3.
        const double inverseSteps = 1.0 / static_cast<double> (steps);
        const double b = curve.c1 * inverseSteps;
        const double c = curve.c2 * inverseSteps * inverseSteps;
        const double d = curve.c3 * inverseSteps * inverseSteps * inverseSteps;
        differences = { b + c + d, 2.0 * c + 6.0 * d, 6.0 * d };
    }

    double gain = 0.0;
    double goal = 0.0;
    Differences differences;
    double lastStep = 0.0;
    int64_t steps = 0;
    int64_t done = 0;
};
