#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <limits>

/**
    Empties a ring a slice at a time while it goes on being written and read, so that emptying
    megabytes of delay lines on the audio thread spreads over many samples and the lines still
    take the next note from the next sample.

    The ring's owner sets its write head back to position 0 and calls start(). From then on the
    positions below the write head hold what was written since; every other position holds old
    content until it is zeroed, and reads as silence for as long as the clear runs: every reader
    of the ring reads only the positions below freshEnd() (silenceOld() for a reading's points).
    Each step zeroes further old positions, from the write head on, within a
    budget of bytes. The clear is over once every position has been zeroed or written again: when
    the zeroing reaches the end of the ring, or when the write head wraps (the owner calls
    finish()). Allocates nothing.
*/
class SlicedClear
{
public:
    /** A budget that empties everything at once. */
    static constexpr size_t everything = std::numeric_limits<size_t>::max();

    /** Positions [from, to) of the ring. */
    struct Range
    {
        size_t from = 0;
        size_t to = 0;
    };

    void start() noexcept
    {
        cleared = 0;
        running = true;
    }

    /** Every position has been written since start(): nothing old is left. */
    void finish() noexcept { running = false; }

    bool isRunning() const noexcept { return running; }

    /** The end of what a reading may take from a ring of count positions of which [0, written)
        have been written since start(): while the clear runs, a position at or above `written`
        holds old content, or has been zeroed, and reads as silence; once it is over, every
        position is read (count). */
    size_t freshEnd (size_t written, size_t count) const noexcept { return running ? std::min (written, count) : count; }

    /** The points of one reading, taken from the given ring positions: each one at or above
        freshEnd reads as silence. */
    template <typename T, size_t N>
    static void silenceOld (std::array<T, N>& points, const std::array<size_t, N>& positions, size_t freshEnd) noexcept
    {
        for (size_t k = 0; k < N; ++k)
            points[k] = positions[k] < freshEnd ? points[k] : T {};
    }

    /** Empties a unit that clears in slices (beginClear(), clearSlice (budget)) at once. */
    template <typename Unit>
    static void clearWhole (Unit& unit) noexcept
    {
        unit.beginClear();
        auto budget = everything;
        unit.clearSlice (budget);
    }

    /** The next old positions to zero, given that [0, written) have been written since start() and
        the ring has count positions of bytesPerPosition bytes: as many as the budget allows, whose
        bytes it takes. Ends the clear when they reach the end of the ring. */
    Range next (size_t written, size_t count, size_t bytesPerPosition, size_t& budget) noexcept
    {
        if (! running)
            return {};

        const size_t from = std::min (std::max (cleared, written), count);
        const size_t n = std::min (count - from, budget / bytesPerPosition);
        cleared = from + n;
        budget -= n * bytesPerPosition;
        running = cleared < count;
        return { from, cleared };
    }

    /** Zeroes further old values of data[0 ... count) within the budget (bytes); true once the
        clear is over. */
    template <typename T>
    bool step (T* data, size_t written, size_t count, size_t& budget) noexcept
    {
        const auto range = next (written, count, sizeof (T), budget);

        if (data != nullptr)
            std::fill (data + range.from, data + range.to, T {});

        return ! running;
    }

private:
    size_t cleared = 0;
    bool running = false;
};
