#pragma once

#include <atomic>
#include <cstdint>

/**
    The engine's small pseudo-random generator for uniform draws of 15 bits
    (0 to 32767): the noise wave shape, the voice's random frequency offsets and
    tolerances.

    A linear congruential generator on a 32-bit state that returns bits 16 to 30
    of each new state. The state is one lock-free atomic, so draws allocate
    nothing, take no lock and stay valid when several threads share a generator.
    shared() is the one generator that the whole engine draws from; seed it for
    repeatable runs (tests), or leave it at its fixed default seed.
*/
class Rand15
{
public:
    static constexpr int32_t maximum = 32767;
    static constexpr uint32_t defaultSeed = 1;

    constexpr explicit Rand15 (uint32_t seedValue = defaultSeed) noexcept : state (seedValue) {}

    Rand15 (const Rand15&) = delete;
    Rand15& operator= (const Rand15&) = delete;

    /** Restarts the sequence: the same seed always gives the same draws. */
    void seed (uint32_t seedValue) noexcept { state.store (seedValue, std::memory_order_relaxed); }

    /** The next draw, 0 to 32767. */
    int32_t next() noexcept
    {
        uint32_t current = state.load (std::memory_order_relaxed);
        uint32_t following = advance (current);

        while (! state.compare_exchange_weak (current, following, std::memory_order_relaxed))
            following = advance (current);

        return static_cast<int32_t> ((following >> outputShift) & maximum);
    }

    /** The generator shared by the whole engine. */
    static Rand15& shared() noexcept;

private:
    static constexpr uint32_t multiplier = 1103515245u;
    static constexpr uint32_t increment = 12345u;
    static constexpr int outputShift = 16;

    static constexpr uint32_t advance (uint32_t value) noexcept { return value * multiplier + increment; }

    static_assert (std::atomic<uint32_t>::is_always_lock_free);

    std::atomic<uint32_t> state;
};
