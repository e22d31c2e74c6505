/*
 * The value moves by a fixed increment on each read until it reaches the target. A ramp lasts
 * floor(seconds × rate) reads, so 0.01 s at 48000 Hz gives 480 steps.
 */
#include "LinearRampSmoother.h"

LinearRampSmoother::LinearRampSmoother (float initialValue, float rampLengthSeconds) noexcept
    : pendingTarget (initialValue),
      current (initialValue),
      target (initialValue),
      rampSeconds (rampLengthSeconds)
{
    steps = static_cast<int32_t> (std::floor (rampSeconds * sampleRate));
}

void LinearRampSmoother::setTarget (float value) noexcept
{
    if (std::isfinite (value))
        pendingTarget.exchange (value);
}

float LinearRampSmoother::advance (float p) noexcept
{
    if (! (p == target))
    {
        target = p;
        countdown = steps;

        // A new target mid-ramp starts a fresh ramp of full length from the current value; with
        // zero steps the value jumps at once.
        if (steps > 0)
            increment = (p - current) / static_cast<float> (steps);
        else
            current = p;
    }

    if (countdown <= 0)
        return target;

    // The last step lands on the target exactly: accumulated rounding would otherwise leave an
    // integer parameter one below its value (449.99997 truncates to 449) for good.
    current = --countdown == 0 ? target : current + increment;
    return current;
}

void LinearRampSmoother::setSampleRate (float rate) noexcept
{
    sampleRate = rate;
    steps = static_cast<int32_t> (std::floor (rate * rampSeconds));
}

void LinearRampSmoother::snapTo (float value) noexcept
{
    // The pending target is set too, so the next read sees no new target and does not ramp back to
    // an older one.
    pendingTarget.store (value);
    current = value;
    target = value;
    countdown = 0;
}

void LinearRampSmoother::settle() noexcept
{
    current = pendingTarget.load();
    target = current;
    countdown = 0;
}
