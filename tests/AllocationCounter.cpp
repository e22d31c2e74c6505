#include "AllocationCounter.h"

#include <atomic>
#include <cstdlib>
#include <new>

// Every allocation this executable's own code makes is counted: operator new is replaced,
// and malloc, calloc and realloc are wrapped at link time (-Wl,--wrap=...), which catches
// the framework's C allocations (HeapBlock) in the statically linked shared code.
extern "C" void* __real_malloc (std::size_t);
extern "C" void* __real_calloc (std::size_t, std::size_t);
extern "C" void* __real_realloc (void*, std::size_t);

namespace
{
    std::atomic<bool> counting { false };
    std::atomic<std::size_t> allocations { 0 };

    void count() noexcept
    {
        if (counting.load (std::memory_order_relaxed))
            allocations.fetch_add (1, std::memory_order_relaxed);
    }

    void* allocate (std::size_t size)
    {
        count();

        if (void* p = __real_malloc (size == 0 ? 1 : size))
            return p;

        throw std::bad_alloc();
    }
}

extern "C" void* __wrap_malloc (std::size_t size) { count(); return __real_malloc (size); }
extern "C" void* __wrap_calloc (std::size_t n, std::size_t size) { count(); return __real_calloc (n, size); }
extern "C" void* __wrap_realloc (void* p, std::size_t size) { count(); return __real_realloc (p, size); }

void* operator new (std::size_t size) { return allocate (size); }
void* operator new[] (std::size_t size) { return allocate (size); }
void operator delete (void* p) noexcept { std::free (p); }
void operator delete[] (void* p) noexcept { std::free (p); }
void operator delete (void* p, std::size_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::size_t) noexcept { std::free (p); }

namespace vym::test
{
    ScopedAllocationCount::ScopedAllocationCount()
        : start (allocations.load())
    {
        counting.store (true);
    }

    ScopedAllocationCount::~ScopedAllocationCount()
    {
        counting.store (false);
    }

    std::size_t ScopedAllocationCount::count() const noexcept
    {
        return allocations.load() - start;
    }
}
