#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

/**
    The 32-bit Mersenne twister (MT19937): the same seeding and the same stream of numbers as
    std::mt19937, with the state's refill written so that the compiler runs it on vector lanes
    (std::mt19937's own refill runs one word at a time). No allocation; the state lives in the object.
*/
class MersenneTwister
{
public:
    explicit MersenneTwister (uint32_t seed) noexcept;

    uint32_t operator()() noexcept
    {
        if (index >= stateSize)
            refill();

        uint32_t y = state[static_cast<std::size_t> (index++)];
        y ^= y >> 11;
        y ^= (y << 7) & 0x9d2c5680u;
        y ^= (y << 15) & 0xefc60000u;
        return y ^ (y >> 18);
    }

private:
    static constexpr int stateSize = 624;
    static constexpr int shift = 397;

    void refill() noexcept;

    std::array<uint32_t, stateSize> state {};
    int index = stateSize;
};
