/*
 * Replaces the global allocation functions so that each allocation passes through note(), which
 * bumps a thread-local count while the calling thread is armed. ScopedAllocationCounter arms its
 * thread on construction and reports how far the count has grown since then. Where
 * QUIVET_TEST_COUNTS_C_ALLOCATIONS is set, the C allocation functions are replaced too. All
 * underlying work then goes to glibc's __libc_ entry points, so neither path calls back into a
 * replacement. Frees are never counted.
 */
#include "AllocationCounter.h"

#include <cerrno>
#include <cstdlib>
#include <new>

// Every allocation of a test program that uses the counter goes through these replacements;
// only those made on a thread whose counter is armed are counted. On glibc without sanitizers
// the C allocation functions are replaced too: libraries such as Rubber Band allocate with
// posix_memalign, which a replaced operator new never sees.

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    #define QUIVET_TEST_SANITIZED 1
#endif
#if defined(__has_feature)
    #if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
        #define QUIVET_TEST_SANITIZED 1
    #endif
#endif

#if defined(__GLIBC__) && ! defined(QUIVET_TEST_SANITIZED)
    // glibc's own entry points, declared here by hand, let the replacements reach the allocator
    // without calling the replaced malloc again.
    #define QUIVET_TEST_COUNTS_C_ALLOCATIONS 1
extern "C"
{
void* __libc_malloc (std::size_t);
void* __libc_calloc (std::size_t, std::size_t);
void* __libc_realloc (void*, std::size_t);
void* __libc_memalign (std::size_t, std::size_t);
void __libc_free (void*);
}
#endif

namespace
{
// Plain thread-local values: reading them allocates nothing.
thread_local bool armed = false;
// Never reset. Each counter measures from its own starting snapshot instead.
thread_local std::size_t allocations = 0;

void note() noexcept
{
    if (armed)
        ++allocations;
}

// The raw allocation underneath, never counted itself.
void* rawAllocate (std::size_t size) noexcept
{
#if QUIVET_TEST_COUNTS_C_ALLOCATIONS
    // A zero-size request still asks for one byte, so operator new (0) yields a distinct non-null
    // pointer.
    return __libc_malloc (size == 0 ? 1 : size);
#else
    return std::malloc (size == 0 ? 1 : size);
#endif
}

void* rawAllocateAligned (std::size_t size, std::align_val_t alignment) noexcept
{
    const auto align = static_cast<std::size_t> (alignment);
#if QUIVET_TEST_COUNTS_C_ALLOCATIONS
    return __libc_memalign (align, size == 0 ? 1 : size);
#else
    // std::aligned_alloc wants a size that is a multiple of the alignment: 10 bytes at alignment
    // 64 round up to 64, and 70 round up to 128.
    const auto rounded = ((size == 0 ? 1 : size) + align - 1) / align * align;
    return std::aligned_alloc (align, rounded);
#endif
}

void rawFree (void* p) noexcept
{
#if QUIVET_TEST_COUNTS_C_ALLOCATIONS
    __libc_free (p);
#else
    std::free (p);
#endif
}

void* allocate (std::size_t size)
{
    note();
    if (auto* p = rawAllocate (size))
        return p;
    // Throwing operator new must not return null, so a failed raw allocation becomes bad_alloc.
    // The attempt has already been counted.
    throw std::bad_alloc();
}

void* allocateAligned (std::size_t size, std::align_val_t alignment)
{
    note();
    if (auto* p = rawAllocateAligned (size, alignment))
        return p;
    throw std::bad_alloc();
}
} // namespace

// Scalar, array and aligned forms share the same helpers, so each allocation counts exactly once.
void* operator new (std::size_t size) { return allocate (size); }
void* operator new[] (std::size_t size) { return allocate (size); }
void* operator new (std::size_t size, std::align_val_t alignment) { return allocateAligned (size, alignment); }
void* operator new[] (std::size_t size, std::align_val_t alignment) { return allocateAligned (size, alignment); }

