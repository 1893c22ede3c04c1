#pragma once

#include <atomic>
#include <cstddef>

namespace tidewell {

// Counts heap allocations and frees made by the calling thread while a scope is open.
// The counting comes from replaced global allocation functions in AllocationCounter.cpp.
class AllocationCounter {
public:
    AllocationCounter();
    ~AllocationCounter();

    std::size_t Allocations() const;
    std::size_t Frees() const;

    AllocationCounter(const AllocationCounter&) = delete;
    AllocationCounter& operator=(const AllocationCounter&) = delete;
};

} // namespace tidewell
