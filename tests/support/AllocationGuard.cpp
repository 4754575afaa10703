/*
 * Replaces the test binary's global operator new and delete with malloc, aligned_alloc and free.
 * While at least one AllocationGuard is alive on a thread, every throwing allocation on that
 * thread bumps a per-thread counter. A guard records the counter when it is built and raises the
 * thread's depth, and count() returns how far the counter has moved since then. Nested guards
 * share the one counter, so an inner allocation shows in every enclosing guard's count.
 */
#include "support/AllocationGuard.h"

#include <cstdlib>
#include <new>

namespace
{
thread_local int guardDepth = 0;
thread_local std::size_t guardedAllocations = 0;

void* allocate (std::size_t size)
{
    if (guardDepth > 0)
        ++guardedAllocations;

    // A zero-byte request still gets a distinct, non-null block, as operator new requires.
    if (void* p = std::malloc (size == 0 ? 1 : size))
        return p;

    throw std::bad_alloc();
}

void* allocateAligned (std::size_t size, std::align_val_t alignment)
{
    if (guardDepth > 0)
        ++guardedAllocations;

    const auto align = static_cast<std::size_t> (alignment);
    // aligned_alloc needs a size that is a multiple of the alignment. At alignment 16, 10 bytes
    // round to 16, 40 round to 48, and 0 falls back to one alignment unit.
    const std::size_t rounded = (size + align - 1) / align * align;
    if (void* p = std::aligned_alloc (align, rounded == 0 ? align : rounded))
        return p;

    throw std::bad_alloc();
}
} // namespace

void* operator new (std::size_t size) { return allocate (size); }
void* operator new[] (std::size_t size) { return allocate (size); }
void* operator new (std::size_t size, std::align_val_t a) { return allocateAligned (size, a); }
void* operator new[] (std::size_t size, std::align_val_t a) { return allocateAligned (size, a); }
void* operator new (std::size_t size, const std::nothrow_t&) noexcept { return std::malloc (size == 0 ? 1 : size); }
void* operator new[] (std::size_t size, const std::nothrow_t&) noexcept { return std::malloc (size == 0 ? 1 : size); }
// Every form releases with std::free, which takes blocks from both malloc and aligned_alloc.
void operator delete (void* p) noexcept { std::free (p); }
void operator delete[] (void* p) noexcept { std::free (p); }
void operator delete (void* p, std::size_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::size_t) noexcept { std::free (p); }
void operator delete (void* p, std::align_val_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::align_val_t) noexcept { std::free (p); }
void operator delete (void* p, std::size_t, std::align_val_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::size_t, std::align_val_t) noexcept { std::free (p); }

namespace vorn::test
{
AllocationGuard::AllocationGuard() noexcept
    : start (guardedAllocations)
{
    ++guardDepth;
}

AllocationGuard::~AllocationGuard()
{
    --guardDepth;
}

std::size_t AllocationGuard::count() const noexcept
{
    return guardedAllocations - start;
}
} // namespace vorn::test
