#pragma once

#include <cstddef>

namespace dravik::test
{
// Counts heap allocations made by the calling thread while a scope is alive.
// Used to prove that the audio path allocates nothing.
class AllocationCounter
{
public:
    AllocationCounter();
    ~AllocationCounter();

    AllocationCounter (const AllocationCounter&) = delete;
    AllocationCounter& operator= (const AllocationCounter&) = delete;

    std::size_t count() const;

private:
    std::size_t startCount;
    bool wasCounting;
};

// Total allocations counted on this thread since it started counting.
std::size_t allocationsOnThisThread();
} // namespace dravik::test
