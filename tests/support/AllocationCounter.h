#pragma once

#include <cstddef>

namespace quivet::test
{

/** Counts the heap allocations made by the calling thread while it lives: global operator new,
    and on glibc without sanitizers also malloc, calloc, realloc and the aligned C functions.
    A test program that uses it has its global allocation functions replaced. */
class ScopedAllocationCounter
{
public:
    ScopedAllocationCounter();
    ~ScopedAllocationCounter();

    ScopedAllocationCounter (const ScopedAllocationCounter&) = delete;
    ScopedAllocationCounter& operator= (const ScopedAllocationCounter&) = delete;

    /** Allocations on this thread since construction. */
    std::size_t count() const noexcept;

    /** True when the C allocation functions are counted as well. */
    static bool countsCAllocations() noexcept;

private:
    bool wasArmed;
    std::size_t countAtStart;
};

} // namespace quivet::test
