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
    explicit GainFade (double initial = 0.0) noexcept : gain (initial), goal (initial), start (initial) {}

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
        gain = goal = start = value;
        steps = done = 0;
    }

    /** The gain of this sample: one step of a running move. */
    double next() noexcept
    {
        if (done == steps)
            return gain;

        const double previous = gain;

        if (++done == steps)
        {
            gain = goal;
        }
        else
        {
            const double x = static_cast<double> (done) * inverseSteps;
            gain = start + x * (curve.c1 + x * (curve.c2 + x * curve.c3));
        }

        lastStep = gain - previous;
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
    /** The curve of a move: the gain at x = samples read / steps is start + c1 x + c2 x^2 + c3 x^3. */
    struct Curve
    {
        double c1 = 0.0, c2 = 0.0, c3 = 0.0;
    };

    void begin (double target, int64_t samples, Curve newCurve) noexcept
    {
        goal = target;
        start = gain;
        curve = newCurve;
        steps = std::max<int64_t> (samples, 1);
        done = 0;
        inverseSteps = 1.0 / static_cast<double> (steps);
    }

    double gain = 0.0;
    double goal = 0.0;
    double start = 0.0;
    Curve curve;
    double inverseSteps = 1.0;
    double lastStep = 0.0;
    int64_t steps = 0;
    int64_t done = 0;
};
