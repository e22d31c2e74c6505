#include "AllocationCounter.h"

#include <cstdlib>
#include <new>

// Every allocation this executable's own code makes on a counting thread is counted: operator
// new is replaced, and malloc, calloc and realloc are wrapped at link time (-Wl,--wrap=...),
// which catches the framework's C allocations (HeapBlock, long MIDI messages) in the statically
// linked shared code. Only the thread that holds a ScopedAllocationCount counts, so timers and
// other threads of the test process cannot make a count flaky.
extern "C" void* __real_malloc (std::size_t);
extern "C" void* __real_calloc (std::size_t, std::size_t);
extern "C" void* __real_realloc (void*, std::size_t);

namespace
{
    thread_local bool counting = false;
    thread_local std::size_t allocations = 0;

    void count() noexcept
    {
        if (counting)
            ++allocations;
    }

    void* allocate (std::size_t size)
    {
        count();

        if (void* p = __real_malloc (size == 0 ? 1 : size))
            return p;

        throw std::bad_alloc();
    }

    void* allocateAligned (std::size_t size, std::align_val_t alignment)
    {
        count();
        const auto align = static_cast<std::size_t> (alignment);

        if (void* p = std::aligned_alloc (align, (size + align - 1) / align * align + (size == 0 ? align : 0)))
            return p;

        throw std::bad_alloc();
    }

    void* allocateOrNull (std::size_t size) noexcept
    {
        count();
        return __real_malloc (size == 0 ? 1 : size);
    }
}

extern "C" void* __wrap_malloc (std::size_t size) { count(); return __real_malloc (size); }
extern "C" void* __wrap_calloc (std::size_t n, std::size_t size) { count(); return __real_calloc (n, size); }
extern "C" void* __wrap_realloc (void* p, std::size_t size) { count(); return __real_realloc (p, size); }

void* operator new (std::size_t size) { return allocate (size); }
void* operator new[] (std::size_t size) { return allocate (size); }
void* operator new (std::size_t size, std::align_val_t a) { return allocateAligned (size, a); }
void* operator new[] (std::size_t size, std::align_val_t a) { return allocateAligned (size, a); }
void* operator new (std::size_t size, const std::nothrow_t&) noexcept { return allocateOrNull (size); }
void* operator new[] (std::size_t size, const std::nothrow_t&) noexcept { return allocateOrNull (size); }
void operator delete (void* p) noexcept { std::free (p); }
void operator delete[] (void* p) noexcept { std::free (p); }
void operator delete (void* p, std::size_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::size_t) noexcept { std::free (p); }
void operator delete (void* p, std::align_val_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::align_val_t) noexcept { std::free (p); }
void operator delete (void* p, std::size_t, std::align_val_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::size_t, std::align_val_t) noexcept { std::free (p); }
void operator delete (void* p, const std::nothrow_t&) noexcept { std::free (p); }
void operator delete[] (void* p, const std::nothrow_t&) noexcept { std::free (p); }

namespace vym::test
{
    ScopedAllocationCount::ScopedAllocationCount()
        : start (allocations)
    {
        counting = true;
    }

    ScopedAllocationCount::~ScopedAllocationCount()
    {
        counting = false;
    }

    std::size_t ScopedAllocationCount::count() const noexcept
    {
        return allocations - start;
    }
}
