#pragma once

#include <cstddef>

namespace vorn::test
{
/** Counts heap allocations made on this thread while a guard is alive.

    The test binary replaces the global operator new; every allocation made while a guard
    is in scope on the calling thread is counted, so a test can assert that an audio call
    allocated nothing. */
class AllocationGuard
{
public:
    AllocationGuard() noexcept;
    ~AllocationGuard();

    std::size_t count() const noexcept;

    AllocationGuard (const AllocationGuard&) = delete;
    AllocationGuard& operator= (const AllocationGuard&) = delete;

private:
    std::size_t start;
};
} // namespace vorn::test
