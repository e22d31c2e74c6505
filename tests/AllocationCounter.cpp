/*
 * Replaces global operator new and delete, and takes the link-time wrappers of malloc, calloc,
 * realloc, pthread lock calls and sleeps. Each call bumps a thread-local counter only while that
 * thread has counting switched on. ScopedAllocationCount and ScopedLockCount switch their flag on
 * when constructed, remember the counter's value then, and report the difference. Destroying them
 * switches the flag off. Memory is taken through the real malloc or aligned_alloc and returned
 * with std::free.
 */
#include "AllocationCounter.h"

#include <cstdlib>
#include <new>

#include <pthread.h>
#include <time.h>
#include <unistd.h>

// Every allocation this executable's own code makes on a counting thread is counted: operator
// new is replaced, and malloc, calloc and realloc are wrapped at link time (-Wl,--wrap=...),
// which catches the framework's C allocations (HeapBlock, long MIDI messages) in the statically
// linked shared code. Only the thread that holds a ScopedAllocationCount counts, so timers and
// other threads of the test process cannot make a count flaky.
extern "C" void* __real_malloc (std::size_t);
extern "C" void* __real_calloc (std::size_t, std::size_t);
extern "C" void* __real_realloc (void*, std::size_t);

// Locks are counted the same way: the framework's critical sections and read-write locks and
// the standard library's mutexes all end in these functions. Sleeps are counted with them.
extern "C" int __real_pthread_mutex_lock (pthread_mutex_t*);
extern "C" int __real_pthread_mutex_trylock (pthread_mutex_t*);
extern "C" int __real_pthread_rwlock_rdlock (pthread_rwlock_t*);
extern "C" int __real_pthread_rwlock_wrlock (pthread_rwlock_t*);
extern "C" int __real_pthread_rwlock_tryrdlock (pthread_rwlock_t*);
extern "C" int __real_pthread_rwlock_trywrlock (pthread_rwlock_t*);
extern "C" int __real_nanosleep (const struct timespec*, struct timespec*);
extern "C" int __real_usleep (useconds_t);

namespace
{
    // Thread-local, so another thread's allocations never reach this thread's count.
    thread_local bool counting = false;
    thread_local std::size_t allocations = 0;

    void count() noexcept
    {
        if (counting)
            ++allocations;
    }

    thread_local bool countingLocks = false;
    thread_local std::size_t locks = 0;
    thread_local std::size_t sleeps = 0;

    void countLock() noexcept
    {
        if (countingLocks)
            ++locks;
    }

    void countSleep() noexcept
    {
        if (countingLocks)
            ++sleeps;
    }

    void* allocate (std::size_t size)
    {
        count();

        // A zero size becomes 1 so that new returns a distinct non-null pointer, as C++ requires
        // even for zero bytes.
        if (void* p = __real_malloc (size == 0 ? 1 : size))
            return p;

        // Plain operator new must throw on failure, not return null.
        throw std::bad_alloc();
    }

    void* allocateAligned (std::size_t size, std::align_val_t alignment)
    {
        count();
        const auto align = static_cast<std::size_t> (alignment);

        // aligned_alloc wants a size that is a multiple of the alignment, so the size is rounded
        // up. For example, 40 bytes at 32 becomes 64, and 0 bytes becomes (0 + 31) / 32 * 32 + 32
        // = 32.
        if (void* p = std::aligned_alloc (align, (size + align - 1) / align * align + (size == 0 ? align : 0)))
            return p;

        throw std::bad_alloc();
    }

    void* allocateOrNull (std::size_t size) noexcept
    {
        count();
        // The nothrow forms return null on failure instead of throwing.
        return __real_malloc (size == 0 ? 1 : size);
    }
}

// With --wrap, callers of malloc reach these __wrap_ functions, and __real_ reaches the C library.
extern "C" void* __wrap_malloc (std::size_t size) { count(); return __real_malloc (size); }
extern "C" void* __wrap_calloc (std::size_t n, std::size_t size) { count(); return __real_calloc (n, size); }
extern "C" void* __wrap_realloc (void* p, std::size_t size) { count(); return __real_realloc (p, size); }

// Only taking or trying a lock is counted; unlocking is not wrapped.
extern "C" int __wrap_pthread_mutex_lock (pthread_mutex_t* m) { countLock(); return __real_pthread_mutex_lock (m); }
extern "C" int __wrap_pthread_mutex_trylock (pthread_mutex_t* m) { countLock(); return __real_pthread_mutex_trylock (m); }
extern "C" int __wrap_pthread_rwlock_rdlock (pthread_rwlock_t* l) { countLock(); return __real_pthread_rwlock_rdlock (l); }
extern "C" int __wrap_pthread_rwlock_wrlock (pthread_rwlock_t* l) { countLock(); return __real_pthread_rwlock_wrlock (l); }
extern "C" int __wrap_pthread_rwlock_tryrdlock (pthread_rwlock_t* l) { countLock(); return __real_pthread_rwlock_tryrdlock (l); }
extern "C" int __wrap_pthread_rwlock_trywrlock (pthread_rwlock_t* l) { countLock(); return __real_pthread_rwlock_trywrlock (l); }
extern "C" int __wrap_nanosleep (const struct timespec* t, struct timespec* r) { countSleep(); return __real_nanosleep (t, r); }
extern "C" int __wrap_usleep (useconds_t t) { countSleep(); return __real_usleep (t); }

void* operator new (std::size_t size) { return allocate (size); }
void* operator new[] (std::size_t size) { return allocate (size); }
void* operator new (std::size_t size, std::align_val_t a) { return allocateAligned (size, a); }
void* operator new[] (std::size_t size, std::align_val_t a) { return allocateAligned (size, a); }
void* operator new (std::size_t size, const std::nothrow_t&) noexcept { return allocateOrNull (size); }
void* operator new[] (std::size_t size, const std::nothrow_t&) noexcept { return allocateOrNull (size); }
// std::free accepts memory from malloc and aligned_alloc alike. It is not wrapped, so releases are
// never counted.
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
    // The start value is taken before counting turns on, so count covers only what follows.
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

    ScopedLockCount::ScopedLockCount()
        : start (locks), sleepStart (::sleeps)
    {
        countingLocks = true;
    }

    ScopedLockCount::~ScopedLockCount()
    {
        countingLocks = false;
    }

    std::size_t ScopedLockCount::count() const noexcept
    {
        return locks - start;
    }

    std::size_t ScopedLockCount::sleeps() const noexcept
    {
        // The counter only grows on this thread, so the difference is the number of pauses since
        // construction.
        return ::sleeps - sleepStart;
    }
}
