#pragma once

// Counts the calls of the global operator new made while a ScopedAllocationCount is
// alive, on any thread. Linked only into the test executable that checks real-time code.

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