// The nothrow forms count too, but hand back null on failure instead of throwing.
void* operator new (std::size_t size, const std::nothrow_t&) noexcept
{
    note();
    return rawAllocate (size);
}

void* operator new[] (std::size_t size, const std::nothrow_t&) noexcept
{
    note();
    return rawAllocate (size);
}

void* operator new (std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept
{
    note();
    return rawAllocateAligned (size, alignment);
}

void* operator new[] (std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept
{
    note();
    return rawAllocateAligned (size, alignment);
}

// Every delete form frees through the same raw function, ignoring the size and alignment
// arguments.
void operator delete (void* p) noexcept { rawFree (p); }
void operator delete[] (void* p) noexcept { rawFree (p); }
void operator delete (void* p, std::size_t) noexcept { rawFree (p); }
void operator delete[] (void* p, std::size_t) noexcept { rawFree (p); }
void operator delete (void* p, const std::nothrow_t&) noexcept { rawFree (p); }
void operator delete[] (void* p, const std::nothrow_t&) noexcept { rawFree (p); }
void operator delete (void* p, std::align_val_t) noexcept { rawFree (p); }
void operator delete[] (void* p, std::align_val_t) noexcept { rawFree (p); }
void operator delete (void* p, std::size_t, std::align_val_t) noexcept { rawFree (p); }
void operator delete[] (void* p, std::size_t, std::align_val_t) noexcept { rawFree (p); }
void operator delete (void* p, std::align_val_t, const std::nothrow_t&) noexcept { rawFree (p); }
void operator delete[] (void* p, std::align_val_t, const std::nothrow_t&) noexcept { rawFree (p); }

#if QUIVET_TEST_COUNTS_C_ALLOCATIONS
extern "C"
{
void* malloc (std::size_t size)
{
    note();
    // Forwarded without rawAllocate's zero-size adjustment.
    return __libc_malloc (size);
}

void* calloc (std::size_t count, std::size_t size)
{
    note();
    return __libc_calloc (count, size);
}

void* realloc (void* pointer, std::size_t size)
{
    // Counted on every call, including a shrink or a call with a null pointer.
    note();
    return __libc_realloc (pointer, size);
}

void* memalign (std::size_t alignment, std::size_t size)
{
    note();
    return __libc_memalign (alignment, size);
}

void* aligned_alloc (std::size_t alignment, std::size_t size)
{
    note();
    // glibc's memalign serves aligned_alloc as well.
    return __libc_memalign (alignment, size);
}

int posix_memalign (void** result, std::size_t alignment, std::size_t size)
{
    // An alignment that is not a power of two, or not a multiple of sizeof(void*), returns EINVAL
    // before anything is counted. With 8-byte pointers, 8 and 64 pass, while 4 and 12 fail.
    if (alignment % sizeof (void*) != 0 || (alignment & (alignment - 1)) != 0)
        return EINVAL;
    note();
    auto* pointer = __libc_memalign (alignment, size);
    if (pointer == nullptr)
        return ENOMEM;
    *result = pointer;
    return 0;
}

void free (void* pointer)
{
    // Frees are not counted.
    __libc_free (pointer);
}
}
#endif

namespace quivet::test
{

// Remembering the previous armed flag lets counters nest: the inner destructor leaves the thread
// armed rather than disarming an outer counter.
ScopedAllocationCounter::ScopedAllocationCounter()
    : wasArmed (armed), countAtStart (allocations)
{
    armed = true;
}

ScopedAllocationCounter::~ScopedAllocationCounter()
{
    armed = wasArmed;
}

std::size_t ScopedAllocationCounter::count() const noexcept
{
    // An outer counter's result includes allocations made while an inner counter was alive, since
    // both read the same thread count.
    return allocations - countAtStart;
}

// Lets a test tell whether allocations made through malloc, for example inside C libraries, would
// show up in count().
bool ScopedAllocationCounter::countsCAllocations() noexcept
{
#if QUIVET_TEST_COUNTS_C_ALLOCATIONS
    return true;
#else
    return false;
#endif
}

} // namespace quivet::test
