#pragma once

#include <cstddef>

namespace quivet::test
{

/** Counts the heap allocations (global operator new) made by the calling thread while it
    lives. The test executable replaces the global allocation functions to do so. */
class ScopedAllocationCounter
{
public:
    ScopedAllocationCounter();
    ~ScopedAllocationCounter();

    ScopedAllocationCounter (const ScopedAllocationCounter&) = delete;
    ScopedAllocationCounter& operator= (const ScopedAllocationCounter&) = delete;

    /** Allocations on this thread since construction. */
    std::size_t count() const noexcept;

private:
    bool wasArmed;
    std::size_t countAtStart;
};

} // namespace quivet::test
