#pragma once

// Counts the allocations (operator new, malloc, calloc, realloc) made while a
// ScopedAllocationCount is alive, and the lock acquisitions (pthread mutexes and read-write
// locks, taken or tried) made while a ScopedLockCount is alive, on the thread that holds the
// counter. Linked only into the test executable that checks real-time code, which wraps the
// C functions at link time.

#include <cstddef>

namespace vym::test
{
    class ScopedAllocationCount
    {
    public:
        ScopedAllocationCount();
        ~ScopedAllocationCount();

        /** Allocations since construction. */
        std::size_t count() const noexcept;

        ScopedAllocationCount (const ScopedAllocationCount&) = delete;
        ScopedAllocationCount& operator= (const ScopedAllocationCount&) = delete;

    private:
        std::size_t start;
    };

    class ScopedLockCount
    {
    public:
        ScopedLockCount();
        ~ScopedLockCount();

        /** Lock acquisitions (and attempts) since construction. */
        std::size_t count() const noexcept;

        /** Pauses (nanosleep, usleep) since construction: a thread that waits for time. */
        std::size_t sleeps() const noexcept;

        ScopedLockCount (const ScopedLockCount&) = delete;
        ScopedLockCount& operator= (const ScopedLockCount&) = delete;

    private:
        std::size_t start, sleepStart;
    };
}
