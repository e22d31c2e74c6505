#pragma once

// Counts the allocations (operator new, malloc, calloc, realloc) made while a
// ScopedAllocationCount is alive, on the thread that holds it. Linked only into the test executable that
// checks real-time code, which wraps the C allocation functions at link time.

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
}
