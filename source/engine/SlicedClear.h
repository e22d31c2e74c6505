#pragma once

#include <algorithm>
#include <cstddef>
#include <limits>

/**
    Zeroes a block of memory a slice at a time, so that emptying megabytes of delay lines on the
    audio thread spreads over many samples: start() begins again from the first value, and each
    step() zeroes as many further values as a budget of bytes allows and takes them from it.
    Allocates nothing.
*/
class SlicedClear
{
public:
    /** A budget that empties everything at once. */
    static constexpr size_t everything = std::numeric_limits<size_t>::max();

    void start() noexcept { cleared = 0; }

    /** Empties a unit that clears in slices (beginClear(), clearSlice (budget)) at once. */
    template <typename Unit>
    static void clearWhole (Unit& unit) noexcept
    {
        unit.beginClear();
        auto budget = everything;
        unit.clearSlice (budget);
    }

    /** Zeroes further values of data[0 ... count) within the budget (bytes); true once all are zero. */
    template <typename T>
    bool step (T* data, size_t count, size_t& budget) noexcept
    {
        if (data == nullptr || cleared >= count)
            return true;

        const size_t n = std::min (count - cleared, budget / sizeof (T));
        std::fill_n (data + cleared, n, T {});
        cleared += n;
        budget -= n * sizeof (T);
        return cleared >= count;
    }

private:
    size_t cleared = 0;
};
