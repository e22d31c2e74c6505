#include "MersenneTwister.h"

namespace
{
    /** One word of the refill: the upper bit of the current word, the lower bits of the next,
        twisted into the word shift places on. */
    inline uint32_t twist (uint32_t current, uint32_t next, uint32_t far) noexcept
    {
        const uint32_t y = (current & 0x80000000u) | (next & 0x7fffffffu);
        return far ^ (y >> 1) ^ ((0u - (y & 1u)) & 0x9908b0dfu);
    }
}

MersenneTwister::MersenneTwister (uint32_t seed) noexcept
{
    state[0] = seed;

    for (uint32_t i = 1; i < stateSize; ++i)
        state[i] = 1812433253u * (state[i - 1] ^ (state[i - 1] >> 30)) + i;
}

void MersenneTwister::refill() noexcept
{
    // Word i comes from words i and i + 1, which no earlier iteration wrote, and from one at
    // least stateSize - shift places back: iterations run independently in groups of up to
    // that many, so the compiler can give each a vector lane.
    uint32_t* s = state.data();
    int i = 0;

    for (; i < stateSize - shift; ++i)
        s[i] = twist (s[i], s[i + 1], s[i + shift]);

    for (; i < stateSize - 1; ++i)
        s[i] = twist (s[i], s[i + 1], s[i + shift - stateSize]);

    s[stateSize - 1] = twist (s[stateSize - 1], s[0], s[shift - 1]);
    index = 0;
}
