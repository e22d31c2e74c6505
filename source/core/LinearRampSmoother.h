#pragma once

#include <atomic>
#include <cmath>
#include <cstdint>

/**
    Moves a value in a straight line to a new target in a fixed number of steps,
    one step each time the value is read.

    Only `pendingTarget` is shared between threads: any thread may call setTarget(),
    while getNextValue() and the other members belong to the one thread that reads
    the value (the audio thread once audio runs). A ramp of `steps` steps needs
    `steps` reads, whatever time passes between them.
*/
struct LinearRampSmoother
{
    static constexpr float defaultSampleRate = 48000.0f;

    LinearRampSmoother() = default;
    LinearRampSmoother (float initialValue, float rampLengthSeconds) noexcept;

    /** Stores the newest target; it takes effect at the next getNextValue().
        Non-finite targets are refused: the smoother keeps its value. */
    void setTarget (float value) noexcept;

    /** Advances the running ramp by one step and returns the value. */
    float getNextValue() noexcept
    {
        const float p = pendingTarget.load();
        return p == target && countdown <= 0 ? target : advance (p);
    }

    /** Recomputes the ramp length in steps for a new rate. */
    void setSampleRate (float rate) noexcept;

    /** Jumps to a value at once, ending any ramp. */
    void snapTo (float value) noexcept;

    /** Jumps to the newest target at once, ending any ramp. A target that another thread
        stores meanwhile starts a ramp at the next read. */
    void settle() noexcept;

    bool isRamping() const noexcept { return countdown > 0; }

    /** getNextValue() when a new target arrived or a ramp runs. */
    float advance (float newestTarget) noexcept;

    std::atomic<float> pendingTarget { 0.0f };
    float current = 0.0f;
    float target = 0.0f;
    float sampleRate = defaultSampleRate;
    int32_t countdown = 0;
    int32_t steps = 0;
    float increment = 0.0f;
    float rampSeconds = 0.0f;
};
