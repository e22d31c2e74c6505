#pragma once

#include <algorithm>
#include <cstdint>

/**
    The per-sample work of a ReverbBank's eight lines, run as vector lanes: the Hadamard mix of the
    previous outputs, the line inputs, the writes, the fractional reads and the Catmull-Rom
    interpolation. Every lane does the arithmetic of the one-line-at-a-time formula, in the same
    order and without fused multiply-adds, so the result is the same to the bit on every machine.
    The widest instruction set the processor offers is chosen at run time.
*/
namespace ReverbLanes
{
    inline constexpr int lanes = 8;
    /** Floats of a ring besides its positions: the copy of the last position before the first,
        and the copies of the first two after the last. */
    inline constexpr int32_t ringGuard = 3;
    /** The ring positions a reading takes: one before the point it falls after, and two after. */
    inline constexpr int32_t taps = 4;

    struct Step
    {
        /** lanes rings of capacity + 3 floats, stride floats apart: position p of a ring lies at
            index p + 1, and index 0 and the indexes capacity + 1 and capacity + 2 repeat the
            positions capacity - 1, 0 and 1. */
        float* rings = nullptr;
        int32_t stride = 0;
        int32_t capacity = 0;
        int32_t maxDelay = 0;
        int32_t writeIndex = 0;
        /** Positions [0, freshEnd) are read; the others read as silence (capacity: every one), as
            SlicedClear::freshEnd gives it for a ring being emptied. */
        int32_t freshEnd = 0;
        float sampleRate = 0.0f;

        double input = 0.0;
        float decayGain = 0.0f;
        float scale = 1.0f;  // 1 + 9 x size
        float sweep = 0.0f;  // offset + modulation, in seconds
        const float* baseTimes = nullptr;

        /** In: the previous outputs; out: this sample's outputs (undamped). */
        float* feedback = nullptr;
        /** Out: the values written into the rings. */
        float* written = nullptr;
    };

    /** Writes value at position writeIndex of a ring laid out as Step::rings describes, with the
        copy around the ring's ends where that position has one. */
    inline void writePosition (float* ring, int32_t writeIndex, int32_t capacity, float value) noexcept
    {
        ring[writeIndex + 1] = value;

        if (writeIndex == capacity - 1)
            ring[0] = value;
        else if (writeIndex < 2)
            ring[capacity + writeIndex + 1] = value;
    }

    /** Zeroes positions [from, to) of a ring laid out as Step::rings describes, with the copies
        around the ring's ends of those that have one. */
    inline void zeroPositions (float* ring, int32_t from, int32_t to, int32_t capacity) noexcept
    {
        if (from >= to)
            return;

        std::fill (ring + from + 1, ring + to + 1, 0.0f);

        if (to == capacity)
            ring[0] = 0.0f;

        for (int32_t p = from; p < std::min (to, 2); ++p)
            ring[capacity + 1 + p] = 0.0f;
    }

    /** One sample of every line; the caller advances the write index. */
    void process (const Step& step) noexcept;
}
